#include "assetgen/Glyphs.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "content/AssetNames.h"
#include "wire/Utf8.h"

namespace rs::assetgen {

namespace {

// Sheets are packed row by row at this width, so every record lies inside the sheet and the
// client's second-column fallback is never needed.
constexpr int kSheetWidth = 128;
constexpr int kCellGap = 1;

std::filesystem::path facePath(std::string_view face) {
  return std::filesystem::path(fonts::kSystemFontDir) / std::string(face);
}

struct FontCloser {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;

// A glyph as ink pixels at (column, level): level 0 is the row just above the baseline,
// negative levels lie below it.
struct Bits {
  int w = 0;  // cell width
  std::set<std::pair<int, int>> ink;

  bool has(int x, int level) const { return ink.count({x, level}) != 0; }
  int left() const { return ink.empty() ? 0 : std::min_element(ink.begin(), ink.end())->first; }
  int right() const { return ink.empty() ? 0 : std::max_element(ink.begin(), ink.end())->first; }
  int top() const {
    int t = 0;
    for (const auto& [x, l] : ink) t = std::max(t, l);
    return t;
  }
};

struct RenderedGlyph {
  Bits bits;
  int top = 0;     // ink rows above the baseline (from the metrics)
  int bottom = 0;  // lowest row relative to the baseline (negative below)
};

std::string codePoint(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
  return buf;
}

bool renderGlyph(TTF_Font* font, char32_t cp, RenderedGlyph& g, std::string& error) {
  int minx, maxx, miny, maxy, adv;
  if (TTF_GlyphMetrics32(font, Uint32(cp), &minx, &maxx, &miny, &maxy, &adv) != 0) {
    error = "no metrics for " + codePoint(cp) + ": " + TTF_GetError();
    return false;
  }
  g.top = maxy;
  g.bottom = miny;
  g.bits.w = std::max(adv, maxx) - std::min(minx, 0);
  // Mono rendering: 7-9 px Vietnamese stays readable only without grey fringes.
  SDL_Surface* s = TTF_RenderGlyph32_Solid(font, Uint32(cp), SDL_Color{255, 255, 255, 255});
  if (!s) {
    if (cp == U' ') return true;  // a blank cell of the advance width
    error = "cannot render " + codePoint(cp) + ": " + TTF_GetError();
    return false;
  }
  // The renderer grows the surface above the ascent for tall glyphs; its baseline row is
  // therefore the higher of the two.
  const int baseline = std::max(maxy, TTF_FontAscent(font));
  g.bits.w = std::max(g.bits.w, s->w);
  SDL_LockSurface(s);
  for (int sy = 0; sy < s->h; ++sy)
    for (int sx = 0; sx < s->w; ++sx)
      if (static_cast<const uint8_t*>(s->pixels)[sy * s->pitch + sx] != 0)
        g.bits.ink.insert({sx, baseline - 1 - sy});
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return true;
}

// Tone and vowel marks, drawn by hand: at 9-11 pixels the face's own marks come out as the
// same one- or two-pixel tick whatever they are, so "TÀI" and "KÝ" could not be told apart.
// Rows from the top; '#' is ink.
struct Mark {
  std::array<std::string_view, 3> rows;
  int h;
  int w() const { return int(rows[0].size()); }
};

// Acute and grave lean to opposite sides of the centre, so even a single column of
// difference is not all that tells them apart.
constexpr Mark kAcute{{"..#", ".#.", ""}, 2};
constexpr Mark kGrave{{"#..", ".#.", ""}, 2};
constexpr Mark kHook{{"##.", "..#", ".#."}, 3};
constexpr Mark kHookLow{{"##.", "..#", ""}, 2};  // above a breve on a capital: two rows only
constexpr Mark kTilde{{".#.#", "#.#.", ""}, 2};
constexpr Mark kCircumflex{{".#.", "#.#", ""}, 2};
constexpr Mark kBreve{{"#..#", ".##.", ""}, 2};
constexpr Mark kHorn{{".#", "#.", ""}, 2};

enum class Tone { None, Acute, Grave, Hook, Tilde, Dot };
enum class VowelMark { None, Breve, Circumflex };

void stamp(Bits& b, const Mark& m, int x0, int bottomLevel) {
  for (int r = 0; r < m.h; ++r)
    for (int c = 0; c < m.w(); ++c)
      if (c < int(m.rows[size_t(r)].size()) && m.rows[size_t(r)][size_t(c)] == '#') {
        b.ink.insert({x0 + c, bottomLevel + (m.h - 1 - r)});
        b.w = std::max(b.w, x0 + c + 1);
      }
}

// Left column of a mark of width w centred over columns [left, right].
int centred(int left, int right, int w) { return (left + right + 1 - w) / 2; }

const Mark& toneMark(Tone t, bool lowHook) {
  switch (t) {
    case Tone::Acute: return kAcute;
    case Tone::Grave: return kGrave;
    case Tone::Hook: return lowHook ? kHookLow : kHook;
    default: return kTilde;
  }
}

// What a toned vowel is made of: the letter the face draws and the marks drawn here.
struct Composition {
  char32_t base;       // drawn by the face
  char32_t reference;  // where the marks sit: the base without a horn or a dot
  VowelMark vowel;
  Tone tone;
  bool capital;
  bool horn = false;  // ơ, ư: the face's horn is a single pixel at these sizes
};

std::optional<Composition> compose(char32_t c) {
  for (size_t row = 0; row < fonts::kToneRows.size(); ++row) {
    const std::u32string_view forms = fonts::kToneRows[row];
    const size_t tone = forms.find(c);
    if (tone == std::u32string_view::npos) continue;
    Composition out{forms[0], forms[0], VowelMark::None, Tone(tone), row >= 12};
    switch (forms[0]) {
      case U'ă': out.base = out.reference = U'a', out.vowel = VowelMark::Breve; break;
      case U'â': out.base = out.reference = U'a', out.vowel = VowelMark::Circumflex; break;
      case U'ê': out.base = out.reference = U'e', out.vowel = VowelMark::Circumflex; break;
      case U'ô': out.base = out.reference = U'o', out.vowel = VowelMark::Circumflex; break;
      case U'Ă': out.base = out.reference = U'A', out.vowel = VowelMark::Breve; break;
      case U'Â': out.base = out.reference = U'A', out.vowel = VowelMark::Circumflex; break;
      case U'Ê': out.base = out.reference = U'E', out.vowel = VowelMark::Circumflex; break;
      case U'Ô': out.base = out.reference = U'O', out.vowel = VowelMark::Circumflex; break;
      case U'ơ': out.base = out.reference = U'o', out.horn = true; break;
      case U'ư': out.base = out.reference = U'u', out.horn = true; break;
      case U'Ơ': out.base = out.reference = U'O', out.horn = true; break;
      case U'Ư': out.base = out.reference = U'U', out.horn = true; break;
      default: break;
    }
    // A mark above an i takes the place of its dot; the dot below keeps it.
    if (forms[0] == U'i' && out.tone != Tone::None && out.tone != Tone::Dot)
      out.base = out.reference = U'ı';
    if (out.vowel == VowelMark::None && out.tone == Tone::None && !out.horn) return std::nullopt;  // as drawn
    return out;
  }
  return std::nullopt;
}

// The face's glyphs that compositions are built on, rendered once per family.
class BaseGlyphs {
 public:
  BaseGlyphs(TTF_Font* font, std::string& error) : font_(font), error_(error) {}
  const RenderedGlyph* get(char32_t c) {
    auto it = cache_.find(c);
    if (it == cache_.end()) {
      RenderedGlyph g;
      if (!renderGlyph(font_, c, g, error_)) return nullptr;
      it = cache_.emplace(c, std::move(g)).first;
    }
    return &it->second;
  }

 private:
  TTF_Font* font_;
  std::string& error_;
  std::map<char32_t, RenderedGlyph> cache_;
};

bool composeGlyph(const Composition& k, BaseGlyphs& faces, bool bold, RenderedGlyph& out,
                  std::string& error) {
  const RenderedGlyph* base = faces.get(k.base);
  const RenderedGlyph* ref = faces.get(k.reference);
  if (!base || !ref) return false;
  if (ref->bits.ink.empty()) {
    error = "no ink in " + codePoint(k.reference);
    return false;
  }
  out = *base;
  Bits& b = out.bits;
  const int left = ref->bits.left(), right = ref->bits.right();
  // One blank row between the letter and its marks.
  const int markBottom = ref->bits.top() + 2;
  // A capital has room for two marks only when they touch; a small letter keeps a row
  // between them.
  const int stackGap = k.capital ? 0 : 1;
  const bool above = k.tone != Tone::None && k.tone != Tone::Dot;

  if (k.horn) {
    // Up and to the right from the top of the right side: from the shoulder of a round
    // letter, beside the stem of a straight one.
    const int top = ref->bits.top();
    const int x0 = ref->bits.has(right, top) ? right + 1 : right;
    stamp(b, kHorn, x0, top);
  }

  if (k.vowel == VowelMark::None) {
    if (above) {
      const Mark& m = toneMark(k.tone, false);
      stamp(b, m, centred(left, right, m.w()), markBottom);
    }
  } else {
    const Mark& v = k.vowel == VowelMark::Breve ? kBreve : kCircumflex;
    const int vx = centred(left, right, v.w());
    stamp(b, v, vx, markBottom);
    if (above && k.vowel == VowelMark::Circumflex && k.tone != Tone::Tilde) {
      // Beside the circumflex, on its right, one row up: "ấ", "ầ", "ẩ".
      const Mark& m = toneMark(k.tone, false);
      stamp(b, m, vx + (k.tone == Tone::Grave ? 3 : 2), markBottom + 1);
    } else if (above) {
      // Over the mark: "ẫ", "ắ", "ằ", "ẳ", "ẵ".
      const Mark& m = toneMark(k.tone, k.capital);
      stamp(b, m, centred(left, right, m.w()), markBottom + v.h + stackGap);
    }
  }
  if (k.tone == Tone::Dot) {
    // Under the letter's middle, one row below the baseline; where a descender is in the
    // way ("ỵ"), the first free place to its right.
    const int dotW = bold ? 2 : 1, level = -2;
    int x = centred(left, right, dotW);
    auto clear = [&](int x0) {
      for (int xx = x0 - 1; xx <= x0 + dotW; ++xx)
        for (int l = level - 1; l <= level + 1; ++l)
          if (b.has(xx, l)) return false;
      return true;
    };
    while (!clear(x) && x < b.w + 2) ++x;
    for (int i = 0; i < dotW; ++i) b.ink.insert({x + i, level});
    b.w = std::max(b.w, x + dotW);
    out.bottom = std::min(out.bottom, level);
  }
  return true;
}

}  // namespace

bool layoutFamily(const fonts::FamilyDef& def, GlyphLayout& out, std::string& error) {
  std::filesystem::path path = facePath(def.face);
  if (!std::filesystem::exists(path)) {
    error = "missing system font " + path.string() + " (install fonts-dejavu-core)";
    return false;
  }
  FontPtr font(TTF_OpenFont(path.string().c_str(), def.pixelSize));
  if (!font) {
    error = "cannot open " + path.string() + ": " + TTF_GetError();
    return false;
  }
  TTF_SetFontHinting(font.get(), TTF_HINTING_MONO);
  TTF_SetFontKerning(font.get(), 0);

  const bool bold = def.face == fonts::kFaceSansBold;
  BaseGlyphs faces(font.get(), error);
  std::u32string chars = utf8::decode(def.numbers ? fonts::kNumberChars : fonts::kTextChars);
  std::vector<RenderedGlyph> glyphs(chars.size());
  int top = 0, bottom = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (std::optional<Composition> k = compose(chars[i])) {
      if (!composeGlyph(*k, faces, bold, glyphs[i], error)) return false;
    } else if (const RenderedGlyph* g = faces.get(chars[i])) {
      glyphs[i] = *g;
    } else {
      return false;
    }
    // The cell spans the metrics and whatever ink the marks add.
    top = std::max(top, glyphs[i].top);
    bottom = std::min(bottom, glyphs[i].bottom);
    for (const auto& [x, level] : glyphs[i].bits.ink) {
      top = std::max(top, level + 1);
      bottom = std::min(bottom, level);
    }
  }
  // One line height for the whole family, from the highest mark to the lowest descender.
  const int cellH = top - bottom;
  out.lineHeight = cellH;

  // Pack in rows.
  out.rects.clear();
  int x = 0, y = 0;
  // A family drawn with a negative extra advance gets that much blank on the right of each
  // cell, so its letters keep the face's own spacing instead of touching.
  const int pad = std::max(0, -def.space);
  for (const RenderedGlyph& g : glyphs) {
    int w = g.bits.w + pad;
    if (x > 0 && x + w > kSheetWidth) x = 0, y += cellH;
    out.rects.push_back({x, y, w, cellH});
    x += w + kCellGap;
  }
  out.sheetW = kSheetWidth;
  out.sheetH = y + cellH;
  out.ink.assign(size_t(out.sheetW) * out.sheetH, 0);

  for (size_t i = 0; i < glyphs.size(); ++i) {
    const GlyphRect& r = out.rects[i];
    for (const auto& [cx, level] : glyphs[i].bits.ink) {
      const int cy = top - 1 - level;  // cell row
      if (cx < 0 || cx >= r.w || cy < 0 || cy >= r.h) {
        error = std::string(def.glyphFile) + ": glyph " + std::to_string(i) + " does not fit its cell";
        return false;
      }
      out.ink[size_t(r.y + cy) * out.sheetW + r.x + cx] = 1;
    }
  }
  return true;
}

std::vector<uint8_t> encodeGlyphFile(const std::vector<GlyphRect>& rects) {
  std::vector<uint8_t> bytes;
  auto put16 = [&](int v) {
    bytes.push_back(uint8_t((v >> 8) & 0xFF));
    bytes.push_back(uint8_t(v & 0xFF));
  };
  put16(int(rects.size()));
  for (const GlyphRect& r : rects) put16(r.x), put16(r.y), put16(r.w), put16(r.h);
  return bytes;
}

Raster colourSheet(const GlyphLayout& layout, uint32_t rgb) {
  Raster r(layout.sheetW, layout.sheetH);
  for (int y = 0; y < layout.sheetH; ++y)
    for (int x = 0; x < layout.sheetW; ++x)
      if (layout.ink[size_t(y) * layout.sheetW + x]) r.set(x, y, argb(rgb));
  return r;
}

bool writeBitmapFonts(Output& out, std::string& error) {
  for (const fonts::FamilyDef& def : fonts::kFamilies) {
    GlyphLayout layout;
    if (!layoutFamily(def, layout, error)) return false;
    if (!out.writeBytes(def.glyphFile, encodeGlyphFile(layout.rects))) return error = out.error(), false;
    for (const fonts::SheetDef& sheet : fonts::kSheets) {
      if (sheet.family != def.family) continue;
      std::string name = "/myfont/" + std::string(sheet.name) + ".png";
      if (!out.writePng(name, colourSheet(layout, sheet.color))) return error = out.error(), false;
    }
  }
  return true;
}

bool writeEngineFonts(Output& out, std::string& error) {
  for (const fonts::EngineFontDef& def : fonts::kEngineFonts) {
    std::filesystem::path path = facePath(def.face);
    if (!std::filesystem::exists(path)) {
      error = "missing system font " + path.string() + " (install fonts-dejavu-core)";
      return false;
    }
    for (int zoom = 2; zoom <= fonts::kMaxZoom; ++zoom)
      if (!out.copyFile(assets::engineFont(zoom, def.name), path)) return error = out.error(), false;
  }
  return true;
}

}  // namespace rs::assetgen
