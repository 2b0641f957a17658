// The resource download's decoders against arbitrary bytes: the first input byte picks the
// -74 message layout, a resized-texture cache file, or the resource set's list. What decodes
// must encode to bytes that decode to the same value.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "content/ResourceManifest.h"
#include "resources/TextureDiskCache.h"
#include "wire/ResourceMessages.h"

namespace {

void message(std::span<const int8_t> in) {
  rs::myReader r(in);
  rs::smsg::ResourceMessage m;
  try {
    m = rs::smsg::decodeResourceMessage(r);
  } catch (const rs::ReadError&) {
    return;
  }
  if (std::holds_alternative<std::monostate>(m)) return;
  std::vector<int8_t> bytes;
  try {
    bytes = rs::smsg::encodeResourceMessage(m);
  } catch (const std::length_error&) {
    return;
  }
  rs::myReader again(bytes);
  if (!(rs::smsg::decodeResourceMessage(again) == m) || again.available() != 0) __builtin_trap();
}

void cacheFile(std::span<const uint8_t> in) {
  const auto picture = rs::texcache::decode(in);
  if (!picture) return;
  const std::vector<uint8_t> bytes = rs::texcache::encode(*picture);
  if (!std::equal(bytes.begin(), bytes.end(), in.begin(), in.end())) __builtin_trap();
}

void manifest(std::string_view text) {
  const auto parsed = rs::content::parseResourceManifest(text);
  if (!parsed.manifest) return;
  const auto again = rs::content::parseResourceManifest(rs::content::encodeResourceManifest(*parsed.manifest));
  if (!again.manifest || !(*again.manifest == *parsed.manifest)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> in(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: message({reinterpret_cast<const int8_t*>(in.data()), in.size()}); break;
    case 1: cacheFile(in); break;
    default: manifest({reinterpret_cast<const char*>(in.data()), in.size()}); break;
  }
  return 0;
}
