#include "assetgen/Logo.h"

#include <algorithm>
#include <array>

#include "assetgen/Pictures.h"
#include "content/AssetNames.h"
#include "content/FontTable.h"

namespace rs::assetgen {

namespace {

constexpr uint32_t kInk = 0x2B1A0C;
constexpr uint32_t kGoldLight = 0xFFE9A0;
constexpr uint32_t kGold = 0xE9B949;
constexpr uint32_t kGoldDark = 0xB7791F;
constexpr uint32_t kBanner = 0x27498A;
constexpr uint32_t kBannerLight = 0x3C67B4;
constexpr uint32_t kBannerDark = 0x172C57;
constexpr uint32_t kGem = 0x2FB87A;
constexpr uint32_t kGemLight = 0x9BF0C4;
constexpr uint32_t kGemDark = 0x1B7A4E;
constexpr uint32_t kSteel = 0xC9D1DA;

constexpr int kW = assets::kLogoW, kH = assets::kLogoFrameH;
constexpr int kBannerTop = 19, kBannerBottom = 45;  // rows of the banner's face
constexpr int kTitlePx = 21;                        // face size of the title at logical scale

// Swallow-tailed ribbon ends behind the banner, a face with a lit upper band and a gold rim.
void banner(Raster& r) {
  const uint32_t ink = argb(kInk);
  for (bool right : {false, true}) {
    auto x = [&](double v) { return right ? kW - v : v; };
    std::array<Pt, 5> tail = {Pt{x(1), 25}, Pt{x(20), 25}, Pt{x(20), 51}, Pt{x(1), 51}, Pt{x(8), 38}};
    r.fillPolygon(tail, ink);
    std::array<Pt, 5> inner = {Pt{x(3), 26.5}, Pt{x(20), 26.5}, Pt{x(20), 49.5}, Pt{x(3), 49.5},
                               Pt{x(9.5), 38}};
    r.fillPolygon(inner, argb(kBannerDark));
    // The fold where the tail turns under the face.
    r.fillRect(right ? kW - 22 : 14, 45, 8, 5, ink);
  }
  r.fillRoundRect(12, kBannerTop - 2, kW - 24, kBannerBottom - kBannerTop + 4, 3, ink);
  r.fillRoundRect(13, kBannerTop - 1, kW - 26, kBannerBottom - kBannerTop + 2, 2, argb(kGold));
  r.fillRect(14, kBannerTop, kW - 28, kBannerBottom - kBannerTop, argb(kBanner));
  r.fillRect(14, kBannerTop, kW - 28, 6, argb(kBannerLight));
  r.fillRect(14, kBannerBottom - 3, kW - 28, 3, argb(kBannerDark));
  // Rivets at the corners of the face.
  for (int rx : {17, kW - 18})
    for (int ry : {kBannerTop + 2, kBannerBottom - 3}) r.fillRect(rx, ry, 1, 1, argb(kGoldLight));
}

// A cut gem over two crossed swords, standing on the banner's top edge.
void crest(Raster& r) {
  const uint32_t ink = argb(kInk);
  for (bool right : {false, true}) {
    const double s = right ? -1 : 1;
    r.line(80 - 17 * s, 15, 80 + 9 * s, 3, 3, ink);
    r.line(80 - 16 * s, 14.5, 80 + 8.5 * s, 3.5, 1, argb(kSteel));
    r.line(80 - 19 * s, 12, 80 - 13 * s, 18, 2.5, ink);  // cross guard
    r.line(80 - 18.5 * s, 12.5, 80 - 13.5 * s, 17.5, 1, argb(kGold));
  }
  std::array<Pt, 6> outline = {Pt{72, 6}, Pt{88, 6}, Pt{92, 10}, Pt{80, 22}, Pt{68, 10}, Pt{72, 6}};
  r.fillPolygon(outline, ink);
  std::array<Pt, 5> body = {Pt{73, 7}, Pt{87, 7}, Pt{90.5, 10}, Pt{80, 20.5}, Pt{69.5, 10}};
  r.fillPolygon(body, argb(kGem));
  std::array<Pt, 4> table = {Pt{73, 7}, Pt{87, 7}, Pt{90.5, 10}, Pt{69.5, 10}};
  r.fillPolygon(table, argb(kGemLight));
  std::array<Pt, 3> facet = {Pt{80, 10}, Pt{90.5, 10}, Pt{80, 20.5}};
  r.fillPolygon(facet, argb(kGemDark));
  r.fillRect(74, 8, 2, 1, argb(0xFFFFFF));
}

// The title in banded gold with a dark outline and a drop shadow. Returns the mask of the
// gold letters (without outline), which the shine frames light up.
bool title(Raster& r, std::vector<uint8_t>& letters, std::string& error) {
  Raster text(kW, kH);
  if (!drawText(text, fonts::kFaceSansBold, kTitlePx, "Realmside", kW / 2, kBannerTop - 3, argb(0xFFFFFF),
                error))
    return false;
  int top = kH, bottom = -1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (text.get(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
  if (bottom < 0) {
    error = "the logo title rendered empty";
    return false;
  }
  Raster gold(kW, kH);
  letters.assign(size_t(kW) * kH, 0);
  for (int y = top; y <= bottom; ++y) {
    const int band = (y - top) * 4 / (bottom - top + 1);  // four flat bands, light to dark
    const uint32_t c = band == 0 ? kGoldLight : band == 3 ? kGoldDark : kGold;
    for (int x = 0; x < kW; ++x)
      if (text.get(x, y)) {
        gold.set(x, y, argb(c));
        letters[size_t(y) * kW + x] = 1;
      }
  }
  Raster shadow(kW, kH);
  for (int y = 0; y + 2 < kH; ++y)
    for (int x = 0; x + 1 < kW; ++x)
      if (text.get(x, y)) shadow.set(x + 1, y + 2, argb(kInk));
  gold.outline(argb(kInk), 1);
  r.draw(shadow, 0, 0);
  r.draw(gold, 0, 0);
  return true;
}

// A diagonal band of light two pixels wide, over the letters only, at position k.
void shine(Raster& r, const std::vector<uint8_t>& letters, int k) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (!letters[size_t(y) * kW + x]) continue;
      const int d = x + y / 2 - k;
      if (d == 0 || d == 1) r.set(x, y, argb(0xFFFFF4));
      else if (d == -1 || d == 2) r.set(x, y, mix(r.get(x, y), argb(0xFFFFFF), 0.5));
    }
}

}  // namespace

Raster enlarge(const Raster& src, int z) {
  Raster out(src.width() * z, src.height() * z);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.set(x, y, src.get(x / z, y / z));
  return out;
}

Raster drawLogo(int zoom, std::string& error) {
  Raster frame(kW, kH);
  banner(frame);
  crest(frame);
  std::vector<uint8_t> letters;
  if (!title(frame, letters, error)) return Raster(0, 0);
  // The band runs along x + y / 2: from the first letter pixel it touches to the last.
  int first = kW * 2, last = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (letters[size_t(y) * kW + x]) first = std::min(first, x + y / 2), last = std::max(last, x + y / 2);
  Raster strip(kW, kH * assets::kLogoFrames);
  for (int f = 0; f < assets::kLogoFrames; ++f) {
    Raster copy = frame;
    // Frame 0 rests; the others sweep the band across the title.
    if (f > 0) shine(copy, letters, first - 1 + (last - first + 1) * (f - 1) / (assets::kLogoFrames - 2));
    strip.draw(copy, 0, f * kH);
  }
  return enlarge(strip, zoom);
}

bool writeLogo(Output& out, std::string& error) {
  for (int z = fonts::kMinZoom; z <= fonts::kMaxZoom; ++z) {
    Raster logo = drawLogo(z, error);
    if (!error.empty()) return false;
    if (!out.writePng("x" + std::to_string(z) + std::string(assets::kLogo.name), logo)) {
      error = out.error();
      return false;
    }
  }
  return true;
}

}  // namespace rs::assetgen
