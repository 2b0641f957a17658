// Small drawing helpers shared by the world's pictures (tiles, decorations, figures,
// monsters): a fixed hash for texture, the light-from-the-upper-left shading and the ink
// outline the icons have too, so everything drawn reads as one set.
#pragma once

#include <cstdint>

#include "assetgen/Raster.h"

namespace rs::assetgen::art {

inline constexpr uint32_t kInk = 0x24160B;

inline uint32_t c(uint32_t rgb, uint32_t alpha = 255) { return argb(rgb, alpha); }
inline uint32_t lit(uint32_t rgb, double t = 0.3) { return shade(argb(rgb), t); }
inline uint32_t dim(uint32_t rgb, double t = 0.3) { return shade(argb(rgb), -t); }

// A fixed pseudo-random value 0..255 for a cell: texture that is the same on every run.
inline uint32_t hash(int x, int y, uint32_t seed = 0) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return (h ^ (h >> 16)) & 0xFF;
}

inline bool opaque(const Raster& r, int x, int y) { return (r.get(x, y) >> 24) != 0; }

// The upper-left edges of every shape lit, the lower-right ones darkened.
inline void bevel(Raster& r, double up = 0.28, double down = -0.25) {
  const Raster before = r;
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x) {
      const uint32_t p = before.get(x, y);
      if ((p >> 24) == 0) continue;
      const bool openUp = !opaque(before, x, y - 1) || !opaque(before, x - 1, y);
      const bool openDown = !opaque(before, x, y + 1) || !opaque(before, x + 1, y);
      if (openUp && !openDown) r.set(x, y, shade(p, up));
      else if (openDown && !openUp) r.set(x, y, shade(p, down));
    }
}

// Bevel and a dark outline: what solid things (decorations, figures, monsters) get.
inline void finish(Raster& r) {
  bevel(r);
  r.outline(argb(kInk), 1);
}

// Copies `src` mirrored left to right.
inline Raster mirrored(const Raster& src) {
  Raster out(src.width(), src.height());
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) out.set(src.width() - 1 - x, y, src.get(x, y));
  return out;
}

}  // namespace rs::assetgen::art
