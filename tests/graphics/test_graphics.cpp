/*
 * Draws on a headless display and compares the pixels read back, covering regions, clips, fills,
 * lines, images, bitmap and engine fonts and small icons. The Gfx fixture opens a display and a
 * client instance for each of its tests. A test draws through g, calls frame() to copy the
 * display, and then reads that copy with px(), so a check sees nothing drawn after the last
 * frame(). Zoom, caches, fonts and icons are reached through S() and belong to the instance in
 * scope. Pictures and glyph files are written to a temporary asset folder, while the decoder tests
 * take bytes directly and expect the records before the damage to survive.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "base/ClientInstance.h"
#include "platform/backend.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "content/FontTable.h"
#include "ui/Image.h"
#include "ui/SmallImage.h"
#include "wire/Utf8.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/CanvasState.h"
#include "../support/MadeInstance.h"

namespace fs = std::filesystem;
using namespace rs;

namespace {

// The colour open() clears the display to, so the checks read it as "nothing was drawn here".
constexpr uint32_t kBlack = 0xFF000000u;

// Gives neighbouring pixels different colours, so a check can tell which source pixel landed
// where. Up to x = 12 and y = 6 each coordinate fits its own channel; beyond that bits spill over,
// but drawing and check use the same formula. The blue of 200 keeps even pixel (0, 0) off black.
uint32_t rgbAt(int x, int y) { return 0xFF000000u | (uint32_t(x * 20) << 16) | (uint32_t(y * 40) << 8) | 200u; }

// w×h image whose pixel (x, y) is rgbAt(x, y).
ImagePtr gradient(int w, int h) {
  std::vector<int> px(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = static_cast<int>(rgbAt(x, y) & 0xFFFFFF);
  return Image::createRGBImage(px, w, h, false);
}

// Fatal assertions need a void function and leave only this one: the calling test goes on after a
// failure here.
void writePng(const fs::path& file, int w, int h, const std::function<uint32_t(int, int)>& argb) {
  fs::create_directories(file.parent_path());
  plat::Picture s = plat::Picture::blank(w, h);
  ASSERT_FALSE(s.empty());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.row(y)[x] = argb(x, y);
  ASSERT_TRUE(plat::savePng(s, file));
}

// High byte first. Negative values go out in two's complement, -7 as FF F9, which the tests for
// broken files rely on.
void put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  out.push_back(static_cast<uint8_t>(v & 0xFF));
}

// The layout is a 16-bit count followed by x, y, width and height of each glyph, 16 bits each: 2 +
// 8n bytes, so two glyphs make 18.
std::vector<uint8_t> glyphFile(const std::vector<std::array<int, 4>>& glyphs) {
  std::vector<uint8_t> out;
  put16(out, static_cast<int>(glyphs.size()));
  for (const auto& g : glyphs)
    for (int v : g) put16(out, v);
  return out;
}

void writeFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
  fs::create_directories(file.parent_path());
  // The stream is a temporary and closes at the end of the statement, so the file is complete when
  // the caller reads it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// gtest builds a new fixture object for each test, so g starts without the translation, clip or
// colour of the test before.
class Gfx : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(plat::initBackend(true)); }

  void SetUp() override { open(320, 240); }
  void TearDown() override { close(); }

  // The order matters: the display is made current before the instance exists, and the instance
  // before the scope that selects it. The asset folder is remembered first because assets() may
  // redirect it later.
  void open(int w, int h) {
    savedAssets_ = plat::assetDir();
    display_ = plat::createHeadlessDisplay(w, h);
    ASSERT_TRUE(display_);
    plat::setDisplay(display_.get());
    instance_ = std::make_unique<test::MadeInstance>(0);
    scope_ = std::make_unique<InstanceScope>(*instance_);
    display_->renderer().clear(0xFF000000u);
  }
  // Textures die with the instance, before the renderer does.
  void close() {
    // Undoes open() from the end, as the scope refers to the instance. The former asset folder is
    // put back before the temporary one is deleted, so the setting does not point at a folder that
    // is gone.
    scope_.reset();
    instance_.reset();
    plat::setDisplay(nullptr);
    display_.reset();
    plat::setAssetDir(savedAssets_);
    if (!tmp_.empty()) fs::remove_all(tmp_);
  }
  // Creates the temporary asset folder on the first call and returns the same one afterwards. It
  // also redirects asset loading there, so calling it and ignoring the result is enough to hide
  // the built-in pictures.
  fs::path assets() {
    if (tmp_.empty()) {
      // Process id and test name keep test runs that go on at the same time apart; a folder left
      // behind by an earlier process with the same id is emptied first.
      tmp_ = fs::temp_directory_path() / ("rs_gfx_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
      fs::remove_all(tmp_);
      fs::create_directories(tmp_);
      plat::setAssetDir(tmp_);
    }
    return tmp_;
  }
  void frame() { frame_ = display_->readFrame(); }
  // Gives 0 when no frame was read. That has alpha 0 and so differs from kBlack, which makes a
  // check for empty background fail instead of pass.
  uint32_t px(int x, int y) { return frame_ ? frame_->at(x, y) : 0; }
  // Number of non-black pixels in the column x between y0 and y1.
  int litInColumn(int x, int y0, int y1) {
    // Both ends count: y0 = 10 and y1 = 30 look at 21 pixels.
    int n = 0;
    for (int y = y0; y <= y1; ++y) n += px(x, y) != kBlack;
    return n;
  }

  // Declared before the instance and the scope, so C++ destroys it after them even if close() did
  // not run.
  std::unique_ptr<plat::Display> display_;
  std::unique_ptr<ClientInstance> instance_;
  std::unique_ptr<InstanceScope> scope_;
  std::optional<plat::Picture> frame_;
  fs::path tmp_, savedAssets_;
  mGraphics g;
};

}  // namespace

// The rows sit on both sides of each limit. 480x320 is 153600 pixels and stays at zoom 1, 481x320
// goes to 2. The 153601x1 row shows that the area decides there, not the sides. On a desktop the
// step comes at 480000, which is 800x600.
TEST(Zoom, DeviceClassTable) {
  struct Case {
    int w, h;
    bool desktop;
    int zoom;
  } cases[] = {
      {1920, 1080, false, 4}, {1280, 540, false, 3}, {1280, 539, false, 2}, {480, 320, false, 1}, {481, 320, false, 2},
      {480, 320, true, 1},    {800, 600, true, 2},   {400, 300, true, 1},   {320, 240, false, 1},
      {153601, 1, false, 2},  {153600, 1, false, 1}, {479999, 1, true, 1},  {480000, 1, true, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(mGraphics::chooseZoom(c.w, c.h, c.desktop), c.zoom) << c.w << "x" << c.h;
  // 481 device pixels at zoom 2 are 240.5 logical ones; the answer is 241, so the odd last column
  // is still covered.
  EXPECT_EQ(mGraphics::logicalSize(481, 2), 241);
}

TEST_F(Gfx, CentredAnchorPutsTopLeftAtHalfSize) {
  // Half the size is taken off the anchor: 100 - 5 = 95 and 50 - 3 = 47. The last pixel is then
  // (104, 52), and the black neighbours show that nothing spills over.
  g.drawRegion(gradient(10, 6), 0, 0, 10, 6, 0, 100, 50, mGraphics::HCENTER | mGraphics::VCENTER);
  frame();
  EXPECT_EQ(px(95, 47), rgbAt(0, 0));
  EXPECT_EQ(px(104, 52), rgbAt(9, 5));
  EXPECT_EQ(px(94, 47), kBlack);
  EXPECT_EQ(px(95, 46), kBlack);
  EXPECT_EQ(px(105, 52), kBlack);
  EXPECT_EQ(px(104, 53), kBlack);
}

TEST_F(Gfx, RightBottomAnchorAndTranslation) {
  g.translate(5, 7);
  EXPECT_EQ(g.getTranslateX(), 5);
  EXPECT_EQ(g.getTranslateY(), 7);
  // RIGHT and BOTTOM take off the whole size and the translation is added: 100 - 10 + 5 = 95, 50 -
  // 6 + 7 = 51.
  g.drawImage(gradient(10, 6), 100, 50, mGraphics::RIGHT | mGraphics::BOTTOM);
  frame();
  EXPECT_EQ(px(95, 51), rgbAt(0, 0));
  EXPECT_EQ(px(104, 56), rgbAt(9, 5));
  g.reset();
  EXPECT_FALSE(g.isTranslate);
  EXPECT_EQ(g.getTranslateX(), 0);
}

TEST_F(Gfx, ClipCutsTheSourceOnTheSideThatLandsThere) {
  auto img = gradient(10, 6);
  // The clip takes five columns off each region drawn at x = 100. The source has to be cut along
  // with the destination, and on the side that a mirrored region shows there, or the rest would
  // slide or be squeezed.
  g.setClip(105, 0, 100, 100);  // right half of a region drawn at x = 100
  g.drawRegion(img, 0, 0, 10, 6, mGraphics::TRANS_NONE, 100, 10, 0);
  g.drawRegion(img, 0, 0, 10, 6, mGraphics::TRANS_MIRROR, 100, 30, 0);
  g.drawRegion(img, 0, 0, 10, 6, mGraphics::TRANS_MIRROR_ROT180, 100, 50, 0);
  g.drawRegion(img, 0, 0, 10, 6, mGraphics::TRANS_NONE, 0, 70, 0);  // wholly outside
  // A new clip replaces the old one and does not intersect it: the region at x = 10 shows although
  // the first clip began at x = 105.
  g.setClip(0, 93, 300, 3);                                           // bottom half of a region at y = 90
  g.drawRegion(img, 0, 0, 10, 6, mGraphics::TRANS_MIRROR_ROT180, 10, 90, 0);
  frame();
  // Unflipped: columns 5..9 remain.
  EXPECT_EQ(px(104, 10), kBlack);
  EXPECT_EQ(px(105, 10), rgbAt(5, 0));
  EXPECT_EQ(px(109, 10), rgbAt(9, 0));
  // Mirrored: the visible right half shows source columns 4..0.
  EXPECT_EQ(px(104, 30), kBlack);
  // Mirrored, screen column x shows source column 9 - (x - 100), so 105 shows 4 and 109 shows 0.
  EXPECT_EQ(px(105, 30), rgbAt(4, 0));
  EXPECT_EQ(px(109, 30), rgbAt(0, 0));
  EXPECT_EQ(px(110, 30), kBlack);
  // Flipped top to bottom, columns cut as unflipped, rows reversed.
  EXPECT_EQ(px(105, 50), rgbAt(5, 5));
  EXPECT_EQ(px(105, 55), rgbAt(5, 0));
  EXPECT_EQ(litInColumn(5, 60, 90), 0);
  // Vertical flip with a vertical cut: the bottom three rows show source rows 2..0.
  EXPECT_EQ(px(10, 92), kBlack);
  // Upside down, screen row y shows source row 5 - (y - 90), so row 93 shows 2 and row 95 shows 0.
  EXPECT_EQ(px(10, 93), rgbAt(0, 2));
  EXPECT_EQ(px(10, 95), rgbAt(0, 0));
}

TEST_F(Gfx, RotationsKeepTheDestinationBox) {
  // A square keeps its box under rotation, so corners can be checked.
  auto img = gradient(4, 4);
  // In a 4x4 square, source (x, y) lands at (3 - y, x) after 90° clockwise, at (y, 3 - x) after
  // 270° and at (3 - x, 3 - y) after 180°.
  g.drawRegion(img, 0, 0, 4, 4, mGraphics::TRANS_ROT90, 10, 10, 0);
  g.drawRegion(img, 0, 0, 4, 4, mGraphics::TRANS_ROT270, 20, 10, 0);
  g.drawRegion(img, 0, 0, 4, 4, mGraphics::TRANS_ROT180, 30, 10, 0);
  g.drawRegion(img, 0, 0, 4, 4, 9, 40, 10, 0);  // out of range: untransformed
  frame();
  EXPECT_EQ(px(13, 10), rgbAt(0, 0));  // 90° clockwise: source top-left goes top-right
  EXPECT_EQ(px(20, 13), rgbAt(0, 0));  // 270°: to bottom-left
  EXPECT_EQ(px(33, 13), rgbAt(0, 0));
  EXPECT_EQ(px(40, 10), rgbAt(0, 0));
}

TEST_F(Gfx, FillsAndLines) {
  g.setColor(0xFF0000);
  // A negative or zero width draws nothing. Column 9 is checked too, because a fill that grew to
  // the left instead would light it.
  g.fillRect(10, 10, -5, 5);
  g.fillRect(10, 20, 0, 5);
  g.setColor(0x00FF00);
  // Straight lines leave out the far end: from x = 10 to 20 the pixels 10 to 19 are lit.
  g.drawLine(10, 5, 20, 5);
  g.drawLine(40, 5, 40, 9);
  g.setColor(0x0000FF);
  g.drawLine(100, 100, 140, 140);
  frame();
  EXPECT_EQ(litInColumn(10, 10, 30), 0);
  EXPECT_EQ(litInColumn(9, 10, 30), 0);
  for (int x = 10; x < 20; ++x) EXPECT_EQ(px(x, 5), 0xFF00FF00u) << x;
  EXPECT_EQ(px(20, 5), kBlack);
  EXPECT_EQ(px(9, 5), kBlack);
  EXPECT_EQ(px(10, 4), kBlack);
  EXPECT_EQ(px(10, 6), kBlack);
  EXPECT_EQ(litInColumn(40, 0, 20), 4);  // y = 5..8, the far end excluded
  // A diagonal is one device pixel thick: one or two pixels per column, on the line.
  const int thick = litInColumn(120, 100, 140);
  EXPECT_GE(thick, 1);
  EXPECT_LE(thick, 2);
  // The opaque pixels are ORed, so the result is black only if all three are; rounding may put the
  // line one row off.
  EXPECT_NE(px(120, 120) | px(120, 119) | px(120, 121), kBlack);
}

TEST_F(Gfx, ColourFloatsAndHalfAlphaFill) {
  g.setColor(0xFF8001);
  // Channels are divided by 256, not 255: 0xFF gives 255 / 256 = 0.99609375 and 0x80 exactly 0.5.
  EXPECT_FLOAT_EQ(g.r, 0.99609375f);
  EXPECT_FLOAT_EQ(g.g, 0.5f);
  // The way back multiplies by 255 and cuts the fraction: 0.99609375 gives 254, 0.5 gives 127, and
  // 1 / 256 gives 0. A colour therefore does not survive the round trip unchanged.
  EXPECT_EQ(mGraphics::getIntByColor(Color{g.r, g.g, g.b, 1}), 0xFE7F00);
  // The 77 does not act as a scaled alpha: the fill is half transparent, so white over black gives
  // about 128. The tolerance of 2 allows for rounding while blending.
  g.fillRect(0, 0, 10, 10, 0xFFFFFF, 77);
  EXPECT_FLOAT_EQ(g.a, 0.5f);  // stays current
  frame();
  const uint32_t p = px(5, 5);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 2);  // half white over black
  EXPECT_FALSE(mGraphics::isNotTranColor(Color{0, 0, 0, 0}));
  EXPECT_FALSE(mGraphics::isNotTranColor(mGraphics::transParentColor));
  EXPECT_TRUE(mGraphics::isNotTranColor(Color{1, 1, 1, 1}));
}

TEST_F(Gfx, DrawRectOutlineAndRoundedFill) {
  g.setColor(0xFFFFFF);
  // The outline reaches x + w and y + h, so a width of 5 covers six columns, 10 to 15, while a
  // filled 20 ends at 69.
  g.drawRect(10, 10, 5, 5);
  g.fillRect(50, 50, 20, 20, 6);
  frame();
  EXPECT_NE(px(10, 10), kBlack);
  EXPECT_NE(px(15, 15), kBlack);  // (x+w, y+h) included
  EXPECT_EQ(px(12, 12), kBlack);
  EXPECT_EQ(px(16, 15), kBlack);
  EXPECT_EQ(px(50, 50), kBlack);  // rounded corner
  EXPECT_EQ(px(69, 69), kBlack);
  EXPECT_NE(px(60, 60), kBlack);
  EXPECT_NE(px(60, 50), kBlack);  // edge middle
  EXPECT_NE(px(50, 60), kBlack);
}

TEST_F(Gfx, TranslatedClipFollowsTheTranslationInForce) {
  g.translate(10, 0);
  // The translation is applied when the clip is set, so 0..4 becomes 10..14. The fill is shifted
  // too and would run to column 29, but stops at the clip's edge.
  g.setClip(0, 0, 5, 5);
  g.setColor(0xFFFFFF);
  g.fillRect(0, 0, 20, 20);
  frame();
  EXPECT_EQ(px(9, 2), kBlack);
  EXPECT_NE(px(10, 2), kBlack);
  EXPECT_NE(px(14, 4), kBlack);
  EXPECT_EQ(px(15, 2), kBlack);
  EXPECT_EQ(px(12, 5), kBlack);
}

// Opaque fills need no texture; translucent ones share one per colour, and a full cache
// pushes out the colour used least recently, not every colour at once.
TEST_F(Gfx, ColourCacheKeepsTheRecentlyUsed) {
  auto& cache = mGraphics::S().cachedTextures;
  g.setColor(0x123456);
  g.fillRect(0, 0, 1, 1);
  EXPECT_EQ(cache.size(), 0u);
  auto translucent = [&](int rgb) {
    g.setColor(rgb, 0.5f);
    g.fillRect(0, 0, 1, 1);
    // The key a colour is cached under: alpha 0.5 becomes 0x80 in the top byte, above the RGB
    // value.
    return 0x80000000u | static_cast<uint32_t>(rgb);
  };
  // Fills the cache to its limit with the colours 0 to 399, 0 being the oldest. Using 0 again
  // makes 1 the oldest, so the next new colour pushes out 1 and keeps 0 and 2.
  for (int i = 0; i < 400; ++i) translucent(i);
  EXPECT_EQ(cache.size(), 400u);
  translucent(0);  // known colour: no growth, and now the most recent
  EXPECT_EQ(cache.size(), 400u);
  const uint32_t fresh = translucent(0xABCDEF);
  EXPECT_EQ(cache.size(), 400u);
  EXPECT_TRUE(cache.contains(fresh));
  EXPECT_TRUE(cache.contains(0x80000000u));   // used again just before
  EXPECT_FALSE(cache.contains(0x80000001u));  // the least recent went
  EXPECT_TRUE(cache.contains(0x80000002u));
  // The current colour is still half transparent, yet the line is stored under alpha 0xFF.
  g.drawLine(0, 0, 5, 3);  // lines use the opaque colour's texture
  EXPECT_TRUE(cache.contains(0xFF000000u | 0xABCDEF));
}

TEST_F(Gfx, ClipAccessorsReturnTheCamera) {
  g.setClip(1, 2, 3, 4);
  // With no play screen the camera is at its defaults; the clip must not leak through.
  EXPECT_EQ(g.getClipWidth(), 0);
  EXPECT_EQ(g.getClipX(), 0);
}

class GfxZoom2 : public Gfx {
 protected:
  void SetUp() override {
    open(480, 320);
    // Set after open(), because the zoom belongs to the instance that open() creates. The 480x320
    // display is then 240x160 in logical units.
    mGraphics::S().zoomLevel = 2;
  }
};

TEST_F(GfxZoom2, CoordinatesAreScaled) {
  auto img = gradient(20, 12);  // logical 10×6
  EXPECT_EQ(img->getWidth(), 10);
  EXPECT_EQ(img->getRealImageWidth(), 20);
  // The anchor is scaled to device pixel (200, 100) and half of the picture's device size, 10 by
  // 6, is taken off: the corner lies at (190, 94).
  g.drawImage(img, 100, 50, mGraphics::HCENTER | mGraphics::VCENTER);
  g.setColor(0xFFFFFF);
  g.drawLine(10, 5, 20, 5);
  g.translate(3, 0);
  // The translation is kept in device pixels: 3 logical pixels are 6, so the fill starts in column
  // 6 and its 2 logical rows light 4 device rows.
  EXPECT_EQ(g.translateX, 6);
  g.fillRect(0, 100, 2, 2);
  frame();
  EXPECT_EQ(px(190, 94), rgbAt(0, 0));
  EXPECT_EQ(px(209, 105), rgbAt(19, 11));
  EXPECT_EQ(px(189, 94), kBlack);
  EXPECT_EQ(px(210, 94), kBlack);
  EXPECT_NE(px(20, 10), kBlack);
  EXPECT_NE(px(39, 11), kBlack);  // two device rows thick
  EXPECT_EQ(px(40, 10), kBlack);
  EXPECT_EQ(litInColumn(5, 195, 210), 0);
  EXPECT_EQ(litInColumn(6, 195, 210), 4);
}

TEST_F(GfxZoom2, DiagonalStaysOneDevicePixelThick) {
  g.setColor(0xFFFFFF);
  g.drawLine(10, 10, 50, 50);
  frame();
  // Device column 60 lies inside the line, which runs from 20 to 100. Unlike the straight lines,
  // which are two device rows thick here, a diagonal does not thicken with the zoom.
  const int thick = litInColumn(60, 40, 80);
  EXPECT_GE(thick, 1);
  EXPECT_LE(thick, 2);
}

TEST_F(Gfx, ImageCreatorsAndReadBack) {
  try {
    Image::createImage(std::string("/nope/missing.png"));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "NULL POINTER EXCEPTION AT Image __createImage /nope/missing.png");
  }
  {
    plat::LogCapture log;
    EXPECT_EQ(Image::createImage(std::vector<uint8_t>{}), nullptr);
    EXPECT_TRUE(log.contains("Create Image from byte array fail"));
    EXPECT_EQ(Image::createImage(std::vector<uint8_t>{1, 2, 3, 4}), nullptr);
    EXPECT_TRUE(log.contains("CREAT IMAGE FROM ARRAY FAIL"));
  }
  // Offset 5 plus length 6 asks for 11 bytes of 10, and the next call starts at -1: both ranges
  // are refused with null before anything is decoded.
  EXPECT_EQ(Image::createImage(std::vector<int8_t>(10), 5, 6), nullptr);
  EXPECT_EQ(Image::createImage(std::vector<int8_t>(10), -1, 2), nullptr);

  auto img = gradient(4, 3);
  std::vector<int> out(1);
  // Reads the single pixel (2, 1) into out[0]. The result is compared without alpha, as the mask
  // on the expected colour shows.
  img->getRGB(out, 0, 4, 2, 1, 1, 1);
  EXPECT_EQ(static_cast<uint32_t>(out[0]), rgbAt(2, 1) & 0xFFFFFF);

  // At zoom 1 a picture named "/pic/a.png" is looked up below the folder x1.
  writePng(assets() / "x1/pic/a.png", 3, 2, [](int x, int) { return x == 0 ? 0xFFFF0000u : 0xFF00FF00u; });
  auto file = Image::createImage(std::string("/pic/a.png"));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->getWidth(), 3);
  auto bytes = plat::readFile(assets() / "x1/pic/a.png");
  ASSERT_TRUE(bytes);
  // Two bytes of padding in front of the PNG: the picture decodes only if the offset of 2 is
  // respected.
  std::vector<int8_t> wrapped(2, 0);
  for (uint8_t b : *bytes) wrapped.push_back(static_cast<int8_t>(b));
  auto slice = Image::createImage(wrapped, 2, static_cast<int>(bytes->size()));
  ASSERT_TRUE(slice);
  slice->getRGB(out, 0, 0, 0, 0, 1, 1);
  EXPECT_EQ(out[0], 0xFF0000);
}

// A packaged picture is read and decoded once per process: the second creation, in either
// instance, shares the first one's texture; its pixels are read back when asked for.
TEST_F(Gfx, PackagedPicturesAreDecodedOnceAndSharedByBothInstances) {
  writePng(assets() / "x1/pic/solid.png", 4, 2, [](int x, int) { return x < 2 ? 0xFF102030u : 0xFF405060u; });
  writePng(assets() / "x1/pic/holed.png", 2, 2, [](int x, int y) { return x == y ? 0u : 0xFFFFFFFFu; });
  // The counter runs for the whole process and earlier tests may have raised it, so the checks
  // count from here.
  const long long decodes = Image::packagedStats().decodes;
  ImagePtr first = Image::createImage(std::string("/pic/solid.png"));
  ASSERT_TRUE(first && first->tex());
  EXPECT_EQ(Image::packagedStats().decodes, decodes + 1);
  EXPECT_TRUE(first->isPackaged());
  EXPECT_TRUE(first->isOpaque());
  EXPECT_FALSE(Image::createImage(std::string("/pic/holed.png"))->isOpaque());
  ImagePtr second;
  {
    test::MadeInstance other(1);
    InstanceScope scope(other);
    second = Image::createImage(std::string("/pic/solid.png"));
  }
  ASSERT_TRUE(second);
  EXPECT_EQ(Image::packagedStats().decodes, decodes + 2);  // the holed one; solid was known
  // Equal pointers show that the second instance got the same texture and not an equal copy.
  EXPECT_EQ(second->tex(), first->tex());
  std::vector<int> out(1);
  second->getRGB(out, 0, 0, 3, 1, 1, 1);
  EXPECT_EQ(out[0], 0x405060);

  // Forgotten, the picture is decoded again; the images made before keep theirs.
  Image::forgetPackagedPictures();
  ImagePtr third = Image::createImage(std::string("/pic/solid.png"));
  EXPECT_EQ(Image::packagedStats().decodes, decodes + 3);
  // first still holds its texture, so a new one cannot sit at the same address; differing pointers
  // really mean a new decode.
  EXPECT_NE(third->tex(), first->tex());
  EXPECT_NE(first->tex(), nullptr);

  // Another display: the picture is uploaded for its renderer and still draws.
  auto other = plat::createHeadlessDisplay(8, 8);
  ASSERT_TRUE(other);
  plat::setDisplay(other.get());
  // tex() answers for the current display, so it is asked again after the switch; a texture
  // belongs to the renderer that made it.
  plat::Texture* again = first->tex();
  ASSERT_NE(again, nullptr);
  mGraphics g2;
  g2.drawImage(first, 0, 0);
  auto shown = other->readFrame();
  // Switched back before the next fatal check, because `other` dies when the test returns and must
  // not stay the current display.
  plat::setDisplay(display_.get());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->at(3, 1) & 0xFFFFFF, 0x405060u);
}

TEST_F(Gfx, BlendMovesOpaquePixelsOnly) {
  std::vector<int> px{0x000000, 0xFFFFFF};
  auto img = Image::createRGBImage(px, 2, 1, true);
  auto clearImg = Image::createImage(1, 1);  // transparent
  plat::LogCapture log;
  // Halfway from black to red gives a red of about 127 and leaves green and blue at 0, with the
  // pixel still opaque.
  auto tinted = mGraphics::blend(img, 0.5f, 0xFF0000);
  EXPECT_TRUE(log.contains("BLEND " + std::string(52, '-')));
  ASSERT_TRUE(tinted);
  const uint32_t a = tinted->pixels()->at(0, 0);
  EXPECT_NEAR(static_cast<int>((a >> 16) & 0xFF), 127, 2);
  EXPECT_EQ(a & 0xFFFF, 0u);
  EXPECT_EQ(a >> 24, 0xFFu);
  // Even at full strength a transparent pixel stays 0, so the empty area around a picture does not
  // take on the colour.
  auto tintedClear = mGraphics::blend(clearImg, 1.f, 0xFF0000);
  EXPECT_EQ(tintedClear->pixels()->at(0, 0), 0u);
  // Level 0 returns the second argument and level 1 the third.
  EXPECT_EQ(mGraphics::blendColor(0.f, 0x12, 0xFF), 0x12);
  EXPECT_EQ(mGraphics::blendColor(1.f, 0x12, 0xFF), 0xFF);
}

TEST_F(Gfx, PendingImageWorkRunsOnUpdate) {
  int ran = 0;
  // The inner work is queued while update() is running. It waits for the following call, so work
  // that posts itself again cannot keep one update() going for ever.
  Image::post([&] { ++ran; Image::post([&] { ran += 10; }); });
  // The exception must neither leave update() nor stop the queue: the work posted by the first
  // task still runs on the next call.
  Image::post([] { throw std::runtime_error("bad"); });
  EXPECT_EQ(ran, 0);
  Image::update();
  EXPECT_EQ(ran, 1);  // the work queued while running waits for the next step
  Image::update();
  EXPECT_EQ(ran, 11);
}

// ---- glyph files and bitmap fonts ----

TEST(GlyphFile, DecoderKeepsWhatWasRead) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t glyphs;
    bool error;
  };
  std::vector<uint8_t> good = glyphFile({{1, 2, 3, 4}, {5, 6, 7, 8}});
  std::vector<uint8_t> truncated = good;
  // Of 18 bytes 15 remain. The first glyph ends at byte 10 and is kept, the second lacks its last
  // three bytes and is dropped.
  truncated.resize(truncated.size() - 3);
  std::vector<uint8_t> huge = good;
  // The count now claims 32767 records while two are present; both are kept and the error is set.
  huge[0] = 0x7F;
  huge[1] = 0xFF;
  std::vector<uint8_t> negative = good;
  // The first byte makes the signed 16-bit count negative, so no record is read.
  negative[0] = 0xFF;
  // The second glyph has a width of -7. Reading stops there, and the sound third glyph is not
  // reached.
  std::vector<uint8_t> badSize = glyphFile({{1, 2, 3, 4}, {5, 6, -7, 8}, {1, 1, 1, 1}});
  const Case cases[] = {
      {"good", good, 2, false},          {"empty", {}, 0, true},
      {"one byte", {0x00}, 0, true},     {"truncated", truncated, 1, true},
      {"huge count", huge, 2, true},     {"negative count", negative, 0, true},
      {"negative size", badSize, 1, true},
  };
  for (const auto& c : cases) {
    const auto file = mFont::decodeGlyphFile(c.bytes);
    EXPECT_EQ(file.glyphs.size(), c.glyphs) << c.name;
    EXPECT_EQ(!file.error.empty(), c.error) << c.name;
  }
  const auto file = mFont::decodeGlyphFile(good);
  EXPECT_EQ(file.glyphs[1].x, 5);
  EXPECT_EQ(file.glyphs[1].h, 8);
}

namespace {
// Number-font fixture: glyph i at (4i, 0) 3×5 in colour 0xFF(30+15i)0000; '-' folded into the
// second column (record y = sheet height, drawn from x = sheet width / 2).
constexpr int kSheetW = 120, kSheetH = 5;
// The red value differs for each glyph, from 30 up to 210 for glyph 12, so a pixel's colour tells
// which glyph was drawn.
uint32_t glyphColour(int i) { return 0xFF000000u | (uint32_t(30 + 15 * i) << 16); }

void writeNumberFont(const fs::path& root) {
  writePng(root / "myfont/number_red.png", kSheetW, kSheetH, [](int x, int) -> uint32_t {
    // The '-' as it should appear is green at half the sheet's width. The strip below still has a
    // red cell at x = 48, where the record's own x points, so ignoring the fold would show red.
    if (x >= 60 && x < 63) return 0xFF00FF00u;
    if (x < 52 && x % 4 < 3) return glyphColour(x / 4);
    return 0;
  });
  std::vector<std::array<int, 4>> glyphs;
  for (int i = 0; i < 12; ++i) glyphs.push_back({4 * i, 0, 3, 5});
  glyphs.push_back({4 * 12, kSheetH, 3, 5});  // '-'
  writeFile(root / "myfont/number", glyphFile(glyphs));
}
}  // namespace

TEST_F(Gfx, BitmapFontDrawsGlyphsAndFallsBackToSpace) {
  writeNumberFont(assets());
  mFont font("number_red", "/myfont/number", true, 1, 21);
  ASSERT_TRUE(font.imgFont);
  ASSERT_EQ(font.fImages.size(), 13u);
  EXPECT_EQ(font.getHeight(), 5);
  // A character missing from the font is measured like a space and not skipped: three glyphs of 3
  // + 1 make 12.
  EXPECT_EQ(font.getWidth("1x-"), 3 * (3 + 1));  // each glyph 3 wide + space 1
  font.drawString(g, "1x-", 10, 10, mFont::LEFT);
  // The width of "1" includes its spacing, so right aligned text starts at 100 - 4 = 96.
  font.drawString(g, "1", 100, 30, mFont::RIGHT);
  font.drawString(g, "1", 100, 50, mFont::CENTER);
  frame();
  EXPECT_EQ(px(10, 10), glyphColour(2));  // '1' is index 2 of " 0123456789+-"
  EXPECT_EQ(px(14, 10), glyphColour(0));  // 'x' is not covered: the space glyph
  EXPECT_EQ(px(18, 10), 0xFF00FF00u);     // '-' from the second column
  EXPECT_EQ(px(96, 30), glyphColour(2));
  EXPECT_EQ(px(95, 30), kBlack);
  EXPECT_EQ(px(98, 50), glyphColour(2));  // width 4 >> 1 = 2
}

TEST_F(Gfx, BitmapShadowDrawsUnderTheGlyph) {
  writeNumberFont(assets());
  mFont font("number_red", "/myfont/number", true, 0, 21);
  // The shadow uses the same font and colour, so only what sticks out can be checked. The glyph
  // covers 10..12 by 10..14; a single copy shifted diagonally would light neither (13, 10) nor
  // (10, 15), so there is one copy to the right and one below.
  font.drawString(g, "1", 10, 10, mFont::LEFT, &font);
  frame();
  EXPECT_EQ(px(13, 10), glyphColour(2));  // shadow at x + 1 shows past the glyph
  EXPECT_EQ(px(10, 15), glyphColour(2));  // and at y + 1 below it
  EXPECT_EQ(px(10, 16), kBlack);
}

TEST_F(Gfx, BrokenGlyphFileKeepsGlyphsAndDoesNotCrash) {
  writeNumberFont(assets());
  auto bytes = glyphFile({{0, 0, 3, 5}, {4, 0, 3, 5}, {8, 0, 3, 5}});
  // Cuts the third record in half, so two glyphs are whole. The font must keep those, log the
  // file's name and go on.
  bytes.resize(bytes.size() - 4);
  bytes[1] = 40;  // claims 40 records
  writeFile(assets() / "myfont/number", bytes);
  plat::LogCapture log;
  mFont font("number_red", "/myfont/number", true, 0, 21);
  EXPECT_EQ(font.fImages.size(), 2u);
  EXPECT_TRUE(log.contains("/myfont/number"));
  // '1' (index 2) was lost: drawn as a space.
  EXPECT_EQ(font.getWidth("1"), 3);
  font.drawString(g, "19", 10, 10, 0);
  frame();
  EXPECT_EQ(px(10, 10), glyphColour(0));
}

namespace {
// Text-font fixture: every glyph 4 wide, so widths are 4 × characters.
void writeTextFont(const fs::path& root) {
  writePng(root / "myfont/tahoma_7.png", 8, 5, [](int, int) { return 0xFFFFFFFFu; });
  // Counts decoded characters, not bytes, as there is one glyph record per character. The records
  // all point at the same white cell, because only the widths matter.
  const size_t n = utf8::decode(fonts::kTextChars).size();
  writeFile(root / "myfont/tahoma_7", glyphFile(std::vector<std::array<int, 4>>(n, {0, 0, 4, 5})));
}
}  // namespace

// With 4 pixels per character, a width of 20 takes five. "abc d" would fit, but the break goes
// back to the space, which is dropped. Without a space the word itself is cut: 13 pixels hold
// three characters.
TEST_F(Gfx, LineSplitting) {
  writeTextFont(assets());
  mFont font("tahoma_7", "/myfont/tahoma_7", false, 0, 10);
  // The rarer rules: '\b' breaks a line like '\n', an empty line in the middle stays, and a last
  // line of blanks is dropped. A width below one glyph still takes one character per line, so
  // splitting comes to an end. The case of three-byte characters shows that a cut falls between
  // characters, not bytes.
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"abc defg", 20, {"abc", "defg"}},
      {"abcdefghij", 13, {"abc", "def", "ghi", "j"}},
      {"ab\n\ncd", 100, {"ab", "", "cd"}},
      {"ab\bcd", 100, {"ab", "cd"}},
      {"ab\n   ", 100, {"ab"}},
      {"ab   ", 100, {"ab   "}},
      {"\xe1\xba\xa5\xe1\xba\xa5\xe1\xba\xa5", 8, {"\xe1\xba\xa5\xe1\xba\xa5", "\xe1\xba\xa5"}},
      {"abc", 1, {"a", "b", "c"}},
      {"", 50, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(font.splitFontVector(c.text, c.width), c.lines) << c.text;
    EXPECT_EQ(font.splitFontArray(c.text, c.width), c.lines) << c.text;
  }
}

TEST_F(Gfx, NamedFontsAtZoomOneUseTheListedSheets) {
  writeTextFont(assets());
  writeNumberFont(assets());
  // Picks the fonts by zoom: sheets at zoom 1, as here, and engine fonts at zoom 2, as in the
  // engine font test below.
  mFont::init();
  auto& s = mFont::S();
  EXPECT_EQ(s.yAddFont, 0);
  ASSERT_TRUE(s.gI && s.tahoma_7 && s.bigNumber_black && s.tahoma_7b_dark);
  EXPECT_EQ(s.gI->pathImage, "/myfont/tahoma_7.png");
  // Only the tahoma_7 and number_red sheets were written. The other fonts still exist and keep the
  // path of their picture, which is what these lines compare.
  EXPECT_EQ(s.tahoma_7b_dark->pathImage, "/myfont/tahoma_7b_brown.png");
  EXPECT_EQ(s.bigNumber_black->pathImage, "/myfont/number_black.png");
  EXPECT_EQ(s.tahoma_8b->space, -1);
  // Several names share one font object, so the pointers are equal. At zoom 2 bigNumber_red is a
  // font of its own.
  EXPECT_EQ(s.bigNumber_red, s.number_red);
  EXPECT_EQ(s.bigNumber_While, s.tahoma_7b_white);
  EXPECT_EQ(s.bigNumber_blue, s.tahoma_7_blue1);
  EXPECT_EQ(s.nameFontRed, s.tahoma_7_red);
  EXPECT_EQ(s.tahoma_7_orange->id, 24);
  EXPECT_EQ(s.tahoma_7->fImages.size(), utf8::decode(fonts::kTextChars).size());
  EXPECT_TRUE(s.tahoma_7->imgFont);
  EXPECT_EQ(s.number_red->fImages.size(), 13u);
}

TEST_F(Gfx, GeneratedFontsLoadWhenPresent) {
  const fs::path generated = fs::path(RS_BINARY_DIR) / "assets";
  if (!fs::exists(generated / "myfont/tahoma_7b")) GTEST_SKIP() << "assets not generated";
  // Set directly and not through assets(): tmp_ stays empty, so close() restores the old folder
  // and does not delete the generated files.
  plat::setAssetDir(generated);
  mFont::init();
  for (mFont* f : {mFont::S().tahoma_7b_white, mFont::S().tahoma_7, mFont::S().tahoma_8b, mFont::S().number_red}) {
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->imgFont) << f->pathImage;
    EXPECT_GT(f->getHeight(), 0);
    EXPECT_GT(f->getWidth("Xin chào"), 0);
  }
}

TEST_F(GfxZoom2, EngineFontsDrawMeasureAndReuseLabels) {
  mFont::init();
  auto& s = mFont::S();
  EXPECT_EQ(s.yAddFont, 1);
  ASSERT_TRUE(s.tahoma_7b_white && s.tahoma_7b_white->isEngine());
  ASSERT_NE(s.tahoma_7b_white->myFont, nullptr);
  EXPECT_EQ(s.nameFontRed, s.tahoma_7b_red);
  EXPECT_NE(s.bigNumber_red, s.number_red);
  mFont* white = s.tahoma_7b_white;
  int tw = 0, th = 0;
  white->myFont->measure("Hà Nội", tw, th);
  // measure() answers in device pixels and getWidth() in logical ones, hence the division by the
  // zoom of 2.
  EXPECT_EQ(white->getWidth("Hà Nội"), tw / 2);
  EXPECT_GT(white->getHeight(), 3);
  const long long before = mGraphics::S().labelRenders;
  white->drawString(g, "Hà Nội", 20, 20, mFont::LEFT);
  white->drawString(g, "Hà Nội", 20, 20, mFont::LEFT);
  s.bigNumber_While->drawString(g, "123", 100, 60, mFont::LEFT);  // nine passes, one rendering
  white->drawString(g, "Hà Nội", 200, 100, mFont::RIGHT);
  // Two renderings for four calls: "Hà Nội" is rendered once for its three draws, whatever their
  // place or alignment, and "123" once.
  EXPECT_EQ(mGraphics::S().labelRenders - before, 2);
  frame();
  // Left: text starts near device x = (20 − 1)·2; right: ends near 400.
  int litLeft = 0, litRight = 0, stray = 0;
  // The exact shapes depend on the font engine, so lit pixels are counted in a box around the
  // text. A text placed too far left would show up in stray.
  for (int y = 36; y < 36 + th + 4; ++y) {
    for (int x = 36; x < 36 + tw; ++x) litLeft += px(x, y) != kBlack;
    for (int x = 0; x < 34; ++x) stray += px(x, y) != kBlack;
  }
  for (int y = 196; y < 196 + th + 4; ++y)
    for (int x = 398 - tw; x < 400; ++x) litRight += px(x, y) != kBlack;
  EXPECT_GT(litLeft, 20);
  EXPECT_GT(litRight, 20);
  EXPECT_EQ(stray, 0);
}

// ---- icons ----

namespace {
// Goes through a file because writePng saves to disk; a second call with the same folder
// overwrites the first icon.
std::vector<uint8_t> pngBytes(const fs::path& dir, uint32_t colour, int w, int h) {
  const fs::path file = dir / "icon.png";
  writePng(file, w, h, [&](int, int) { return colour; });
  return *plat::readFile(file);
}
}  // namespace

TEST(IconTable, DecoderKeepsWhatWasRead) {
  std::vector<uint8_t> good;
  put16(good, 2);
  // A record is one byte for the sheet and four 16-bit values, 9 bytes in all. Without the last
  // byte the second record is incomplete, and only the first is kept.
  for (int i = 0; i < 2; ++i) {
    good.push_back(static_cast<uint8_t>(i));
    for (int v : {10 * i, 20, 30, 40}) put16(good, v);
  }
  std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  std::vector<uint8_t> negative = good;
  negative[0] = 0x80;
  const auto full = SmallImage::decodeIconTable(good);
  ASSERT_EQ(full.records.size(), 2u);
  EXPECT_TRUE(full.error.empty());
  EXPECT_EQ(full.records[1], (SmallImage::IconRecord{1, 10, 20, 30, 40}));
  const auto cut = SmallImage::decodeIconTable(truncated);
  EXPECT_EQ(cut.records.size(), 1u);
  EXPECT_FALSE(cut.error.empty());
  EXPECT_TRUE(SmallImage::decodeIconTable(negative).records.empty());
  EXPECT_FALSE(SmallImage::decodeIconTable({}).error.empty());
}

TEST_F(Gfx, IconMinusOneDrawsAndRequestsNothing) {
  auto& s = SmallImage::S();
  std::vector<int> asked;
  // The callback stands where a request would go out, so the test can count what is asked for.
  s.requestIcon = [&](int id) { asked.push_back(id); };
  SmallImage::loadBigImage();
  SmallImage::drawSmallImage(g, -1, 10, 10, 0, 0);
  EXPECT_TRUE(asked.empty());
  // Icon -1 does not even create the icon table, so it leaves no entry behind.
  EXPECT_FALSE(s.imgNew.has_value());
}

TEST_F(Gfx, UnknownIconIsRequestedOnceAndShowsWhenItArrives) {
  assets();  // an empty asset folder: nothing built in
  auto& s = SmallImage::S();
  std::vector<int> asked;
  s.requestIcon = [&](int id) { asked.push_back(id); };
  SmallImage::loadBigImage();
  ASSERT_TRUE(s.imgEmpty);
  SmallImage::drawSmallImage(g, 7, 10, 10, 0, 0);
  // The first draw records the request, so drawing the icon frame after frame does not ask again
  // while the answer is on its way.
  SmallImage::drawSmallImage(g, 7, 10, 10, 0, 0);
  EXPECT_EQ(asked, std::vector<int>{7});
  frame();
  EXPECT_EQ(px(10, 10), kBlack);
  // The arriving picture replaces the empty entry, so the same draw call now shows it without a
  // further request.
  SmallImage::onIconPicture(7, pngBytes(assets(), 0xFF00FF00u, 4, 4));
  SmallImage::drawSmallImage(g, 7, 10, 10, 0, 0);
  frame();
  EXPECT_EQ(px(10, 10), 0xFF00FF00u);
  EXPECT_EQ(px(13, 13), 0xFF00FF00u);
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(Gfx, BuiltInIconIsNotRequested) {
  // A built-in icon is found by its number under the folder of the current zoom: icon 3 is
  // Small3.png below x1.
  writePng(assets() / "x1/smallimage/Small3.png", 2, 2, [](int, int) { return 0xFFFF0000u; });
  auto& s = SmallImage::S();
  SmallImage::drawSmallImage(g, 3, 20, 20, 0, 0);
  EXPECT_EQ(s.requests, 0);
  frame();
  EXPECT_EQ(px(21, 21), 0xFFFF0000u);
}

TEST_F(GfxZoom2, SheetIconsUseDevicePixelRegions) {
  assets();  // no single icons built in
  auto& s = SmallImage::S();
  SmallImage::onIconVersions({0, 0, 0});
  std::vector<int> colours(64 * 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) colours[static_cast<size_t>(y * 64 + x)] = x < 32 ? 0xFF0000 : 0x0000FF;
  // The first value of an icon record picks the sheet, so the picture goes to index 2, which the
  // records below name.
  s.imgbig.emplace();
  (*s.imgbig)[2] = Image::createRGBImage(colours, 64, 8, false);
  // Sheet regions are device pixels and are not scaled: x = 32 is the start of the blue half,
  // while a doubled 64 would lie past the sheet. The third record is 300 wide on a sheet of 64, so
  // it cannot be cut out.
  s.smallImg = std::vector<SmallImage::IconRecord>{{0, 0, 0, 0, 0}, {2, 32, 0, 8, 8}, {2, 0, 0, 300, 8}};
  SmallImage::drawSmallImage(g, 1, 10, 10, 0, mGraphics::HCENTER | mGraphics::VCENTER);
  frame();
  // 8 device pixels centred on device (20, 20).
  EXPECT_EQ(px(16, 16), 0xFF0000FFu);
  EXPECT_EQ(px(23, 23), 0xFF0000FFu);
  EXPECT_EQ(px(15, 16), kBlack);
  EXPECT_EQ(px(24, 23), kBlack);
  EXPECT_EQ(s.requests, 0);
  // A record out of range falls back to a single icon, which is asked for.
  SmallImage::drawSmallImage(g, 2, 50, 50, 0, 0);
  EXPECT_EQ(s.requests, 1);
}

TEST_F(Gfx, IconMessagesAndHousekeeping) {
  assets();
  auto& s = SmallImage::S();
  SmallImage::onIconVersions({1, 2, 3});
  EXPECT_EQ(s.maxSmall, 3);
  ASSERT_TRUE(s.imgNew);
  EXPECT_EQ(s.imgNew->size(), 3u);
  EXPECT_EQ(s.newSmallVersion, (std::vector<int8_t>{1, 2, 3}));
  // Ids 0 to 200 make the table grow far beyond the three icons that the versions announced.
  for (int id = 0; id < 201; ++id) SmallImage::createImage(id);
  CanvasState::S().gameTick = 999;
  SmallImage::update();
  EXPECT_EQ(s.smallCount, 0);  // not a counting frame
  CanvasState::S().gameTick = 1000;
  SmallImage::update();
  EXPECT_EQ(s.smallCount, 201);
  EXPECT_EQ(s.imgNew->size(), 201u);  // low graphics off: kept
  // With low graphics on, the counting step throws the grown table away and starts again with
  // maxSmall = 3 empty entries.
  CanvasState::S().lowGraphic = true;
  SmallImage::update();
  EXPECT_EQ(s.imgNew->size(), 3u);
  EXPECT_FALSE((*s.imgNew)[0]);
}

TEST_F(Gfx, IconPictureAtZoomTwoIsKeptRaw) {
  mGraphics::S().zoomLevel = 2;
  auto& s = SmallImage::S();
  SmallImage::onIconPicture(4, pngBytes(assets(), 0xFFFFFFFFu, 4, 4));
  EXPECT_EQ(s.imageRaw.count(4), 1u);
  // Drops the table but not the raw pictures, so the next createImage has to refill the entry from
  // the raw copy.
  s.imgNew.reset();
  SmallImage::createImage(4);  // not built in: the raw copy serves, nothing is asked
  EXPECT_EQ(s.requests, 0);
  // The same image object, not a second one decoded from the bytes.
  EXPECT_EQ((*s.imgNew)[4]->img, s.imageRaw[4]);
  SmallImage::clearBig();
  EXPECT_TRUE(s.imageRaw.empty());
}

TEST(Instances, GraphicsStateIsPerInstance) {
  test::MadeInstance a(0), b(1);
  {
    InstanceScope scope(a);
    mGraphics::S().zoomLevel = 3;
    SmallImage::S().maxSmall = 9;
  }
  // S() follows the scope in force: what was set under a, zoom 3 and maxSmall 9, is not seen under
  // b, which still has its defaults.
  InstanceScope scope(b);
  EXPECT_EQ(mGraphics::S().zoomLevel, 1);
  EXPECT_EQ(SmallImage::S().maxSmall, 0);
}
