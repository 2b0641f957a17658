/*
 * Holds a grid of pixels and draws shapes into it in software, then saves it as a PNG. Each shape
 * method works out which pixels it covers and passes them to blend, which clips to the grid and
 * composites, so shapes may hang over the edges. The set, fill and clearRect methods store pixels
 * directly instead, replacing what was there. Colours keep their channels unmultiplied by alpha
 * throughout. Drawing order matters, because later shapes cover earlier ones and outline works
 * from whatever has been drawn so far.
 */
#include "assetgen/Raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace rs::assetgen {

namespace {
uint32_t channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }
}  // namespace

uint32_t mix(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int s = 0; s <= 24; s += 8) {
    // Runs in double because b's channel may be smaller than a's, which would wrap in unsigned
    // arithmetic. Halfway from 0 to 255 is 127.5, stored as 128.
    double v = channel(a, s) + (double(channel(b, s)) - double(channel(a, s))) * t;
    out |= uint32_t(std::clamp(std::lround(v), 0L, 255L)) << s;
  }
  return out;
}

uint32_t shade(uint32_t c, double amount) {
  // The target keeps c's own alpha, so the mix moves only the colour channels and the transparency
  // stays as it was.
  uint32_t target = amount >= 0 ? (c | 0xFFFFFF) : (c & 0xFF000000);
  return mix(c, target, std::fabs(amount));
}

// Zero is a fully transparent pixel, so a new raster starts empty. Neither size may be negative,
// as the cast to size_t would make it huge.
Raster::Raster(int w, int h) : w_(w), h_(h), px_(size_t(w) * size_t(h), 0) {}

uint32_t Raster::get(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
  return px_[size_t(y) * w_ + x];
}

void Raster::set(int x, int y, uint32_t c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  px_[size_t(y) * w_ + x] = c;
}

void Raster::blend(int x, int y, uint32_t c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  uint32_t sa = c >> 24;
  // Opaque colours replace the pixel and fully transparent ones leave it alone; only the alphas
  // between need the division below.
  if (sa == 255) {
    px_[size_t(y) * w_ + x] = c;
    return;
  }
  if (sa == 0) return;
  uint32_t d = px_[size_t(y) * w_ + x];
  uint32_t da = d >> 24;
  // Integer source-over so results never depend on floating-point rounding modes.
  uint32_t oa = sa + da * (255 - sa) / 255;
  if (oa == 0) return;
  uint32_t out = oa << 24;
  for (int s = 0; s <= 16; s += 8) {
    // Each colour is weighted by its alpha and divided by the resulting alpha. White at alpha 128
    // over opaque black gives oa = 128 + 127 = 255 and v = 255 * 128 / 255 = 128.
    uint32_t v = (channel(c, s) * sa + channel(d, s) * da * (255 - sa) / 255) / oa;
    out |= std::min<uint32_t>(v, 255) << s;
  }
  px_[size_t(y) * w_ + x] = out;
}

void Raster::fill(uint32_t c) { std::fill(px_.begin(), px_.end(), c); }

void Raster::fillRect(int x, int y, int w, int h, uint32_t c) {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, w_), y1 = std::min(y + h, h_);
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) blend(xx, yy, c);
}

// Writes zeros directly, since blending a transparent colour would change nothing.
void Raster::clearRect(int x, int y, int w, int h) {
  for (int yy = std::max(y, 0); yy < std::min(y + h, h_); ++yy)
    for (int xx = std::max(x, 0); xx < std::min(x + w, w_); ++xx) px_[size_t(yy) * w_ + xx] = 0;
}

void Raster::strokeRect(int x, int y, int w, int h, int t, uint32_t c) {
  fillRect(x, y, w, t, c);
  fillRect(x, y + h - t, w, t, c);
  // The sides leave out the t rows already covered by the top and bottom, so a translucent colour
  // is not blended twice in the corners. This needs h to be at least 2 * t.
  fillRect(x, y + t, t, h - 2 * t, c);
  fillRect(x + w - t, y + t, t, h - 2 * t, c);
}

namespace {
// Whether pixel (px, py) belongs to a rectangle whose corners are rounded with radius r.
bool insideRound(int px, int py, int x, int y, int w, int h, int r) {
  if (px < x || py < y || px >= x + w || py >= y + h) return false;
  double cx = px + 0.5, cy = py + 0.5;
  // Finds the nearest point of the rectangle shrunk by r and compares the distance to it with r.
  // With r = 2, corner pixel (0, 0) is 1.5 away on both axes, and 4.5 > 4 cuts it off; its
  // neighbour (1, 0) gives 2.5 and stays. Both sides must be at least 2 * r, or the clamp bounds
  // cross.
  double ox = std::clamp(cx, double(x + r), double(x + w - r));
  double oy = std::clamp(cy, double(y + r), double(y + h - r));
  double dx = cx - ox, dy = cy - oy;
  return dx * dx + dy * dy <= double(r) * r;
}
}  // namespace

void Raster::fillRoundRect(int x, int y, int w, int h, int r, uint32_t c) {
  for (int yy = std::max(y, 0); yy < std::min(y + h, h_); ++yy)
    for (int xx = std::max(x, 0); xx < std::min(x + w, w_); ++xx)
      if (insideRound(xx, yy, x, y, w, h, r)) blend(xx, yy, c);
}

// Paints pixels inside the outer shape but outside one inset by t, whose radius is also reduced by
// t so the corner band stays even. Each pixel is blended at most once.
void Raster::strokeRoundRect(int x, int y, int w, int h, int r, int t, uint32_t c) {
  for (int yy = std::max(y, 0); yy < std::min(y + h, h_); ++yy)
    for (int xx = std::max(x, 0); xx < std::min(x + w, w_); ++xx)
      if (insideRound(xx, yy, x, y, w, h, r) &&
          !insideRound(xx, yy, x + t, y + t, w - 2 * t, h - 2 * t, std::max(r - t, 0)))
        blend(xx, yy, c);
}

void Raster::fillCircle(double cx, double cy, double r, uint32_t c) {
  int y0 = int(std::floor(cy - r)), y1 = int(std::ceil(cy + r));
  int x0 = int(std::floor(cx - r)), x1 = int(std::ceil(cx + r));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= r * r) blend(x, y, c);
    }
}

void Raster::fillPolygon(std::span<const Pt> pts, uint32_t c) {
  if (pts.size() < 3) return;
  double minY = pts[0].y, maxY = pts[0].y;
  for (const Pt& p : pts) minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  std::vector<double> xs;
  for (int y = std::max(0, int(std::floor(minY))); y < std::min(h_, int(std::ceil(maxY)) + 1); ++y) {
    double sy = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      const Pt& a = pts[i];
      const Pt& b = pts[(i + 1) % pts.size()];
      // Counting an edge at one end only makes a vertex shared by two edges count once where the
      // outline passes through it. Horizontal edges never match, so the division by b.y - a.y is
      // never by zero.
      if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
        xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    // Sorted crossings pair up as entry and exit. A pair of 1.5 and 4.5 fills pixels 1 to 3; pixel
    // 4, centred exactly on the exit, is left out.
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // Pixel centres inside [xs[i], xs[i+1]).
      int xa = int(std::ceil(xs[i] - 0.5)), xb = int(std::ceil(xs[i + 1] - 0.5));
      for (int x = xa; x < xb; ++x) blend(x, y, c);
    }
  }
}

void Raster::line(double x0, double y0, double x1, double y1, double thick, uint32_t c) {
  // Overdrawing discs would stack translucent colours, so mark the covered pixels first.
  std::vector<uint8_t> mark(px_.size(), 0);
  double len = std::hypot(x1 - x0, y1 - y0);
  // Two steps per pixel of length keep neighbouring discs overlapping. A zero-length line still
  // gets one step and draws a dot.
  int steps = std::max(1, int(std::ceil(len * 2)));
  double r = thick / 2;
  for (int i = 0; i <= steps; ++i) {
    double t = double(i) / steps;
    double cx = x0 + (x1 - x0) * t, cy = y0 + (y1 - y0) * t;
    for (int y = int(std::floor(cy - r)); y <= int(std::ceil(cy + r)); ++y)
      for (int x = int(std::floor(cx - r)); x <= int(std::ceil(cx + r)); ++x) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) continue;
        double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        // The extra 0.25 keeps thin lines unbroken: at thickness 1 the limit is 0.5, the squared
        // distance from a pixel's centre to its corner, so every disc reaches some pixel.
        if (dx * dx + dy * dy <= r * r + 0.25) mark[size_t(y) * w_ + x] = 1;
      }
  }
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (mark[size_t(y) * w_ + x]) blend(x, y, c);
}

void Raster::gradientBands(int x, int y, int w, int h, uint32_t top, uint32_t bottom, int bands) {
  bands = std::max(1, std::min(bands, h));
  for (int i = 0; i < h; ++i) {
    // With h = 10 and 4 bands, the rows fall into bands 0,0,0,1,1,2,2,2,3,3, mixed at 0, 1/3, 2/3
    // and 1, so the last band is exactly the bottom colour.
    int band = i * bands / h;
    double t = bands == 1 ? 0.0 : double(band) / (bands - 1);
    fillRect(x, y + i, w, 1, mix(top, bottom, t));
  }
}

void Raster::draw(const Raster& src, int x, int y) {
  for (int yy = 0; yy < src.h_; ++yy)
    for (int xx = 0; xx < src.w_; ++xx) blend(x + xx, y + yy, src.get(xx, yy));
}

void Raster::outline(uint32_t c, int t) {
  // Neighbours are tested on this copy; testing the live pixels would count fresh outline as
  // opaque and let it spread across the picture.
  std::vector<uint32_t> before = px_;
  auto opaque = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w_ && y < h_ && (before[size_t(y) * w_ + x] >> 24) >= 128;
  };
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      if (opaque(x, y)) continue;
      bool near = false;
      for (int dy = -t; dy <= t && !near; ++dy)
        for (int dx = -t; dx <= t && !near; ++dx) near = opaque(x + dx, y + dy);
      if (near) {
        // Under whatever translucent pixel is there, so soft edges keep their colour.
        uint32_t over = before[size_t(y) * w_ + x];
        px_[size_t(y) * w_ + x] = c;
        blend(x, y, over);
      }
    }
}

bool savePng(const Raster& r, const std::filesystem::path& file) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, r.width(), r.height(), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  // Copies row by row because the surface's pitch, in bytes, may be larger than the width times
  // four.
  for (int y = 0; y < r.height(); ++y)
    std::copy_n(r.pixels().data() + size_t(y) * r.width(), r.width(),
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch));
  bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace rs::assetgen
