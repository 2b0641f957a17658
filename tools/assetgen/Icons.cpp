/*
 * Paints the numbered icons from plain shapes and writes them out for each zoom. drawWorldIcon
 * looks an id up in the shared table, makes a blank raster of the sheet's cell size and hands it
 * to the painter for the icon's look. Painters share no state: they work on the raster they are
 * given, and later shapes cover earlier ones, so the order of calls inside them matters. Solid
 * looks then go through finish, while effects, beams and darts return before it with edges of
 * their own. drawIconSheet and writeIcons enlarge the small pictures, so no painter knows about
 * zoom.
 */
#include "assetgen/Icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "assetgen/Logo.h"
#include "content/AssetNames.h"
#include "content/FontTable.h"
#include "content/IconSheets.h"

namespace rs::assetgen {

namespace {

using icons::Look;

constexpr uint32_t kInk = 0x24160B;
// The canvas size comes from icons::cellOf in drawWorldIcon, not from these two. N sizes the
// scratch picture in dart and E bounds the loop in ring, so both must agree with the cells of the
// sheets those icons sit on.
constexpr int N = 16;  // items, skills, heads, projectiles
constexpr int E = 24;  // effects

uint32_t c(uint32_t rgb) { return argb(rgb); }
uint32_t lit(uint32_t rgb, double t = 0.35) { return shade(argb(rgb), t); }
// Takes a positive amount and negates it for shade, so callers of lit and dim never pass a sign.
uint32_t dim(uint32_t rgb, double t = 0.3) { return shade(argb(rgb), -t); }

void px(Raster& r, int x, int y, uint32_t rgb) { r.set(x, y, argb(rgb)); }

// Shading that every solid icon gets: the upper-left edge of each shape lit, the lower-right
// edge darkened, then a dark outline around the whole.
void finish(Raster& r) {
  // Neighbours and colours are read from this copy, so the result does not depend on the order in
  // which pixels are visited.
  Raster before = r;
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x) {
      const uint32_t p = before.get(x, y);
      if ((p >> 24) == 0) continue;
      // Open means next to a transparent pixel, so only the silhouette is shaded, not the seams
      // between two painted shapes. A pixel open on both sides, as in a line one pixel wide, keeps
      // its colour. On the raster's border these reads go one step outside, so they rely on get
      // accepting such coordinates.
      const bool openUp = (before.get(x, y - 1) >> 24) == 0 || (before.get(x - 1, y) >> 24) == 0;
      const bool openDown = (before.get(x, y + 1) >> 24) == 0 || (before.get(x + 1, y) >> 24) == 0;
      if (openUp && !openDown) r.set(x, y, shade(p, 0.3));
      else if (openDown && !openUp) r.set(x, y, shade(p, -0.25));
    }
  // Comes after the shading: drawn first, the ink would itself be the open edge and would be lit
  // and darkened in place of the shape.
  r.outline(argb(kInk), 1);
}

// ---- items --------------------------------------------------------------------------

void shirt(Raster& r, int v) {
  constexpr std::array<uint32_t, 6> cloth = {0xD9822B, 0x3FA7A0, 0xB87333, 0x8C96A3, 0x6FBF73, 0x7A5C99};
  // The remainder keeps the index in range for large numbers, but v must not be negative, since
  // the cast would turn a negative remainder into a huge index. The switch below uses v unreduced,
  // so 9 would get the cloth of 3 with the default belt.
  const uint32_t k = cloth[size_t(v % 6)];
  std::array<Pt, 10> body = {Pt{1, 4}, Pt{5, 2}, Pt{11, 2}, Pt{15, 4}, Pt{15, 9}, Pt{12, 9},
                             Pt{12, 15}, Pt{4, 15}, Pt{4, 9}, Pt{1, 9}};
  r.fillPolygon(body, c(k));
  r.fillRect(8, 5, 4, 10, dim(k, 0.15));  // the far half in shade
  std::array<Pt, 3> collar = {Pt{6, 2}, Pt{10, 2}, Pt{8, 6}};
  r.fillPolygon(collar, dim(k, 0.5));
  switch (v) {
    case 3:  // steel bands
      for (int y : {8, 11}) r.fillRect(4, y, 8, 1, c(0xE3E8EE));
      break;
    case 4:  // herb leaves
      // Only the first point is spelled as a pair; it fixes the element type to which the other
      // braces are converted.
      for (auto [x, y] : {std::pair{5, 8}, {9, 10}, {6, 12}}) r.fillRect(x, y, 2, 1, c(0xC8F0A0));
      break;
    case 5:  // scales
      // Rows 7, 9, 11 and 13 start at x 5, 4, 5 and 4, so the scales are staggered like bricks.
      for (int y = 7; y < 14; y += 2)
        for (int x = 4 + (y / 2) % 2; x < 12; x += 2) px(r, x, y, 0xB9A0D8);
      break;
    default:  // a belt in the race's trim
      r.fillRect(4, 11, 8, 1, c(v == 0 ? 0x5A3A1E : v == 1 ? 0xF0E6A0 : 0x5E3B16));
      break;
  }
}

void trousers(Raster& r, int v) {
  constexpr std::array<uint32_t, 4> cloth = {0x8A6A45, 0x5FA8D3, 0xA8763E, 0x6B7D3A};
  const uint32_t k = cloth[size_t(v % 4)];
  std::array<Pt, 7> legs = {Pt{3, 4}, Pt{13, 4}, Pt{13, 15}, Pt{10, 15}, Pt{8, 7}, Pt{6, 15}, Pt{3, 15}};
  r.fillPolygon(legs, c(k));
  r.fillRect(3, 2, 10, 2, dim(k, 0.4));  // waistband
  px(r, 8, 3, 0xE9B949);                   // buckle
  // The comma keeps both plates in the one statement the condition governs; with a semicolon the
  // second plate would be painted on every pair. The same form is used for the other paired
  // details.
  if (v == 2) r.fillRect(3, 9, 4, 1, c(0xE0B070)), r.fillRect(9, 9, 4, 1, c(0xE0B070));  // plates
  if (v == 3) r.fillRect(4, 7, 2, 2, dim(k, 0.4)), r.fillRect(10, 7, 2, 2, dim(k, 0.4));  // pockets
}

void gloves(Raster& r, int v) {
  constexpr std::array<uint32_t, 4> stuff = {0xE8D9B5, 0x5DAA4F, 0xB87333, 0x4A7BD8};
  const uint32_t k = stuff[size_t(v % 4)];
  r.fillRoundRect(5, 3, 8, 9, 2, c(k));
  r.fillRoundRect(2, 6, 4, 4, 1, c(k));  // thumb
  for (int x : {7, 9, 11}) r.fillRect(x, 3, 1, 3, dim(k, 0.25));  // fingers
  // Starts on row 11, the last row of the hand, so the two overlap and no gap opens at the wrist.
  r.fillRect(5, 11, 8, 4, dim(k, 0.35));  // cuff
  if (v == 3) {  // a bolt on the back of the hand
    for (auto [x, y] : {std::pair{9, 6}, {8, 7}, {9, 8}, {8, 9}}) px(r, x, y, 0xFFE04A);
  }
  if (v == 1) px(r, 8, 7, 0xC8F0A0), px(r, 10, 8, 0xC8F0A0);
}

void shoes(Raster& r, int v) {
  constexpr std::array<uint32_t, 4> stuff = {0xC8B48A, 0x7A5230, 0xB87333, 0xDDE8F2};
  const uint32_t k = stuff[size_t(v % 4)];
  std::array<Pt, 6> boot = {Pt{3, 2}, Pt{9, 2}, Pt{9, 9}, Pt{15, 11}, Pt{15, 15}, Pt{3, 15}};
  r.fillPolygon(boot, c(k));
  r.fillRect(3, 2, 6, 2, lit(k, 0.3));
  r.fillRect(3, 14, 12, 1, dim(k, 0.5));  // sole
  if (v == 3) {  // a little wing
    for (auto [x, y] : {std::pair{1, 5}, {2, 6}, {1, 7}, {2, 8}}) px(r, x, y, 0x9FD8FF);
  }
  if (v == 1) r.fillRect(4, 6, 4, 1, c(0x4E3418)), r.fillRect(5, 9, 4, 1, c(0x4E3418));
}

void radar(Raster& r, int v) {
  r.fillCircle(8, 9, 6.5, c(0xC9CED6));
  r.fillCircle(8, 9, 4.5, c(v == 0 ? 0x51715A : 0x1E6B3A));
  r.line(11, 4, 13.5, 1, 1, c(0x8C96A3));  // antenna
  // Picture 0 has a dull screen with one faint pixel; any other number gets a green screen with a
  // cross and a bright blip.
  if (v == 0) {
    px(r, 7, 8, 0x9DB8A0);
  } else {
    r.fillRect(5, 9, 7, 1, c(0x3FBF6A));
    r.fillRect(8, 6, 1, 7, c(0x3FBF6A));
    px(r, 10, 7, 0xFFF27A);
  }
}

void bean(Raster& r, int v) {
  constexpr std::array<uint32_t, 3> shell = {0x5BBF3A, 0xF2C230, 0xD8402C};
  const uint32_t k = shell[size_t(v % 3)];
  // The two centres are about 4.2 pixels apart and both radii are 4.5, so the discs merge into one
  // slanted shape.
  r.fillCircle(6.5, 7, 4.5, c(k));
  r.fillCircle(9.5, 10, 4.5, c(k));
  r.line(6, 8, 10, 11, 1, dim(k, 0.35));  // the seam
  px(r, 5, 5, 0xFFFFFF);
}

void gold(Raster& r) {
  for (int i = 0; i < 3; ++i) {
    // Bars lie at y 11, 8 and 5 but are 4 rows high, so each one covers the top row of the bar
    // below. Painting from the bottom up gives the stack its order. The comparison adds 1 to x for
    // the middle bar only.
    const int y = 11 - 3 * i;
    r.fillRoundRect(3 + (i == 1), y, 10, 4, 2, c(0xC98A1B));
    r.fillRect(4 + (i == 1), y + 1, 8, 1, c(0xFFD95A));
  }
  px(r, 11, 3, 0xFFFFFF);
}

void gem(Raster& r, uint32_t k) {
  std::array<Pt, 5> g = {Pt{4, 3}, Pt{12, 3}, Pt{15, 7}, Pt{8, 15}, Pt{1, 7}};
  r.fillPolygon(g, c(k));
  // The lit top reuses the upper corners of the body and the dark facet its lower right. Both lie
  // inside the body, so they have to be painted after it.
  std::array<Pt, 4> top = {Pt{4, 3}, Pt{12, 3}, Pt{15, 7}, Pt{1, 7}};
  r.fillPolygon(top, lit(k, 0.4));
  std::array<Pt, 3> facet = {Pt{8, 7}, Pt{15, 7}, Pt{8, 15}};
  r.fillPolygon(facet, dim(k, 0.3));
  px(r, 5, 4, 0xFFFFFF);
}

void lockedGem(Raster& r) {
  gem(r, 0xB05CC8);
  r.fillRect(9, 10, 6, 5, c(0xC9A030));  // padlock
  // Two posts at x 10 and 13, joined by the bar on row 7, make the shackle. They reach down to row
  // 9, just above the lock's body.
  r.fillRect(10, 8, 1, 2, c(0x8C96A3));
  r.fillRect(13, 8, 1, 2, c(0x8C96A3));
  r.fillRect(10, 7, 4, 1, c(0x8C96A3));
  px(r, 12, 12, 0x3A2A10);
}

void book(Raster& r) {
  r.fillRect(3, 2, 11, 13, c(0x8E3B2E));
  r.fillRect(12, 3, 2, 11, c(0xF3E9CF));  // page edges
  r.fillRect(3, 2, 2, 13, dim(0x8E3B2E, 0.3));  // spine
  r.fillRect(7, 6, 3, 3, c(0xE9B949));
  for (auto [x, y] : {std::pair{5, 3}, {10, 3}, {5, 13}, {10, 13}}) px(r, x, y, 0xE9B949);
}

void letter(Raster& r) {
  r.fillRect(1, 4, 14, 9, c(0xF3E6C4));
  r.line(1.5, 4.5, 8, 9, 1, c(0xB89A6A));
  r.line(14.5, 4.5, 8, 9, 1, c(0xB89A6A));
  // Covers the point (8, 9) where the two fold lines meet, so it is painted last.
  r.fillCircle(8, 9.5, 2, c(0xC0302A));  // wax seal
}

void orb(Raster& r, int v) {
  r.fillCircle(8, 8, 6.5, c(0xF29A2E));
  r.fillCircle(6, 6, 2.5, c(0xFFC46A));
  px(r, 5, 5, 0xFFFFFF);
  // One red star per star of the orb.
  auto star = [&](int x, int y) {
    // A star is a centre pixel with four arms. The pair used for the other orbs has centres at x 7
    // and 11, so the arms end at 8 and 10 and the stars stay apart.
    px(r, x, y, 0xD8281C);
    px(r, x - 1, y, 0xD8281C), px(r, x + 1, y, 0xD8281C), px(r, x, y - 1, 0xD8281C), px(r, x, y + 1, 0xD8281C);
  };
  if (v == 0) star(9, 9);
  else star(7, 10), star(11, 8);
}

void backpack(Raster& r) {
  r.fillRoundRect(3, 3, 10, 12, 3, c(0x6E9A4A));
  r.fillRoundRect(3, 3, 10, 5, 2, dim(0x6E9A4A, 0.25));  // flap
  r.fillRect(7, 7, 2, 2, c(0xE9B949));
  r.fillRect(5, 10, 6, 3, lit(0x6E9A4A, 0.2));  // pocket
  r.fillRect(6, 1, 4, 2, c(0x5A3A1E));           // handle
}

void hat(Raster& r) {
  r.fillRoundRect(1, 9, 14, 4, 2, c(0xE8C76A));
  r.fillRoundRect(4, 4, 8, 7, 3, c(0xE8C76A));
  // Rows 8 and 9 hide the join between the crown and the brim, whose top row is 9.
  r.fillRect(4, 8, 8, 2, c(0xC0302A));  // band
  for (int x = 2; x < 14; x += 3) px(r, x, 11, 0xC9A04A);
}

void cloud(Raster& r) {
  // A puffy cloud to ride: white lobes over a golden underside.
  for (auto [x, y, rad] : {std::array{4.0, 10.0, 3.0}, {7.5, 7.5, 3.5}, {11.0, 8.0, 3.0}, {13.0, 11.0, 2.5},
                           {8.0, 11.0, 3.0}})
    r.fillCircle(x, y, rad, c(0xFFFFFF));
  // Painted after the lobes, which reach down to y 14, so that it cuts their round bottoms to a
  // flat base.
  r.fillRect(2, 12, 13, 2, c(0xF2C24A));
  r.fillRect(4, 14, 9, 1, c(0xD89A2A));
  px(r, 6, 5, 0xEAF4FF), px(r, 10, 6, 0xEAF4FF);
}

void trainingSuit(Raster& r) {
  std::array<Pt, 10> jacket = {Pt{1, 4}, Pt{5, 2}, Pt{11, 2}, Pt{15, 4}, Pt{15, 10}, Pt{12, 10},
                               Pt{12, 15}, Pt{4, 15}, Pt{4, 10}, Pt{1, 10}};
  r.fillPolygon(jacket, c(0x2D4F8A));
  // Both lines run half a pixel past the middle at x 8, so they cross near y 6 instead of merely
  // touching.
  r.line(6, 2.5, 8.5, 7, 1.2, c(0xF3F0E6));  // crossed collar
  r.line(10, 2.5, 7.5, 7, 1.2, c(0xF3F0E6));
  r.fillRect(4, 9, 8, 2, c(0x1A1A1A));  // belt
  r.fillRect(7, 11, 2, 3, c(0x1A1A1A));
}

// ---- skills -------------------------------------------------------------------------

constexpr std::array<uint32_t, 3> kClassColour = {0xC0502A, 0x3F9A5A, 0x6A5ACD};

// The background of a skill icon, so it has to be painted first. It fills columns and rows 1 to
// 14, which leaves a free pixel on each side for the outline that finish adds.
void skillTile(Raster& r, int cls) {
  const uint32_t k = kClassColour[size_t(cls % 3)];
  r.fillRoundRect(1, 1, 14, 14, 3, dim(k, 0.35));
  r.fillRoundRect(2, 2, 12, 12, 2, c(k));
  r.fillRect(3, 2, 10, 2, lit(k, 0.25));
}

void punch(Raster& r, int cls) {
  skillTile(r, cls);
  r.fillRoundRect(6, 5, 6, 6, 2, c(0xF2C9A0));
  for (int y : {6, 8}) r.fillRect(7, y, 4, 1, c(0xC99A70));  // knuckles
  r.fillRect(11, 7, 2, 3, c(0xF2C9A0));
  for (int y : {5, 8, 11}) r.fillRect(3, y, 2, 1, c(0xFFFFFF));  // speed lines
}

void wave(Raster& r) {
  skillTile(r, 0);
  std::array<Pt, 4> beam = {Pt{3, 7}, Pt{13, 4}, Pt{13, 12}, Pt{3, 9}};
  r.fillPolygon(beam, c(0x7FE8FF));
  // Half as tall as the beam at both ends: 1 against 2 on the left, 4 against 8 on the right. The
  // coloured border therefore widens along with the beam.
  std::array<Pt, 4> core = {Pt{4, 7.5}, Pt{13, 6}, Pt{13, 10}, Pt{4, 8.5}};
  r.fillPolygon(core, c(0xFFFFFF));
}

void focus(Raster& r) {
  skillTile(r, 0);
  r.fillCircle(8, 8, 5, c(0xFFE04A));
  // Uses the tile's own colour, entry 0 of kClassColour, so the disc below reads as a ring with
  // the tile showing through. Change the two together.
  r.fillCircle(8, 8, 3.5, c(0xC0502A));
  r.fillCircle(8, 8, 2, c(0xFFF6C0));
}

void heal(Raster& r) {
  skillTile(r, 1);
  r.fillRect(7, 4, 3, 9, c(0xFFFFFF));
  r.fillRect(4, 7, 9, 3, c(0xFFFFFF));
  for (auto [x, y] : {std::pair{4, 4}, {12, 12}, {12, 4}}) px(r, x, y, 0xD8FFD0);
}

void whip(Raster& r) {
  skillTile(r, 1);
  r.line(3, 12, 6, 6, 1.3, c(0xC8F0A0));
  r.line(6, 6, 11, 4, 1.3, c(0xC8F0A0));
  r.line(11, 4, 13, 8, 1.3, c(0xC8F0A0));
  std::array<Pt, 4> leaf = {Pt{11, 8}, Pt{14, 9}, Pt{13, 13}, Pt{10, 11}};
  r.fillPolygon(leaf, c(0x9BE07A));
}

void bullet(Raster& r) {
  skillTile(r, 2);
  // Painted before the ball, which covers the trail's end.
  r.line(3, 12, 8, 8, 2.5, c(0xB9A8FF));  // the trail
  r.fillCircle(10, 6.5, 3.5, c(0xFFE04A));
  r.fillCircle(10, 6.5, 1.8, c(0xFFFFFF));
}

void stoneSkin(Raster& r) {
  skillTile(r, 2);
  // The sixth point repeats the first, so the rock has five corners.
  std::array<Pt, 6> rock = {Pt{4, 4}, Pt{12, 4}, Pt{13, 8}, Pt{8, 13.5}, Pt{3, 8}, Pt{4, 4}};
  r.fillPolygon(rock, c(0x9A8F84));
  r.line(7, 5, 8, 9, 1, c(0x5E554C));  // cracks
  r.line(8, 9, 11, 8, 1, c(0x5E554C));
}

// ---- heads --------------------------------------------------------------------------

constexpr std::array<uint32_t, 3> kSkin = {0xF2C9A0, 0x86C46E, 0xC08A5E};
// Indexed by race, as kSkin is. For race 1 only style 1 has hair; its other two heads are painted
// with the skin colour.
constexpr std::array<uint32_t, 3> kHair = {0x2A1A10, 0xE8E8E0, 0x7A1E1E};

// picture 0: at rest, 1: blinking, 2: shouting.
void face(Raster& r, int race, int picture) {
  // The race is used as an index without a remainder, so it must be 0 to 2; head derives it so
  // that it is.
  r.fillRoundRect(4, 5, 9, 9, 3, c(kSkin[size_t(race)]));
  r.fillRect(3, 8, 1, 2, c(kSkin[size_t(race)]));    // ears
  r.fillRect(13, 8, 1, 2, c(kSkin[size_t(race)]));
  if (picture == 1) {
    r.fillRect(6, 9, 2, 1, c(0x1A1A1A));
    r.fillRect(10, 9, 2, 1, c(0x1A1A1A));
  } else {
    r.fillRect(6, 8, 1, 2, c(0x1A1A1A));
    r.fillRect(10, 8, 1, 2, c(0x1A1A1A));
  }
  if (picture == 2) {
    r.fillRect(7, 11, 3, 2, c(0x5A1010));
    px(r, 8, 12, 0xE05050);
  } else {
    r.fillRect(7, 12, 3, 1, dim(kSkin[size_t(race)], 0.45));
  }
}

void head(Raster& r, int variant, int picture) {
  const bool creation = variant >= 9;
  // Nine heads, three styles for each of three races, and from 9 on the same nine again for the
  // creation screen. Variant 13 leaves 4, which is race 1, style 1, and so is painted by case 4
  // below with the streak added.
  const int race = (variant % 9) / 3, style = variant % 3;
  const uint32_t hair = kHair[size_t(race)];
  // The face goes first because the hair, the bald skull and the beard are all painted over parts
  // of it.
  face(r, race, picture);
  switch (race * 3 + style) {
    case 0:  // short
      r.fillRoundRect(4, 3, 9, 4, 2, c(hair));
      r.fillRect(4, 6, 1, 3, c(hair));
      r.fillRect(12, 6, 1, 3, c(hair));
      break;
    case 1:  // spiky
      r.fillRoundRect(4, 4, 9, 3, 1, c(hair));
      for (int x : {4, 7, 10})
        r.fillPolygon(std::array<Pt, 3>{Pt{double(x), 5}, Pt{x + 1.5, 0.5}, Pt{x + 3.0, 5}}, c(hair));
      break;
    case 2:  // long
      r.fillRoundRect(3, 3, 11, 4, 2, c(hair));
      r.fillRect(3, 6, 2, 9, c(hair));
      r.fillRect(12, 6, 2, 9, c(hair));
      break;
    case 3:  // bald, with a shine and antennae
      r.fillRoundRect(4, 3, 9, 5, 3, c(kSkin[1]));
      px(r, 6, 4, 0xD8F5C8);
      r.fillRect(6, 1, 1, 2, c(0x5E9A4A));
      r.fillRect(10, 1, 1, 2, c(0x5E9A4A));
      break;
    case 4:  // white hair and a beard
      r.fillRoundRect(4, 3, 9, 4, 2, c(hair));
      r.fillRoundRect(5, 12, 7, 4, 2, c(hair));
      // The beard has just covered row 12, where face put the mouth, so the mouth is painted
      // again. When shouting, the row above it survives from face, which leaves the mouth open.
      r.fillRect(7, 12, 3, 1, c(0x5A1010));  // the mouth above the beard
      break;
    case 5:  // pointed head
      r.fillPolygon(std::array<Pt, 3>{Pt{4, 6}, Pt{8.5, 0.5}, Pt{13, 6}}, c(kSkin[1]));
      r.fillRect(5, 5, 7, 1, dim(kSkin[1], 0.3));
      break;
    case 6:  // messy
      r.fillRoundRect(3, 2, 11, 5, 2, c(hair));
      for (int x : {3, 6, 9, 12}) px(r, x, 1, hair);
      r.fillRect(3, 6, 2, 3, c(hair));
      break;
    case 7:  // ponytail
      r.fillRoundRect(4, 3, 9, 4, 2, c(hair));
      r.fillRect(13, 5, 2, 2, c(hair));
      r.fillRect(14, 7, 1, 6, c(hair));
      break;
    default:  // bangs over the brow
      r.fillRoundRect(4, 3, 9, 4, 2, c(hair));
      r.fillRect(5, 6, 7, 2, c(hair));
      break;
  }
  if (creation) {
    // The creation screen's preview: the same style with a lit streak, so the two pictures
    // stay apart by number and alike to the eye.
    const int y = race == 1 && style != 1 ? 4 : 3;
    // The two hairless heads of race 1 take a streak of lit skin, one row lower than the others.
    r.fillRect(6, y, 3, 1, lit(race == 1 && style != 1 ? kSkin[1] : hair, 0.45));
  }
}

// Heads that alternate between two parts (`variant` % 2), each with the three pictures of a
// head (`picture`).
void animatedHead(Raster& r, int variant, int picture) {
  // Two variants make one creature: 0 and 1 are the helmet, 2 and 3 the ogre. Variant 3 is thus
  // the ogre's second part.
  const int creature = variant / 2, part = variant % 2;
  if (creature == 0) {  // a helmet whose visor glows and dims
    r.fillRoundRect(3, 2, 11, 12, 4, c(0x8C96A3));
    r.fillRect(4, 7, 9, 3, c(0x2A2E36));
    const uint32_t eye = part == 0 ? 0xFFE04A : 0xB86A20;
    if (picture == 1) {
      r.fillRect(5, 8, 7, 1, c(eye));
    } else {
      r.fillRect(5, 8, 2, 1, c(eye));
      r.fillRect(10, 8, 2, 1, c(eye));
    }
    r.fillRect(8, 1, 1, 3, c(0xD8342C));  // crest
    if (picture == 2) r.fillRect(6, 11, 5, 2, c(0x2A2E36));  // the grille opens
  } else {  // a horned ogre, breathing between the two parts
    // The second part starts one row lower and is one row shorter, so the chin stays on row 13 and
    // only the top of the head moves. The horn tips drop by the same pixel.
    r.fillRoundRect(3, 4 + part, 11, 10 - part, 4, c(0x6FA84A));
    r.line(4, 5, 2.5, 1.5 + part, 1.3, c(0xF3EBD2));
    r.line(12.5, 5, 14, 1.5 + part, 1.3, c(0xF3EBD2));
    if (picture == 1) {
      r.fillRect(5, 8, 2, 1, c(0x2A4A1A));
      r.fillRect(10, 8, 2, 1, c(0x2A4A1A));
    } else {
      r.fillRect(5, 7, 2, 2, c(0xFFFFFF));
      r.fillRect(10, 7, 2, 2, c(0xFFFFFF));
      px(r, 6, 8, 0x1A1A1A), px(r, 10, 8, 0x1A1A1A);
    }
    if (picture == 2) r.fillRect(6, 10, 5, 3, c(0x5A1010)), px(r, 7, 10, 0xFFFFFF), px(r, 9, 10, 0xFFFFFF);
    else r.fillRect(6, 11, 5, 1, c(0x2A4A1A));
  }
}

// ---- effects and projectiles: light, so no dark outline; a rim of the glow's own hue ----

void glowRim(Raster& r, uint32_t rgb) { r.outline(argb(rgb, 255), 1); }

// Rays from the centre of a 24×24 picture, `len` long, every `step` degrees from `start`.
void rays(Raster& r, double len, double thick, int count, double start, uint32_t rgb) {
  for (int i = 0; i < count; ++i) {
    // The rays share the full turn evenly, so 8 of them stand 45 degrees apart. Since y grows
    // downward, larger angles turn clockwise on the picture.
    const double a = (start + 360.0 * i / count) * 3.14159265358979 / 180.0;
    r.line(12, 12, 12 + len * std::cos(a), 12 + len * std::sin(a), thick, c(rgb));
  }
}

void ring(Raster& r, double rad, double thick, uint32_t rgb) {
  for (int y = 0; y < E; ++y)
    for (int x = 0; x < E; ++x) {
      // Distance is measured from pixel centres to the corner shared by the four middle pixels,
      // which makes the ring symmetric. The band includes its outer radius and excludes its inner
      // one.
      const double d = std::hypot(x + 0.5 - 12, y + 0.5 - 12);
      if (d <= rad && d > rad - thick) px(r, x, y, rgb);
    }
}

// f is the icon's index and serves as the time step: sizes, distances and angles are computed from
// it. Values of `which` without a case, such as 8, get the energy burst.
void effect(Raster& r, int which, int f) {
  switch (which) {
    case 1:  // punch spark: a burst that grows and thins
      // For f 0, 1 and 2 the rays are 4, 7 and 10 pixels long while the core shrinks from radius
      // 3.5 to 1.5. Each frame turns by 22.5 degrees, half the gap between rays, so the new rays
      // fall between the old ones.
      rays(r, 4 + 3 * f, f == 2 ? 1 : 2, 8, 22.5 * f, 0xFFB23A);
      r.fillCircle(12, 12, 3.5 - f, c(0xFFF3B0));
      glowRim(r, 0xC8601A);
      break;
    case 2:  // hit flash: a ring that widens and breaks up
      if (f < 3) {
        // Radius 4, 7 and 10 with thickness 2.5, 2 and 1.5. From f 3 on, the ring is replaced by
        // six fragments at distance 10, one every 60 degrees (1.0472 radians).
        ring(r, 4 + 3 * f, 2.5 - 0.5 * f, f == 0 ? 0xFFFFFF : 0xFFD27A);
        if (f == 0) r.fillCircle(12, 12, 2.5, c(0xFFFFFF));
      } else {
        for (int i = 0; i < 6; ++i) {
          const double a = i * 1.0472 + 0.5;
          r.fillRect(int(12 + 10 * std::cos(a)), int(12 + 10 * std::sin(a)), 2, 2, c(0xFFB23A));
        }
      }
      glowRim(r, 0xB8501A);
      break;
    case 3:  // gathering ki: motes drawn in to a growing ball
      for (int i = 0; i < 6; ++i) {
        // At f 0, 1 and 2 the motes are 10, 7 and 4 pixels out while the ball grows through radius
        // 2, 3.5 and 5. The ball is painted later, so it swallows motes that reach it.
        const double a = i * 1.0472 + f * 0.4, d = 10 - 3 * f;
        r.fillRect(int(12 + d * std::cos(a)) - 1, int(12 + d * std::sin(a)) - 1, 2, 2, c(0x9FF0FF));
      }
      r.fillCircle(12, 12, 2 + 1.5 * f, c(0x7FE8FF));
      r.fillCircle(12, 12, 1 + f, c(0xFFFFFF));
      glowRim(r, 0x2A8CC0);
      break;
    case 4:  // focus aura: flames standing around the body, tips flickering upward
      for (int i = 0; i < 5; ++i) {
        // The tip height steps through 2, 3.5, 5 and 6.5 and repeats after four frames.
        // Multiplying i by 3 sets neighbours out of step: at f 0 the five tips are at 2, 6.5, 5,
        // 3.5 and 2.
        const double x = 3 + 4.5 * i, tip = 2 + ((i * 3 + f) % 4) * 1.5;
        r.fillPolygon(std::array<Pt, 3>{Pt{x - 2.5, 23}, Pt{x, tip}, Pt{x + 2.5, 23}}, c(0xFFD23A));
        r.fillPolygon(std::array<Pt, 3>{Pt{x - 1, 23}, Pt{x, tip + 5}, Pt{x + 1, 23}}, c(0xFFF6C0));
      }
      // Cut out before the rim is added, so that the glow also follows the edge of the gap.
      r.clearRect(8, 8, 8, 16);  // the body stands in the middle
      glowRim(r, 0xC07A10);
      break;
    case 5:  // healing light: green sparkles rising
      for (int i = 0; i < 4; ++i) {
        // At f 0 the sparkles sit at y 19, 14, 9 and 4. Each frame lifts them by 4, and the
        // remainder sends one that would pass y 4 back to the bottom: the last goes from 4 to 16.
        // After four frames the pattern repeats.
        const int x = 4 + 5 * i, y = 19 - ((f * 4 + i * 5) % 16);
        px(r, x, y, 0xE8FFE0);
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) px(r, x + dx, y + dy, 0x7CE86A);
      }
      r.fillRect(3, 21, 18, 2, c(f % 2 ? 0x7CE86A : 0xB8F5A8));
      glowRim(r, 0x2E8A3A);
      break;
    case 6:  // leaf whip: an arc sweeping further each frame, a leaf at its end
      // Steps of 12 degrees from 200, so the arc ends at 272, 320 and 368 degrees for f 0, 1 and
      // 2: from the left, over the top and round to the right.
      for (int i = 0; i <= 6 + 4 * f; ++i) {
        const double a = (200 + 12.0 * i) * 3.14159265358979 / 180.0;
        r.fillRect(int(12 + 9 * std::cos(a)), int(12 + 9 * std::sin(a)), 2, 2, c(0x9BE07A));
      }
      {
        // Repeats the loop's last step, 6 + 4 * f, to put the leaf on the arc's end; the two
        // expressions have to change together.
        const double a = (200 + 12.0 * (6 + 4 * f)) * 3.14159265358979 / 180.0;
        r.fillCircle(12 + 9 * std::cos(a), 12 + 9 * std::sin(a), 2.5, c(0x4FB83A));
      }
      glowRim(r, 0x2E6A1E);
      break;
    case 7:  // stone shell: plates closing around the body
      // Plates are added from the bottom, 40 degrees apart: 3, 5 and 7 for f 0, 1 and 2. Nine of
      // them would close the circle.
      for (int i = 0; i < 3 + 2 * f; ++i) {
        const double a = (90 + 40.0 * i) * 3.14159265358979 / 180.0;
        const int x = int(12 + 8 * std::cos(a)), y = int(12 + 9 * std::sin(a));
        r.fillRect(x - 2, y - 2, 4, 4, c(i % 2 ? 0x9A8F84 : 0xB3A99D));
      }
      glowRim(r, 0x4E453C);
      break;
    case 9:  // heavy impact: a white star, then a shock ring with flying chips
      // The phases overlap: the star shows at f 0 and 1, the ring at 1 and 2, the chips from 2 on.
      // At f 2 and 3 the chips are 9 and 11 pixels out and 3 and 2 pixels wide.
      if (f < 2) rays(r, 5 + 4 * f, 3 - f, 4, 45.0 * f, 0xFFFFFF);
      if (f >= 1 && f <= 2) ring(r, 5 + 4 * f, 2.0, 0xFFC04A);
      if (f >= 2)
        for (int i = 0; i < 8; ++i) {
          const double a = i * 0.785 + 0.3, d = 5 + 2 * f;
          r.fillRect(int(12 + d * std::cos(a)) - 1, int(12 + d * std::sin(a)) - 1, 3 - (f - 2), 2, c(0xE89A3A));
        }
      if (f == 0) r.fillCircle(12, 12, 3, c(0xFFF3B0));
      glowRim(r, 0xA0401A);
      break;
    default:  // energy burst: a violet ball blowing apart
      if (f == 0) {
        r.fillCircle(12, 12, 6, c(0xB9A8FF));
        r.fillCircle(12, 12, 3, c(0xFFFFFF));
      } else {
        // Six rays stand 60 degrees apart, and the 30 degree turn per frame puts them in the
        // previous frame's gaps.
        rays(r, 6 + 4 * f, 2, 6, 30.0 * f, 0xB9A8FF);
        ring(r, 4 + 3 * f, 1.5, 0xFFE04A);
      }
      glowRim(r, 0x5A3AA0);
      break;
  }
}

void beam(Raster& r, int which, int f) {
  // A crescent of ki flying right; the larger wave is taller and brighter.
  const double h = which == 1 ? 4 : 6, cx = 7 + f;
  // The shape moves right by a pixel per frame. The last point pulls the middle of the back edge
  // in by 4 pixels, from cx - 3 to cx + 1, which turns a solid wedge into a crescent.
  std::array<Pt, 6> crescent = {Pt{cx - 3, 8 - h}, Pt{cx + 3, 8 - h + 1}, Pt{cx + 6, 8},
                                Pt{cx + 3, 8 + h - 1}, Pt{cx - 3, 8 + h}, Pt{cx + 1, 8}};
  r.fillPolygon(crescent, c(which == 1 ? 0x7FE8FF : 0xB8F4FF));
  r.fillRect(int(cx) + 1, 7, 3, 2, c(0xFFFFFF));
  // One more spark each frame, trailing left and alternating above and below: at f 2 they are at
  // (4, 6), (2, 10) and (0, 6).
  for (int i = 0; i < f + 1; ++i) px(r, int(cx) - 5 - 2 * i, 8 + (i % 2 ? 2 : -2), 0x7FE8FF);
  glowRim(r, which == 1 ? 0x2A8CC0 : 0x4AA8E0);
}

// Dart pictures: list 0 tail, 1 tail border, 2 head, 3 head border; k counts within the
// list of n pictures.
void dart(Raster& r, int dartNo, int list, int k, int n) {
  static constexpr std::array<uint32_t, 3> core = {0xFFE04A, 0xE8E0D0, 0x9A8F84};
  static constexpr std::array<uint32_t, 3> glow = {0xFF8A2A, 0x6A7A9A, 0x5E554C};
  // Not reduced by a remainder, so dartNo must be 0 to 2. drawWorldIcon passes the variant divided
  // by 4, which limits dart variants to 0 to 11.
  const uint32_t main = core[size_t(dartNo)], edge = glow[size_t(dartNo)];
  const bool border = list == 1 || list == 3;
  if (list <= 1) {  // trail: smaller with every step behind the head
    // Radius 3.5, 2.5, 1.5 and 0.5 for k 0 to 3; a longer trail would need a smaller step to stay
    // positive.
    const double rad = 3.5 - 1.0 * k;
    if (dartNo == 1) {  // feather flecks
      r.line(8 - rad, 8 + rad / 2, 8 + rad, 8 - rad / 2, border ? 2.5 : 1.2, c(border ? edge : main));
    } else {
      // The tail's border is a whole disc, 1.5 pixels larger in radius and in the edge colour,
      // unlike the head's border, which is cut down to a rim below.
      r.fillCircle(8, 8, rad + (border ? 1.5 : 0), c(border ? edge : main));
    }
    return;
  }
  // Heads: two rows of frames, one per direction (across, then up and down).
  const int perRow = std::max(1, n / 2);
  // With n of 4, pictures 0 and 1 fly across and 2 and 3 are upright, and `second` marks 1 and 3.
  // perRow is at least 1, so the division also holds for an n of 0 or 1.
  const bool upright = k / perRow == 1, second = k % perRow == 1;
  // The head is always painted lying across on a scratch raster, so that one drawing serves both
  // directions.
  Raster shape(N, N);
  if (dartNo == 0) {
    shape.fillCircle(8, 8, second ? 4.5 : 4, c(main));
    shape.fillCircle(8, 8, 2, c(0xFFFFFF));
    shape.fillRect(1, 7, 3, 2, c(main));  // the spark it trails, behind it in its direction
  } else if (dartNo == 1) {  // a feather
    shape.fillPolygon(std::array<Pt, 4>{Pt{2, 8}, Pt{9, 5}, Pt{14, 8}, Pt{9, 11}}, c(main));
    shape.line(2, 8, 14, 8, 1, c(0x6A7A9A));
    if (second) shape.fillRect(3, 6, 2, 1, c(0xFFFFFF));
  } else {  // a boulder, turning between frames
    shape.fillPolygon(second ? std::array<Pt, 5>{Pt{3, 6}, Pt{9, 3}, Pt{14, 7}, Pt{12, 13}, Pt{4, 12}}
                             : std::array<Pt, 5>{Pt{2, 8}, Pt{6, 3}, Pt{13, 5}, Pt{13, 11}, Pt{6, 13}},
                      c(main));
    shape.fillRect(6, 6, 2, 2, c(0x5E554C));
  }
  if (border) {
    shape.outline(argb(edge), 1);
    for (int y = 0; y < N; ++y)  // the border picture keeps only the rim
      for (int x = 0; x < N; ++x)
        if (shape.get(x, y) != argb(edge)) shape.set(x, y, 0);
  }
  // Upright pictures swap x and y, a mirror along the diagonal instead of a rotation: what pointed
  // right now points down. The spark at x 1 to 3 on the left ends up at y 1 to 3, still behind the
  // dart.
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) r.set(upright ? y : x, upright ? x : y, shape.get(x, y));
}

}  // namespace

Raster drawWorldIcon(int id) {
  const std::optional<icons::Icon> icon = icons::find(id);
  if (!icon) return Raster(0, 0);
  const int size = icons::cellOf(icon->sheet);
  Raster r(size, size);
  // These looks tell their pictures apart by variant and most of them use the index as a frame or
  // expression; the other looks are numbered by index alone. The last test depends on the order of
  // the Look values: anything placed after Effect counts as drawn by variant.
  const bool byVariant = icon->look == Look::Punch || icons::isHeadLook(icon->look) || icon->look >= Look::Effect;
  const int v = byVariant ? icon->variant : icon->index;
  // There is no default, so a new look needs a case here; without one it would reach finish with
  // nothing painted.
  switch (icon->look) {
    case Look::Shirt: shirt(r, v); break;
    case Look::Trousers: trousers(r, v); break;
    case Look::Gloves: gloves(r, v); break;
    case Look::Shoes: shoes(r, v); break;
    case Look::Radar: radar(r, v); break;
    case Look::Bean: bean(r, v); break;
    case Look::Gold: gold(r); break;
    case Look::Gem: gem(r, 0x3C8CE0); break;
    case Look::LockedGem: lockedGem(r); break;
    case Look::Book: book(r); break;
    case Look::Letter: letter(r); break;
    case Look::Orb: orb(r, v); break;
    case Look::Backpack: backpack(r); break;
    case Look::Hat: hat(r); break;
    case Look::Cloud: cloud(r); break;
    case Look::TrainingSuit: trainingSuit(r); break;
    case Look::Punch: punch(r, v); break;
    case Look::Wave: wave(r); break;
    case Look::Focus: focus(r); break;
    case Look::Heal: heal(r); break;
    case Look::Whip: whip(r); break;
    case Look::Bullet: bullet(r); break;
    case Look::StoneSkin: stoneSkin(r); break;
    case Look::Head: head(r, v, icon->index); break;
    case Look::AnimatedHead: animatedHead(r, v, icon->index); break;
    // Returns at once, as the next two cases do, because finish would shade the glow and put a
    // dark outline around it.
    case Look::Effect: effect(r, v, icon->index); return r;
    case Look::Beam: beam(r, v, icon->index); return r;
    // The variant packs the dart and its list: 6 is dart 1, list 2, the feather's head.
    case Look::Dart: dart(r, v / 4, v % 4, icon->index, icon->count); return r;
  }
  finish(r);
  return r;
}

Raster drawIconSheet(int sheet, int zoom) {
  const auto [w, h] = icons::sheetSize(sheet, zoom);
  Raster r(w, h);
  // Runs over every number up to and including the highest; those without a place, or placed on
  // another sheet, are passed over before anything is drawn. The place is asked for at this zoom,
  // so its x and y are used unscaled.
  for (int id = 0; id <= icons::maxId(); ++id) {
    const std::optional<icons::Region> at = icons::place(id, zoom);
    if (at && at->sheet == sheet) r.draw(enlarge(drawWorldIcon(id), zoom), at->x, at->y);
  }
  return r;
}

bool writeIcons(Output& out, std::string& error) {
  for (int z = fonts::kMinZoom; z <= fonts::kMaxZoom; ++z) {
    for (int sheet = 0; sheet < icons::kSheets; ++sheet) {
      // A sheet without icons gets no file at all.
      if (icons::iconsOnSheet(sheet) == 0) continue;
      // The comma stores the message first and then yields false. The first failed write ends the
      // whole run, and nothing here removes what was written before it.
      if (!out.writePng("x" + std::to_string(z) + assets::bigSheet(sheet), drawIconSheet(sheet, z)))
        return error = out.error(), false;
    }
    if (!out.writeBytes(icons::worldTable(z), icons::encodeTable(z))) return error = out.error(), false;
    // A group covers the numbers from first up to, but not including, first + count. Each picture
    // is drawn anew here and does not come from the sheets above.
    for (const icons::Group& g : icons::kGroups)
      for (int id = g.first; id < g.first + g.count; ++id)
        if (!out.writePng(icons::worldIcon(z, id), enlarge(drawWorldIcon(id), z)))
          return error = out.error(), false;
  }
  return true;
}

}  // namespace rs::assetgen
