/*
 * Draws the scenery pictures and writes them for each zoom: the background layers, the sun and
 * moon, and a wooden post. A layer begins as a ridge function giving the height of the ground at
 * any x; paintRidge fills below it, and trees, tufts and other details are then placed using the
 * same function. Positions are worked out in logical pixels and multiplied by the zoom only when
 * drawn. The random generators are created afresh with fixed seeds inside each drawing call, so a
 * layer has the same layout at every zoom.
 */
#include "assetgen/Scenery.h"

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "content/AssetNames.h"
#include "content/FontTable.h"

namespace rs::assetgen {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kW = assets::kBgLayerW;  // logical period of every layer

// Fixed-seed generator: the same hills and trees on every run.
struct Lcg {
  uint32_t s;
  double next() {
    // Relies on unsigned arithmetic wrapping at 32 bits.
    s = s * 1664525u + 1013904223u;
    // Uses the upper 24 bits, as the low bits of such a generator repeat quickly. The result is at
    // least 0 and always below 1.
    return double(s >> 8) / double(1u << 24);
  }
};

// A ridge line y(x) in logical pixels, periodic over kW so layers tile seamlessly.
using Ridge = std::function<double(double)>;

// Smooth rolling hills: integer frequencies keep the period.
Ridge hills(double base, std::initializer_list<std::array<double, 3>> waves) {
  // Each wave is {cycles per period, amplitude, phase in radians}. The list is copied because its
  // storage ends with the caller's expression, while the returned function lives on. Rows count
  // downwards, so base 34 with amplitudes 8, 4 and 2 keeps the ridge between rows 20 and 48.
  std::vector<std::array<double, 3>> w(waves);
  return [base, w](double x) {
    double y = base;
    for (const auto& [k, amp, phase] : w) y += amp * std::sin(2 * kPi * k * x / kW + phase);
    return y;
  };
}

// Pointed ranges: triangle waves give straight flanks and sharp summits.
Ridge peaks(double base, std::initializer_list<std::array<double, 3>> waves) {
  std::vector<std::array<double, 3>> w(waves);
  return [base, w](double x) {
    double y = base;
    for (const auto& [k, amp, phase] : w) {
      double t = k * x / kW + phase / (2 * kPi);
      // Each wave adds between 0 and amp of height, peaking halfway through its cycle. Unlike in
      // hills, base is therefore the lowest ground: base 52 with amplitudes 30 and 10 stays
      // between rows 12 and 52.
      y -= amp * (1 - 2 * std::fabs(t - std::floor(t) - 0.5));
    }
    return y;
  };
}

struct LayerStyle {
  uint32_t body, rim, detail;
  double rimRows;        // logical rows of lighter colour along the top
  double snowLine = -1;  // body above this row turns to snow
};

// Fills below the ridge, with a lit rim and optional snow caps.
void paintRidge(Raster& r, int zoom, const Ridge& ridge, const LayerStyle& st) {
  for (int x = 0; x < r.width(); ++x) {
    // Samples the column's centre in logical pixels, so larger zooms trace the same curve more
    // finely. At zoom 2 the first two columns sample 0.25 and 0.75.
    double top = ridge((x + 0.5) / zoom);
    for (int y = 0; y < r.height(); ++y) {
      double yl = (y + 0.5) / zoom;
      // Pixels above the ridge are left untouched, so the sky part of a layer stays transparent.
      if (yl < top) continue;
      uint32_t c = yl < top + st.rimRows ? st.rim : st.body;
      // A ragged snow line, periodic like the ridge.
      double snow = st.snowLine + 1.5 * std::sin(2 * kPi * 16 * ((x + 0.5) / zoom) / kW);
      // Snow replaces both colours above the line, with the rim whiter than the body. A snowLine
      // of 34 wavers between 32.5 and 35.5, and ground that starts below it stays bare.
      if (st.snowLine >= 0 && yl < snow) c = yl < top + st.rimRows ? argb(0xFFFFFF) : argb(0xE4ECF6);
      // Overwrites the pixel instead of blending, so the ridge has to be painted before anything
      // that stands on it.
      r.set(x, y, c);
    }
  }
}

// Draws `shape` at logical x and its copies one period left and right, so shapes that
// cross an edge continue on the other side.
void wrapped(double x, const std::function<void(double)>& shape) {
  // Copies that fall outside the raster are clipped away. The shape runs three times, so random
  // values must be drawn before the call; drawn inside, they would differ between copies and the
  // edges would no longer match.
  shape(x - kW);
  shape(x);
  shape(x + kW);
}

// Here c is a complete colour with alpha, while trunk is plain RGB that gets its alpha below. The
// same holds for leaf, lit and trunk in roundTree.
void pine(Raster& r, int z, double x, double ground, double h, uint32_t c, uint32_t trunk) {
  wrapped(x, [&](double cx) {
    // The trunk reaches one logical row below the ground line, so no gap shows on a slope.
    r.fillRect(int(std::lround((cx - 1) * z)), int(std::lround((ground - 2) * z)), 2 * z, 2 * z + z,
               argb(trunk));
    // Tiers go from top to bottom, each wider and overlapping the last. For h = 20 they span 20 to
    // 6.8, 15 to 4.4 and 10 to 2 rows above the ground, with half-widths 4.4, 6 and 7.6.
    for (int tier = 0; tier < 3; ++tier) {
      double top = ground - h + tier * h * 0.25, bottom = ground - 2 - (2 - tier) * h * 0.12;
      double half = h * (0.22 + tier * 0.08);
      std::array<Pt, 3> t = {Pt{cx * z, top * z}, Pt{(cx + half) * z, bottom * z},
                             Pt{(cx - half) * z, bottom * z}};
      r.fillPolygon(t, c);
    }
  });
}

void roundTree(Raster& r, int z, double x, double ground, double h, uint32_t leaf, uint32_t lit,
               uint32_t trunk) {
  wrapped(x, [&](double cx) {
    r.fillRect(int(std::lround((cx - 1) * z)), int(std::lround((ground - h * 0.45) * z)), 2 * z,
               int(std::lround(h * 0.45 * z)) + z, argb(trunk));
    double cr = h * 0.33;
    // The crown is drawn over the trunk's upper end. For h = 20 it spans 20 to 6.8 rows above the
    // ground, while the trunk starts at 9, so the two always join.
    r.fillCircle(cx * z, (ground - h + cr) * z, cr * z, leaf);
    r.fillCircle((cx - cr * 0.3) * z, (ground - h + cr * 0.8) * z, cr * 0.45 * z, lit);
  });
}

void tufts(Raster& r, int z, const Ridge& ridge, uint32_t c, uint32_t seed, int count) {
  Lcg rnd{seed};
  for (int i = 0; i < count; ++i) {
    // A whole logical x keeps the blades aligned to the zoomed pixel grid.
    double x = std::floor(rnd.next() * kW);
    wrapped(x, [&](double cx) {
      // The ridge repeats with the period, so wrapped copies of a tuft sit at the same height.
      double g = ridge(cx + 0.5);
      r.fillRect(int(cx * z), int(std::lround((g - 1) * z)), z, 2 * z, c);
      r.fillRect(int((cx + 1) * z), int(std::lround((g - 2) * z)), z, 2 * z, c);
      r.fillRect(int((cx + 2) * z), int(std::lround((g - 1) * z)), z, 2 * z, c);
    });
  }
}

void drawType0(Raster& r, int layer, int z) {  // green hills under a day sky
  switch (layer) {
    case 0:
      // With no fifth value in the style, snowLine keeps its default of -1 and no snow is painted.
      paintRidge(r, z, hills(34, {{1, 8, 0.3}, {3, 4, 1.1}, {5, 2, 2.0}}),
                 {argb(0xA8D4C0), argb(0xC4E6D4), 0, 1});
      break;
    case 1:
      paintRidge(r, z, hills(44, {{2, 10, 0.8}, {3, 5, 2.4}, {7, 2, 0.2}}),
                 {argb(0x78B864), argb(0x9CD27E), 0, 2});
      break;
    case 2: {
      Ridge g = hills(46, {{1, 6, 2.0}, {4, 4, 0.5}});
      paintRidge(r, z, g, {argb(0x4E913F), argb(0x6DAE52), 0, 2});
      Lcg rnd{7};
      for (int i = 0; i < 9; ++i) {
        // Each tree gets its own slot of kW / 9 plus a random shift below 14, which spreads them
        // out without a regular rhythm. The order of the random draws is part of the layout: an
        // extra draw would move every later tree.
        double x = std::floor(i * kW / 9 + rnd.next() * 14);
        // The base is sunk 3 rows below the ridge to root the tree on slopes. Heights run from 16
        // to just under 26.
        roundTree(r, z, x, g(x) + 3, 16 + rnd.next() * 10, argb(0x2F6E2F), argb(0x4C8F3E), 0x5A3A1E);
      }
      break;
    }
    default: {
      Ridge g = hills(18, {{2, 2, 0.0}, {5, 1, 1.3}});
      paintRidge(r, z, g, {argb(0x3F7F2C), argb(0x5FA33C), 0, 2});
      tufts(r, z, g, argb(0x5FA33C), 11, 22);
      Lcg rnd{5};
      for (int i = 0; i < 14; ++i) {  // flowers
        // The flowers lie 6 to 26 rows below the ridge, on the filled ground.
        double x = std::floor(rnd.next() * kW), y = g(x) + 6 + rnd.next() * 20;
        uint32_t c = argb(i % 2 ? 0xF5E15A : 0xF08AA0);
        wrapped(x, [&](double cx) { r.fillRect(int(cx * z), int(y * z), z, z, c); });
      }
      break;
    }
  }
}

void drawType1(Raster& r, int layer, int z) {  // snowy mountains
  switch (layer) {
    case 0:
      // The summits can reach row 12 while the snow line is near 34, so only the higher parts turn
      // white.
      paintRidge(r, z, peaks(52, {{3, 30, 0.4}, {5, 10, 1.2}}), {argb(0xA8B6CE), argb(0xC2CDE0), 0, 1, 34});
      break;
    case 1:
      paintRidge(r, z, peaks(76, {{2, 40, 1.0}, {5, 8, 0.3}}), {argb(0x6C7C9C), argb(0x8796B2), 0, 1, 48});
      break;
    case 2: {
      Ridge g = hills(58, {{2, 3, 0.2}, {5, 2, 1.0}});
      paintRidge(r, z, g, {argb(0xDCE6F2), argb(0xFFFFFF), 0, 2});
      Lcg rnd{9};
      for (int i = 0; i < 16; ++i) {
        double x = std::floor(i * kW / 16 + rnd.next() * 8);
        pine(r, z, x, g(x) + 2, 22 + rnd.next() * 16, argb(0x2A5446), 0x4A3020);
      }
      break;
    }
    default: {
      Ridge g = hills(16, {{1, 3, 0.7}, {4, 1.5, 0.1}});
      paintRidge(r, z, g, {argb(0xEEF3FA), argb(0xFFFFFF), 0, 2});
      Lcg rnd{3};
      for (int i = 0; i < 18; ++i) {  // blue shadows in the snow
        // The streaks start at least 8 rows below the ridge, which keeps them clear of the two-row
        // rim.
        double x = std::floor(rnd.next() * kW), y = g(x) + 8 + rnd.next() * 18;
        wrapped(x, [&](double cx) { r.fillRect(int(cx * z), int(y * z), 6 * z, z, argb(0xC8D6EA)); });
      }
      break;
    }
  }
}

void drawType2(Raster& r, int layer, int z) {  // night
  switch (layer) {
    case 0:
      paintRidge(r, z, peaks(54, {{2, 24, 0.9}, {6, 8, 0.4}}), {argb(0x2E3A6E), argb(0x44528A), 0, 1});
      break;
    case 1:
      paintRidge(r, z, hills(50, {{2, 9, 0.1}, {3, 6, 1.9}, {8, 2, 0.6}}),
                 {argb(0x222C58), argb(0x34406E), 0, 1});
      break;
    case 2: {
      Ridge g = hills(52, {{1, 5, 1.2}, {4, 3, 0.3}});
      paintRidge(r, z, g, {argb(0x171E40), argb(0x263062), 0, 1});
      Lcg rnd{13};
      for (int i = 0; i < 12; ++i) {
        double x = std::floor(i * kW / 12 + rnd.next() * 10);
        pine(r, z, x, g(x) + 2, 20 + rnd.next() * 14, argb(0x10163A), 0x10163A);
      }
      // A cottage with lit windows.
      double hx = 150, gy = g(150) + 2;
      // Drawn after the pines, so it covers any that stand behind it. It is not wrapped, so its
      // full width, 140 to 160 with the eaves, has to lie within one period.
      r.fillRect(int((hx - 8) * z), int((gy - 10) * z), 16 * z, 10 * z, argb(0x1C1A30));
      std::array<Pt, 3> roof = {Pt{(hx - 10) * z, (gy - 10) * z}, Pt{hx * z, (gy - 17) * z},
                                Pt{(hx + 10) * z, (gy - 10) * z}};
      r.fillPolygon(roof, argb(0x141228));
      // The windows sit 3 logical pixels in from either wall, which run from 142 to 158.
      r.fillRect(int((hx - 5) * z), int((gy - 7) * z), 3 * z, 3 * z, argb(0xFFD36B));
      r.fillRect(int((hx + 2) * z), int((gy - 7) * z), 3 * z, 3 * z, argb(0xFFD36B));
      break;
    }
    default: {
      Ridge g = hills(14, {{2, 2, 1.0}, {3, 1, 0.2}});
      paintRidge(r, z, g, {argb(0x0E1430), argb(0x1C2650), 0, 1});
      tufts(r, z, g, argb(0x1C2650), 17, 20);
      Lcg rnd{21};
      for (int i = 0; i < 10; ++i) {  // fireflies
        // They hover 3 to 9 rows above the ridge, over transparent pixels. The ridge stays between
        // rows 11 and 17, so even the highest remains inside the picture.
        double x = std::floor(rnd.next() * kW), y = g(x) - 3 - rnd.next() * 6;
        wrapped(x,
                [&](double cx) { r.fillRect(int(cx * z), int(std::lround(y * z)), z, z, argb(0xE8F08A)); });
      }
      break;
    }
  }
}

}  // namespace

// The layer must be a valid index into kBgLayerH, which gives the picture its height. Types other
// than 0 and 1 get the night scenery.
Raster drawBgLayer(int type, int layer, int zoom) {
  Raster r(assets::kBgLayerW * zoom, assets::kBgLayerH[size_t(layer)] * zoom);
  if (type == 0)
    drawType0(r, layer, zoom);
  else if (type == 1)
    drawType1(r, layer, zoom);
  else
    drawType2(r, layer, zoom);
  return r;
}

Raster drawSun(int n, int zoom) {
  const int z = zoom;
  const double c = assets::kSunSize * z / 2.0;
  Raster r(assets::kSunSize * z, assets::kSunSize * z);
  if (n == 0) {  // sun: disc with eight rays
    for (int i = 0; i < 8; ++i) {
      double a = i * kPi / 4;
      // Each ray runs from radius 10 to 15. Its rounded end reaches back to about 9, where the
      // disc drawn next begins, so the rays join it.
      r.line(c + std::cos(a) * 10 * z, c + std::sin(a) * 10 * z, c + std::cos(a) * 15 * z,
             c + std::sin(a) * 15 * z, 2.0 * z, argb(0xFFC23A));
    }
    r.fillCircle(c, c, 9.0 * z, argb(0xFFB020));
    r.fillCircle(c, c, 7.5 * z, argb(0xFFE066));
    r.fillCircle(c - 2.5 * z, c - 2.5 * z, 2.5 * z, argb(0xFFF6C0));
  } else {  // moon: pale disc with craters and a soft halo
    // The two translucent discs add up: the outer ring has alpha 40, and the inner one 60 + 40 *
    // 195 / 255 = 90, so the halo fades outwards in two steps. The opaque disc then covers the
    // middle.
    r.fillCircle(c, c, 15.0 * z, argb(0xE8EEFF, 40));
    r.fillCircle(c, c, 12.5 * z, argb(0xE8EEFF, 60));
    r.fillCircle(c, c, 10.0 * z, argb(0xF2F0DC));
    r.fillCircle(c - 3 * z, c - 2 * z, 2.5 * z, argb(0xD4D0B8));
    r.fillCircle(c + 3.5 * z, c + 1.5 * z, 1.8 * z, argb(0xD4D0B8));
    r.fillCircle(c - 0.5 * z, c + 5 * z, 1.4 * z, argb(0xD4D0B8));
  }
  return r;
}

Raster drawCayCot(int zoom) {
  // A wooden signal post with a crossbar and a hanging lantern.
  const int z = zoom;
  Raster r(assets::kCayCot.w * z, assets::kCayCot.h * z);
  // Each part is laid down dark first, then a narrower, lighter piece on top leaves the dark edge
  // showing as an outline.
  r.fillRect(9 * z, 6 * z, 6 * z, 90 * z, argb(0x3E2612));
  r.fillRect(10 * z, 6 * z, 4 * z, 90 * z, argb(0x7A4E24));
  r.fillRect(10 * z, 6 * z, 1 * z, 90 * z, argb(0x9A6A38));
  // Grain marks at rows 20, 36, 52, 68 and 84.
  for (int y = 20; y < 96; y += 16) r.fillRect(10 * z, y * z, 4 * z, z, argb(0x5A3A1E));
  r.fillRect(1 * z, 8 * z, 22 * z, 4 * z, argb(0x3E2612));
  r.fillRect(2 * z, 9 * z, 20 * z, 2 * z, argb(0x7A4E24));
  r.fillRect(9 * z, 2 * z, 6 * z, 4 * z, argb(0x3E2612));
  // The cord starts at row 12, where the crossbar ends, and meets the lantern at row 16.
  r.fillRect(4 * z, 12 * z, z, 4 * z, argb(0x2B1A0C));
  r.fillRect(2 * z, 16 * z, 5 * z, 7 * z, argb(0x2B1A0C));
  r.fillRect(3 * z, 17 * z, 3 * z, 5 * z, argb(0xFFD36B));
  return r;
}

// Stops at the first picture that cannot be written and hands back the output's message; error is
// left alone on success.
bool writeScenery(Output& out, std::string& error) {
  for (int z = fonts::kMinZoom; z <= fonts::kMaxZoom; ++z) {
    std::string dir = "x" + std::to_string(z);
    for (int type = 0; type < assets::kBgTypes; ++type)
      for (int layer = 0; layer < assets::kBgLayers; ++layer)
        if (!out.writePng(dir + assets::bgLayer(type, layer), drawBgLayer(type, layer, z)))
          return error = out.error(), false;
    for (int n = 0; n < assets::kSuns; ++n)
      if (!out.writePng(dir + assets::sun(n), drawSun(n, z))) return error = out.error(), false;
    if (!out.writePng(dir + std::string(assets::kCayCot.name), drawCayCot(z)))
      return error = out.error(), false;
  }
  return true;
}

}  // namespace rs::assetgen
