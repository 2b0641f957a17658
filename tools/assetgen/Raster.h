// A small software raster for drawing the packaged pictures: 32-bit 0xAARRGGBB pixels,
// integer-aligned shapes, no anti-aliasing (the pictures are pixel art and must come out
// byte-identical on every run).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace rs::assetgen {

// 0xRRGGBB plus alpha to the raster's pixel format.
constexpr uint32_t argb(uint32_t rgb, uint32_t alpha = 255) { return (alpha << 24) | (rgb & 0xFFFFFF); }
// Linear mix of two colours (alpha included); t in 0..1.
uint32_t mix(uint32_t a, uint32_t b, double t);
// Brighter (amount > 0) or darker (amount < 0) by a fraction of the way to white or black.
uint32_t shade(uint32_t c, double amount);

struct Pt {
  double x, y;
};

class Raster {
 public:
  Raster(int w, int h);

  int width() const { return w_; }
  int height() const { return h_; }
  const std::vector<uint32_t>& pixels() const { return px_; }

  uint32_t get(int x, int y) const;
  void set(int x, int y, uint32_t c);
  // Source-over compositing of c onto the pixel.
  void blend(int x, int y, uint32_t c);

  void fill(uint32_t c);
  void fillRect(int x, int y, int w, int h, uint32_t c);
  // Makes the rectangle fully transparent.
  void clearRect(int x, int y, int w, int h);
  void strokeRect(int x, int y, int w, int h, int t, uint32_t c);
  // Rectangle with corners cut along a circle of radius r.
  void fillRoundRect(int x, int y, int w, int h, int r, uint32_t c);
  void strokeRoundRect(int x, int y, int w, int h, int r, int t, uint32_t c);
  // Pixels whose centre lies within r of (cx, cy).
  void fillCircle(double cx, double cy, double r, uint32_t c);
  // Even-odd fill, sampled at pixel centres.
  void fillPolygon(std::span<const Pt> pts, uint32_t c);
  // A line of the given thickness (a chain of filled discs).
  void line(double x0, double y0, double x1, double y1, double thick, uint32_t c);
  // Vertical gradient quantised into `bands` flat stripes.
  void gradientBands(int x, int y, int w, int h, uint32_t top, uint32_t bottom, int bands);
  // Copies src with compositing, top-left at (x, y).
  void draw(const Raster& src, int x, int y);
  // Paints c on every transparent pixel that touches (8-neighbourhood, radius t) an opaque
  // one: an outline around whatever is already drawn.
  void outline(uint32_t c, int t);

 private:
  int w_, h_;
  std::vector<uint32_t> px_;
};

// Writes the raster as a 32-bit RGBA PNG.
bool savePng(const Raster& r, const std::filesystem::path& file);

}  // namespace rs::assetgen
