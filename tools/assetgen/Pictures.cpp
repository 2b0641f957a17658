/*
 * Draws the interface pictures, the splash and the small icons, and writes each as a PNG for every
 * zoom. Shapes are laid out in logical pixels and multiplied by the zoom, so they are drawn anew
 * at each size and not enlarged. Most are built by painting larger shapes first and smaller ones
 * over them, or by using a second raster as a mask. writePictures drives it all, stops at the
 * first failure and hands the message back through error.
 */
#include "assetgen/Pictures.h"

#include <SDL_ttf.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

#include "content/AssetNames.h"
#include "content/FontTable.h"

namespace rs::assetgen {

namespace {

// Palette shared by the interface pieces, so buttons, frames and bars read as one set.
constexpr uint32_t kInk = 0x2B1A0C;    // dark outlines
constexpr uint32_t kCream = 0xF7E6BC;  // normal button face
constexpr uint32_t kCreamHi = 0xFFF7DF;
constexpr uint32_t kCreamLo = 0xDDB978;
constexpr uint32_t kPressed = 0x7C4F26;    // pressed button face
constexpr uint32_t kPressedHi = 0xFFD36B;  // its lit rim
constexpr uint32_t kWood = 0x6B4523;
constexpr uint32_t kWoodDark = 0x3E2612;
constexpr uint32_t kGold = 0xE9B949;

Raster blank(const assets::Picture& p, int zoom) { return Raster(p.w * zoom, p.h * zoom); }

// A point given in logical pixels.
Pt at(int z, double x, double y) { return Pt{x * z, y * z}; }

// The full button face, `width` logical pixels wide; caps and tile are cut from it so they
// join without seams. Shading goes by logical rows so every zoom looks alike.
Raster buttonFace(int zoom, bool pressed, int width) {
  const int z = zoom, h = assets::kBtn0Mid.h;
  Raster r(width * z, h * z);
  uint32_t face = argb(pressed ? kPressed : kCream);
  uint32_t hi = argb(pressed ? shade(kPressed, 0.25) : kCreamHi);
  uint32_t lo = argb(pressed ? shade(kPressed, -0.35) : kCreamLo);
  r.fillRoundRect(0, 0, width * z, h * z, 4 * z, argb(kInk));
  Raster inner(width * z, h * z);
  // This raster is only a stencil: its white pixels mark where the face may be coloured, which
  // leaves one logical pixel of dark border around it. The test below relies on unpainted pixels
  // reading as 0.
  inner.fillRoundRect(z, z, (width - 2) * z, (h - 2) * z, 3 * z, argb(0xFFFFFF));
  for (int y = 0; y < r.height(); ++y) {
    int row = y / z - 1;  // logical row inside the border
    // Rows 0 to 2 are lit, rows 3 to 6 are halfway to the face colour, and the last three inner
    // rows, h - 5 to h - 3, are in shadow. The border's own rows fall outside the stencil, so the
    // -1 that row takes at the top is never painted.
    uint32_t c = row < 3 ? hi : row < 7 ? mix(hi, face, 0.5) : row >= h - 5 ? lo : face;
    for (int x = 0; x < r.width(); ++x)
      if (inner.get(x, y)) r.set(x, y, c);
  }
  if (pressed) {
    // A lit inner rim marks the pressed state even where the colour is hard to tell apart.
    r.strokeRoundRect(z, z, (width - 2) * z, (h - 2) * z, 3 * z, z, argb(kPressedHi));
  }
  return r;
}

// Copies pixels as they are, transparent ones included, so rounded corners survive the cut. The
// rectangle is expected to lie within src.
Raster cut(const Raster& src, int x, int y, int w, int h) {
  Raster r(w, h);
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) r.set(xx, yy, src.get(x + xx, y + yy));
  return r;
}

Raster cut(const Raster& src, int x, int w) { return cut(src, x, 0, w, src.height()); }

}  // namespace

// Both states take their size from the kBtn0 pictures, so the kBtn1 ones have to match them.
Raster drawButtonLeft(int zoom, bool pressed) {
  return cut(buttonFace(zoom, pressed, 30), 0, assets::kBtn0Left.w * zoom);
}

Raster drawButtonMid(int zoom, bool pressed) {
  // Logical column 10 is well past the corner's radius of 4, so the tile starts where all columns
  // are alike and can be repeated.
  return cut(buttonFace(zoom, pressed, 30), 10 * zoom, assets::kBtn0Mid.w * zoom);
}

Raster drawButtonRight(int zoom, bool pressed) {
  // The face is 30 wide, so a cut from 20 ends on the right border only if this cap is 10 wide.
  return cut(buttonFace(zoom, pressed, 30), 20 * zoom, assets::kBtn0Right.w * zoom);
}

Raster drawClear(int zoom) {
  // A round "clear" badge with a white cross.
  const int z = zoom;
  Raster r = blank(assets::kClear, zoom);
  double c = 8.0 * z;
  // Radii 7.5 and 6.5 leave a dark ring one logical pixel thick; the lighter spot then sits up and
  // to the left as a highlight.
  r.fillCircle(c, c, 7.5 * z, argb(kInk));
  r.fillCircle(c, c, 6.5 * z, argb(0xC8402E));
  r.fillCircle(c - 1.0 * z, c - 1.5 * z, 3.5 * z, argb(0xE0664F));
  r.line(5.0 * z, 5.0 * z, 11.0 * z, 11.0 * z, 2.0 * z, argb(0xFFFFFF));
  r.line(11.0 * z, 5.0 * z, 5.0 * z, 11.0 * z, 2.0 * z, argb(0xFFFFFF));
  return r;
}

Raster drawBorder(int piece, int zoom) {
  // 0: top-left corner, 1: top edge (rotated by the client for the other sides), 2: centre.
  const int z = zoom;
  // piece indexes kBorder directly, so it must be a valid index there.
  Raster r = blank(assets::kBorder[size_t(piece)], zoom);
  const int n = 8 * z;
  uint32_t fill = argb(0xF3E3BE);
  if (piece == 2) {
    r.fill(fill);
  } else if (piece == 1) {
    r.fillRect(0, 0, n, n, fill);
    r.fillRect(0, 0, n, z, argb(kInk));
    r.fillRect(0, z, n, z, argb(kGold));
    r.fillRect(0, 2 * z, n, z, argb(kWood));
  } else {
    // The corner's rings continue the edge's three rows.
    Raster big(2 * n, 2 * n);
    big.fillRoundRect(0, 0, 2 * n, 2 * n, 6 * z, argb(kInk));
    big.fillRoundRect(z, z, 2 * n - 2 * z, 2 * n - 2 * z, 5 * z, argb(kGold));
    big.fillRoundRect(2 * z, 2 * z, 2 * n - 4 * z, 2 * n - 4 * z, 4 * z, argb(kWood));
    big.fillRoundRect(3 * z, 3 * z, 2 * n - 6 * z, 2 * n - 6 * z, 3 * z, fill);
    r = cut(big, 0, 0, n, n);
  }
  return r;
}

Raster drawShuriken(int zoom) {
  const int z = zoom;
  Raster r = blank(assets::kShuriken, zoom);
  constexpr int kFrames = 8;
  const double size = 16.0 * z;
  for (int f = 0; f < kFrames; ++f) {
    // Four points repeat every 90 degrees, so the eight frames cover a quarter turn.
    double base = f * (std::numbers::pi / 2) / kFrames;
    double cx = size / 2, cy = f * size + size / 2;
    std::array<Pt, 8> star{};
    for (int i = 0; i < 8; ++i) {
      double a = base + i * std::numbers::pi / 4;
      // Even points are the blade tips and odd ones the notches between them, which is why the
      // lighting below steps by two.
      double rad = (i % 2 == 0 ? 7.5 : 2.6) * z;
      star[size_t(i)] = {cx + rad * std::cos(a), cy + rad * std::sin(a)};
    }
    // Each frame is drawn on its own raster, so its outline cannot spill into the neighbouring
    // frames. The points were computed at their place in the strip, hence the subtraction of f *
    // size.
    Raster frame(16 * z, 16 * z);
    std::array<Pt, 8> local = star;
    for (Pt& p : local) p.y -= f * size;
    frame.fillPolygon(local, argb(0x9AA4B0));
    // Lit half of each blade.
    for (int i = 0; i < 8; i += 2) {
      std::array<Pt, 3> tri = {Pt{cx, size / 2}, local[size_t(i)], local[size_t((i + 1) % 8)]};
      frame.fillPolygon(tri, argb(0xD8DEE6));
    }
    // Half a logical pixel thick but at least one real pixel: 1 at zooms 1 to 3, 2 at zoom 4.
    frame.outline(argb(0x1E2228), std::max(1, z / 2));
    frame.fillCircle(cx, size / 2, 1.6 * z, argb(0x1E2228));
    r.draw(frame, 0, f * int(size));
  }
  return r;
}

Raster drawFrame(int zoom, bool dialog) {
  // Nine-slice: 8-pixel corners; the edge rows/columns are uniform along the edge so the
  // client may stretch them, and the centre is flat.
  const int z = zoom;
  Raster r = blank(dialog ? assets::kDialogFrame : assets::kPopupFrame, zoom);
  const int n = 24 * z;
  uint32_t outer = argb(kInk);
  uint32_t rim = argb(dialog ? kGold : 0xB08850);
  uint32_t band = argb(dialog ? kWood : 0xE9D6AA);
  uint32_t fill = argb(dialog ? 0xF3E3BE : 0xFFFCF2);
  r.fillRoundRect(0, 0, n, n, 6 * z, outer);
  r.fillRoundRect(z, z, n - 2 * z, n - 2 * z, 5 * z, rim);
  r.fillRoundRect(2 * z, 2 * z, n - 4 * z, n - 4 * z, 4 * z, band);
  // The band starts at 2, so it is two pixels thick in a dialog and one in a popup. The dialog's
  // fill, inset by 4 with radius 3, ends its curve at 7, still inside the 8-pixel corner; a larger
  // radius or inset could bend the part that gets stretched.
  int inset = dialog ? 4 : 3;
  r.fillRoundRect(inset * z, inset * z, n - 2 * inset * z, n - 2 * inset * z, 3 * z, fill);
  return r;
}

Raster drawCmdBar(int zoom) {
  const int z = zoom;
  Raster r = blank(assets::kCmdBar, zoom);
  int w = r.width(), h = r.height();
  // The gradient fills the whole bar first, and the three one-pixel lines then cover its top rows.
  r.gradientBands(0, 0, w, h, argb(0x5A3A1E), argb(0x2A190B), 4);
  r.fillRect(0, 0, w, z, argb(kInk));
  r.fillRect(0, z, w, z, argb(kGold));
  r.fillRect(0, 2 * z, w, z, argb(0x8A6234));
  return r;
}

namespace {

// Lets unique_ptr close the font on every way out of drawText. The font has to be closed before
// SDL_ttf is shut down.
struct FontClose {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

}  // namespace

// Writes one line of text centred on cx, with the top of the rendered surface at top. SDL_ttf must
// already be initialised. On failure it returns false with error filled in and dst unchanged.
bool drawText(Raster& dst, std::string_view face, int px, const char* text, int cx, int top, uint32_t c,
              std::string& error) {
  std::filesystem::path path = std::filesystem::path(fonts::kSystemFontDir) / std::string(face);
  std::unique_ptr<TTF_Font, FontClose> font(TTF_OpenFont(path.string().c_str(), px));
  if (!font) {
    error = "cannot open " + path.string() + ": " + TTF_GetError();
    return false;
  }
  // Mono hinting goes with the solid rendering below, which has no soft edges: a pixel is either
  // letter or background, as pixel art needs.
  TTF_SetFontHinting(font.get(), TTF_HINTING_MONO);
  SDL_Surface* s = TTF_RenderUTF8_Solid(font.get(), text, SDL_Color{255, 255, 255, 255});
  if (!s) {
    error = std::string("cannot render text: ") + TTF_GetError();
    return false;
  }
  int x0 = cx - s->w / 2;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      if (static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x]) dst.set(x0 + x, top + y, c);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return true;
}

namespace {

// Dusk sky in flat bands, a low sun, two mountain ranges and a castle on a hill.
Raster splashScene(int z, int w, int h) {
  Raster sky(w, h);
  sky.gradientBands(0, 0, w, h, argb(0x2C3E78), argb(0xF2A65A), 8);
  sky.fillCircle(48.0 * z, 84.0 * z, 18.0 * z, argb(0xFFE08A));
  sky.fillCircle(48.0 * z, 84.0 * z, 13.0 * z, argb(0xFFF3C4));
  std::array<Pt, 9> far = {at(z, 0, 96),   at(z, 30, 70),  at(z, 55, 86),   at(z, 90, 60), at(z, 130, 88),
                           at(z, 175, 66), at(z, 240, 92), at(z, 240, 120), at(z, 0, 120)};
  sky.fillPolygon(far, argb(0x6B5A8E));
  std::array<Pt, 7> near = {at(z, 0, 104),  at(z, 60, 90),   at(z, 120, 100), at(z, 200, 86),
                            at(z, 240, 98), at(z, 240, 120), at(z, 0, 120)};
  sky.fillPolygon(near, argb(0x3B4A3A));
  uint32_t stone = argb(0x24202E);
  sky.fillRect(192 * z, 70 * z, 24 * z, 20 * z, stone);
  sky.fillRect(188 * z, 62 * z, 8 * z, 28 * z, stone);
  sky.fillRect(212 * z, 62 * z, 8 * z, 28 * z, stone);
  // Each tower is 8 wide and carries two 3-pixel merlons with a gap of 2 between them, as at 188
  // to 190 and 193 to 195.
  for (int x : {188, 193, 212, 217}) sky.fillRect(x * z, 59 * z, 3 * z, 3 * z, stone);  // merlons
  std::array<Pt, 3> roof = {at(z, 200, 70), at(z, 204, 56), at(z, 208, 70)};
  sky.fillPolygon(roof, stone);
  sky.fillRect(202 * z, 80 * z, 4 * z, 10 * z, argb(0xFFD36B));
  return sky;
}

// Gold title with a dark outline and a white subtitle, readable at every zoom.
bool splashTitle(Raster& r, int z, std::string& error) {
  // The title gets its own layer, so the recolouring and the outline touch the letters and not the
  // scene behind them.
  Raster title(r.width(), r.height());
  if (!drawText(title, fonts::kFaceSansBold, 34 * z, "Realmside", r.width() / 2, 14 * z, argb(kGold), error))
    return false;
  // This has to come before the outline, whose pixels would otherwise be recoloured as well. The
  // text starts at logical row 14, so the lit part is its first 20 rows.
  for (int y = 0; y < 34 * z; ++y)  // lit upper half of the letters
    for (int x = 0; x < title.width(); ++x)
      if (title.get(x, y)) title.set(x, y, argb(0xFFE9A0));
  title.outline(argb(kInk), 2 * z);
  r.draw(title, 0, 0);
  Raster sub(r.width(), r.height());
  if (!drawText(sub, fonts::kFaceSansBold, 10 * z, "Hành trình bắt đầu", r.width() / 2, 58 * z,
                argb(0xFFFFFF), error))
    return false;
  sub.outline(argb(kInk), z);
  r.draw(sub, 0, 0);
  return true;
}

}  // namespace

Raster drawSplash(int zoom, std::string& error) {
  const int z = zoom;
  Raster r = blank(assets::kSplash, zoom);
  const int w = r.width(), h = r.height();
  // A dark rounded card with the scene inside it.
  r.fillRoundRect(0, 0, w, h, 6 * z, argb(kInk));
  Raster scene = splashScene(z, w, h);
  Raster inside(w, h);
  // A stencil one logical pixel smaller than the card on each side, so the scene gets rounded
  // corners and the card shows as a dark border.
  inside.fillRoundRect(z, z, w - 2 * z, h - 2 * z, 5 * z, argb(0xFFFFFF));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (inside.get(x, y)) r.set(x, y, scene.get(x, y));
  // The result is not returned: a failed title shows only in error, which the caller has to test.
  splashTitle(r, z, error);
  return r;
}

namespace {

// The icon pictures, drawn on a 16-unit grid scaled by z.
void iconSword(Raster& r, int z) {  // sword
  r.line(4.0 * z, 12.0 * z, 12.5 * z, 3.5 * z, 2.2 * z, argb(0xD8DEE6));
  // A thinner line over the same blade, ending at the same tip, gives it a bright core.
  r.line(5.0 * z, 11.0 * z, 12.5 * z, 3.5 * z, 0.9 * z, argb(0xFFFFFF));
  r.line(3.0 * z, 9.0 * z, 7.0 * z, 13.0 * z, 1.8 * z, argb(kGold));
  r.line(2.0 * z, 14.0 * z, 4.5 * z, 11.5 * z, 1.8 * z, argb(kWood));
}
void iconShield(Raster& r, int z) {  // shield
  std::array<Pt, 6> s = {at(z, 2.5, 2.5), at(z, 13.5, 2.5), at(z, 13.5, 8),
                         at(z, 8, 14),    at(z, 2.5, 8),    at(z, 2.5, 2.5)};
  r.fillPolygon(s, argb(0x3C6FB8));
  std::array<Pt, 4> half = {at(z, 8, 2.5), at(z, 13.5, 2.5), at(z, 13.5, 8), at(z, 8, 14)};
  r.fillPolygon(half, argb(0x2B5290));
  r.fillRect(7 * z, 4 * z, 2 * z, 7 * z, argb(kGold));
  r.fillRect(5 * z, 6 * z, 6 * z, 2 * z, argb(kGold));
}
void iconPotion(Raster& r, int z, int id) {  // red (health) and blue (mana) potions
  uint32_t liquid = argb(id == 2 ? 0xD8342C : 0x2E6BE0);
  r.fillRect(6 * z, 2 * z, 4 * z, 2 * z, argb(kWood));
  r.fillRect(6 * z, 4 * z, 4 * z, 3 * z, argb(0xCFE6F0));
  r.fillCircle(8.0 * z, 10.0 * z, 4.5 * z, argb(0xCFE6F0));
  // The liquid is smaller than the glass and half a unit lower, so more glass shows above it (6.9
  // - 5.5 = 1.4) than below it (14.5 - 14.1 = 0.4).
  r.fillCircle(8.0 * z, 10.5 * z, 3.6 * z, liquid);
  r.fillRect(6 * z, 8 * z, 1 * z, 2 * z, argb(0xFFFFFF));
}
void iconCoin(Raster& r, int z) {  // gold coin
  r.fillCircle(8.0 * z, 8.0 * z, 6.0 * z, argb(0xC98A1B));
  r.fillCircle(8.0 * z, 8.0 * z, 4.8 * z, argb(kGold));
  r.fillRect(7 * z, 5 * z, 2 * z, 6 * z, argb(0xC98A1B));
}
void iconGem(Raster& r, int z) {  // gem
  std::array<Pt, 5> g = {at(z, 4, 3), at(z, 12, 3), at(z, 14.5, 6.5), at(z, 8, 14), at(z, 1.5, 6.5)};
  r.fillPolygon(g, argb(0x2FB87A));
  std::array<Pt, 4> top = {at(z, 4, 3), at(z, 12, 3), at(z, 14.5, 6.5), at(z, 1.5, 6.5)};
  r.fillPolygon(top, argb(0x7BE8B4));
  std::array<Pt, 3> facet = {at(z, 5, 6.5), at(z, 11, 6.5), at(z, 8, 13)};
  r.fillPolygon(facet, argb(0x1F8A5A));
}
void iconHelmet(Raster& r, int z) {  // helmet: dome, brim, cheek guards and a plume
  uint32_t steel = argb(0x9AA4B0);
  r.fillCircle(8.0 * z, 9.0 * z, 6.0 * z, steel);
  // Erases the lower part of the full circle, leaving a dome. It must come before the brim and
  // cheek guards, which are drawn in the cleared area.
  r.clearRect(0, 9 * z, r.width(), 7 * z);
  r.fillRect(1 * z, 9 * z, 14 * z, 2 * z, argb(0x6E7886));
  r.fillRect(3 * z, 11 * z, 3 * z, 3 * z, steel);
  r.fillRect(10 * z, 11 * z, 3 * z, 3 * z, steel);
  r.fillRect(5 * z, 5 * z, 2 * z, 2 * z, argb(0xD8DEE6));
  r.fillRect(7 * z, 1 * z, 2 * z, 3 * z, argb(0xD8342C));
}
void iconBoots(Raster& r, int z) {  // boots
  std::array<Pt, 6> b = {at(z, 4, 2), at(z, 9, 2), at(z, 9, 10), at(z, 14, 11), at(z, 14, 14), at(z, 4, 14)};
  r.fillPolygon(b, argb(0x8A5A2B));
  r.fillRect(4 * z, 2 * z, 5 * z, 2 * z, argb(0xB07A40));
  r.fillRect(4 * z, 13 * z, 10 * z, 1 * z, argb(kWoodDark));
}
void iconRing(Raster& r, int z) {  // ring
  r.fillCircle(8.0 * z, 10.0 * z, 4.8 * z, argb(kGold));
  for (int y = 0; y < r.width(); ++y)
    for (int x = 0; x < r.width(); ++x) {
      double dx = x + 0.5 - 8.0 * z, dy = y + 0.5 - 10.0 * z;
      // Writing 0 punches a transparent hole. The limit 9 * z * z is the square of a radius of 3
      // units, which leaves a band 4.8 - 3 = 1.8 units thick.
      if (dx * dx + dy * dy <= 9.0 * z * z) r.set(x, y, 0);
    }
  std::array<Pt, 4> gem = {at(z, 8, 1.5), at(z, 11, 4.5), at(z, 8, 7), at(z, 5, 4.5)};
  r.fillPolygon(gem, argb(0xD8342C));
}
void iconScroll(Raster& r, int z) {  // scroll
  r.fillRect(3 * z, 3 * z, 10 * z, 10 * z, argb(0xF3E3BE));
  r.fillRect(2 * z, 2 * z, 12 * z, 2 * z, argb(0xC9A46A));
  r.fillRect(2 * z, 12 * z, 12 * z, 2 * z, argb(0xC9A46A));
  // The lines sit at rows 6, 8 and 10; the last is 4 wide instead of 6, like the end of a
  // paragraph.
  for (int i = 0; i < 3; ++i) r.fillRect(5 * z, (6 + 2 * i) * z, (i == 2 ? 4 : 6) * z, z, argb(0x6B5A4A));
}
}  // namespace

// The raster is kSmallIconSize units square, while the shapes assume 16. An id without a case of
// its own gets the scroll.
Raster drawIcon(int id, int zoom) {
  const int z = zoom;
  const int n = assets::kSmallIconSize;
  Raster r(n * z, n * z);
  switch (id) {
    case 0:
      iconSword(r, z);
      break;
    case 1:
      iconShield(r, z);
      break;
    case 2:
    case 3:
      iconPotion(r, z, id);
      break;
    case 4:
      iconCoin(r, z);
      break;
    case 5:
      iconGem(r, z);
      break;
    case 6:
      iconHelmet(r, z);
      break;
    case 7:
      iconBoots(r, z);
      break;
    case 8:
      iconRing(r, z);
      break;
    default:
      iconScroll(r, z);
      break;
  }
  // The outline is added once here for every icon, so the icon functions leave it out.
  r.outline(argb(0x1A120A), std::max(1, z / 2));
  return r;
}

bool writePictures(Output& out, std::string& error) {
  auto put = [&](std::string_view name, int zoom, const Raster& r) {
    // Names begin with a slash, so /a.png at zoom 2 is written as x2/a.png, one folder per zoom.
    if (out.writePng("x" + std::to_string(zoom) + std::string(name), r)) return true;
    error = out.error();
    return false;
  };
  for (int z = fonts::kMinZoom; z <= fonts::kMaxZoom; ++z) {
    // The && chain and the ok tests in the loops stop drawing at the first failed write, so error
    // keeps the message of that failure.
    bool ok = put(assets::kBtn0Left.name, z, drawButtonLeft(z, false)) &&
              put(assets::kBtn0Mid.name, z, drawButtonMid(z, false)) &&
              put(assets::kBtn0Right.name, z, drawButtonRight(z, false)) &&
              put(assets::kBtn1Left.name, z, drawButtonLeft(z, true)) &&
              put(assets::kBtn1Mid.name, z, drawButtonMid(z, true)) &&
              put(assets::kBtn1Right.name, z, drawButtonRight(z, true)) &&
              put(assets::kClear.name, z, drawClear(z)) && put(assets::kShuriken.name, z, drawShuriken(z)) &&
              put(assets::kPopupFrame.name, z, drawFrame(z, false)) &&
              put(assets::kDialogFrame.name, z, drawFrame(z, true)) &&
              put(assets::kCmdBar.name, z, drawCmdBar(z));
    for (int i = 0; ok && i < int(assets::kBorder.size()); ++i)
      ok = put(assets::kBorder[size_t(i)].name, z, drawBorder(i, z));
    for (int id = 0; ok && id < kBuiltinIcons; ++id) ok = put(assets::smallIcon(id), z, drawIcon(id, z));
    if (!ok) return false;
    Raster splash = drawSplash(z, error);
    // error is the only sign that drawSplash failed, so it must be empty when writePictures is
    // called, or the first splash would end the run.
    if (!error.empty() || !put(assets::kSplash.name, z, splash)) return false;
  }
  return true;
}

}  // namespace rs::assetgen
