// Bitmap fonts for zoom 1 (glyph files and coloured sheets) and the engine font files
// for the larger zooms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assetgen/Output.h"
#include "content/FontTable.h"

namespace rs::assetgen {

struct GlyphRect {
  int x, y, w, h;
};

// One family's glyph cells: a record per character of its string (in string order) and
// the sheet's ink mask (1 = ink), shared by every coloured sheet of the family.
struct GlyphLayout {
  std::vector<GlyphRect> rects;
  int sheetW = 0, sheetH = 0;
  int lineHeight = 0;
  std::vector<uint8_t> ink;  // sheetW * sheetH
};

// Renders the family from its DejaVu face. Fails (with a message) when the face is
// missing or a glyph cannot be rendered or placed.
bool layoutFamily(const fonts::FamilyDef& def, GlyphLayout& out, std::string& error);

// The glyph file: int16 N, then N records of four int16 (x, y, w, h), big-endian.
std::vector<uint8_t> encodeGlyphFile(const std::vector<GlyphRect>& rects);

// The sheet of one colour: ink pixels opaque in `rgb`, everything else transparent.
Raster colourSheet(const GlyphLayout& layout, uint32_t rgb);

// "/myfont/<family>" for every family and "/myfont/<sheet>.png" for every sheet.
bool writeBitmapFonts(Output& out, std::string& error);
// "FontSys/x<zoom>/<name>.ttf" for zoom 2..4.
bool writeEngineFonts(Output& out, std::string& error);

}  // namespace rs::assetgen
