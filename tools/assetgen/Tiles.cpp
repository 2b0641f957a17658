/*
 * Paints tile pictures, stacked water frames and a round light pixel by pixel. A tile's look
 * string picks the painters, which work on one raster in turn and overwrite each other, so a base
 * such as soil has to come before grass, side shading or flagstones. Painting happens at logical
 * size; strips and sheets are put together first and enlarged once at the end. The variation comes
 * from hashing pixel positions with fixed seeds. Several literals (cells of 6, blocks of 12, a
 * period of 24) fit a tile of 24 pixels and have to change with it.
 */
#include "assetgen/WorldArt.h"

#include <cmath>
#include <numbers>

#include "assetgen/Art.h"
#include "assetgen/Logo.h"
#include "content/WorldAssets.h"

namespace rs::assetgen {

namespace {

using namespace art;
constexpr int T = content::kTileSize;

// Plain colours; alpha is given separately through argb(). Palettes are filled by position, so the
// field order matters.
struct Palette {
  uint32_t top, soil, rock, wood, water;
};

// Covers the whole tile, so it has to run before the other painters. A larger `darker` also lets
// more pebbles through: the limit is 70 at 0 and 110 at 0.2.
void soil(Raster& r, const Palette& p, double darker, uint32_t seed) {
  const uint32_t base = shade(argb(p.soil), -darker);
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      const uint32_t h = hash(x, y, seed);
      r.set(x, y, h < 34 ? shade(base, -0.16) : h > 238 ? shade(base, 0.12) : base);
    }
  // Pebbles on a coarse lattice, some of them.
  for (int cy = 0; cy < 4; ++cy)
    for (int cx = 0; cx < 4; ++cx) {
      if (int(hash(cx, cy, seed + 7)) > 70 + int(darker * 200)) continue;
      // Each 2 by 2 pebble starts 1 to 3 pixels into its cell of 6, so it neither touches a
      // neighbour nor leaves the tile: the last cell reaches 18 + 3 + 1 = 22 at most.
      const int x = cx * 6 + 1 + int(hash(cx, cy, seed + 8) % 3), y = cy * 6 + 1 + int(hash(cx, cy, seed + 9) % 3);
      r.set(x, y, lit(p.rock, 0.15));
      r.set(x + 1, y, argb(p.rock));
      r.set(x, y + 1, dim(p.rock, 0.3));
      r.set(x + 1, y + 1, dim(p.rock, 0.15));
    }
}

// The grass (or sand) band over the soil: a lit top row, a ragged lower edge with a shadow.
void grass(Raster& r, const Palette& p, int cutLeft, int cutRight) {
  for (int x = 0; x < T; ++x) {
    const int depth = 5 + int(hash(x, 0, 3) % 3);
    for (int y = 0; y < depth; ++y) {
      uint32_t col = y == 0 ? lit(p.top, 0.35) : y == 1 ? lit(p.top, 0.12) : argb(p.top);
      if (y >= 2 && hash(x, y, 5) < 40) col = dim(p.top, 0.12);
      r.set(x, y, col);
    }
    // The band is 5 to 7 rows deep, so this shadow follows its ragged edge on row 5, 6 or 7.
    r.set(x, depth, dim(p.soil, 0.35));
  }
  // Blades: a darker tick here and there.
  for (int x = 1; x < T; x += 3 + int(hash(x, 1, 11) % 3)) r.set(x, 1, dim(p.top, 0.25));
  // Rounded corners over an open side: the corner goes, grass runs down the side.
  auto side = [&](int x0, int dir, int cut) {
    if (!cut) return;
    for (int y = 0; y < T; ++y) {
      r.set(x0, y, y < 8 ? dim(p.top, 0.2) : dim(p.soil, 0.38));
      r.set(x0 + dir, y, y < 7 ? argb(p.top) : dim(p.soil, 0.15));
    }
    // Cleared after the loop, which starts at row 0 and would paint these corner pixels again.
    r.set(x0, 0, 0);
    r.set(x0, 1, 0);
    r.set(x0 + dir, 0, 0);
  };
  side(0, 1, cutLeft);
  side(T - 1, -1, cutRight);
}

// Uses the same two soil shades as the lower part of a cut grass side, so the edge runs on from a
// top tile into the fill below it.
void sideShade(Raster& r, const Palette& p, bool left, bool right) {
  for (int y = 0; y < T; ++y) {
    if (left) r.set(0, y, dim(p.soil, 0.38)), r.set(1, y, dim(p.soil, 0.15));
    if (right) r.set(T - 1, y, dim(p.soil, 0.38)), r.set(T - 2, y, dim(p.soil, 0.15));
  }
}

// Stone blocks in two courses, mortar darker, each block lit along its top.
void stone(Raster& r, const Palette& p, bool top) {
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      // The second course is shifted by half a block: upright joints fall at x = 11 and 23 in the
      // first course and at x = 5 and 17 in the second.
      const int course = y / 12, offset = course % 2 ? 6 : 0;
      const bool mortar = y % 12 == 11 || (x + offset) % 12 == 11;
      uint32_t col = argb(p.rock);
      if (y % 12 == 0) col = lit(p.rock, 0.22);
      if (hash(x, y, 21) < 30) col = dim(p.rock, 0.1);
      r.set(x, y, mortar ? dim(p.rock, 0.4) : col);
    }
  if (top) {
    for (int x = 0; x < T; ++x) {
      r.set(x, 0, lit(p.rock, 0.45));
      if (hash(x, 0, 23) < 90) r.set(x, 1, lit(p.top, 0.1));  // moss along the top
    }
  }
}

void plank(Raster& r, const Palette& p) {
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < T; ++x) {
      uint32_t col = y == 0 ? lit(p.wood, 0.3) : y == 6 ? dim(p.wood, 0.45) : argb(p.wood);
      if (y > 0 && y < 6 && hash(x / 3, y, 31) < 50) col = dim(p.wood, 0.15);  // grain
      r.set(x, y, col);
    }
  for (int x : {3, 20}) r.set(x, 3, dim(p.rock, 0.4));  // nails
  r.set(0, 6, 0);
  r.set(T - 1, 6, 0);
  for (int x = 2; x < T - 2; ++x) r.set(x, 7, argb(kInk, 90));  // its shadow
}

void bridge(Raster& r, const Palette& p) {
  for (int x = 0; x < T; ++x) r.set(x, 0, dim(p.wood, 0.5));  // the rope the boards hang on
  for (int y = 1; y < 7; ++y)
    for (int x = 0; x < T; ++x) {
      const bool gap = x % 6 == 5;
      uint32_t col = y == 1 ? lit(p.wood, 0.25) : y == 6 ? dim(p.wood, 0.4) : lit(p.wood, 0.08);
      if (hash(x, y, 41) < 40) col = dim(p.wood, 0.12);
      r.set(x, y, gap ? dim(p.wood, 0.55) : col);
    }
  // Columns 2, 8, 14 and 20 are the middles of the five-pixel boards between the gaps.
  for (int x = 2; x < T; x += 6) r.set(x, 7, dim(p.wood, 0.5)), r.set(x, 8, dim(p.wood, 0.5));  // knots
}

void water(Raster& r, const Palette& p, bool surface) {
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      uint32_t col = shade(argb(p.water, 200), surface ? 0.0 : -0.12);
      if (hash(x / 4, y, 51) < 25) col = shade(argb(p.water, 200), 0.12);
      r.set(x, y, col);
    }
  if (surface)
    for (int x = 0; x < T; ++x) {
      // One full sine wave per tile lets the crest join up with the next tile. It ranges from 0 to
      // 2: at x = 6 foam covers rows 0 to 2 and the light line sits on row 3.
      const int crest = int(std::lround(1 + std::sin(x * 2 * std::numbers::pi / T)));
      for (int y = 0; y <= crest; ++y) r.set(x, y, argb(0xE8F6FF, 230));
      r.set(x, crest + 1, lit(p.water, 0.3));
    }
}

void fall(Raster& r, const Palette& p, int frame, bool lip) {
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      const int tone = int(hash(x, 0, 61) % 3);
      uint32_t col = shade(argb(p.water, 235), tone == 0 ? 0.1 : tone == 1 ? -0.05 : 0.22);
      // Foam streaks falling a quarter of their period per frame: four frames, one cycle.
      const int phase = (y - frame * 6 + int(hash(x, 1, 62) % 24) + 48) % 24;
      // With a column offset of 0, foam sits on rows 0, 1 and 13 in frame 0 and on rows 6, 7 and
      // 19 in frame 1. The 48 added to the phase keeps it from going negative, where % would give
      // a negative remainder.
      if (phase < 2 || phase == 13) col = argb(0xF2FAFF, 240);
      r.set(x, y, col);
    }
  if (lip) {
    for (int x = 0; x < T; ++x) {
      // The height stays between 1 and 5, so the white top row is there in each column.
      const int h = 3 + int(std::lround(1.5 * std::sin((x + frame * 6) * 2 * std::numbers::pi / T)));
      for (int y = 0; y < h; ++y) r.set(x, y, y == 0 ? argb(0xFFFFFF, 250) : lit(p.water, 0.5));
    }
  }
}

Palette paletteOf(const content::TileSet& s) { return {s.top, s.soil, s.rock, s.wood, s.water}; }

}  // namespace

Raster drawTile(const content::TileSet& set, int number) {
  Raster r(T, T);
  const Palette p = paletteOf(set);
  // Tile numbers count from 1; 0 or a number past the end makes at() throw std::out_of_range.
  const std::string& look = set.tiles.at(size_t(number - 1)).look;
  if (look == "top" || look == "top-left" || look == "top-right") {
    soil(r, p, 0, 1);
    grass(r, p, look == "top-left", look == "top-right");
  } else if (look == "fill" || look == "fill-left" || look == "fill-right") {
    soil(r, p, 0, 1);
    sideShade(r, p, look == "fill-left", look == "fill-right");
  } else if (look == "deep") {
    soil(r, p, 0.2, 2);
  } else if (look == "rock-top" || look == "rock") {
    stone(r, p, look == "rock-top");
  } else if (look == "plank") {
    plank(r, p);
  } else if (look == "bridge") {
    bridge(r, p);
  } else if (look == "water-top" || look == "water") {
    water(r, p, look == "water-top");
  } else if (look == "waterfall" || look == "waterfall-top") {
    fall(r, p, 0, look == "waterfall-top");
  } else {  // path: flagstones over the soil
    soil(r, p, 0, 1);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < T; ++x) {
        // Joints fall at x = 7, 15 and 23 in rows 0 to 2 and at x = 3, 11 and 19 in rows 3 and 4;
        // row 5 is all joint.
        const bool joint = y == 5 || (x + (y < 3 ? 0 : 4)) % 8 == 7;
        r.set(x, y, joint ? dim(p.rock, 0.45) : y == 0 ? lit(p.rock, 0.4) : lit(p.rock, 0.15));
      }
  }
  return r;
}

Raster drawTileStrip(const content::TileSet& set, int zoom) {
  Raster strip(T, T * int(set.tiles.size()));
  // Tile number n lands at row T * (n - 1), so reordering a set's tiles moves them in the strip.
  for (size_t i = 0; i < set.tiles.size(); ++i) strip.draw(drawTile(set, int(i) + 1), 0, T * int(i));
  return enlarge(strip, zoom);
}

Raster drawWaterSheet(WaterSheet kind, int zoom) {
  // The sheets serve every tile set: one water colour per kind.
  const uint32_t hue = kind == WaterSheet::SurfaceN ? 0x2A9A8A : kind == WaterSheet::SurfaceN2 ? 0x5A6AD0 : 0x3C8CE0;
  // fall() reads only the water colour, so the others can stay 0.
  const Palette p{0, 0, 0, 0, hue};
  Raster sheet(T, T * assets::kWaterFrames);
  for (int f = 0; f < assets::kWaterFrames; ++f) {
    Raster r(T, T);
    if (kind == WaterSheet::Fall || kind == WaterSheet::FallTop) {
      fall(r, p, f, kind == WaterSheet::FallTop);
    } else {
      // Drawn over the figures: a thin body under a crest that rolls along.
      for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) r.set(x, y, argb(hue, 70 + (hash(x / 3, y / 2, 71 + f) < 30 ? 30 : 0)));
      for (int x = 0; x < T; ++x) {
        // The crest ranges from 0 to 3 and moves 6 of 24 pixels per frame, so four frames bring
        // the wave back to its start.
        const int crest = int(std::lround(1.5 + 1.5 * std::sin((x + f * 6) * 2 * std::numbers::pi / T)));
        for (int y = 0; y <= crest; ++y) r.set(x, y, argb(0xE8F6FF, y == crest ? 150 : 210));
      }
    }
    sheet.draw(r, 0, T * f);
  }
  return enlarge(sheet, zoom);
}

Raster drawLight(int zoom) {
  const int s = assets::kLight.w;
  Raster r(s, s);
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      // Distance from the pixel's centre to the picture's centre, scaled so that 1 is the rim; the
      // corners beyond it are left unpainted.
      const double d = std::hypot(x + 0.5 - s / 2.0, y + 0.5 - s / 2.0) / (s / 2.0);
      if (d >= 1) continue;
      const int band = int((1 - d) * 4);  // four flat rings
      // Alpha grows towards the middle in steps of 45: at d = 0.6, (1 - 0.6) * 4 gives band 1 and
      // alpha 85.
      r.set(x, y, argb(0xFFF6C0, uint32_t(40 + 45 * band)));
    }
  return enlarge(r, zoom);
}

}  // namespace rs::assetgen
