/*
 * Draws the pictures of a figure's parts: NPC heads, torsos with arms, legs and a ground shadow.
 * drawPartPicture looks up a picture id among the body parts; the part's type chooses the drawing
 * routine, and the picture's position in the part's list becomes the pose or expression. armsOf
 * and strideOf turn poses into limb angles, while the look supplies the costume name and the
 * colours. Painting order stands in for depth, since later strokes cover earlier ones. Heads,
 * bodies and legs go through finish as their last step; the shadow does not.
 */
#include <array>
#include <cmath>
#include <numbers>

#include "assetgen/Art.h"
#include "assetgen/WorldArt.h"
#include "content/CharInfo.h"

namespace rs::assetgen {

namespace {

using namespace art;
namespace ci = content::charinfo;
constexpr double kDeg = std::numbers::pi / 180;

// ---- bodies: a torso facing right, arms on either side of it ----

struct Arms {
  double back, front;  // degrees: 0 hangs down, 90 points forward, 180 up
  double lean = 0;     // the shoulders' shift forward (pixels)
  int drop = 0;        // the shoulders lowered (pixels)
  double reach = 6;    // arm length
  bool open = false;   // open palms
};

// Negative angles swing an arm behind the body, and values past 180 carry on round: 205 is up and
// slightly back. Values follow the field order of Arms, and those left out keep its defaults, so
// kBodyStand has no lean, a reach of 6 and closed hands. A new field placed in the middle would
// shift the meaning of the longer rows.
Arms armsOf(int pose) {
  switch (pose) {
    case ci::kBodyStand: return {-8, 8};
    case ci::kBodyBreathe: return {-14, 14, 0, 1};
    case ci::kBodyRunA: return {-55, 60, 1};
    case ci::kBodyRunB: return {-15, 20, 1};
    case ci::kBodyRunC: return {60, -55, 1};
    case ci::kBodyJump: return {150, 165, 0, 0, 6.5};
    case ci::kBodyFly: return {96, 84, 2};
    case ci::kBodyFall: return {-150, 135, 0};
    case ci::kBodyPunchReady: return {70, -75, -1};
    case ci::kBodyPunch: return {-35, 90, 1.5, 0, 8};
    case ci::kBodyCastReady: return {-95, -80, -1, 0, 5.5};
    case ci::kBodyCast: return {86, 94, 1, 0, 7, true};
    case ci::kBodyHurt: return {140, 115, -2};
    case ci::kBodyThrown: return {-160, 205, -3, 1};
    case ci::kBodyCurl: return {45, 60, 1, 2, 4.5};
    case ci::kBodyKick: return {-65, 40, -2};
    default: return {165, 172, 0, 0, 6.5};  // cheer
  }
}

// The sine drives x and the cosine y, so 0 degrees points down the picture. The sleeve covers the
// first 55% of the arm and skin the rest: the front arm of kBodyPunch, 8 long at 90 degrees, ends
// 8 pixels to the right, with its sleeve stopping at 4.4.
void arm(Raster& r, double sx, double sy, double angle, double len, uint32_t sleeve, uint32_t skin, bool open) {
  const double ex = sx + std::sin(angle * kDeg) * len, ey = sy + std::cos(angle * kDeg) * len;
  const double mx = sx + (ex - sx) * 0.55, my = sy + (ey - sy) * 0.55;
  r.line(sx, sy, mx, my, 2.6, argb(sleeve));
  r.line(mx, my, ex, ey, 2.0, argb(skin));
  r.fillCircle(ex, ey, open ? 1.9 : 1.5, argb(skin));
}

void torso(Raster& r, const Arms& a, const std::string& look, uint32_t cloth, uint32_t trim) {
  const int top = 1 + a.drop;
  const bool longCut = look == "robe" || look == "coat" || look == "dress";
  for (int y = top; y < ci::kBodyH; ++y) {
    // The lean fades linearly from full at row 0 to nothing at the bottom row, so the waist stays
    // put above the separately drawn legs. With a lean of -2, the middle of the torso moves back
    // by about 1 pixel.
    const double shift = a.lean * (ci::kBodyH - 1 - y) / (ci::kBodyH - 1.0);
    int x0 = 6, x1 = 13;
    if (y == top) x0 = 7, x1 = 12;                   // rounded shoulders
    if (longCut && y >= 9) x0 -= 1, x1 += 1;         // a skirt flaring out
    for (int x = x0; x <= x1; ++x) r.set(int(std::lround(x + shift)), y, argb(cloth));
  }
  // Trim takes the same shift as the cloth, so the collar, belt and buttons keep their place on a
  // leaning torso.
  auto at = [&](int x, int y, uint32_t col) {
    const double shift = a.lean * (ci::kBodyH - 1 - y) / (ci::kBodyH - 1.0);
    r.set(int(std::lround(x + shift)), y, col);
  };
  at(10, top, argb(trim));  // the collar
  at(11, top, argb(trim));
  at(10, top + 1, argb(trim));
  if (look == "shirt" || look == "uniform") {
    for (int x = 6; x <= 13; ++x) at(x, 9, argb(trim));  // belt
    if (look == "uniform") {
      // Without a drop, top is 1 and the buttons land on rows 3, 5 and 7; stopping short of row 9
      // keeps them off the belt.
      for (int y = top + 2; y < 9; y += 2) at(11, y, lit(trim, 0.3));  // buttons
      at(7, top, argb(trim));
      at(12, top, argb(trim));  // epaulettes
    }
  } else if (look == "robe") {
    // Integer division steps the sash one column right every three rows: column 9 at top + 1 and
    // top + 2, column 10 from top + 3.
    for (int y = top + 1; y < ci::kBodyH; ++y) at(9 + (y - top) / 3, y, argb(trim));  // a sash across
  } else if (look == "apron") {
    for (int y = top + 3; y < ci::kBodyH; ++y)
      for (int x = 9; x <= 13; ++x) at(x, y, argb(trim));
    at(9, top + 2, argb(trim));
  } else if (look == "vest") {
    for (int y = top + 1; y < 10; ++y) at(6, y, argb(trim)), at(7, y, argb(trim)), at(13, y, argb(trim));
  } else if (look == "coat") {
    for (int y = top + 2; y < ci::kBodyH; y += 2) at(11, y, argb(trim));
  } else if (look == "dress") {
    for (int x = 6; x <= 13; ++x) at(x, top + 1, argb(trim)), at(x, top + 2, argb(trim));  // a shawl
  }
}

// ---- legs: two of them from the hip, with a knee and a shoe ----

struct Stride {
  // Degrees as in Arms. The shin's angle is measured from straight down, not from the thigh, so
  // the knee's bend is the difference: 40 and 20 give a bend of 20, and changing a thigh alone
  // also changes the bend.
  double backThigh, backShin, frontThigh, frontShin;
};

Stride strideOf(int pose) {
  switch (pose) {
    case ci::kLegStand: return {-4, -4, 4, 4};
    case ci::kLegEasy: return {-2, -2, 14, 6};
    case ci::kLegRunA: return {-40, -50, 40, 20};
    case ci::kLegRunB: return {-25, -60, 30, -10};
    case ci::kLegRunC: return {10, -35, -5, -5};
    case ci::kLegRunD: return {40, 20, -40, -50};
    case ci::kLegRunE: return {30, -10, -25, -60};
    case ci::kLegJump: return {50, -40, 70, -25};
    case ci::kLegFly: return {-75, -95, -55, -80};
    case ci::kLegFall: return {-25, 5, 35, 0};
    case ci::kLegStance: return {-35, -35, 30, 25};
    case ci::kLegKick: return {-10, -10, 88, 92};
    case ci::kLegHurt: return {-20, 10, 30, -10};
    default: return {80, -70, 90, -60};  // curled up
  }
}

void leg(Raster& r, double hx, double hy, double thigh, double shin, uint32_t cloth, uint32_t shoe, bool hem) {
  const double kx = hx + std::sin(thigh * kDeg) * 4, ky = hy + std::cos(thigh * kDeg) * 4;
  const double fx = kx + std::sin(shin * kDeg) * 4, fy = ky + std::cos(shin * kDeg) * 4;
  r.line(hx, hy, kx, ky, 3, argb(cloth));
  // Under a hem the lower leg is thinner and takes a dimmed cloth colour, which sets it apart from
  // the skirt that drawLegs paints over the thighs.
  r.line(kx, ky, fx, fy, hem ? 2 : 3, hem ? dim(cloth, 0.45) : argb(cloth));
  // The shoe points where the foot does: forward of the shin.
  const double a = (shin + 90) * kDeg;
  // A vertical shin (0) gives a flat shoe reaching 2.5 pixels to the right; a shin at 90, close to
  // the kick's 92, turns the toe straight up.
  r.line(fx, fy, fx + std::sin(a) * 2.5, fy + std::cos(a) * 2.5, 2.2, argb(shoe));
}

// ---- NPC heads ----

void face(Raster& r, uint32_t skin, int picture, bool beard = false) {
  r.fillRoundRect(4, 5, 9, 9, 3, argb(skin));
  r.fillRect(3, 8, 1, 2, argb(skin));
  r.fillRect(13, 8, 1, 2, argb(skin));
  // Picture 1 flattens the eyes to closed strokes and picture 2, further down, opens the mouth;
  // other numbers give the plain face. npcHead keeps the same meaning for the heads it draws
  // without this function.
  if (picture == 1) {
    r.fillRect(6, 9, 2, 1, argb(0x1A1A1A));
    r.fillRect(10, 9, 2, 1, argb(0x1A1A1A));
  } else {
    r.fillRect(6, 8, 1, 2, argb(0x1A1A1A));
    r.fillRect(10, 8, 1, 2, argb(0x1A1A1A));
  }
  // A beard painted afterwards would cover the mouth, so the bearded looks skip it here and draw
  // their own on top of the beard.
  if (beard) return;
  if (picture == 2) {
    r.fillRect(7, 11, 3, 2, argb(0x5A1010));
    r.set(8, 12, argb(0xE05050));
  } else {
    r.fillRect(7, 12, 3, 1, dim(skin, 0.45));
  }
}

// Most looks lay down the face first and then paint hair, hats and beards over it, so the order
// within a branch matters. The alien, robot and turtle build their own heads. The last branch has
// no test, so an unknown look name comes out as a turtle.
void npcHead(Raster& r, const std::string& look, uint32_t skin, uint32_t hair, int picture) {
  if (look == "elder") {
    face(r, skin, picture, true);
    r.fillRect(3, 6, 2, 4, argb(hair));
    r.fillRect(12, 6, 2, 4, argb(hair));
    r.set(6, 6, lit(skin, 0.4));  // the bald crown's shine
    r.fillPolygon(std::array<Pt, 4>{Pt{5, 11}, Pt{12, 11}, Pt{10, 16}, Pt{7, 16}}, argb(hair));
    r.fillRect(6, 7, 2, 1, argb(hair));
    r.fillRect(9, 7, 2, 1, argb(hair));  // brows
    r.fillRect(7, 11, 3, 1, picture == 2 ? argb(0x5A1010) : dim(hair, 0.3));
  } else if (look == "granny") {
    face(r, skin, picture);
    r.fillRoundRect(4, 3, 9, 4, 2, argb(hair));
    r.fillCircle(8.5, 2.5, 2.5, argb(hair));  // the bun
    r.fillRect(3, 6, 2, 3, argb(hair));
    r.fillRect(12, 6, 2, 3, argb(hair));
  } else if (look == "smith") {
    face(r, skin, picture, true);
    r.fillRoundRect(4, 3, 9, 4, 1, argb(hair));
    r.fillRect(13, 4, 2, 2, argb(hair));  // the bandana's knot
    r.fillRoundRect(5, 11, 7, 4, 2, argb(0x3A2418));
    r.fillRect(7, 12, 3, 1, picture == 2 ? argb(0x5A1010) : argb(0x2A1A10));
  } else if (look == "guard") {
    face(r, skin, picture);
    r.fillRoundRect(3, 2, 11, 6, 3, argb(hair));
    r.fillRect(3, 7, 11, 1, dim(hair, 0.3));
    r.fillRect(8, 7, 1, 3, argb(hair));  // nose guard
    r.set(8, 1, argb(0xC8322A));
  } else if (look == "sailor") {
    face(r, skin, picture);
    r.fillRoundRect(4, 3, 9, 4, 2, argb(hair));
    r.fillRect(3, 6, 11, 1, dim(hair, 0.3));
    r.set(8, 2, argb(0xFFFFFF));  // the pompon
  } else if (look == "monk") {
    face(r, skin, picture);
    r.fillRoundRect(4, 3, 9, 4, 3, argb(skin));
    r.set(6, 4, lit(skin, 0.45));
    for (int x : {6, 8, 10}) r.set(x, 3, dim(skin, 0.35));  // the dots of his vows
  } else if (look == "merchant") {
    face(r, skin, picture);
    r.fillRoundRect(3, 2, 11, 5, 2, argb(hair));
    for (int x = 4; x < 13; x += 3) r.set(x, 4, dim(hair, 0.3));
    r.fillCircle(8.5, 3.5, 1.2, argb(0xC8322A));  // a jewel
    r.fillRect(6, 13, 5, 1, argb(0x2A1A10));      // moustache
  } else if (look == "scholar") {
    face(r, skin, picture);
    r.fillRoundRect(4, 3, 9, 3, 2, argb(hair));
    r.fillRect(3, 5, 2, 3, argb(hair));
    // Each lens is a hollow frame 3 wide and 4 high: the left one spans columns 5 to 7 and rows 7
    // to 10, leaving the open eye at column 6, rows 8 and 9, visible.
    for (int x : {5, 9}) {
      r.fillRect(x, 7, 3, 1, argb(0x2A2A2A));
      r.fillRect(x, 10, 3, 1, argb(0x2A2A2A));
      r.fillRect(x, 7, 1, 3, argb(0x2A2A2A));
      r.fillRect(x + 2, 7, 1, 3, argb(0x2A2A2A));
    }
  } else if (look == "captain") {
    face(r, skin, picture, true);
    r.fillRoundRect(3, 2, 11, 4, 1, argb(hair));
    r.fillRect(3, 6, 12, 1, argb(0x1A1A2A));  // the visor
    r.set(8, 3, argb(0xE9B949));
    r.fillRoundRect(4, 11, 9, 4, 2, argb(0xB8B8C0));  // beard
    r.fillRect(7, 12, 3, 1, picture == 2 ? argb(0x5A1010) : dim(skin, 0.5));
  } else if (look == "alien") {
    r.fillRoundRect(4, 2, 9, 12, 4, argb(skin));
    const uint32_t eye = picture == 1 ? dim(hair, 0.2) : argb(0x1A1A2A);
    r.fillRoundRect(5, 6, 3, picture == 1 ? 1 : 3, 1, eye);
    r.fillRoundRect(9, 6, 3, picture == 1 ? 1 : 3, 1, eye);
    if (picture == 2) r.fillRect(7, 11, 3, 2, argb(hair));
    r.line(6, 2, 4, 0, 1, argb(hair));
    r.line(11, 2, 13, 0, 1, argb(hair));
  } else if (look == "robot") {
    r.fillRect(3, 3, 11, 11, argb(skin));
    r.fillRect(4, 6, 9, 3, argb(0x1A1A2A));
    const uint32_t eye = picture == 1 ? dim(hair, 0.5) : argb(hair);
    r.fillRect(5, 7, 2, 1, eye);
    r.fillRect(10, 7, 2, 1, eye);
    r.fillRect(6, 11, 5, picture == 2 ? 2 : 1, dim(skin, 0.4));
    r.line(8, 3, 8, 0, 1, dim(skin, 0.3));
    // Set after the antenna's line, which also covers this pixel.
    r.set(8, 0, argb(0xE05050));
  } else {  // turtle
    r.fillRoundRect(3, 4, 11, 10, 4, argb(skin));
    r.fillPolygon(std::array<Pt, 3>{Pt{12, 9}, Pt{15, 10}, Pt{12, 12}}, argb(0xE9B949));  // beak
    r.fillRect(8, 7, 2, picture == 1 ? 1 : 2, argb(0x1A1A1A));
    r.fillRect(4, 4, 6, 2, argb(hair));  // the shell's rim behind the head
    if (picture == 2) r.fillRect(10, 11, 3, 1, argb(0x5A1010));
  }
}

// The fallback is static so that the returned reference stays valid; its empty look name is what
// drawPartPicture tests for. Otherwise the reference comes from the content's own lookup, so use
// it only while the content lives.
const content::PartLook& lookOf(const content::Content& c, int part) {
  static const content::PartLook kNone{};
  const content::PartLook* l = c.world.partLook(part);
  return l ? *l : kNone;
}

}  // namespace

Raster drawBody(const content::PartLook& look, int pose) {
  Raster r(ci::kBodyW, ci::kBodyH);
  // The order of colours depends on the kind of part: cloth, trim, skin here; cloth, shoe for
  // legs; skin, hair for heads. at() throws if the look lists too few.
  const uint32_t cloth = look.colors.at(0), trim = look.colors.at(1), skin = look.colors.at(2);
  const Arms a = armsOf(pose);
  const double sy = 2.5 + a.drop, lean = a.lean;
  // Drawn before the torso, which hides the part of it that lies behind, and dimmed to look
  // further away. The near arm follows the torso for the same reason.
  arm(r, 8.5 + lean, sy, a.back, a.reach, dim(cloth, 0.28), dim(skin, 0.2), a.open);  // the far arm
  torso(r, a, look.look, cloth, trim);
  arm(r, 11.5 + lean, sy, a.front, a.reach, cloth, skin, a.open);
  finish(r);
  return r;
}

Raster drawLegs(const content::PartLook& look, int pose) {
  Raster r(ci::kLegW, ci::kLegH);
  const uint32_t cloth = look.colors.at(0), shoe = look.colors.at(1);
  const Stride s = strideOf(pose);
  const bool hem = look.look == "hem";
  leg(r, 6.5, 1.5, s.backThigh, s.backShin, dim(cloth, 0.25), dim(shoe, 0.2), hem);
  leg(r, 9.5, 1.5, s.frontThigh, s.frontShin, cloth, shoe, hem);
  // Painted after the legs to hide the thighs. It widens by a column on each side every two rows,
  // from columns 4 to 11 at row 0 to columns 2 to 13 at row 4.
  if (hem)  // a robe's hem over the thighs
    for (int y = 0; y < 5; ++y)
      for (int x = 4 - y / 2; x <= 11 + y / 2; ++x) r.set(x, y, y == 4 ? dim(cloth, 0.2) : argb(cloth));
  else
    r.fillRect(5, 0, 6, 2, argb(cloth));  // the seat
  finish(r);
  return r;
}

Raster drawNpcHead(const content::PartLook& look, int picture) {
  Raster r(ci::kHeadW, ci::kHeadH);
  npcHead(r, look.look, look.colors.at(0), look.colors.at(1), picture);
  finish(r);
  return r;
}

Raster drawShadow() {
  Raster r(ci::kShadowW, ci::kShadowH);
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x) {
      // Measures from the pixel's centre and divides by half the size, so the ellipse fills the
      // raster whatever its dimensions: at a width of 20, x = 0 gives -0.95.
      const double dx = (x + 0.5 - r.width() / 2.0) / (r.width() / 2.0), dy = (y + 0.5 - r.height() / 2.0) / (r.height() / 2.0);
      const double d = dx * dx + dy * dy;
      // d is a squared distance, so the denser core ends at about 63% of the radius, the root of
      // 0.4. Pixels at or beyond 1 are left untouched.
      if (d < 1) r.set(x, y, argb(0x000000, d < 0.4 ? 110 : 70));
    }
  return r;
}

// The first picture with this id wins. Its index i is passed on as the pose, so a part's pictures
// must be listed in the order of the kBody or kLeg constants, and a head's as plain, eyes closed,
// mouth open. A 0 by 0 raster means nothing was drawn: unknown id, no look for the part, or a type
// other than 0, 1 and 2.
Raster drawPartPicture(const content::Content& c, int pictureId) {
  for (const content::BodyPart& p : c.parts)
    for (size_t i = 0; i < p.pictures.size(); ++i) {
      if (p.pictures[i].id != pictureId) continue;
      const content::PartLook& look = lookOf(c, p.id);
      // Must come before the switch: the empty fallback look would otherwise reach the drawing
      // routines, which read its colours.
      if (look.look.empty()) return Raster(0, 0);
      switch (p.type) {
        case 0: return drawNpcHead(look, int(i));
        case 1: return drawBody(look, int(i));
        case 2: return drawLegs(look, int(i));
        default: return Raster(0, 0);
      }
    }
  return Raster(0, 0);
}

}  // namespace rs::assetgen
