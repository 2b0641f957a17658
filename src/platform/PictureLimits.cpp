/*
 * Reads format and dimensions from the leading segments of a PNG or JPEG and turns down pictures
 * beyond the limits. refusePicture checks the byte count first, has probePicture try PNG and then
 * JPEG, and compares the announced sides and area with the limits. The probes must check the
 * span's length before they read a field, since be32 and be16 check nothing.
 */
#include "platform/PictureLimits.h"

#include <cstring>

namespace rs::plat {

namespace {

uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
int be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

std::optional<PictureHeader> probePng(std::span<const uint8_t> b) {
  // Signature, then the first chunk, which must be IHDR of 13 bytes: width, height, ...
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Signature 8, chunk length 4, chunk type 4 and IHDR data 13 make 29 bytes, so the offsets read
  // below all lie inside the span.
  if (b.size() < 8 + 8 + 13 || std::memcmp(b.data(), kSignature, 8) != 0) return std::nullopt;
  if (be32(b.data() + 8) != 13 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
  const uint32_t w = be32(b.data() + 16), h = be32(b.data() + 20);
  // The format allows up to 2^31 - 1 per side.
  if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return std::nullopt;
  return PictureHeader{PictureHeader::Format::Png, static_cast<int>(w), static_cast<int>(h)};
}

bool isFrameHeader(uint8_t marker) {
  // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<PictureHeader> probeJpeg(std::span<const uint8_t> b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  size_t pos = 2;
  // Segments up to the first frame header; anything unexpected refuses.
  for (;;) {
    if (pos + 2 > b.size() || b[pos] != 0xFF) return std::nullopt;
    while (pos + 1 < b.size() && b[pos + 1] == 0xFF) ++pos;  // fill bytes
    // The fill bytes may have run to the end of the data, leaving no marker code after the last
    // 0xFF.
    if (pos + 2 > b.size()) return std::nullopt;
    const uint8_t marker = b[pos + 1];
    pos += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    // A second start of image, the end of image, scan data or a stuffed zero here means that no
    // frame header announced a size.
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x00) return std::nullopt;
    if (pos + 2 > b.size()) return std::nullopt;
    // The length counts its own two bytes but not the marker, so 2 is the smallest valid value and
    // adding it to pos lands on the next marker.
    const int length = be16(b.data() + pos);
    if (length < 2 || pos + static_cast<size_t>(length) > b.size()) return std::nullopt;
    if (isFrameHeader(marker)) {
      // Precision, height, width; a height of 0 (given later) is not taken.
      if (length < 8) return std::nullopt;
      // Offsets count from the length field: 00 11 08 01 E0 02 80 has precision 8, height 480 and
      // width 640.
      const int h = be16(b.data() + pos + 3), w = be16(b.data() + pos + 5);
      if (w == 0 || h == 0) return std::nullopt;
      return PictureHeader{PictureHeader::Format::Jpeg, w, h};
    }
    pos += static_cast<size_t>(length);
  }
}

}  // namespace

std::optional<PictureHeader> probePicture(std::span<const uint8_t> bytes) {
  if (auto png = probePng(bytes)) return png;
  return probeJpeg(bytes);
}

std::optional<std::string> refusePicture(std::span<const uint8_t> bytes, const PictureLimits& limits) {
  if (bytes.size() > limits.maxBytes)
    return "picture of " + std::to_string(bytes.size()) + " bytes, above " + std::to_string(limits.maxBytes);
  const std::optional<PictureHeader> h = probePicture(bytes);
  if (!h) return std::string("not a PNG or JPEG picture");
  // By default 4096 x 1024 just passes, while 4096 x 1025 passes both sides and fails the area.
  // The 64-bit product cannot overflow, even if a caller raises maxSide to the largest int.
  if (h->w > limits.maxSide || h->h > limits.maxSide ||
      int64_t{h->w} * h->h > limits.maxPixels)
    return "picture of " + std::to_string(h->w) + "x" + std::to_string(h->h) + " pixels, above the limit";
  return std::nullopt;
}

}  // namespace rs::plat
