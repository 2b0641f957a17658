// Pictures from outside bytes: the header is read and the size checked before any decoder
// runs, so a few bytes announcing a giant picture cost nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PictureLimits.h"
#include "platform/backend.h"
#include "ui/Image.h"

namespace rs {
namespace {

using Bytes = std::vector<uint8_t>;
using plat::PictureHeader;

uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void put32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

// A PNG signature and a well-formed IHDR chunk (with its CRC) announcing w x h, RGBA.
Bytes pngHeader(uint32_t w, uint32_t h) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put32(b, 13);
  const size_t type = b.size();
  for (char c : std::string("IHDR")) b.push_back(static_cast<uint8_t>(c));
  put32(b, w);
  put32(b, h);
  for (uint8_t v : {8, 6, 0, 0, 0}) b.push_back(v);
  put32(b, crc32(b.data() + type, b.size() - type));
  return b;
}

// SOI, an APP0 segment, fill bytes, then a frame header of the given kind announcing w x h.
Bytes jpegHeader(uint8_t sof, int w, int h) {
  Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F', 0xFF, 0xFF, sof, 0x00, 0x0B, 0x08};
  for (int v : {h, w}) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
  }
  for (uint8_t v : {1, 1, 0x11, 0}) b.push_back(v);
  return b;
}

Bytes cut(Bytes b, size_t n) {
  b.resize(n);
  return b;
}

TEST(PictureLimits, TheHeaderDecidesBeforeAnyDecoder) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::optional<PictureHeader::Format> format;  // what the probe reads, none: nothing
    int w, h;
    bool accepted;
  } cases[] = {
      {"PNG, the largest packaged size", pngHeader(640, 1344), PictureHeader::Format::Png, 640, 1344, true},
      {"PNG at the pixel limit", pngHeader(2048, 2048), PictureHeader::Format::Png, 2048, 2048, true},
      {"PNG above the pixel limit", pngHeader(2049, 2048), PictureHeader::Format::Png, 2049, 2048, false},
      {"PNG too wide", pngHeader(4097, 1), PictureHeader::Format::Png, 4097, 1, false},
      {"PNG of 100000 x 100000", pngHeader(100000, 100000), PictureHeader::Format::Png, 100000, 100000, false},
      {"PNG of width 0", pngHeader(0, 10), std::nullopt, 0, 0, false},
      {"PNG of width 2^31", pngHeader(0x80000000u, 10), std::nullopt, 0, 0, false},
      {"PNG cut in its IHDR", cut(pngHeader(10, 10), 20), std::nullopt, 0, 0, false},
      {"JPEG, baseline", jpegHeader(0xC0, 320, 200), PictureHeader::Format::Jpeg, 320, 200, true},
      {"JPEG, progressive and too tall", jpegHeader(0xC2, 10, 5000), PictureHeader::Format::Jpeg, 10, 5000, false},
      {"JPEG whose height comes later", jpegHeader(0xC0, 10, 0), std::nullopt, 0, 0, false},
      {"JPEG cut short", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J'}, std::nullopt, 0, 0, false},
      {"JPEG with scan data before a frame", Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02}, std::nullopt, 0, 0, false},
      {"GIF", Bytes{'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0}, std::nullopt, 0, 0, false},
      {"BMP", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0}, std::nullopt, 0, 0, false},
      {"nothing", Bytes{}, std::nullopt, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto h = plat::probePicture(c.bytes);
    ASSERT_EQ(h.has_value(), c.format.has_value());
    if (h) {
      EXPECT_EQ(h->format, *c.format);
      EXPECT_EQ(h->w, c.w);
      EXPECT_EQ(h->h, c.h);
    }
    EXPECT_EQ(!plat::refusePicture(c.bytes).has_value(), c.accepted);
  }
  // The byte count on its own: a small picture padded to above 8 MiB.
  Bytes big = pngHeader(16, 16);
  big.resize((std::size_t{8} << 20) + 1);
  ASSERT_TRUE(plat::refusePicture(big));
  EXPECT_NE(plat::refusePicture(big)->find("bytes"), std::string::npos);
}

TEST(PictureLimits, ImagesFromBytesPassTheCheckFirst) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("rs_picture_limits_" + std::to_string(::getpid()) + ".png");
  plat::Picture pic = plat::Picture::blank(3, 2);
  pic.argb = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF808080u};
  ASSERT_TRUE(plat::savePng(pic, file));
  std::optional<Bytes> png = plat::readFile(file);
  std::filesystem::remove(file);
  ASSERT_TRUE(png);
  ImagePtr img = Image::createImage(*png);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->getRealImageWidth(), 3);
  EXPECT_EQ(img->getRealImageHeight(), 2);

  // The same picture announcing 30000 x 30000 (a valid IHDR, its CRC fixed): refused by the
  // check, not by the decoder.
  Bytes giant = *png;
  const Bytes header = pngHeader(30000, 30000);
  std::copy(header.begin() + 8, header.end(), giant.begin() + 8);
  plat::LogCapture log;
  EXPECT_EQ(Image::createImage(giant), nullptr);
  EXPECT_TRUE(log.contains("CREAT IMAGE FROM ARRAY FAIL"));
  EXPECT_TRUE(log.contains("30000x30000 pixels, above the limit"));
}

}  // namespace
}  // namespace rs
