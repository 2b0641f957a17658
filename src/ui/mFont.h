// Fonts: bitmap glyph sheets at zoom 1, the backend's engine fonts at zoom > 1.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ui/Image.h"
#include "ui/mGraphics.h"

namespace rs {

class mFont {
 public:
  static constexpr int LEFT = 0, RIGHT = 1, CENTER = 2;
  static constexpr int RED = 0, YELLOW = 1, GREEN = 2, FATAL = 3, MISS = 4, ORANGE = 5,
                       ADDMONEY = 6, MISS_ME = 7, FATAL_ME = 8, HP = 9, MP = 10;

  struct Glyph {
    int16_t x = 0, y = 0, w = 0, h = 0;
  };
  // Result of reading a glyph file: every complete record up to the first problem.
  struct GlyphFile {
    std::vector<Glyph> glyphs;
    std::string error;  // empty when the file was read completely
  };
  // Big-endian: int16 N, then N × (int16 x, y, w, h). Never reads past the bytes.
  static GlyphFile decodeGlyphFile(std::span<const uint8_t> bytes);

  struct Statics {
    int yAddFont = 0;
    std::vector<std::unique_ptr<mFont>> owned;
    // Engine fonts opened once per file name at the current zoom.
    std::map<std::string, plat::FontPtr> engineFonts;
    mFont *gI = nullptr, *tahoma_7b_red = nullptr, *tahoma_7b_blue = nullptr,
          *tahoma_7b_white = nullptr, *tahoma_7b_yellow = nullptr, *tahoma_7b_yellowSmall = nullptr,
          *tahoma_7b_dark = nullptr, *tahoma_7b_green2 = nullptr, *tahoma_7b_green = nullptr,
          *tahoma_7b_focus = nullptr, *tahoma_7b_unfocus = nullptr, *tahoma_7 = nullptr,
          *tahoma_7_blue1 = nullptr, *tahoma_7_green2 = nullptr, *tahoma_7_yellow = nullptr,
          *tahoma_7_orange = nullptr, *tahoma_7_grey = nullptr, *tahoma_7_red = nullptr,
          *tahoma_7_blue = nullptr, *tahoma_7_green = nullptr, *tahoma_7_white = nullptr,
          *tahoma_8b = nullptr, *number_yellow = nullptr, *number_red = nullptr,
          *number_green = nullptr, *number_gray = nullptr, *number_orange = nullptr,
          *bigNumber_red = nullptr, *bigNumber_yellow = nullptr, *bigNumber_green = nullptr,
          *bigNumber_While = nullptr, *bigNumber_blue = nullptr, *bigNumber_orange = nullptr,
          *bigNumber_black = nullptr, *nameFontRed = nullptr, *nameFontYellow = nullptr,
          *nameFontGreen = nullptr, *tahoma_7_greySmall = nullptr, *tahoma_7b_yellowSmall2 = nullptr,
          *tahoma_7b_green2Small = nullptr, *tahoma_7_whiteSmall = nullptr,
          *tahoma_7b_greenSmall = nullptr, *tahoma_7_blue1Small = nullptr;
  };
  static Statics& S();

  // Font number → colour (0xRRGGBB), 31 entries.
  static const std::array<uint32_t, 31>& colorPalette();

  // Builds every named font for the current zoom (replaces earlier ones).
  static void init();

  // Bitmap font: sheet "/myfont/<sheet>.png", glyph file by name.
  mFont(const std::string& sheet, const std::string& glyphFile, bool numbers, int space, int id);
  // Engine font with the given number (zoom > 1).
  explicit mFont(int id);

  void drawString(mGraphics& g, const std::string& st, int x, int y, int align) const;
  void drawString(mGraphics& g, const std::string& st, int x, int y, int align,
                  const mFont* shadow) const;
  void drawStringBorder(mGraphics& g, const std::string& st, int x, int y, int align) const;
  void drawStringBorder(mGraphics& g, const std::string& st, int x, int y, int align,
                        const mFont* border) const;
  int getWidth(const std::string& st) const;
  int getHeight() const;
  std::vector<std::string> splitFontArray(const std::string& src, int lineWidth) const;
  std::vector<std::string> splitFontVector(const std::string& src, int lineWidth) const;
  void setColorByID(int id);
  void setHeight(int h) { height = h; }

  bool isEngine() const { return engine_; }

  int space = 0;
  ImagePtr imgFont;
  std::u32string strFont;
  std::vector<Glyph> fImages;
  const plat::Font* myFont = nullptr;  // owned by Statics::engineFonts
  int height = 0;
  int wO = 0;
  Color color1, color2;
  int8_t id = 0;
  int fstyle = 0;
  int yAdd = 0;
  std::string pathImage;

 private:
  void drawBitmap(mGraphics& g, const std::u32string& text, int x, int y, int align,
                  const mFont* shadow) const;
  void drawEngineOnce(mGraphics& g, const std::string& st, int x, int y, int align,
                      const Color& color) const;
  // One complete engine draw at (x − 1, y − yAdd), outlined for big fonts.
  void drawEngine(mGraphics& g, const std::string& st, int x, int y, int align,
                  const Color& color) const;
  int glyphIndex(char32_t c) const;
  int widthOf(const std::u32string& text) const;
  bool engine_ = false;
  mutable int cachedHeight_ = -1;
};

}  // namespace rs
