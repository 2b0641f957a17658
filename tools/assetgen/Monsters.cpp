/*
 * Draws the monsters as pixel art and packs each one's animation into a sheet. drawMonsterSheet
 * asks drawMonsterFrame for the frames one by one; that turns the frame number into a Phase, picks
 * a body function by the look's name and hands it a raster and two colours. The body functions
 * share one frame of reference: the figure faces right, y grows downward, and the ground line or
 * middle height comes from the raster's size. Later parts cover earlier ones, so the order of the
 * drawing calls matters.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "assetgen/Art.h"
#include "assetgen/WorldArt.h"
#include "content/WorldAssets.h"

namespace rs::assetgen {

namespace {

using namespace art;
constexpr double kPi = std::numbers::pi;

// What a frame does to the figure: a bob, the phase of the legs or wings, an attack's lean
// and open mouth, the flinch of a hit.
struct Phase {
  int bob = 0;       // raised by this many pixels
  int step = 0;      // -1, 0, 1: legs apart one way or the other
  double lean = 0;   // forward (+) or back (-)
  bool bite = false;  // mouth open, teeth out
  bool hurt = false;  // eyes shut
  double wing = 0;   // wings: -1 down .. 1 up
};

// Frames 0 and 1 stand, 2 and 3 step, 4 draws back and 5 strikes; 6 and any other number give the
// hit pose. The values fill Phase in field order, so a field added in the middle would shift those
// after it.
Phase phaseOf(int frame) {
  switch (frame) {
    case 0: return {0, 0, 0, false, false, 0.2};
    case 1: return {1, 0, 0, false, false, 0.6};
    case 2: return {1, 1, 0.5, false, false, 1};
    case 3: return {0, -1, 0.5, false, false, -0.8};
    case 4: return {0, 0, -1.5, false, false, 0.9};
    case 5: return {0, 1, 2.5, true, false, -1};
    default: return {0, 0, -2, false, true, 0.3};
  }
}

// x and y give the middle of the 3 × 3 white, and the pupil takes the two upper pixels of its
// right column, so the eye looks forward. A hurt eye is a three-pixel line and ignores the white
// colour. Coordinates are cut to whole pixels, so half a pixel of lean may not show.
void eye(Raster& r, double x, double y, const Phase& ph, uint32_t white = 0xFFFFFF) {
  if (ph.hurt) {
    r.set(int(x) - 1, int(y), argb(kInk));
    r.set(int(x), int(y), argb(kInk));
    r.set(int(x) + 1, int(y), argb(kInk));
    return;
  }
  r.fillRect(int(x) - 1, int(y) - 1, 3, 3, argb(white));
  r.set(int(x) + 1, int(y), argb(0x1A1A1A));
  r.set(int(x) + 1, int(y) - 1, argb(0x1A1A1A));
}

// The hips stay 2 pixels either side of x while the feet move 2.5 per step in opposite directions:
// at step 1 they stand at x - 4.5 and x + 4.5, at step -1 they pass each other to x + 0.5 and x -
// 0.5. The left leg is painted first and darker, so it reads as the far one.
void legPair(Raster& r, double x, double top, double len, int step, uint32_t col, double thick = 2.5) {
  r.line(x - 2, top, x - 2 - step * 2.5, top + len, thick, dim(col, 0.25));
  r.line(x + 2, top, x + 2 + step * 2.5, top + len, thick, argb(col));
}

void dino(Raster& r, const Phase& ph, uint32_t body, uint32_t belly) {
  const int h = r.height();
  const double g = h - 1, by = g - 9 - ph.bob, lx = ph.lean;
  // The length is measured back from the ground, so the feet stay planted while the body bobs: (by
  // + 3) + (g - by - 3) = g.
  legPair(r, 11, by + 3, g - by - 3, ph.step, body);
  r.fillPolygon(std::array<Pt, 3>{Pt{1, by - 4}, Pt{8, by - 2}, Pt{8, by + 3}}, argb(body));  // tail
  // The body takes half the lean and the head all of it: at the strike's 2.5 the body moves 1.25
  // and the head 2.5, so the figure reaches forward.
  r.fillCircle(12 + lx * 0.5, by, 6.5, argb(body));
  r.fillCircle(13 + lx * 0.5, by + 2, 4, argb(belly));
  const double hx = 20 + lx, hy = by - 7;
  r.fillRoundRect(int(hx) - 5, int(hy) - 4, 11, 9, 3, argb(body));  // head
  r.fillRect(int(hx) - 3, int(hy) + 4, 4, 3, argb(body));             // neck
  eye(r, hx + 1, hy - 1, ph);
  if (ph.bite) {
    r.fillRect(int(hx), int(hy) + 2, 6, 3, argb(0x5A1010));
    for (int x = int(hx); x < int(hx) + 6; x += 2) r.set(x, int(hy) + 2, argb(0xFFFFFF));
  } else {
    r.fillRect(int(hx) + 1, int(hy) + 3, 4, 1, dim(body, 0.45));
  }
  for (int i = 0; i < 3; ++i) r.set(8 + 3 * i, int(by) - 6 - (i % 2), argb(belly));  // back spikes
}

void boar(Raster& r, const Phase& ph, uint32_t body, uint32_t tusk) {
  const int w = r.width(), h = r.height();
  const double g = h - 1, by = g - 9 - ph.bob, lx = ph.lean;
  legPair(r, 9, by + 4, g - by - 4, ph.step, body);
  // The negated step makes this pair close while the other spreads, which gives a four-legged
  // walk.
  legPair(r, 21, by + 4, g - by - 4, -ph.step, body);
  for (int y = int(by) - 7; y <= int(by) + 5; ++y)
    for (int x = 2; x < w - 6; ++x) {
      // dx and dy are the pixel centre's distance from the body's middle as a share of the half
      // width and half height, so a sum of squares up to 1 lies inside the ellipse.
      const double dx = (x + 0.5 - (w - 6) / 2.0 - lx * 0.3) / ((w - 8) / 2.0), dy = (y + 0.5 - by) / 6.5;
      if (dx * dx + dy * dy <= 1) r.set(x, y, y < by - 4 ? dim(body, 0.15) : argb(body));  // bristly back
    }
  const double sx = w - 7 + lx, sy = by - 1;
  r.fillRoundRect(int(sx) - 2, int(sy) - 4, 8, 8, 2, argb(body));
  r.fillRect(int(sx) + 4, int(sy) - 1, 2, 3, lit(body, 0.2));  // snout
  r.line(sx + 3, sy + 2, sx + 5, sy - 2 - (ph.bite ? 2 : 0), 1.2, argb(tusk));
  eye(r, sx, sy - 2, ph, 0xE8D8B0);
  r.fillPolygon(std::array<Pt, 3>{Pt{sx - 2, sy - 4}, Pt{sx, sy - 8}, Pt{sx + 1, sy - 4}}, dim(body, 0.2));  // ear
  r.line(3, by - 2, 1, by - 5, 1, argb(body));  // tail
}

void bat(Raster& r, const Phase& ph, uint32_t leaf, uint32_t vein) {
  const int w = r.width(), h = r.height();
  const double cy = h / 2.0 + 1 - ph.bob, cx = w / 2.0 + ph.lean * 0.5;
  for (int side : {-1, 1}) {  // leaf wings that flap up and down
    // Wing 1 puts the tip 5 pixels above the middle and wing -1 puts it 5 below.
    const double tip = cy - 5 * ph.wing;
    std::array<Pt, 4> wing = {Pt{cx, cy - 1}, Pt{cx + side * 6.0, tip - 3}, Pt{cx + side * 11.0, tip + 1},
                              Pt{cx + side * 4.0, cy + 3}};
    r.fillPolygon(wing, side < 0 ? dim(leaf, 0.15) : argb(leaf));
    r.line(cx, cy, cx + side * 9.0, tip, 1, argb(vein));
  }
  r.fillCircle(cx, cy, 4, dim(leaf, 0.35));
  eye(r, cx + 1, cy - 1, ph, 0xFFF27A);
  if (ph.bite) r.fillRect(int(cx), int(cy) + 2, 3, 2, argb(0xFFFFFF));
  r.set(int(cx) - 2, int(cy) - 4, dim(leaf, 0.35));
  r.set(int(cx) + 2, int(cy) - 4, dim(leaf, 0.35));  // ears
}

void rockman(Raster& r, const Phase& ph, uint32_t rock, uint32_t dark) {
  const int w = r.width(), h = r.height();
  const double g = h - 1, lx = ph.lean;
  r.fillRect(7 - ph.step, int(g) - 5, 4, 5, argb(dark));  // stubby legs
  r.fillRect(13 + ph.step, int(g) - 5, 4, 5, argb(dark));
  // The legs above ignore the bob. With a bob of 1 the body's last row is g - 6, just over the
  // legs' first row g - 5, so no gap opens; a larger bob would show one.
  const double by = g - 11 - ph.bob;
  r.fillRoundRect(4 + int(lx * 0.5), int(by) - 6, w - 8, 13, 4, argb(rock));
  r.line(8 + lx * 0.5, by - 2, 12 + lx * 0.5, by + 3, 1, dim(rock, 0.3));  // a crack
  const double hy = by - 11;
  r.fillRoundRect(7 + int(lx), int(hy) - 4, 10, 9, 3, argb(rock));
  eye(r, 11 + lx, hy, ph, 0xFFB23A);
  eye(r, 15 + lx, hy, ph, 0xFFB23A);
  // Arms: a swing forward on the strike.
  const double reach = ph.bite ? 7 : 3;
  // At rest the fist's centre is at w - 4.8; on the strike, lean 2.5 and reach 7 bring it to w -
  // 0.7 and 3 pixels higher.
  r.fillCircle(w - 4 + lx + reach * 0.4 - 2, by - 2 + (ph.bite ? -3 : 0), 3, argb(dark));
  r.fillCircle(4, by + 1, 3, dim(dark, 0.2));
}

void bird(Raster& r, const Phase& ph, uint32_t body, uint32_t belly) {
  const int w = r.width(), h = r.height();
  const double cy = h / 2.0 + 2 - ph.bob, cx = w / 2.0 + ph.lean * 0.6;
  r.fillPolygon(std::array<Pt, 3>{Pt{cx - 3, cy}, Pt{2, cy - 4}, Pt{2, cy + 4}}, dim(body, 0.2));  // tail
  const double tip = cy - 9 * ph.wing;
  // Painted before the body and darker, while the near wing comes after it, so the body sits
  // between the two.
  r.fillPolygon(std::array<Pt, 3>{Pt{cx - 4, cy - 1}, Pt{cx - 1, tip}, Pt{cx + 4, cy - 1}}, dim(body, 0.3));  // far wing
  r.fillCircle(cx, cy, 6, argb(body));
  r.fillCircle(cx + 1, cy + 2, 3.5, argb(belly));
  const double hx = cx + 7, hy = cy - 4;
  r.fillCircle(hx, hy, 4, argb(body));
  eye(r, hx + 1, hy - 1, ph);
  r.fillPolygon(std::array<Pt, 3>{Pt{hx + 3, hy - 1}, Pt{hx + 7.0 + (ph.bite ? 1 : 0), hy + 1}, Pt{hx + 3, hy + 2}},
                argb(0xF0B030));
  r.fillPolygon(std::array<Pt, 3>{Pt{cx - 3, cy}, Pt{cx + 1, tip + 3}, Pt{cx + 6, cy}}, argb(body));  // near wing
  r.line(cx - 1, cy + 5, cx - 2, h - 2.0, 1, argb(0xF0B030));  // feet
  r.line(cx + 2, cy + 5, cx + 2, h - 2.0, 1, argb(0xF0B030));
}

void wolf(Raster& r, const Phase& ph, uint32_t fur, uint32_t dark) {
  const int w = r.width(), h = r.height();
  const double g = h - 1, by = g - 9 - ph.bob, lx = ph.lean;
  legPair(r, 9, by + 3, g - by - 3, ph.step, fur, 2.2);
  legPair(r, 21, by + 3, g - by - 3, -ph.step, fur, 2.2);
  r.fillRoundRect(5 + int(lx * 0.3), int(by) - 5, w - 12, 10, 4, argb(fur));
  r.fillRect(7, int(by) - 5, w - 16, 2, argb(dark));  // the darker back
  // by already holds the bob, so the tail's tip moves twice as far as its root: a bob of 1 lifts
  // the root by 1 and the tip by 2.
  r.line(6, by - 2, 1, by - 7 - ph.bob, 2, argb(fur));  // tail up
  const double hx = w - 6 + lx, hy = by - 5;
  r.fillRoundRect(int(hx) - 4, int(hy) - 3, 8, 7, 2, argb(fur));
  r.fillRect(int(hx) + 3, int(hy), 3, 3, argb(fur));  // muzzle
  r.set(int(hx) + 5, int(hy), argb(kInk));
  r.fillPolygon(std::array<Pt, 3>{Pt{hx - 3, hy - 3}, Pt{hx - 1, hy - 8}, Pt{hx + 1, hy - 3}}, argb(dark));  // ears
  eye(r, hx, hy - 1, ph, 0xFFF27A);
  if (ph.bite) r.fillRect(int(hx) + 2, int(hy) + 3, 4, 2, argb(0xFFFFFF));
}

void turtle(Raster& r, const Phase& ph, uint32_t shell, uint32_t crown) {
  const int w = r.width(), h = r.height();
  const double g = h - 1, lx = ph.lean;
  for (double x : {10.0, 30.0}) {  // thick legs
    r.fillRoundRect(int(x) - 3 + ph.step, int(g) - 8, 7, 8, 2, lit(shell, 0.15));
  }
  const double cy = g - 14 - ph.bob;
  for (int y = 2; y < h; ++y)
    for (int x = 2; x < w - 10; ++x) {
      const double dx = (x + 0.5 - (w - 10) / 2.0) / ((w - 14) / 2.0), dy = (y + 0.5 - cy) / 13;
      // The cut at cy + 4 flattens the ellipse's underside, and the rim then covers that edge.
      if (dx * dx + dy * dy <= 1 && y <= cy + 4) {
        // Hexagon plates on the shell.
        const bool seam = (int(x + (y / 7 % 2) * 4) % 8 == 0) || y % 7 == 0;
        // Bands are 7 rows high and every other one is shifted by 4. Row 8 is in band 1 with seams
        // at x = 4, 12, 20; row 15 is in band 2 with seams at x = 8, 16, 24.
        r.set(x, y, seam ? dim(shell, 0.35) : argb(shell));
      }
    }
  r.fillRect(3, int(cy) + 4, w - 15, 3, dim(shell, 0.45));  // the shell's rim
  const double hx = w - 9 + lx, hy = cy - 2;
  r.fillRoundRect(int(hx) - 5, int(hy) - 5, 12, 11, 4, lit(shell, 0.2));
  eye(r, hx + 2, hy - 1, ph);
  if (ph.bite) r.fillRect(int(hx), int(hy) + 3, 7, 2, argb(0x5A1010));
  else r.fillRect(int(hx) + 1, int(hy) + 3, 5, 1, dim(shell, 0.4));
  // A crown of the boss.
  r.fillPolygon(std::array<Pt, 5>{Pt{hx - 4, hy - 5}, Pt{hx - 3, hy - 10}, Pt{hx, hy - 7}, Pt{hx + 3, hy - 10},
                                  Pt{hx + 4, hy - 5}},
                argb(crown));
  r.set(int(hx), int(hy) - 7, argb(0xC8322A));
}

}  // namespace

Raster drawMonsterFrame(const content::MobLook& look, int frame) {
  Raster r(look.w, look.h);
  const Phase ph = phaseOf(frame);
  const auto [a, b] = look.colors;
  const std::string& l = look.look;
  // A name that matches none of the tests draws the turtle and reports no error, so a new look
  // needs its own branch here.
  if (l == "dino") dino(r, ph, a, b);
  else if (l == "boar") boar(r, ph, a, b);
  else if (l == "bat") bat(r, ph, a, b);
  else if (l == "rockman") rockman(r, ph, a, b);
  else if (l == "bird") bird(r, ph, a, b);
  else if (l == "wolf") wolf(r, ph, a, b);
  else turtle(r, ph, a, b);
  finish(r);
  // This runs after finish, so the finished picture is lightened as a whole; transparent pixels
  // are skipped, or the flash would fill the frame's background.
  if (ph.hurt)  // a hit flashes the figure
    for (int y = 0; y < r.height(); ++y)
      for (int x = 0; x < r.width(); ++x)
        if (opaque(r, x, y)) r.set(x, y, mix(r.get(x, y), argb(0xFFFFFF), 0.35));
  return r;
}

// look.w must be above zero because it divides 255, and neither side may pass 255, as piece sizes
// are stored in a byte.
MonsterSheet drawMonsterSheet(const content::MobLook& look) {
  // Frames side by side, in rows no wider than a piece corner's byte reaches.
  const int perRow = std::max(1, 255 / look.w);
  // Rounds up so that a part-filled last row still gets its space. With a width of 40, perRow is
  // 6, and seven frames would need (7 + 5) / 6 = 2 rows.
  const int rows = (assets::kMobFrames + perRow - 1) / perRow;
  const int cols = std::min(perRow, assets::kMobFrames);
  MonsterSheet s{Raster(cols * look.w, rows * look.h), {}};
  for (int f = 0; f < assets::kMobFrames; ++f) {
    const int x0 = (f % perRow) * look.w, y0 = (f / perRow) * look.h;
    s.picture.draw(drawMonsterFrame(look, f), x0, y0);
    s.frames.pieces.push_back({int8_t(f), int16_t(x0), int16_t(y0), uint8_t(look.w), uint8_t(look.h)});
    // The monster's (x, y) is between its feet: the piece stands centred on it.
    s.frames.frames.push_back({{int16_t(-look.w / 2), int16_t(-look.h), int8_t(f)}});
    // Piece, frame and sequence entry share the index f, so the sequence plays the frames in the
    // order they were drawn.
    s.frames.sequence.push_back(int16_t(f));
  }
  return s;
}

}  // namespace rs::assetgen
