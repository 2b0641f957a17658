/*
 * Measures, draws and wraps text with two kinds of font behind one interface: bitmap fonts cut
 * from a glyph sheet, and engine fonts opened through the platform layer. init picks the kind from
 * the zoom level and fills the named fonts, so the zoom must be set before it runs. Public calls
 * branch on engine_: bitmap text is decoded to code points and drawn glyph by glyph, while engine
 * text goes out as whole strings. Engine measurements are in device pixels and are divided by the
 * zoom to give logical ones. The per-instance Statics own the fonts and the opened faces.
 */
#include "ui/mFont.h"

#include <algorithm>
#include <stdexcept>

#include "base/ClientInstance.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "content/AssetNames.h"
#include "content/FontTable.h"
#include "wire/Utf8.h"
#include "ui/CanvasState.h"

namespace rs {

namespace {

// Indexed by id - 25, as is kBigOutline, so the rows of both tables must stay in step.
constexpr Color kBigColors[7] = {{1.f, 0.f, 0.f, 1.f},           {1.f, 0.92157f, 0.01569f, 1.f},
                                 {0.f, 1.f, 0.f, 1.f},           {1.f, 1.f, 1.f, 1.f},
                                 {0.f, 0.61328125f, 0.828125f, 1.f}, {1.f, 0.f, 0.f, 1.f},
                                 {0.f, 0.f, 0.f, 1.f}};
// Outline of the big fonts; 31 (black) never had one: a mid grey keeps it readable.
constexpr Color kBigOutline[7] = {{0.359375f, 0.f, 0.f, 1.f},     {0.42578125f, 0.390625f, 0.00390625f, 1.f},
                                  {0.f, 0.1171875f, 0.f, 1.f},    {0.f, 0.f, 0.f, 1.f},
                                  {0.f, 0.140625f, 0.1875f, 1.f}, {0.359375f, 0.f, 0.f, 1.f},
                                  {0.5f, 0.5f, 0.5f, 1.f}};
// The eight surrounding offsets; (0, 0) is left out because the text itself is drawn there last.
constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// The big ids are tested first, so the palette serves ids 0 to 24 here. An id outside 0 to 31 gets
// a default Color.
Color colorForId(int id) {
  if (id >= 25 && id <= 31) return kBigColors[id - 25];
  if (id >= 0 && id < 31) return mGraphics::setColorObj(static_cast<int>(fonts::kPalette[static_cast<size_t>(id)]));
  return Color{};
}

// Big-endian and signed: bytes 01 2C give 300, FF FF give -1. Callers rely on the sign to reject
// bad counts and records.
int16_t be16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }

const fonts::FamilyDef& family(fonts::Family f) {
  for (const auto& def : fonts::kFamilies)
    if (def.family == f) return def;
  // A family without an entry falls back to the first one, so the returned reference is valid for
  // every input.
  return fonts::kFamilies[0];
}

// Control characters count as blank along with the space, and an empty string is blank too.
bool isBlank(const std::u32string& s) {
  return std::all_of(s.begin(), s.end(), [](char32_t c) { return c <= U' '; });
}

}  // namespace

mFont::Statics& mFont::S() { return per<mFont::Statics>(); }

const std::array<uint32_t, 31>& mFont::colorPalette() { return fonts::kPalette; }

// Reads a two-byte count followed by eight-byte records of x, y, w and h. On an error the glyphs
// read so far stay in the result beside the message, so a caller can still use a truncated file.
mFont::GlyphFile mFont::decodeGlyphFile(std::span<const uint8_t> bytes) {
  GlyphFile out;
  if (bytes.size() < 2) {
    out.error = "glyph file too short";
    return out;
  }
  const int n = be16(bytes.data());
  if (n < 0) {
    out.error = "negative glyph count " + std::to_string(n);
    return out;
  }
  // The reservation is bounded by the records the data can hold, not by the stated count: 26 bytes
  // reserve at most 3 glyphs even if the count says 500.
  const size_t available = (bytes.size() - 2) / 8;
  out.glyphs.reserve(std::min<size_t>(static_cast<size_t>(n), available));
  for (int i = 0; i < n; ++i) {
    const size_t at = 2 + static_cast<size_t>(i) * 8;
    if (at + 8 > bytes.size()) {
      out.error = "glyph file ends at record " + std::to_string(i) + " of " + std::to_string(n);
      return out;
    }
    const uint8_t* p = bytes.data() + at;
    Glyph gl{be16(p), be16(p + 2), be16(p + 4), be16(p + 6)};
    if (gl.x < 0 || gl.y < 0 || gl.w < 0 || gl.h < 0) {
      out.error = "bad glyph record " + std::to_string(i);
      return out;
    }
    out.glyphs.push_back(gl);
  }
  return out;
}

mFont::mFont(const std::string& sheet, const std::string& glyphFile, bool numbers, int space_, int id_) {
  space = space_;
  id = static_cast<int8_t>(id_);
  color1 = colorForId(id_);
  pathImage = "/myfont/" + sheet + ".png";
  // Character order matters: the position of a character in strFont is the index of its glyph in
  // fImages.
  strFont = utf8::decode(numbers ? fonts::kNumberChars : fonts::kTextChars);
  // A sheet that fails to load is logged rather than thrown. Widths still work from the glyph
  // table, and drawBitmap returns early without an image.
  try {
    imgFont = Image::createImage(pathImage);
  } catch (const std::exception& e) {
    plat::logError("font sheet: ", e.what());
  }
  if (auto bytes = plat::readAsset(glyphFile, 0)) {
    GlyphFile file = decodeGlyphFile(*bytes);
    if (!file.error.empty()) plat::logError("glyph file ", glyphFile, ": ", file.error);
    fImages = std::move(file.glyphs);
  } else {
    plat::logError("glyph file ", glyphFile, " missing");
  }
  // The last glyph's height stands for the line height of the whole font.
  if (!fImages.empty()) height = fImages.back().h;
  wO = getWidth("o");
}

// The id selects the face and its vertical nudge as well as the colour. Ids that share a face also
// share one opened font, held in engineFonts under its file name; myFont only borrows it.
mFont::mFont(int id_) {
  id = static_cast<int8_t>(id_);
  engine_ = true;
  std::string_view name;
  if ((id_ >= 1 && id_ <= 9) || id_ == 19) {
    name = "barmeneb";
    yAdd = 1;
  } else if (id_ >= 10 && id_ <= 18) {
    name = "chelthm";
    yAdd = 2;
  } else if (id_ >= 25) {
    name = "staccato";
  } else {
    name = "chelthm";
  }
  color1 = colorForId(id_);
  // The clamped zoom is used for both the file name and the pixelSize index, so a zoom of 1 uses
  // the data for 2.
  const int zoom = std::clamp(mGraphics::S().zoomLevel, 2, fonts::kMaxZoom);
  const std::string file = assets::engineFont(zoom, name);
  pathImage = file;
  auto& fontsOpen = S().engineFonts;
  if (auto it = fontsOpen.find(file); it != fontsOpen.end()) {
    myFont = it->second.get();
  } else {
    // The first definition is the default when no entry carries the name.
    const fonts::EngineFontDef* def = &fonts::kEngineFonts[0];
    for (const auto& d : fonts::kEngineFonts)
      if (d.name == name) def = &d;
    const int px = def->pixelSize[static_cast<size_t>(zoom)];
    plat::FontPtr f;
    if (auto path = plat::findAsset(file, 0)) f = plat::openFont(*path, px);
    if (!f) {
      // The packaged copy is missing: the system face it was made from serves as well.
      const std::string system = std::string(fonts::kSystemFontDir) + "/" + std::string(def->face);
      plat::logWarn("engine font ", file, " not found, using ", system);
      f = plat::openFont(system, px);
    }
    if (!f) plat::logError("cannot open engine font ", file, ": ", plat::backendError());
    myFont = f.get();
    // A null result is stored as well, so later fonts with the same file find the entry and do not
    // retry the open. myFont is taken before the move, which hands ownership to the map.
    fontsOpen[file] = std::move(f);
  }
  if (myFont) {
    int w = 0, h = 0;
    // Kept in device pixels for engine fonts, unlike the bitmap constructor's logical value;
    // getWidth divides it by the zoom when it falls back on it.
    if (myFont->measure("o", w, h)) wO = w;
  }
  height = getHeight();
}

// Changes colour only: the face, yAdd and wO stay as constructed. For an engine font, crossing id
// 25 also switches the outline on or off. Bitmap glyphs keep the colours of their sheet.
void mFont::setColorByID(int id_) {
  id = static_cast<int8_t>(id_);
  color1 = colorForId(id_);
}

// Unknown characters, and those beyond the loaded glyphs, map to glyph 0. That index is returned
// even when fImages is empty, so callers must check for that before using it.
int mFont::glyphIndex(char32_t c) const {
  const size_t at = strFont.find(c);
  if (at == std::u32string::npos || at >= fImages.size()) return 0;
  return static_cast<int>(at);
}

int mFont::widthOf(const std::u32string& text) const {
  int w = 0;
  for (char32_t c : text) {
    const int i = glyphIndex(c);
    if (static_cast<size_t>(i) < fImages.size()) w += fImages[static_cast<size_t>(i)].w;
    // Spacing is added after the last character too: glyphs 5 and 4 wide with space 1 measure 11,
    // matching how far drawBitmap advances.
    w += space;
  }
  return w;
}

int mFont::getWidth(const std::string& st) const {
  if (!engine_) return widthOf(utf8::decode(st));
  const int zoom = mGraphics::S().zoomLevel;
  int w = 0, h = 0;
  if (st.empty()) return 0;
  if (!myFont || !myFont->measure(st, w, h)) {
    plat::logError("GET WIDTH OF ", st, " FAIL.\n", myFont ? plat::backendError() : "no font");
    // Estimates from the width of "o" when measuring fails: 5 characters at 8 device pixels and
    // zoom 2 give 20.
    return wO * static_cast<int>(utf8::decode(st).size()) / zoom;
  }
  return w / zoom;
}

int mFont::getHeight() const {
  if (!engine_) return height;
  const int zoom = mGraphics::S().zoomLevel;
  // A negative cache means not measured yet. The cached value is in device pixels and is divided
  // on each call: a measured 30 is stored as 32 and gives 16 at zoom 2. A failure stores 20, so it
  // is logged only once per font.
  if (cachedHeight_ < 0) {
    int w = 0, h = 0;
    if (myFont && myFont->measure("Adg", w, h)) {
      cachedHeight_ = h + 2;
    } else {
      plat::logError("FAIL GET HEIGHT ", myFont ? plat::backendError() : "no font");
      cachedHeight_ = 20;
    }
  }
  return cachedHeight_ / zoom;
}

// ---- bitmap text ----

void mFont::drawBitmap(mGraphics& g, const std::u32string& text, int x, int y, int align, const mFont* shadow) const {
  // Past this check glyph 0 exists, which makes every result of glyphIndex a valid index below.
  if (!imgFont || fImages.empty()) return;
  if (align == RIGHT)
    x -= widthOf(text);
  else if (align != LEFT)
    x -= widthOf(text) >> 1;
  const bool withShadow = shadow && shadow->imgFont && !CanvasState::S().lowGraphic;
  auto glyphAt = [](const mFont& f, int index, Glyph& out) {
    // Works on a copy, so the fold does not alter the stored glyph.
    out = f.fImages[static_cast<size_t>(index)];
    // Tall sheets are folded into two columns.
    if (out.y + out.h > f.imgFont->h) {
      // On a sheet 100 high, a glyph at y 104 with height 10 is read from y 4 in the right half.
      // Its stored x is replaced, not offset.
      out.y = static_cast<int16_t>(out.y - f.imgFont->h);
      out.x = static_cast<int16_t>(f.imgFont->w / 2);
    }
  };
  for (char32_t c : text) {
    Glyph gl;
    glyphAt(*this, glyphIndex(c), gl);
    if (withShadow && !shadow->fImages.empty()) {
      Glyph sg;
      // The shadow font looks the character up in its own table, since its glyph rectangles need
      // not match this font's.
      glyphAt(*shadow, shadow->glyphIndex(c), sg);
      g.drawRegion(shadow->imgFont, sg.x, sg.y, sg.w, sg.h, 0, x + 1, y, mGraphics::TOP | mGraphics::LEFT);
      g.drawRegion(shadow->imgFont, sg.x, sg.y, sg.w, sg.h, 0, x, y + 1, mGraphics::TOP | mGraphics::LEFT);
    }
    g.drawRegion(imgFont, gl.x, gl.y, gl.w, gl.h, 0, x, y, mGraphics::TOP | mGraphics::LEFT);
    // The advance uses this font's glyph width even when a shadow is drawn, so the shadow cannot
    // change the layout.
    x += gl.w + space;
  }
}

// ---- engine text ----

void mFont::drawEngineOnce(mGraphics& g, const std::string& st, int x, int y, int align, const Color& color) const {
  LabelStyle style;
  style.font = myFont;
  style.color = color;
  // Without a display the width is 0 and aligned text is not shifted.
  const int screenW = plat::display() ? mGraphics::logicalSize(plat::display()->width(), mGraphics::S().zoomLevel) : 0;
  if (align == 1) {
    style.alignment = 1;
    // Right alignment moves x back by a full logical screen width and centring by half of it: with
    // a 400 wide screen, x 300 becomes -100 or 100. The style's alignment has to change together
    // with this shift.
    x -= screenW;
  } else if (align == 2 || align == 3) {
    style.alignment = 2;
    x -= screenW / 2;
  }
  y += S().yAddFont;
  g.drawString(st, x, y, style);
}

void mFont::drawEngine(mGraphics& g, const std::string& st, int x, int y, int align, const Color& color) const {
  if (id >= 25) {
    // Big fonts paint eight outline copies first and the face on top. They use color1 and ignore
    // the color argument, so a shadow or border colour passed in has no effect on them. Ids above
    // 31 reuse the last outline.
    const Color outline = kBigOutline[std::min(id - 25, 6)];
    for (const auto& n : kNeighbours) drawEngineOnce(g, st, x - 1 + n[0], y + n[1], align, outline);
    drawEngineOnce(g, st, x - 1, y - yAdd, align, color1);
    return;
  }
  drawEngineOnce(g, st, x - 1, y - yAdd, align, color);
}

void mFont::drawString(mGraphics& g, const std::string& st, int x, int y, int align) const {
  if (!engine_) {
    drawBitmap(g, utf8::decode(st), x, y, align, nullptr);
    return;
  }
  drawEngine(g, st, x, y, align, color1);
}

void mFont::drawString(mGraphics& g, const std::string& st, int x, int y, int align, const mFont* shadow) const {
  if (!engine_) {
    drawBitmap(g, utf8::decode(st), x, y, align, shadow);
    return;
  }
  // The engine shadow is the same text one pixel lower in the shadow font's colour, drawn first so
  // the main text covers it. Only color1 of the shadow font is used, not its face.
  if (shadow) drawEngine(g, st, x, y + 1, align, shadow->color1);
  drawEngine(g, st, x, y, align, color1);
}

void mFont::drawStringBorder(mGraphics& g, const std::string& st, int x, int y, int align) const {
  drawString(g, st, x, y, align);
}

void mFont::drawStringBorder(mGraphics& g, const std::string& st, int x, int y, int align, const mFont* border) const {
  if (border) {
    for (const auto& n : kNeighbours) {
      // An engine font draws the border with its own face in the border's colour. A bitmap font's
      // colour is part of its sheet, so there the border font has to do the drawing.
      if (engine_)
        drawEngine(g, st, x + n[0], y + n[1], align, border->color1);
      else
        border->drawString(g, st, x + n[0], y + n[1], align);
    }
  }
  // The text goes last, over the border copies.
  drawString(g, st, x, y, align);
}

// ---- line splitting ----

std::vector<std::string> mFont::splitFontVector(const std::string& src, int lineWidth) const {
  // Greedy wrapping: characters are added until the line is too wide, then it is cut at its last
  // space, or before the current character if it has none. The space at a cut is dropped.
  std::vector<std::string> lines;
  const std::u32string text = utf8::decode(src);
  std::u32string line;
  size_t i = 0;
  while (i < text.size()) {
    const char32_t c = text[i];
    // Codes 10 and 8 both force a break, and an empty line between two of them is kept.
    if (c == 10 || c == 8) {
      lines.push_back(utf8::encode(line));
      line.clear();
      ++i;
      continue;
    }
    line += c;
    // A single character wider than the line stays on its own line rather than leaving an
    // empty one before it.
    if (line.size() > 1 && (engine_ ? getWidth(utf8::encode(line)) : widthOf(line)) > lineWidth) {
      const size_t sp = line.rfind(U' ');
      if (sp != std::u32string::npos) {
        lines.push_back(utf8::encode(line.substr(0, sp)));
        // Rewinds to the first character after the space so the unfinished word is measured again:
        // when "ab cd" overflows at index 4, the space is at 2 and reading resumes at 3.
        i = i - (line.size() - 1 - sp) + 1;  // resume after the space
        line.clear();
        continue;
      }
      line.pop_back();
      lines.push_back(utf8::encode(line));
      // The character that did not fit starts the next line, and i moves past it below.
      line.assign(1, c);
    }
    ++i;
  }
  // A blank remainder is dropped, so a trailing break adds no empty line and an empty source gives
  // no lines.
  if (!isBlank(line)) lines.push_back(utf8::encode(line));
  return lines;
}

std::vector<std::string> mFont::splitFontArray(const std::string& src, int lineWidth) const {
  return splitFontVector(src, lineWidth);
}

// ---- named fonts ----

void mFont::init() {
  auto& s = S();
  // Destroys the owned fonts and the opened faces, so mFont pointers obtained before this call
  // must not be used after it.
  s = Statics{};
  const int zoom = mGraphics::S().zoomLevel;
  s.yAddFont = zoom > 1 ? 1 : 0;
  // Above zoom 1 only the id matters, and sheet and family are ignored. At zoom 1 the sheet gives
  // the look, and the family gives the glyph file, character set and spacing.
  auto make = [&](std::string_view sheet, fonts::Family fam, int fontId) -> mFont* {
    if (zoom > 1) {
      s.owned.push_back(std::make_unique<mFont>(fontId));
    } else {
      const auto& def = family(fam);
      s.owned.push_back(std::make_unique<mFont>(std::string(sheet), std::string(def.glyphFile), def.numbers,
                                                def.space, fontId));
    }
    // The pointer stays valid as owned grows, because the vector holds unique_ptrs and the fonts
    // themselves do not move.
    return s.owned.back().get();
  };
  using F = fonts::Family;
  s.gI = make("tahoma_7", F::Tahoma7, 0);
  s.tahoma_7b_red = make("tahoma_7b_red", F::Tahoma7b, 1);
  s.tahoma_7b_blue = make("tahoma_7b_blue", F::Tahoma7b, 2);
  s.tahoma_7b_white = make("tahoma_7b_white", F::Tahoma7b, 3);
  s.tahoma_7b_yellow = make("tahoma_7b_yellow", F::Tahoma7b, 4);
  // A separate object with the same sheet and id as tahoma_7b_yellow, so recolouring one leaves
  // the other alone.
  s.tahoma_7b_yellowSmall = make("tahoma_7b_yellow", F::Tahoma7b, 4);
  s.tahoma_7b_dark = make("tahoma_7b_brown", F::Tahoma7b, 5);
  s.tahoma_7b_green2 = make("tahoma_7b_green2", F::Tahoma7b, 6);
  s.tahoma_7b_green = make("tahoma_7b_green", F::Tahoma7b, 7);
  s.tahoma_7b_focus = make("tahoma_7b_focus", F::Tahoma7b, 8);
  s.tahoma_7b_unfocus = make("tahoma_7b_unfocus", F::Tahoma7b, 9);
  s.tahoma_7 = make("tahoma_7", F::Tahoma7, 10);
  s.tahoma_7_blue1 = make("tahoma_7_blue1", F::Tahoma7, 11);
  s.tahoma_7_green2 = make("tahoma_7_green2", F::Tahoma7, 12);
  s.tahoma_7_yellow = make("tahoma_7_yellow", F::Tahoma7, 13);
  s.tahoma_7_orange = make("tahoma_7_orange", F::Tahoma7, 24);
  s.tahoma_7_grey = make("tahoma_7_grey", F::Tahoma7, 14);
  s.tahoma_7_red = make("tahoma_7_red", F::Tahoma7, 15);
  s.tahoma_7_blue = make("tahoma_7_blue", F::Tahoma7, 16);
  s.tahoma_7_green = make("tahoma_7_green", F::Tahoma7, 17);
  s.tahoma_7_white = make("tahoma_7_white", F::Tahoma7, 18);
  s.tahoma_8b = make("tahoma_8b", F::Tahoma8b, 19);
  s.number_yellow = make("number_yellow", F::Number, 20);
  s.number_red = make("number_red", F::Number, 21);
  s.number_green = make("number_green", F::Number, 22);
  s.number_gray = make("number_gray", F::Number, 23);
  s.number_orange = make("number_orange", F::Number, 24);
  if (zoom > 1) {
    // The empty sheet name is never read here, since this branch runs only when make builds engine
    // fonts.
    s.bigNumber_red = make("", F::Number, 25);
    s.bigNumber_yellow = make("", F::Number, 26);
    s.bigNumber_green = make("", F::Number, 27);
    s.bigNumber_While = make("", F::Number, 28);
    s.bigNumber_blue = make("", F::Number, 29);
    s.bigNumber_orange = make("", F::Number, 30);
  } else {
    // At zoom 1 the big names are aliases of ordinary fonts; setColorByID through either name
    // changes both.
    s.bigNumber_red = s.number_red;
    s.bigNumber_While = s.tahoma_7b_white;
    s.bigNumber_yellow = s.number_yellow;
    s.bigNumber_green = s.number_green;
    s.bigNumber_orange = s.number_orange;
    s.bigNumber_blue = s.tahoma_7_blue1;
  }
  // Created at both zooms, so unlike the other big numbers it needs a real sheet name.
  s.bigNumber_black = make("number_black", F::Number, 31);
  s.nameFontRed = zoom > 1 ? s.tahoma_7b_red : s.tahoma_7_red;
  s.nameFontYellow = s.tahoma_7_yellow;
  s.nameFontGreen = s.tahoma_7_green;
  // The remaining names share existing fonts and add nothing to owned.
  s.tahoma_7_greySmall = s.tahoma_7_grey;
  s.tahoma_7b_yellowSmall2 = s.tahoma_7_yellow;
  s.tahoma_7b_green2Small = s.tahoma_7b_green2;
  s.tahoma_7_whiteSmall = s.tahoma_7_white;
  s.tahoma_7b_greenSmall = s.tahoma_7b_green;
  s.tahoma_7_blue1Small = s.tahoma_7_blue1;
}

}  // namespace rs
