/*
 * Builds and parses the body of a -74 message, meaning what follows the command byte. Each
 * encode() gets its buffer from withKind, so the kind byte leads, and then appends its fields in
 * the order decodeResourceMessage reads them. That order is all the two directions share, so a
 * layout change must be made in both.
 */
#include "wire/ResourceMessages.h"

#include <stdexcept>

#include "wire/Layout.h"

namespace rs::smsg {

namespace {

// reserve counts the bytes after the kind byte; the + 1 makes room for the kind itself.
myWriter withKind(uint8_t kind, size_t reserve) {
  myWriter w(static_cast<int>(reserve + 1));
  w.writeUnsignedByte(kind);
  return w;
}

void bytesOf(myWriter& w, const std::vector<int8_t>& bytes) {
  if (bytes.size() > INT32_MAX) layout::tooLarge("resource bytes", bytes.size(), INT32_MAX);
  w.write(bytes);
}

std::vector<int8_t> copyOf(std::span<const int8_t> s) { return {s.begin(), s.end()}; }

}  // namespace

std::vector<int8_t> ResourceVersion::encode() const {
  myWriter w = withKind(kKind, 4);
  w.writeInt(version);
  return w.bytes();
}

std::vector<int8_t> ResourceStart::encode() const {
  myWriter w = withKind(kKind, 2);
  w.writeShort(count);
  return w.bytes();
}

std::vector<int8_t> ResourceFile::encode() const {
  // The 6 is the text's two-byte count plus the four-byte size.
  myWriter w = withKind(kKind, path.size() + 6 + bytes.size());
  layout::text(w, path);
  w.writeInt(size);
  bytesOf(w, bytes);
  return w.bytes();
}

std::vector<int8_t> ResourceDone::encode() const {
  myWriter w = withKind(kKind, 4);
  w.writeInt(version);
  return w.bytes();
}

std::vector<int8_t> ResourceMusic::encode() const {
  myWriter w = withKind(kKind, name.size() + 6 + bytes.size());
  layout::text(w, name);
  // Checked before the narrowing cast below; bytesOf checks again, but only once the count is
  // written.
  if (bytes.size() > INT32_MAX) layout::tooLarge("music bytes", bytes.size(), INT32_MAX);
  w.writeInt(static_cast<int32_t>(bytes.size()));
  bytesOf(w, bytes);
  return w.bytes();
}

ResourceMessage decodeResourceMessage(myReader& r) {
  switch (r.readUnsignedByte()) {
    case ResourceVersion::kKind: return ResourceVersion{r.readInt()};
    case ResourceStart::kKind: return ResourceStart{r.readShort()};
    case ResourceFile::kKind: {
      ResourceFile f;
      f.path = r.readUTF();
      f.size = r.readInt();
      // No count precedes these bytes, so this read takes all that remains and must stay last.
      f.bytes = copyOf(r.readBytes(r.available()));
      return f;
    }
    case ResourceDone::kKind: return ResourceDone{r.readInt()};
    case ResourceMusic::kKind: {
      ResourceMusic m;
      m.name = r.readUTF();
      const int32_t n = r.readInt();
      if (n < 0) throw ReadError("negative music length " + std::to_string(n));
      m.bytes = copyOf(r.readBytes(n));
      return m;
    }
    default: return std::monostate{};
  }
}

std::vector<int8_t> encodeResourceMessage(const ResourceMessage& m) {
  return std::visit(
      [](const auto& v) -> std::vector<int8_t> {
        // monostate has no encode(), so this branch must be chosen at compile time.
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
          throw std::length_error("a resource message without a kind");
        else
          return v.encode();
      },
      m);
}

}  // namespace rs::smsg
