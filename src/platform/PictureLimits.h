// Pictures that come from outside (the server's resource download, records on disk) are
// checked before any decoder sees them: PNG or JPEG only, and the size their header announces
// within limits, so that a few bytes cannot make the decoder allocate gigabytes. Pure: reads
// the header only, decodes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace rs::plat {

// Far above any picture the game uses (the largest packaged one is 640 x 1344).
struct PictureLimits {
  int maxSide = 4096;
  int64_t maxPixels = int64_t{4096} * 1024;     // 16 MiB of decoded pixels
  std::size_t maxBytes = std::size_t{8} << 20;  // of encoded bytes
};

struct PictureHeader {
  enum class Format { Png, Jpeg };
  Format format = Format::Png;
  int w = 0, h = 0;
};

// The format and size the bytes announce: a PNG's IHDR, a JPEG's first frame header. nullopt
// when they are neither or the header is cut short or malformed.
std::optional<PictureHeader> probePicture(std::span<const uint8_t> bytes);

// Why the bytes may not reach the decoder, or nullopt when they may.
std::optional<std::string> refusePicture(std::span<const uint8_t> bytes, const PictureLimits& limits = {});

}  // namespace rs::plat
