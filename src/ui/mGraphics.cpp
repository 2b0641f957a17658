/*
 * Paints shapes, pictures and text by multiplying logical coordinates by the zoom, adding a
 * translation held in device pixels, cutting to one clip rectangle and handing the result to the
 * display's renderer. Solid fills and upright pictures at whole pixels are cut to the clip by
 * hand, while slanted lines, rotated or sub-pixel pictures and labels set the renderer's clip
 * around the draw and remove it afterwards. Colour, translation and clip live in each surface
 * object, but the zoom and the caches of colour textures, labels and layers sit in the shared
 * Statics. Those caches are tied to one renderer, so a method has to call renderer() before it
 * looks anything up in them.
 */
#include "ui/mGraphics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/ClientInstance.h"
#include "platform/Log.h"
#include "ui/Camera.h"

namespace rs {

namespace {

// Scales by 256 to undo the division by 256 in setColor, so 200 comes back as 200. The clamp is
// what makes 1.0 fit: it scales to 256 and is stored as 255.
uint8_t toByte(float f) {
  const int v = static_cast<int>(f * 256.f);
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Gives 0 without a display, which callers must be ready for. The remainder is added on top of the
// quotient, so 1081 device pixels at zoom 2 give 540 + 1 = 541.
int logicalScreenW() {
  plat::Display* d = plat::display();
  return d ? mGraphics::logicalSize(d->width(), mGraphics::S().zoomLevel) : 0;
}
int logicalScreenH() {
  plat::Display* d = plat::display();
  return d ? mGraphics::logicalSize(d->height(), mGraphics::S().zoomLevel) : 0;
}

// An unscaled, unturned copy of an opaque picture needs no blending: it replaces what is below
// exactly as blending it would.
plat::Blend copyBlend(const Image& image, uint8_t flip) {
  // While directPainting is set the result is Alpha for every picture, so that reference frames go
  // through blending throughout.
  return image.isOpaque() && flip == plat::kFlipNone && !mGraphics::S().directPainting ? plat::Blend::None
                                                                                      : plat::Blend::Alpha;
}

}  // namespace

mGraphics::Statics& mGraphics::S() { return per<mGraphics::Statics>(); }

int mGraphics::chooseZoom(int deviceW, int deviceH, bool desktop) {
  // Widened before multiplying so that large dimensions cannot overflow an int. On a desktop 800 x
  // 600 = 480000 is just enough for zoom 2; elsewhere 1920 x 1080 = 2073600 is exactly the lower
  // bound of zoom 4, and 480 x 320 = 153600 falls one short of zoom 2.
  const long long product = static_cast<long long>(deviceW) * deviceH;
  if (desktop) return product > 479999 ? 2 : 1;
  if (product >= 2073600) return 4;
  if (product >= 691200) return 3;
  if (product >= 153601) return 2;
  return 1;
}

// Compares the renderer's id with the one the caches were filled for and empties them on a
// mismatch. A cached texture pointer must therefore be fetched after this call, not before it.
plat::Renderer* mGraphics::renderer() const {
  plat::Display* d = plat::display();
  if (!d) return nullptr;
  plat::Renderer& ren = d->renderer();
  auto& s = S();
  if (s.renderer != ren.id()) {
    // Textures belong to the renderer that made them: a new display starts the caches afresh.
    s.cachedTextures.clear();
    s.labels.clear();
    s.oldLabels.clear();
    s.layers.clear();
    s.renderer = ren.id();
  }
  return &ren;
}

// ---- translation and clip ----

void mGraphics::translate(int tx, int ty) {
  // Translations add up and are stored in device pixels. The flag is recomputed from the sums, so
  // translating by (5, 0) and then (-5, 0) switches it off again.
  const int z = S().zoomLevel;
  translateX += tx * z;
  translateY += ty * z;
  isTranslate = translateX != 0 || translateY != 0;
}

int mGraphics::getTranslateX() const { return translateX / S().zoomLevel; }
// The keyboard shift is part of the reported value only; the drawing methods add translateY
// without it.
int mGraphics::getTranslateY() const { return translateY / S().zoomLevel + S().addYWhenOpenKeyBoard; }

// Replaces the previous clip instead of intersecting with it. The translation of this moment is
// stored alongside, so a later translate() moves what is drawn but does not drag the clip with it.
void mGraphics::setClip(int x, int y, int w, int h) {
  const int z = S().zoomLevel;
  clipX = x * z;
  clipY = y * z;
  clipW = w * z;
  clipH = h * z;
  clipTX = translateX;
  clipTY = translateY;
  isClip = true;
}

// Leaves the colour and the old clip numbers in place; the numbers have no effect while isClip is
// false.
void mGraphics::reset() {
  isClip = false;
  isTranslate = false;
  translateX = 0;
  translateY = 0;
}

int mGraphics::getClipX() const { return Camera::S().cmx; }
int mGraphics::getClipY() const { return Camera::S().cmy; }
int mGraphics::getClipWidth() const { return Camera::S().gW; }
int mGraphics::getClipHeight() const { return Camera::S().gH; }

// Uses the translation captured by setClip, and only while some translation is in force. At zoom
// 2, translate(10, 0) followed by setClip(5, 0, 20, 20) stores clipX 10 and clipTX 20, which gives
// a left edge of 30.
plat::Rect mGraphics::deviceClip() const {
  plat::Rect rc{clipX, clipY, clipW, clipH};
  if (isTranslate) {
    rc.x += clipTX;
    rc.y += clipTY;
  }
  return rc;
}

// Each call needs a matching endClip, or the clip would stay on the renderer and cut later draws.
// Callers return on an empty rectangle before they get here.
void mGraphics::beginClip(plat::Renderer& ren) const {
  const plat::Rect rc = deviceClip();
  ren.setClip(&rc);
}

void mGraphics::endClip(plat::Renderer& ren) const { ren.setClip(nullptr); }

// ---- colour ----

void mGraphics::setColor(int rgb) { setColor(rgb, 1.f); }

void mGraphics::setColor(int rgb, float alpha) {
  // Dividing by 256 keeps the bytes exact, because toByte multiplies by the same power of two.
  r = static_cast<float>((rgb >> 16) & 0xFF) / 256.f;
  g = static_cast<float>((rgb >> 8) & 0xFF) / 256.f;
  b = static_cast<float>(rgb & 0xFF) / 256.f;
  a = alpha;
}

// Alpha stays as the last setColor(int) call or fill left it, so a translucent colour set earlier
// still affects the next fill.
void mGraphics::setColor(const Color& color) {
  r = color.r;
  g = color.g;
  b = color.b;
}

Color mGraphics::setColorObj(int rgb) {
  return Color{static_cast<float>((rgb >> 16) & 0xFF) / 256.f, static_cast<float>((rgb >> 8) & 0xFF) / 256.f,
               static_cast<float>(rgb & 0xFF) / 256.f, 1.f};
}

// Scales by 255 and truncates, unlike toByte: 1.0 gives 255 and 0.5 gives 127.
int mGraphics::getIntByColor(const Color& c) {
  const int rr = static_cast<int>(c.r * 255.f) & 0xFF;
  const int gg = static_cast<int>(c.g * 255.f) & 0xFF;
  const int bb = static_cast<int>(c.b * 255.f) & 0xFF;
  return (rr << 16) | (gg << 8) | bb;
}

// Compares squared distances with a tiny tolerance to avoid exact float equality. It returns false
// for a colour whose four channels are all zero and for one equal to transParentColor.
bool mGraphics::isNotTranColor(const Color& c) {
  const float zero = c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a;
  const Color& t = transParentColor;
  const float dr = c.r - t.r, dg = c.g - t.g, db = c.b - t.b, da = c.a - t.a;
  const float white = dr * dr + dg * dg + db * db + da * da;
  return !(zero < 1e-10f || white < 1e-10f);
}

// ---- colour textures ----

plat::Texture* mGraphics::ColorCache::find(uint32_t argb) {
  const auto it = map_.find(argb);
  if (it == map_.end()) return nullptr;
  // Moving the list node keeps its iterator valid, so the one stored in the map entry still points
  // at this colour after the reorder.
  order_.splice(order_.begin(), order_, it->second.use);
  return it->second.texture.get();
}

void mGraphics::ColorCache::put(uint32_t argb, plat::TexturePtr texture) {
  if (auto it = map_.find(argb); it != map_.end()) {
    // Replacing the texture releases the old one, so a pointer that find() returned earlier for
    // this colour must not be used afterwards.
    it->second.texture = std::move(texture);
    order_.splice(order_.begin(), order_, it->second.use);
    return;
  }
  // Colours that change every frame (a fade) must not flush the ones every frame uses.
  while (map_.size() >= kMaxCachedTextures && !order_.empty()) {
    // The map entry goes first because its key is read from the list node that the next line
    // destroys.
    map_.erase(order_.back());
    order_.pop_back();
  }
  // The list node has to exist before the map entry, which stores an iterator to it.
  order_.push_front(argb);
  map_.emplace(argb, Entry{std::move(texture), order_.begin()});
}

void mGraphics::ColorCache::clear() {
  map_.clear();
  order_.clear();
}

void mGraphics::cache(uint32_t argb, plat::TexturePtr texture) {
  if (!texture) return;
  // The size is read before the pointer is moved away, and the areas are compared in 64 bits.
  // Without a display the screen area is 0, so nothing is stored.
  const int tw = texture->width(), th = texture->height();
  if (static_cast<long long>(tw) * th < static_cast<long long>(logicalScreenW()) * logicalScreenH())
    S().cachedTextures.put(argb, std::move(texture));
}

uint32_t mGraphics::packedColor(bool lineColor) const {
  // Lines ignore the current alpha. After setColor(0x336699, 0.5f) a fill packs to 0x80336699 and
  // a line to 0xFF336699.
  const uint8_t alpha = lineColor ? 255 : toByte(a);
  return (uint32_t(alpha) << 24) | (uint32_t(toByte(r)) << 16) | (uint32_t(toByte(g)) << 8) | toByte(b);
}

plat::Texture* mGraphics::colorTexture(uint32_t argb) {
  // Has to run before the lookup below, since it may empty the cache; otherwise find() could hand
  // back a texture made by an earlier renderer.
  plat::Renderer* ren = renderer();
  if (!ren) return nullptr;
  auto& cached = S().cachedTextures;
  if (plat::Texture* t = cached.find(argb)) return t;
  plat::Picture px = plat::Picture::blank(1, 1);
  px.argb[0] = argb;
  plat::TexturePtr tex = ren->createTexture(px);
  if (!tex) return nullptr;
  plat::Texture* raw = tex.get();
  cache(argb, std::move(tex));
  if (cached.find(argb) == raw) return raw;
  // Did not fit the cache: keep it alive for this draw.
  uncached_.reset(raw);
  return raw;
}

void mGraphics::fillSpan(plat::Renderer& ren, const plat::Rect& rc, uint32_t argb) {
  // An opaque colour replaces what is below: no blending, no texture (the software renderer
  // fills rows directly). Translucent colours blend a cached 1x1 texture stretched.
  if ((argb >> 24) == 0xFF && !S().directPainting) {
    // An alpha of 255/256 or more packs to 0xFF and takes this path, while 0.5 packs to 0x80 and
    // goes on to the stretched texture.
    ren.fill(rc, argb, plat::Blend::None);
    return;
  }
  if (plat::Texture* tex = colorTexture(argb)) ren.draw(*tex, plat::Rect{0, 0, 1, 1}, rc);
}

// ---- shapes ----

bool mGraphics::clipDevice(plat::Rect& rc) const {
  // Without a clip only empty rectangles are refused. With one, rc is overwritten only when part
  // of it remains, so a false result leaves the caller's rectangle as it was.
  if (!isClip) return rc.w > 0 && rc.h > 0;
  plat::Rect out;
  if (!plat::intersect(rc, deviceClip(), out)) return false;
  rc = out;
  return true;
}

// Fills are cut to the clip by hand: stretching a 1×1 texture under a renderer clip loses
// the whole fill on the software renderer.
void mGraphics::fillDevice(int x, int y, int w, int h) {
  plat::Renderer* ren = renderer();
  if (!ren) return;
  plat::Rect dst{x, y, w, h};
  if (!clipDevice(dst)) return;
  fillSpan(*ren, dst, packedColor(false));
}

void mGraphics::fillRect(int x, int y, int w, int h) {
  const int z = S().zoomLevel;
  x *= z;
  y *= z;
  w *= z;
  h *= z;
  // Zero sizes pass this test and are left for clipDevice to drop.
  if (w < 0 || h < 0) return;
  if (isTranslate) {
    x += translateX;
    y += translateY;
  }
  fillDevice(x, y, w, h);
}

// The number of ints picks the overload: six take a colour, five take a corner radius. The colour
// and the alpha of 0.5 set here stay current for later draws.
void mGraphics::fillRect(int x, int y, int w, int h, int color, int) {
  setColor(color, 0.5f);
  fillRect(x, y, w, h);
}

// Works out each pixel row's left and right ends and joins neighbouring rows with equal ends into
// one span, so the straight middle costs a single fill. With a positive boderSize only a ring is
// painted and the inside stays untouched. At zoom 1 a 20 x 20 square with border 4 has insets 2,
// 1, 0 from the top and the same mirrored at the bottom, which makes five spans.
void mGraphics::fillRect(int x, int y, int w, int h, int border) {
  const int z = S().zoomLevel;
  x *= z;
  y *= z;
  w *= z;
  h *= z;
  if (w <= 0 || h <= 0) return;
  if (isTranslate) {
    x += translateX;
    y += translateY;
  }
  plat::Renderer* ren = renderer();
  if (!ren) return;
  const uint32_t argb = packedColor(false);
  auto span = [&](plat::Rect d) {
    if (clipDevice(d)) fillSpan(*ren, d, argb);
  };
  // Rows of a rounded rectangle: the corner rows are inset, the rest is one span.
  const double rad = std::clamp(static_cast<double>(border) * z, 0.0, std::min(w, h) / 2.0);
  // The ring's thickness is truncated to whole device pixels and, unlike the radius, is not
  // multiplied by the zoom.
  const int bs = std::max(0, static_cast<int>(boderSize));
  const double innerRad = std::max(0.0, rad - bs);
  // Measures from the centre of the row to the centre of the corner circle and returns how far the
  // arc lies inside the edge. For radius 4 and row 0, dy is 3.5, the half chord is sqrt(16 -
  // 12.25) = 1.94, and the inset rounds to 2. Rows between the corners return 0.
  auto inset = [](double radius, int row, int height) -> int {
    if (radius <= 0) return 0;
    double dy = -1;
    if (row < radius) dy = radius - row - 0.5;
    else if (row >= height - radius) dy = row - (height - radius) + 0.5;
    if (dy < 0) return 0;
    return static_cast<int>(std::lround(radius - std::sqrt(std::max(0.0, radius * radius - dy * dy))));
  };
  // A ring needs room for a hole; when the two sides would meet, the shape is filled solid
  // instead.
  const bool ring = bs > 0 && bs * 2 < std::min(w, h);
  int runStart = 0;
  int runL = -1, runR = -1, runIL = -1, runIR = -1;
  auto flush = [&](int end) {
    // A runL of -1 means no run has started yet, which is the case when row 0 triggers the first
    // flush.
    if (runL < 0 || end <= runStart) return;
    const int hh = end - runStart;
    // A negative runIL marks rows without a hole, which take one span; the others are painted as a
    // left and a right piece.
    if (runIL < 0) {
      span(plat::Rect{x + runL, y + runStart, runR - runL, hh});
    } else {
      span(plat::Rect{x + runL, y + runStart, runIL - runL, hh});
      span(plat::Rect{x + runIR, y + runStart, runR - runIR, hh});
    }
  };
  for (int row = 0; row < h; ++row) {
    const int in = inset(rad, row, h);
    const int l = in, rr = w - in;
    int il = -1, ir = -1;
    if (!bs) {
    } else if (ring && row >= bs && row < h - bs) {
      // The hole is a smaller rounded rectangle with its own radius. For w = h = 20, radius 4 and
      // thickness 2, row 2 has an inner inset of 1, so the hole runs from 3 to 17.
      const int ii = inset(innerRad, row - bs, h - 2 * bs);
      il = bs + ii;
      ir = w - bs - ii;
    }
    if (l != runL || rr != runR || il != runIL || ir != runIR) {
      flush(row);
      runStart = row;
      runL = l;
      runR = rr;
      runIL = il;
      runIR = ir;
    }
  }
  // The loop paints a run only when the next one differs, so the last run is still pending here.
  flush(h);
}

// The right and bottom edges lie at x + w and y + h, outside the w x h area: drawRect(0, 0, 10, 5)
// touches columns 0 to 10 and rows 0 to 5.
void mGraphics::drawRect(int x, int y, int w, int h) {
  fillRect(x, y, w, 1);
  fillRect(x, y, 1, h);
  fillRect(x + w, y, 1, h + 1);
  fillRect(x, y + h, w + 1, 1);
}

void mGraphics::drawLine(int x1, int y1, int x2, int y2) {
  // Straight lines become fills: they use the current alpha, are one logical unit thick and leave
  // out the far end, so a line from x 0 to x 10 covers columns 0 to 9. Two equal points draw
  // nothing.
  if (y1 == y2) {
    fillRect(std::min(x1, x2), y1, std::abs(x2 - x1), 1);
    return;
  }
  if (x1 == x2) {
    fillRect(x1, std::min(y1, y2), 1, std::abs(y2 - y1));
    return;
  }
  plat::Renderer* ren = renderer();
  if (!ren) return;
  const int z = S().zoomLevel;
  float fx1 = static_cast<float>(x1 * z), fy1 = static_cast<float>(y1 * z);
  const float dx = static_cast<float>((x2 - x1) * z), dy = static_cast<float>((y2 - y1) * z);
  if (isTranslate) {
    fx1 += static_cast<float>(translateX);
    fy1 += static_cast<float>(translateY);
  }
  // A slanted line is a 1x1 texture stretched to the line's length, one device pixel thick and
  // always opaque.
  plat::Texture* tex = colorTexture(packedColor(true));
  if (!tex) return;
  // dx cannot be zero here, as vertical lines returned above. atan covers only the right half
  // plane, so lines going left get half a turn more: dx = -10, dy = 10 gives -45 and then 135
  // degrees.
  double angle = std::atan(dy / dx) * 57.29578;
  if (dx < 0) angle += 180.0;
  const plat::FRect dst{fx1, fy1, std::sqrt(dx * dx + dy * dy), 1.f};
  // Turning about the rectangle's top-left corner keeps the line's first point in place.
  const plat::FPoint pivot{0.f, 0.f};
  if (isClip) {
    const plat::Rect rc = deviceClip();
    if (rc.w <= 0 || rc.h <= 0) return;
    beginClip(*ren);
  }
  ren->drawEx(*tex, plat::Rect{0, 0, 1, 1}, dst, angle, &pivot);
  if (isClip) endClip(*ren);
}

// The picture plays no part; the area is darkened with half-transparent black, which then remains
// the current colour.
void mGraphics::fillTrans(const ImagePtr&, int x, int y, int w, int h) {
  r = g = b = 0.f;
  a = 0.5f;
  fillRect(x, y, w, h);
}

void mGraphics::fillArg(int i, int j, int k, int l, int, int) { fillRect(i, j, k, l); }

// ---- images ----

void mGraphics::drawImage(const ImagePtr& image, int x, int y) { drawImage(image, x, y, TOP | LEFT); }

void mGraphics::drawImage(const ImagePtr& image, int x, int y, int anchor) {
  if (!image) return;
  drawRegion(image, 0, 0, image->getWidth(), image->getHeight(), 0, x, y, anchor);
}

void mGraphics::drawImage(const ImagePtr& image, float x, float y, int anchor) {
  if (!image) return;
  drawRegion(image, 0, 0, image->getWidth(), image->getHeight(), 0, x, y, anchor);
}

void mGraphics::drawRegion(const ImagePtr& image, int x0, int y0, int w0, int h0, int transform, int x,
                           int y, int anchor) {
  const int z = S().zoomLevel;
  drawRegionDevice(image, x0 * z, y0 * z, w0 * z, h0 * z, transform, x, y, anchor);
}

// Keeps the fractional position, so the picture is drawn at sub-pixel precision; the int overload
// above ends up on whole device pixels.
void mGraphics::drawRegion(const ImagePtr& image, int x0, int y0, int w0, int h0, int transform, float x,
                           float y, int anchor) {
  const int z = S().zoomLevel;
  regionImpl(image, x0 * z, y0 * z, w0 * z, h0 * z, transform, x * static_cast<float>(z),
             y * static_cast<float>(z), anchor, false);
}

void mGraphics::drawRegion(const ImagePtr& image, int x0, int y0, int w0, int h0, int transform, int x,
                           int y, int anchor, bool) {
  drawRegion(image, x0, y0, w0, h0, transform, x, y, anchor);
}

void mGraphics::drawRegion(Small*, int, int, int, int, int, int, int, int) {
  plat::logWarn("drawRegion(Small) not implemented");
}

// Only the destination is multiplied by the zoom, since the source rectangle already counts device
// pixels.
void mGraphics::drawRegionDevice(const ImagePtr& image, int sx, int sy, int sw, int sh, int transform,
                                 int x, int y, int anchor) {
  const int z = S().zoomLevel;
  regionImpl(image, sx, sy, sw, sh, transform, static_cast<float>(x * z), static_cast<float>(y * z),
             anchor, true);
}

// Common end of the drawRegion family. The source is in device pixels, and dx and dy are zoomed
// but not yet translated. Upright whole-pixel draws are cut to the clip here; the rest go to
// drawEx under the renderer's clip.
void mGraphics::regionImpl(const ImagePtr& image, int sx, int sy, int sw, int sh, int transform, float dx,
                           float dy, int anchor, bool integral) {
  if (!image) return;
  plat::Renderer* ren = renderer();
  plat::Texture* tex = image->tex();
  if (!ren || !tex) return;
  if (isTranslate) {
    dx += static_cast<float>(translateX);
    dy += static_cast<float>(translateY);
  }
  // Offsets use the source size for every transform.
  if (anchor & HCENTER) dx -= static_cast<float>(sw) / 2.f;
  if (anchor & VCENTER) dy -= static_cast<float>(sh) / 2.f;
  if (anchor & RIGHT) dx -= static_cast<float>(sw);
  if (anchor & BOTTOM) dy -= static_cast<float>(sh);
  // Rounding comes after the anchor because centring can add a half: a 5 pixel wide picture
  // centred on 10 starts at 7.5, which becomes 7. Negative positions go towards zero, so -2.5
  // becomes -2.
  if (integral) {
    dx = std::trunc(dx);
    dy = std::trunc(dy);
  }
  // An unknown transform is drawn as no transform instead of being refused.
  if (transform < 0 || transform > 7) transform = 0;
  if (sw <= 0 || sh <= 0) return;

  const bool flipH = transform == TRANS_MIRROR || transform == TRANS_ROT180 || transform == TRANS_MIRROR_ROT270;
  const bool flipV = transform == TRANS_MIRROR_ROT180 || transform == TRANS_ROT180 || transform == TRANS_MIRROR_ROT90;
  const uint8_t flip = static_cast<uint8_t>((flipH ? plat::kFlipH : 0) | (flipV ? plat::kFlipV : 0));
  double angle = 0.0;
  // TRANS_ROT90 is 5 and lies inside the range tested next, so it has to be picked out first; 4, 6
  // and 7 then share 270 degrees and differ by their flips.
  if (transform == TRANS_ROT90) angle = 90.0;
  else if (transform >= TRANS_MIRROR_ROT270) angle = 270.0;

  if (angle == 0.0 && integral) {
    plat::Rect src{sx, sy, sw, sh};
    plat::Rect dst{static_cast<int>(dx), static_cast<int>(dy), sw, sh};
    if (isClip) {
      const plat::Rect rc = deviceClip();
      const int l = std::max(dst.x, rc.x), t = std::max(dst.y, rc.y);
      const int rgt = std::min(dst.x + dst.w, rc.x + rc.w), btm = std::min(dst.y + dst.h, rc.y + rc.h);
      if (l >= rgt || t >= btm) return;
      // With a picture at 10, 20 wide, and a clip from 15 to 27, cutL is 5 and cutR is 3. The
      // source starts 5 further in, or 3 when mirrored, and is 12 wide either way.
      const int cutL = l - dst.x, cutR = dst.x + dst.w - rgt;
      const int cutT = t - dst.y, cutB = dst.y + dst.h - btm;
      // A flipped region shows its source mirrored: a cut at one destination edge comes off
      // the opposite edge of the source.
      src.x += flipH ? cutR : cutL;
      src.w -= cutL + cutR;
      src.y += flipV ? cutB : cutT;
      src.h -= cutT + cutB;
      dst = plat::Rect{l, t, rgt - l, btm - t};
    }
    ren->draw(*tex, src, dst, plat::DrawMode{copyBlend(*image, flip), flip});
    return;
  }

  // Rotated or sub-pixel: let the renderer clip.
  const plat::Rect src{sx, sy, sw, sh};
  const plat::FRect dst{dx, dy, static_cast<float>(sw), static_cast<float>(sh)};
  if (isClip) {
    const plat::Rect rc = deviceClip();
    if (rc.w <= 0 || rc.h <= 0) return;
    beginClip(*ren);
  }
  ren->drawEx(*tex, src, dst, angle, nullptr,
              plat::DrawMode{angle == 0.0 ? copyBlend(*image, flip) : plat::Blend::Alpha, flip});
  if (isClip) endClip(*ren);
}

void mGraphics::drawImageScale(const ImagePtr& image, int x, int y, int w, int h, int transform) {
  if (!image) return;
  plat::Renderer* ren = renderer();
  plat::Texture* tex = image->tex();
  if (!ren || !tex) return;
  const int z = S().zoomLevel;
  const plat::Rect dst{x * z + translateX, y * z + translateY, w * z, h * z};
  if (dst.w <= 0 || dst.h <= 0) return;
  // Any transform other than 0 means a horizontal mirror here, not the TRANS_ constants that
  // drawRegion understands.
  const uint8_t flip = transform != 0 ? plat::kFlipH : plat::kFlipNone;
  plat::Rect src{0, 0, image->w, image->h};
  plat::Rect cut = dst;
  if (!clipDevice(cut)) return;
  if (cut.w != dst.w || cut.h != dst.h) {
    // The source is cut in proportion; mirrored, a cut at the right comes off the left.
    const double sxScale = static_cast<double>(image->w) / dst.w, syScale = static_cast<double>(image->h) / dst.h;
    // For a 10 pixel wide picture stretched to 40, with 8 cut at the left and 12 at the right, the
    // source starts at 2, or at 3 when mirrored, and is 5 wide.
    const int cutL = cut.x - dst.x, cutR = dst.x + dst.w - (cut.x + cut.w);
    src.x = static_cast<int>(std::lround((flip ? cutR : cutL) * sxScale));
    src.y = static_cast<int>(std::lround((cut.y - dst.y) * syScale));
    // A thin strip of a strongly enlarged picture can round to nothing: 4 visible pixels at a
    // scale of 0.1 give 0. One source pixel is kept so that the strip still has something to show.
    src.w = std::max(1, static_cast<int>(std::lround(cut.w * sxScale)));
    src.h = std::max(1, static_cast<int>(std::lround(cut.h * syScale)));
  }
  ren->draw(*tex, src, cut, plat::DrawMode{plat::Blend::Alpha, flip});
}

void mGraphics::drawRegionSeamless(const ImagePtr& image, int x0, int y0, int w, int h, int x, int y) {
  if (!image) return;
  plat::Renderer* ren = renderer();
  plat::Texture* tex = image->tex();
  if (!ren || !tex) return;
  const int z = S().zoomLevel;
  float scale = S().worldZoomScale;
  // Written as a negation so that NaN is caught along with zero and negative scales; the division
  // below needs a positive number.
  if (!(scale > 0.f)) scale = 1.f;
  // About two device pixels of overlap hide hairline gaps between tiles scaled by the world
  // zoom; unscaled tiles meet exactly, and stretching them would double a column of each.
  const float pad = std::fabs(scale - 1.f) < 1e-6f ? 0.f : 2.05f / scale;
  // Only the destination grows by the pad; the source stays exact. At a world scale of 1.5 the pad
  // is about 1.37, which that scale turns back into about 2.05 pixels.
  const plat::Rect src{x0 * z, y0 * z, w * z, h * z};
  const plat::FRect dst{static_cast<float>(x * z + translateX), static_cast<float>(y * z + translateY),
                        static_cast<float>(w * z) + pad, static_cast<float>(h * z) + pad};
  if (isClip) {
    const plat::Rect rc = deviceClip();
    if (rc.w <= 0 || rc.h <= 0) return;
    beginClip(*ren);
  }
  ren->drawEx(*tex, src, dst, 0.0, nullptr);
  if (isClip) endClip(*ren);
}

void mGraphics::drawImageSeamless(const ImagePtr& image, int x, int y) {
  if (!image) return;
  drawRegionSeamless(image, 0, 0, image->getWidth(), image->getHeight(), x, y);
}

void mGraphics::drawImageFog(const ImagePtr& image, int x, int y, int anchor) {
  if (!image) return;
  drawRegion(image, 0, 0, image->getRealImageWidth(), image->getRealImageHeight(), 0, x, y, anchor);
}

// ---- text ----

void mGraphics::drawString(const std::string& text, int x, int y, const LabelStyle& style) {
  if (text.empty() || !style.font) return;
  plat::Renderer* ren = renderer();
  if (!ren) return;
  auto& s = S();
  // One white rendering per font and text; colour is applied as a modulation, so outline
  // passes and differently coloured copies share it.
  LabelKey key{style.font, text};
  CachedLabel* label = nullptr;
  if (auto it = s.labels.find(key); it != s.labels.end()) {
    label = &it->second;
  } else if (auto old = s.oldLabels.find(key); old != s.oldLabels.end()) {
    // Using an old label moves it to the current generation, so labels in regular use survive the
    // next swap. It is taken out and erased before the swap because the swap replaces oldLabels
    // and would invalidate the iterator.
    CachedLabel moved = std::move(old->second);
    s.oldLabels.erase(old);
    if (s.labels.size() >= kMaxCachedLabels) s.oldLabels = std::move(s.labels), s.labels.clear();
    label = &(s.labels[key] = std::move(moved));
  } else {
    std::optional<plat::Picture> pic = style.font->render(text);
    // Text that cannot be rendered is not remembered, so the next call tries again.
    if (!pic) return;
    CachedLabel made;
    made.w = pic->w;
    made.h = pic->h;
    made.texture = ren->createTexture(*pic);
    if (!made.texture) return;
    ++s.labelRenders;
    // A full generation becomes the old one and the previous old one is dropped, which limits the
    // cache to twice kMaxCachedLabels without tracking the use of single labels.
    if (s.labels.size() >= kMaxCachedLabels) s.oldLabels = std::move(s.labels), s.labels.clear();
    label = &(s.labels[key] = std::move(made));
  }
  const int z = s.zoomLevel;
  const int boxW = logicalScreenW() * z;
  int bx = x * z + translateX;
  const int by = y * z + translateY;
  // The box begins at x and is as wide as the screen, so right-aligned text usually comes with a
  // negative x. With an 800 pixel box at zoom 2, x = -10 and a label 100 wide, bx is -20 + 700 =
  // 680 and the text ends at 780.
  if (style.alignment == 1) bx += boxW - label->w;
  else if (style.alignment == 2) bx += (boxW - label->w) / 2;
  plat::DrawMode mode;
  mode.tint = (uint32_t(toByte(style.color.a)) << 24) | (uint32_t(toByte(style.color.r)) << 16) |
              (uint32_t(toByte(style.color.g)) << 8) | toByte(style.color.b);
  const plat::Rect dst{bx, by, label->w, label->h};
  if (isClip) {
    const plat::Rect rc = deviceClip();
    if (rc.w <= 0 || rc.h <= 0) return;
    beginClip(*ren);
  }
  ren->draw(*label->texture, plat::Rect{0, 0, label->w, label->h}, dst, mode);
  if (isClip) endClip(*ren);
}

// ---- cached layers ----

void mGraphics::paintCachedLayer(std::string_view name, std::span<const int64_t> key,
                                 std::span<const ImagePtr> pictures, const std::function<void(mGraphics&)>& paint) {
  // Fetched before s.layers is touched, as it may empty that map after a change of renderer.
  plat::Renderer* ren = renderer();
  plat::Display* d = plat::display();
  auto& s = S();
  const int w = d ? d->width() : 0, h = d ? d->height() : 0;
  // A clip around the whole frame (screens set one before their scenery) cuts nothing.
  plat::Rect cut;
  const bool clipCutsNothing = !isClip || (plat::intersect(deviceClip(), plat::Rect{0, 0, w, h}, cut) &&
                                           cut == plat::Rect{0, 0, w, h});
  // In these cases the painting would not match a plain copy of the whole frame, or caching is
  // switched off, so the cache is bypassed and left as it is.
  if (!ren || !d || !clipCutsNothing || isTranslate || s.directPainting) {
    paint(*this);
    return;
  }
  CachedLayer& layer = s.layers[std::string(name)];
  const bool same = layer.valid && layer.renderer == ren->id() && layer.w == w && layer.h == h &&
                    std::equal(key.begin(), key.end(), layer.key.begin(), layer.key.end()) &&
                    std::equal(pictures.begin(), pictures.end(), layer.pictures.begin(), layer.pictures.end());
  if (!same) {
    // When only the key or the pictures changed, the existing texture is painted over; a new
    // target is made only for a new size or renderer.
    if (!layer.texture || layer.renderer != ren->id() || layer.w != w || layer.h != h) {
      layer = CachedLayer{};
      layer.texture = ren->createTarget(w, h);
      layer.renderer = ren->id();
      layer.w = w;
      layer.h = h;
    }
    // If no target can be made or selected, the layer is painted straight to the frame, and the
    // next call tries again.
    if (!layer.texture || !ren->setTarget(layer.texture.get())) {
      layer.valid = false;
      paint(*this);
      return;
    }
    // Back to the frame even when the painting throws (the canvas drops paint errors).
    struct ToFrame {
      plat::Renderer& r;
      ~ToFrame() { r.setTarget(nullptr); }
    } toFrame{*ren};
    // Marked invalid before painting and valid only once the key and pictures are stored. If paint
    // throws, the half-painted texture is never taken for a finished one.
    layer.valid = false;
    paint(*this);  // with this surface's state: no translation, nothing clipped, as on the frame
    layer.key.assign(key.begin(), key.end());
    layer.pictures.assign(pictures.begin(), pictures.end());
    layer.valid = true;
    ++s.layerPaints;
  }
  // toFrame has left its scope by now, so this copy goes to the frame and not into the layer's own
  // texture.
  const plat::Rect all{0, 0, w, h};
  ren->draw(*layer.texture, all, all, plat::DrawMode{plat::Blend::None});
}

void mGraphics::drawTexture(plat::Texture& texture, int x, int y, plat::Blend blend) {
  plat::Renderer* ren = renderer();
  if (!ren) return;
  const int z = S().zoomLevel;
  const plat::Rect src{0, 0, texture.width(), texture.height()};
  // Only the position is zoomed; the size stays that of the texture, which is already in device
  // pixels.
  plat::Rect dst{x * z + translateX, y * z + translateY, texture.width(), texture.height()};
  if (isClip) {
    const plat::Rect rc = deviceClip();
    if (rc.w <= 0 || rc.h <= 0) return;
    beginClip(*ren);
  }
  ren->draw(texture, src, dst, plat::DrawMode{S().directPainting ? plat::Blend::Alpha : blend});
  if (isClip) endClip(*ren);
}

// ---- helpers ----

int mGraphics::getImageWidth(const ImagePtr& img) { return img ? img->getWidth() : 0; }
int mGraphics::getImageHeight(const ImagePtr& img) { return img ? img->getHeight() : 0; }
int mGraphics::getRealImageWidth(const ImagePtr& img) { return img ? img->w : 0; }
int mGraphics::getRealImageHeight(const ImagePtr& img) { return img ? img->h : 0; }

// Moves red, green and blue towards rgb by level and returns a new image, leaving img as it is and
// copying alpha unchanged. At level 0.5 a channel of 64 with a target of 192 becomes 128. A
// missing image or one without pixels gives null.
ImagePtr mGraphics::blend(const ImagePtr& img, float level, int rgb) {
  plat::logInfo("BLEND ", std::string(52, '-'));
  if (!img) return nullptr;
  const plat::Picture* in = img->pixels();
  if (!in || in->empty()) return nullptr;
  plat::Picture out = plat::Picture::blank(in->w, in->h);
  const Color target = setColorObj(rgb);
  const float tc[3] = {target.r, target.g, target.b};
  for (int y = 0; y < in->h; ++y) {
    uint32_t* row = out.row(y);
    for (int x = 0; x < in->w; ++x) {
      const uint32_t p = in->at(x, y);
      float c[4] = {static_cast<float>((p >> 16) & 0xFF) / 256.f, static_cast<float>((p >> 8) & 0xFF) / 256.f,
                    static_cast<float>(p & 0xFF) / 256.f, static_cast<float>(p >> 24) / 256.f};
      if (isNotTranColor(Color{c[0], c[1], c[2], c[3]})) {
        // A level outside 0 to 1 can overshoot: the lower end is stopped here and the upper end by
        // toByte.
        for (int k = 0; k < 3; ++k) c[k] = std::max(0.f, c[k] + (tc[k] - c[k]) * level);
      }
      row[x] = (uint32_t(p >> 24) << 24) | (uint32_t(toByte(c[0])) << 16) | (uint32_t(toByte(c[1])) << 8) |
               toByte(c[2]);
    }
  }
  return Image::fromPicture(std::move(out));
}

// Handles a single channel: only the low eight bits of both arguments count, and the result is one
// value from 0 to 255. blendColor(0.25f, 100, 200) gives 125.
int mGraphics::blendColor(float level, int color, int colorBlend) {
  const int c1 = color & 0xFF, c2 = colorBlend & 0xFF;
  const int v = static_cast<int>(static_cast<float>(c1) + static_cast<float>(c2 - c1) * level);
  return std::clamp(v, 0, 255);
}

bool mGraphics::intersectRect(const plat::Rect& r1, const plat::Rect& r2) {
  plat::Rect out;
  return plat::intersect(r1, r2, out);
}

}  // namespace rs
