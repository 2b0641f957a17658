// Pictures read from outside bytes (the server's resource download, records on disk): the
// size check, then the decoder, through Image::createImage. Checked besides "no crash, no
// leak": what the check lets through announces a size within the limits, and a picture that
// decodes has exactly the size the check read from its header, so the check cannot be passed
// by a header the decoder reads differently. (Glyph files, the other half of a bitmap font,
// have fuzz_glyphs.)
// Input: [mode] [bytes...]. Mode 0: the bytes as they are. Otherwise a PNG is built around
// them, since random bytes seldom make a signature and a checked IHDR: mode 1 takes width
// and height from the first 4 bytes and follows the header with the rest; mode 2 also wraps
// the rest in an IDAT chunk with its CRC and ends with IEND.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Log.h"
#include "platform/PictureLimits.h"
#include "ui/Image.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(std::vector<uint8_t>& b, const char* type, std::span<const uint8_t> body) {
  put32(b, static_cast<uint32_t>(body.size()));
  const size_t start = b.size();
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), body.begin(), body.end());
  put32(b, crc32(b.data() + start, b.size() - start));
}

std::vector<uint8_t> wrapped(int mode, std::span<const uint8_t> in) {
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  uint8_t ihdr[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 6, 0, 0, 0};
  for (size_t i = 0; i < 4 && i < in.size(); ++i) ihdr[i < 2 ? 2 + i : 4 + i] = in[i];  // w, h < 65536
  if (in.size() > 4) ihdr[8] = in[4] % 2 ? 8 : 1, ihdr[9] = in[4] % 7;                   // depth, colour
  in = in.subspan(std::min<size_t>(in.size(), 5));
  chunk(b, "IHDR", ihdr);
  if (mode == 1) {
    b.insert(b.end(), in.begin(), in.end());
  } else {
    chunk(b, "IDAT", in);
    chunk(b, "IEND", {});
  }
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  rs::plat::LogCapture quiet;
  const int mode = data[0] % 3;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  const std::vector<uint8_t> built = mode == 0 ? std::vector<uint8_t>() : wrapped(mode, rest);
  const std::span<const uint8_t> bytes = mode == 0 ? rest : std::span<const uint8_t>(built);
  const rs::plat::PictureLimits limits;
  const auto header = rs::plat::probePicture(bytes);
  const bool allowed = !rs::plat::refusePicture(bytes, limits);
  if (allowed) {
    check(header.has_value());
    check(header->w > 0 && header->h > 0 && header->w <= limits.maxSide && header->h <= limits.maxSide);
    check(int64_t{header->w} * header->h <= limits.maxPixels);
  }
  const rs::ImagePtr img = rs::Image::createImage(bytes);
  if (img) {
    check(allowed);
    check(img->getRealImageWidth() == header->w && img->getRealImageHeight() == header->h);
  }
  return 0;
}
