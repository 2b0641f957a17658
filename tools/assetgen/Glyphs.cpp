#include "assetgen/Glyphs.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "ui/AssetNames.h"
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
struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfaceHold = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct RenderedGlyph {
  int w = 0;            // cell width
  int top = 0;          // ink rows above the baseline (from the metrics)
  int bottom = 0;       // lowest row relative to the baseline (negative below)
  int baseline = 0;     // baseline row inside `surface`
  SurfaceHold surface;  // 8-bit, non-zero index = ink; null for blank glyphs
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
  g.w = std::max(adv, maxx) - std::min(minx, 0);
  // Mono rendering: 7-9 px Vietnamese stays readable only without grey fringes.
  SDL_Surface* s = TTF_RenderGlyph32_Solid(font, Uint32(cp), SDL_Color{255, 255, 255, 255});
  if (!s) {
    if (cp == U' ') return true;  // a blank cell of the advance width
    error = "cannot render " + codePoint(cp) + ": " + TTF_GetError();
    return false;
  }
  g.surface.reset(s);
  // The renderer grows the surface above the ascent for tall glyphs; its baseline row is
  // therefore the higher of the two.
  g.baseline = std::max(maxy, TTF_FontAscent(font));
  g.w = std::max(g.w, s->w);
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

  std::u32string chars = utf8::decode(def.numbers ? fonts::kNumberChars : fonts::kTextChars);
  std::vector<RenderedGlyph> glyphs(chars.size());
  int top = 0, bottom = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (!renderGlyph(font.get(), chars[i], glyphs[i], error)) return false;
    top = std::max(top, glyphs[i].top);
    bottom = std::min(bottom, glyphs[i].bottom);
  }
  // One line height for the whole family, from the tallest stacked marks to the lowest
  // descender, so no mark is cut off.
  const int cellH = top - bottom;
  out.lineHeight = cellH;

  // Pack in rows.
  out.rects.clear();
  int x = 0, y = 0;
  // A family drawn with a negative extra advance gets that much blank on the right of each
  // cell, so its letters keep the face's own spacing instead of touching.
  const int pad = std::max(0, -def.space);
  for (const RenderedGlyph& g : glyphs) {
    int w = g.w + pad;
    if (x > 0 && x + w > kSheetWidth) x = 0, y += cellH;
    out.rects.push_back({x, y, w, cellH});
    x += w + kCellGap;
  }
  out.sheetW = kSheetWidth;
  out.sheetH = y + cellH;
  out.ink.assign(size_t(out.sheetW) * out.sheetH, 0);

  for (size_t i = 0; i < glyphs.size(); ++i) {
    const RenderedGlyph& g = glyphs[i];
    if (!g.surface) continue;
    const GlyphRect& r = out.rects[i];
    SDL_Surface* s = g.surface.get();
    int dy = top - g.baseline;  // surface row 0 lands at cell row dy
    SDL_LockSurface(s);
    for (int sy = 0; sy < s->h; ++sy)
      for (int sx = 0; sx < s->w; ++sx) {
        if (static_cast<const uint8_t*>(s->pixels)[sy * s->pitch + sx] == 0) continue;
        int cx = sx, cy = sy + dy;
        if (cx >= r.w || cy < 0 || cy >= r.h) {
          SDL_UnlockSurface(s);
          error = std::string(def.glyphFile) + ": glyph " + std::to_string(i) + " does not fit its cell";
          return false;
        }
        out.ink[size_t(r.y + cy) * out.sheetW + r.x + cx] = 1;
      }
    SDL_UnlockSurface(s);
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
