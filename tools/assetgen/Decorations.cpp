/*
 * Paints one decoration into a raster of the requested size, picking a painter by the picture's
 * look and handing it two colours whose roles differ from painter to painter. The painters lay
 * down flat shapes from back to front, so the order of their calls is the depth of the picture.
 * Many coordinates are fixed pixels while others follow the width and height, so a look suits
 * sizes near the one it was laid out for. Shading and ink come last, over the finished silhouette,
 * and clouds go without them.
 */
#include <array>
#include <cmath>
#include <numbers>

#include "assetgen/Art.h"
#include "assetgen/WorldArt.h"

namespace rs::assetgen {

namespace {

using namespace art;
constexpr double kPi = std::numbers::pi;

// The highlight sits up and to the left and stays inside the ball: its centre is about 0.46 rad
// away and its radius is 0.45 rad, together 0.91 rad. The rim dots reach 1.6 pixels beyond rad,
// which callers must allow for.
void leafBall(Raster& r, double cx, double cy, double rad, uint32_t leaf) {
  r.fillCircle(cx, cy, rad, argb(leaf));
  r.fillCircle(cx - rad * 0.3, cy - rad * 0.35, rad * 0.45, lit(leaf, 0.18));
  // A leafy edge: nicks along the rim.
  for (int i = 0; i < 10; ++i) {
    // Adding the radius to the angle turns the ring of dots, so balls of different sizes do not
    // show the same rim.
    const double a = i * 2 * kPi / 10 + rad;
    r.fillCircle(cx + std::cos(a) * rad, cy + std::sin(a) * rad, 1.6, argb(leaf));
  }
}

void palm(Raster& r, uint32_t trunk, uint32_t leaf) {
  const int w = r.width(), h = r.height();
  // The trunk bends a little to the right as it rises, in rings.
  for (int y = 18; y < h - 1; ++y) {
    // t runs from near 0 at the foot to 1 at row 18. Its square keeps the lower trunk almost
    // upright: 1 pixel of bend halfway up, 4 at the top, where it meets the crown at w / 2 + 4. A
    // height of 19 or less skips the loop, so the divisor is not 0 here.
    const double t = double(h - 1 - y) / (h - 19);
    const double cx = w / 2.0 + 4 * t * t;
    const uint32_t col = (y / 4) % 2 ? argb(trunk) : dim(trunk, 0.18);
    r.fillRect(int(cx - 2.5), y, 5, 1, col);
  }
  const double cx = w / 2.0 + 4, cy = 17;
  // Fronds: drooping arcs out of the crown.
  for (int i = 0; i < 6; ++i) {
    // Three fronds go to each side, and k makes them longer and heavier: the lengths are 13, 16
    // and 19, and the lift falls from 6 over 2 to -2.
    const double dir = i < 3 ? -1 : 1, k = i % 3;
    const double len = 13 + 3 * k, lift = 6 - 4 * k;
    for (double s = 0; s <= 1.0; s += 0.05) {
      // The lift grows with s and the droop with its square, so a frond rises first and then
      // falls. For k = 0 the tip ends about level with the crown (-6 + 5.6), for k = 2 it hangs 16
      // pixels below it (2 + 14).
      const double x = cx + dir * len * s, y = cy - lift * s + 14 * s * s * (0.4 + 0.3 * k);
      r.fillCircle(x, y, 2.2 - 1.2 * s, s > 0.15 && int(s * 20) % 3 == 0 ? lit(leaf, 0.15) : argb(leaf));
    }
  }
  // Painted last so that the nuts lie over the trunk and the roots of the fronds.
  for (double dx : {-2.5, 0.5, 3.0}) r.fillCircle(cx + dx, cy + 3, 2.2, argb(0x7A4E24));
}

void tree(Raster& r, uint32_t trunk, uint32_t leaf) {
  const int w = r.width(), h = r.height();
  // The product comes before the division, since 5 / 9 on its own would be 0 in integers. The
  // trunk ends at row h - 2, leaving the bottom row free, as many of the painters do.
  r.fillRect(w / 2 - 3, h * 5 / 9, 6, h - 1 - h * 5 / 9, argb(trunk));
  r.fillRect(w / 2 - 3, h - 3, 2, 2, dim(trunk, 0.2));
  r.line(w / 2.0, h * 0.62, w / 2.0 - 7, h * 0.5, 2, argb(trunk));  // a branch
  // The two side balls are darker and go first; the full-coloured top ball then overlaps them and
  // reads as the nearest.
  leafBall(r, w / 2.0 - 8, h * 0.42, w * 0.22, dim(leaf, 0.08));
  leafBall(r, w / 2.0 + 8, h * 0.40, w * 0.22, dim(leaf, 0.04));
  leafBall(r, w / 2.0, h * 0.26, w * 0.26, leaf);
}

void bush(Raster& r, uint32_t dark, uint32_t light) {
  const int w = r.width(), h = r.height();
  for (int i = 0; i < 4; ++i) {
    // Spreads four balls evenly between 6 and w - 6, the odd ones 3 pixels higher and 1 larger: at
    // a width of 42 they stand at 6, 16, 26 and 36.
    const double x = 6 + (w - 12) * i / 3.0, y = h - 7 - (i % 2) * 3;
    leafBall(r, x, y, 6 + (i % 2), i % 2 ? light : dark);
  }
  // Closes the gaps between the balls at the ground, so the bush has one solid base.
  r.fillRect(3, h - 6, w - 6, 5, argb(dark));
}

void flowers(Raster& r, uint32_t petal, uint32_t centre) {
  const int h = r.height();
  for (int i = 0; i < 4; ++i) {
    // The heights come from a fixed hash, giving tops from row 2 to row 5 that are the same on
    // every run. The stems stand at 3, 9, 15 and 21 whatever the width.
    const int x = 3 + i * 6, top = 2 + int(hash(i, 0, 3) % 4);
    // The top cancels out of the sum, so a stem ends at row h - 2 however high its flower stands.
    r.fillRect(x, top + 2, 1, h - 3 - top, argb(0x4F9A30));
    r.set(x + 1, top + 5, argb(0x6FBF4A));  // a leaf
    for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) r.set(x + dx, top + dy, argb(petal));
    r.set(x, top, argb(centre));
  }
}

// The pane is inset by one pixel over a filled frame, which leaves a border one pixel wide. The
// bar is drawn after the glass, or the glass would cover it.
void windowAt(Raster& r, int x, int y, int w, int h, uint32_t frame) {
  r.fillRect(x, y, w, h, argb(frame));
  r.fillRect(x + 1, y + 1, w - 2, h - 2, argb(0x9FD4F0));
  r.fillRect(x + 1, y + 1, w - 2, 1, argb(0xE8F6FF));
  r.fillRect(x + w / 2, y + 1, 1, h - 2, argb(frame));
}

void door(Raster& r, int cx, int bottom, int w, int h) {
  // bottom is a row that belongs to the door, hence h + 1 rows from bottom - h down. The houses
  // pass h - 1, the last row of the picture.
  r.fillRoundRect(cx - w / 2, bottom - h, w, h + 1, 3, argb(0x6A3E1E));
  r.fillRect(cx - w / 2 + 1, bottom - h + 2, 1, h - 2, argb(0x8A5A2E));
  r.set(cx + w / 2 - 3, bottom - h / 2, argb(0xE9B949));  // the knob
}

void cottage(Raster& r, uint32_t wall, uint32_t roof) {
  const int w = r.width(), h = r.height(), mid = w / 2;
  r.fillRect(10, 28, w - 20, h - 29, argb(wall));
  for (int y = 32; y < h - 1; y += 6) r.fillRect(10, y, w - 20, 1, dim(wall, 0.08));  // planks
  // Goes before the roof, which covers the foot of the chimney where the two overlap.
  r.fillRect(w - 22, 6, 6, 14, dim(roof, 0.3));  // chimney
  std::array<Pt, 4> top = {Pt{4, 30}, Pt{mid - 8.0, 8}, Pt{mid + 8.0, 8}, Pt{w - 4.0, 30}};
  r.fillPolygon(top, argb(roof));
  for (int y = 12; y < 30; y += 4) r.line(6 + (30 - y) * 0.3, y, w - 6 - (30 - y) * 0.3, y, 1, dim(roof, 0.15));
  r.fillRect(4, 29, w - 8, 2, dim(roof, 0.35));  // eaves
  windowAt(r, 15, 36, 10, 9, 0x6A3E1E);
  // Mirrors the left window: with a width of 10, both keep 15 pixels from their side of the
  // picture.
  windowAt(r, w - 25, 36, 10, 9, 0x6A3E1E);
  door(r, mid, h - 1, 12, 20);
  // Drawn over the foot of the door and 2 pixels wider on either side.
  r.fillRect(mid - 8, h - 2, 16, 1, dim(wall, 0.35));  // the step
}

void fence(Raster& r, uint32_t wood, uint32_t dark) {
  const int w = r.width(), h = r.height();
  for (int y : {6, 12}) r.fillRect(1, y, w - 2, 2, argb(dark));
  // The posts cover the rails behind them. They are 4 wide and 11 apart, leaving gaps of 7: a
  // width of 30 puts them at 2, 13 and 24. The two single pixels above narrow the top.
  for (int x = 2; x < w - 2; x += 11) {
    r.fillRect(x, 3, 4, h - 4, argb(wood));
    r.set(x + 1, 2, argb(wood));
    r.set(x + 2, 2, argb(wood));
  }
}

void sign(Raster& r, uint32_t wood, uint32_t board) {
  const int w = r.width(), h = r.height();
  // The post starts at row 8, behind the board, so no gap can show between them.
  r.fillRect(w / 2 - 1, 8, 3, h - 9, argb(wood));
  std::array<Pt, 5> arrow = {Pt{1, 3}, Pt{w - 4.0, 3}, Pt{w - 1.0, 7}, Pt{w - 4.0, 11}, Pt{1, 11}};
  r.fillPolygon(arrow, argb(board));
  r.fillRect(3, 6, w - 8, 1, dim(wood, 0.3));
  r.fillRect(3, 8, w - 10, 1, dim(wood, 0.3));
}

void bamboo(Raster& r, uint32_t light, uint32_t dark) {
  const int h = r.height();
  const std::array<std::array<int, 2>, 4> stalks = {{{6, 10}, {13, 2}, {20, 14}, {26, 6}}};
  for (size_t i = 0; i < stalks.size(); ++i) {
    const auto [x, top] = stalks[i];
    const uint32_t col = i % 2 ? dark : light;
    r.fillRect(x - 1, top, 3, h - 1 - top, argb(col));
    // One pixel wider than the stalk on either side, which makes the joints stand out from it.
    for (int y = top + 6; y < h - 2; y += 9) r.fillRect(x - 2, y, 5, 1, dim(col, 0.35));  // nodes
    for (int y = top + 4; y < h - 20; y += 14) {  // leaves off the nodes
      // A step of 14 rows changes y / 14 by one, so leaves alternate sides up a stalk, and i turns
      // the pattern round for the neighbour. On the first stalk, row 14 points right and row 28
      // left.
      const double dir = (y / 14 + int(i)) % 2 ? 1 : -1;
      r.line(x, y, x + dir * 6, y - 3, 1.4, argb(0x5FAF3A));
    }
  }
}

void boulder(Raster& r, uint32_t rock, uint32_t dark) {
  const int w = r.width(), h = r.height();
  // The left side is in fixed pixels and the right side follows w, so the outline keeps its order
  // of corners only if w - 2 is beyond 28 and h - 1 below row 16.
  std::array<Pt, 7> shape = {Pt{2, h - 1.0}, Pt{3, 10}, Pt{9, 3}, Pt{20, 2}, Pt{28, 8}, Pt{w - 2.0, 16}, Pt{w - 2.0, h - 1.0}};
  r.fillPolygon(shape, argb(rock));
  // The side away from the light shares its two right-hand corners with the outline, so it ends on
  // the same edge.
  r.fillPolygon(std::array<Pt, 4>{Pt{16, h - 1.0}, Pt{22, 9}, Pt{w - 2.0, 16}, Pt{w - 2.0, h - 1.0}}, argb(dark));
  r.line(10, 8, 14, 14, 1, dim(rock, 0.35));
  r.fillRect(8, 5, 5, 2, lit(rock, 0.3));
}

void mushroom(Raster& r, uint32_t cap, uint32_t stem) {
  const int w = r.width(), h = r.height();
  const double capBottom = h * 0.55, rx = w / 2.0 - 1.5, ry = capBottom - 1.5;
  // Starts 2 rows above the underside of the cap, which is painted over it, so the two join
  // without a gap.
  r.fillRoundRect(w / 2 - 5, int(capBottom) - 2, 10, h - int(capBottom) + 1, 3, argb(stem));
  r.fillRect(w / 2 + 2, int(capBottom), 2, h - int(capBottom) - 2, dim(stem, 0.15));
  for (int y = 1; y < int(capBottom); ++y)  // the cap: the upper half of an ellipse
    for (int x = 0; x < w; ++x) {
      // Measured from pixel centres, so the cap comes out even on both sides. Stopping the rows at
      // capBottom keeps the upper half: at a height of 40 it ends at row 21, and the rim covers
      // rows 20 and 21.
      const double dx = (x + 0.5 - w / 2.0) / rx, dy = (y + 0.5 - capBottom) / ry;
      if (dx * dx + dy * dy <= 1) r.set(x, y, argb(cap));
    }
  r.fillRect(2, int(capBottom) - 2, w - 4, 2, dim(cap, 0.35));  // the rim over the gills
  for (auto [x, y] : {std::pair{9, 9}, {18, 5}, {23, 12}, {13, 15}, {5, 16}}) r.fillCircle(x, y, 1.7, argb(0xFFF6E8));
}

void mushrooms(Raster& r, uint32_t cap, uint32_t stem) {
  const int h = r.height();
  const std::array<std::array<int, 3>, 3> m = {{{5, 5, 4}, {12, 2, 5}, {19, 7, 3}}};
  for (const auto& [x, top, rad] : m) {
    // The stem begins just above the centre of the cap, which then hides its top.
    r.fillRect(x - 1, top + rad - 1, 3, h - 1 - top - rad + 1, argb(stem));
    r.fillCircle(x, top + rad, rad, argb(cap));
    r.clearRect(x - rad - 1, top + rad + 1, 2 * rad + 3, 1);
    r.set(x - 1, top + rad - 2, argb(0xFFF6E8));
  }
}

void dome(Raster& r, uint32_t wall, uint32_t accent) {
  const int w = r.width(), h = r.height(), mid = w / 2;
  for (int y = 8; y < h - 1; ++y)
    for (int x = 2; x < w - 2; ++x) {
      // The ellipse is centred on the bottom row, so only its upper half falls in the picture and
      // the wall meets the ground at full width. The topmost quarter of its height gets the
      // lighter colour.
      const double dx = (x + 0.5 - mid) / (w / 2.0 - 3), dy = (y + 0.5 - (h - 1)) / (h - 10.0);
      if (dx * dx + dy * dy <= 1) r.set(x, y, dy < -0.75 ? lit(wall, 0.1) : argb(wall));
    }
  r.fillRect(3, h - 10, w - 6, 3, argb(accent));  // a band round the base
  r.line(mid, 8, mid, 2, 1, dim(accent, 0.2));  // antenna
  r.fillCircle(mid, 2, 1.5, argb(0xFFE04A));
  // 13 and w - 14 are mirror columns. The smaller glass disc leaves a ring of the accent colour
  // 1.5 pixels wide.
  for (int x : {13, w - 14}) {
    r.fillCircle(x, h - 24, 4, argb(accent));
    r.fillCircle(x, h - 24, 2.5, argb(0x9FE8F0));
  }
  // Follows the band, which it has to interrupt: the door is taller than the rows the band runs
  // along.
  door(r, mid, h - 1, 12, 18);
}

void bluetree(Raster& r, uint32_t trunk, uint32_t leaf) {
  const int w = r.width(), h = r.height();
  r.fillRect(w / 2 - 2, h / 3, 4, h - 1 - h / 3, argb(trunk));
  for (int i = 0; i < 3; ++i) {  // layered discs, widest at the bottom
    // At a height of 50 the discs sit at 25, 17 and 9. They reach 6 rows up and down, more than
    // half their spacing of 8, so they overlap. The top one is 10 narrower in radius, which needs
    // a width above 26 to stay positive.
    const double y = h * (0.5 - 0.16 * i), rx = w / 2.0 - 3 - 5 * i;
    for (int yy = int(y - 6); yy <= int(y + 5); ++yy)
      for (int x = 0; x < w; ++x) {
        const double dx = (x + 0.5 - w / 2.0) / rx, dy = (yy + 0.5 - y) / 6;
        if (dx * dx + dy * dy <= 1) r.set(x, yy, dy < -0.3 ? lit(leaf, 0.2) : dy > 0.5 ? dim(leaf, 0.2) : argb(leaf));
      }
  }
  for (auto [x, y] : {std::pair{12, 30}, {34, 28}, {22, 20}, {26, 12}}) r.set(x, y, argb(0xFFF6A0));  // glowing fruit
}

void spire(Raster& r, uint32_t rock, uint32_t light) {
  const int w = r.width(), h = r.height();
  std::array<Pt, 6> shape = {Pt{3, h - 1.0}, Pt{7, h * 0.5}, Pt{11, 4}, Pt{18, 2}, Pt{24, h * 0.45}, Pt{w - 3.0, h - 1.0}};
  r.fillPolygon(shape, argb(rock));
  // Recolours pixels that are already painted, so the bands follow the outline without working out
  // its edges. Three pixels in four are light, and y / 7 moves the dark one a column to the left
  // from band to band.
  for (int y = 8; y < h; y += 7)  // strata
    for (int x = 0; x < w; ++x)
      if (opaque(r, x, y)) r.set(x, y, (x + y / 7) % 4 ? argb(light) : dim(rock, 0.2));
}

void stonehouse(Raster& r, uint32_t wall, uint32_t roof) {
  const int w = r.width(), h = r.height(), mid = w / 2;
  r.fillRect(4, 16, w - 8, h - 17, argb(wall));
  // Upright joints are 10 apart, and every other course starts 5 further in: row 16 gives 2 and no
  // shift, row 23 gives 3 and a shift of 5, so the joints do not line up.
  for (int y = 16; y < h - 1; y += 7)
    for (int x = 4 + (y / 7 % 2) * 5; x < w - 4; x += 10) r.fillRect(x, y, 1, 7, dim(wall, 0.25));
  for (int y = 16; y < h - 1; y += 7) r.fillRect(4, y, w - 8, 1, dim(wall, 0.25));
  // Covers rows 10 to 16, and with them the first joint line of the wall.
  r.fillRect(2, 10, w - 4, 7, argb(roof));
  for (int x = 4; x < w - 4; x += 8) r.fillRect(x, 6, 5, 5, argb(roof));  // battlements
  windowAt(r, 10, 26, 9, 8, 0x4A2A12);
  windowAt(r, w - 19, 26, 9, 8, 0x4A2A12);
  door(r, mid, h - 1, 12, 18);
}

void cactus(Raster& r, uint32_t green, uint32_t light) {
  const int w = r.width(), h = r.height();
  r.fillRoundRect(w / 2 - 3, 2, 6, h - 3, 3, argb(green));
  // The arms are placed from the picture's edges but the trunk from its middle. At a width of 18
  // the trunk fills columns 6 to 11 and the short connecting pieces end at 5 and start at 12, so
  // they just touch; a wider picture would part them.
  r.fillRoundRect(1, 10, 4, 10, 2, argb(green));
  r.fillRect(3, 17, 3, 3, argb(green));
  r.fillRoundRect(w - 5, 6, 4, 9, 2, argb(green));
  r.fillRect(w - 6, 12, 3, 3, argb(green));
  for (int y = 4; y < h - 3; y += 4) r.set(w / 2 - 1, y, argb(light));
}

void tuft(Raster& r, uint32_t dark, uint32_t light) {
  const int w = r.width(), h = r.height();
  for (int x = 1; x < w - 1; x += 2) {
    // Blade tops vary from row 1 to row 4 by the fixed hash. The blades run down to the very last
    // row, and x % 4 over odd columns alternates light and dark.
    const int top = 1 + int(hash(x, 0, 17) % 4);
    r.fillRect(x, top, 1, h - top, argb(x % 4 == 1 ? light : dark));
  }
}

void well(Raster& r, uint32_t stone, uint32_t wood) {
  const int w = r.width(), h = r.height();
  r.fillRoundRect(3, h - 12, w - 6, 11, 3, argb(stone));
  for (int x = 5; x < w - 5; x += 6) r.fillRect(x, h - 12, 1, 11, dim(stone, 0.25));
  r.fillRect(4, h - 13, w - 8, 2, dim(stone, 0.4));
  // Runs from row 6, under the roof painted later, down to row h - 13, the upper row of the dark
  // rim.
  r.fillRect(5, 6, 2, h - 18, argb(wood));
  r.fillRect(w - 7, 6, 2, h - 18, argb(wood));
  std::array<Pt, 3> roof = {Pt{1, 8}, Pt{w / 2.0, 1}, Pt{w - 1.0, 8}};
  r.fillPolygon(roof, argb(0xC8523A));
  r.line(w / 2.0, 8, w / 2.0, 14, 1, argb(0x5A3A1E));  // rope
  r.fillRect(w / 2 - 2, 14, 5, 4, argb(wood));         // bucket
}

void lamp(Raster& r, uint32_t post, uint32_t glow) {
  const int w = r.width(), h = r.height();
  r.fillRect(w / 2 - 1, 10, 3, h - 11, argb(post));
  r.fillRect(w / 2 - 3, h - 3, 7, 2, argb(post));
  r.fillRect(3, 2, w - 6, 9, argb(post));
  // The glass is one pixel smaller all round than the case under it, which leaves the case as a
  // frame.
  r.fillRect(4, 3, w - 8, 7, argb(glow));
  r.fillRect(5, 4, 2, 3, lit(glow, 0.5));
  r.fillRect(w / 2 - 1, 0, 3, 2, argb(post));
}

void cloud(Raster& r, uint32_t white, uint32_t shadow) {
  const int w = r.width(), h = r.height();
  const std::array<std::array<double, 3>, 5> puffs = {{{12, 15, 8}, {24, 10, 9}, {38, 9, 10}, {50, 14, 8}, {31, 16, 8}}};
  // Two passes are needed: in a single loop the shadow of a later puff would fall on the white of
  // an earlier one. The white discs are 1.5 smaller and 2 higher, so 3.5 pixels of shadow remain
  // below and none above.
  for (const auto& [x, y, rad] : puffs) r.fillCircle(x, y, rad, argb(shadow));
  for (const auto& [x, y, rad] : puffs) r.fillCircle(x, y - 2, rad - 1.5, argb(white));
  // Cuts the round undersides off level, giving the cloud a flat base.
  r.clearRect(0, h - 2, w, 2);
}

void bones(Raster& r, uint32_t bone, uint32_t shadow) {
  auto boneAt = [&](double x0, double y0, double x1, double y1) {
    r.line(x0, y0, x1, y1, 2, argb(bone));
    // Both ends get a pair of knobs, light to the upper left and shaded to the lower right.
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y1}}) {
      r.fillCircle(x - 1, y - 1, 1.4, argb(bone));
      r.fillCircle(x + 1, y + 1, 1.4, argb(shadow));
    }
  };
  boneAt(3, 8, 14, 5);
  boneAt(16, 9, 27, 9);
  r.fillCircle(22, 5, 3.2, argb(bone));  // a skull
  r.set(21, 5, argb(kInk));
  r.set(23, 5, argb(kInk));
}

void crystals(Raster& r, uint32_t light, uint32_t dark) {
  const int h = r.height();
  // The column of the tip, its row and half the width. Neighbours overlap (4 to 10, 8 to 16, 15 to
  // 21), so a later shard stands in front of the one before it.
  const std::array<std::array<double, 3>, 3> shards = {{{7, 9, 3}, {12, 2, 4}, {18, 11, 3}}};
  for (const auto& [x, top, half] : shards) {
    r.fillPolygon(std::array<Pt, 4>{Pt{x - half, h - 1.0}, Pt{x - half, top + 4}, Pt{x, top}, Pt{x + half, top + 4}},
                  argb(light));
    // The facet right of the tip, turned away from the light; it goes second because it must cover
    // the light colour there.
    r.fillPolygon(std::array<Pt, 4>{Pt{x, h - 1.0}, Pt{x, top}, Pt{x + half, top + 4}, Pt{x + half, h - 1.0}}, argb(dark));
  }
}

void dummy(Raster& r, uint32_t wood, uint32_t straw) {
  const int w = r.width(), h = r.height();
  r.fillRect(w / 2 - 1, 8, 3, h - 9, argb(wood));
  r.fillRect(1, 13, w - 2, 3, argb(wood));  // arms
  // The straw body covers the middle of the arms and the post, so they seem to pass through it.
  r.fillRoundRect(w / 2 - 4, 14, 8, 10, 2, argb(straw));
  r.fillCircle(w / 2.0, 6, 4, argb(straw));
  r.fillRect(w / 2 - 2, 5, 1, 1, argb(kInk));
  r.fillRect(w / 2 + 1, 5, 1, 1, argb(kInk));
  r.fillRect(w / 2 - 3, h - 2, 7, 1, dim(wood, 0.3));
}

}  // namespace

Raster drawDecoration(const content::DecorationPicture& p) {
  Raster r(p.w, p.h);
  // The binding takes exactly two colours; a and b mean trunk and leaf for one look, wall and roof
  // for another.
  const auto [a, b] = p.colors;
  const std::string& l = p.look;
  bool soft = false;  // clouds have no ink
  // Matches the whole name, case included. A name that matches no branch paints nothing and still
  // yields a raster of the requested size.
  if (l == "palm") palm(r, a, b);
  else if (l == "tree") tree(r, a, b);
  else if (l == "bush") bush(r, a, b);
  else if (l == "flowers") flowers(r, a, b);
  else if (l == "cottage") cottage(r, a, b);
  else if (l == "fence") fence(r, a, b);
  else if (l == "sign") sign(r, a, b);
  else if (l == "bamboo") bamboo(r, a, b);
  else if (l == "boulder") boulder(r, a, b);
  else if (l == "mushroom") mushroom(r, a, b);
  else if (l == "mushrooms") mushrooms(r, a, b);
  else if (l == "dome") dome(r, a, b);
  else if (l == "bluetree") bluetree(r, a, b);
  else if (l == "spire") spire(r, a, b);
  else if (l == "stonehouse") stonehouse(r, a, b);
  else if (l == "cactus") cactus(r, a, b);
  else if (l == "tuft") tuft(r, a, b);
  else if (l == "well") well(r, a, b);
  else if (l == "lamp") lamp(r, a, b);
  else if (l == "cloud") cloud(r, a, b), soft = true;
  else if (l == "bones") bones(r, a, b);
  else if (l == "crystals") crystals(r, a, b);
  else if (l == "dummy") dummy(r, a, b);
  // Has to follow the painter, because the bevel finds the lit and dark edges by looking for
  // transparent neighbours of the finished shape.
  if (!soft) finish(r);
  return r;
}

}  // namespace rs::assetgen
