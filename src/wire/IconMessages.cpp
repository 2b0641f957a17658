/*
 * Encodes and decodes the icon version table and icon pictures, and seals or opens the picture
 * bytes. IconPicture carries its bytes as given: a sender calls sealIconPicture first and stores
 * the same key in the message, and a receiver passes the decoded key and bytes to openIconPicture.
 */
#include "wire/IconMessages.h"

#include <cstring>
#include <stdexcept>

#include "platform/Crypto.h"
#include "wire/Layout.h"

namespace rs::smsg {

namespace {

std::span<const uint8_t> unsignedOf(std::span<const int8_t> b) {
  return {reinterpret_cast<const uint8_t*>(b.data()), b.size()};
}
std::span<const uint8_t> unsignedOf(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

std::vector<int8_t> IconVersions::encode() const {
  // The extra 2 is for the 16-bit count.
  myWriter w(static_cast<int>(versions.size()) + 2);
  layout::count16(w, versions.size(), "icon versions");
  w.write(versions);
  return w.bytes();
}

IconVersions IconVersions::decode(myReader& r) {
  const int n = layout::bounded(r, r.readShort(), 1);
  const std::span<const int8_t> v = r.readBytes(n);
  return {{v.begin(), v.end()}};
}

std::vector<int8_t> IconPicture::encode() const {
  // The limit applies to the bytes as sent, so a sealed picture's nonce and tag count too: 1048576
  // passes, 1048577 is refused.
  if (bytes.size() > static_cast<size_t>(kMaxBytes)) layout::tooLarge("icon picture bytes", bytes.size(), kMaxBytes);
  myWriter w(static_cast<int>(bytes.size()) + 16);
  w.writeInt(id);
  if (key) layout::text(w, *key);
  w.writeInt(static_cast<int32_t>(bytes.size()));
  w.write(bytes);
  return w.bytes();
}

IconPicture IconPicture::decode(myReader& r, bool sealed) {
  IconPicture m;
  m.id = r.readInt();
  // sealed must match whether the sender set key, otherwise key bytes would be read as the length.
  if (sealed) m.key = r.readUTF();
  const int32_t n = r.readInt();
  if (n > kMaxBytes) throw ReadError("icon picture of " + std::to_string(n) + " bytes");
  const std::span<const int8_t> b = r.readBytes(layout::bounded(r, n, 1));
  m.bytes.assign(b.begin(), b.end());
  return m;
}

std::vector<int8_t> sealIconPicture(std::string_view key, std::span<const int8_t> png,
                                    std::span<const uint8_t> nonce) {
  // Hashing turns a key of any length into the 32 bytes AES-256 needs.
  const plat::Sha256Digest k = plat::sha256(unsignedOf(key));
  // n only views the nonce, so fresh has to be a named vector that outlives it.
  const std::vector<uint8_t> fresh = nonce.empty() ? plat::randomBytes(plat::kGcmNonceSize) : std::vector<uint8_t>();
  const std::span<const uint8_t> n = nonce.empty() ? std::span<const uint8_t>(fresh) : nonce;
  const auto sealed = plat::aes256GcmSeal(k, n, {}, unsignedOf(png));
  if (!sealed || n.size() != plat::kGcmNonceSize) throw std::runtime_error("icon picture not sealed");
  std::vector<int8_t> out(n.size() + sealed->size());
  std::memcpy(out.data(), n.data(), n.size());
  std::memcpy(out.data() + n.size(), sealed->data(), sealed->size());
  return out;
}

std::optional<std::vector<int8_t>> openIconPicture(std::string_view key, std::span<const int8_t> sealed) {
  // Also keeps first() and subspan() below within range.
  if (sealed.size() < plat::kGcmNonceSize + plat::kGcmTagSize) return std::nullopt;
  const plat::Sha256Digest k = plat::sha256(unsignedOf(key));
  const auto all = unsignedOf(sealed);
  const auto plain = plat::aes256GcmOpen(k, all.first(plat::kGcmNonceSize), {}, all.subspan(plat::kGcmNonceSize));
  // A wrong key or an altered byte fails authentication and yields nullopt, never partial data.
  if (!plain) return std::nullopt;
  return std::vector<int8_t>(plain->begin(), plain->end());
}

}  // namespace rs::smsg
