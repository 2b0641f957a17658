#include "ui/Scenery.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "content/AssetNames.h"
#include "ui/Camera.h"
#include "ui/CanvasState.h"
#include "ui/mGraphics.h"

namespace rs {

namespace {

// Art data of the scenery, one row per background type of the packaged pictures.
struct SceneryType {
  std::array<int, Scenery::kBgLayers> speed;        // right-shift of the camera offset
  std::array<int, Scenery::kBgLayers> driftSpeed;   // drift per step (logical px << speed)
  std::array<int, Scenery::kBgLayers> bottom;       // layer bottom above the screen bottom
  std::array<int, Scenery::kBgLayers> colorBottom;  // fill below each layer
  int colorSky;                                        // fill above the far layer
  int transY;
  int sun;  // sun picture index, -1: none
  bool caycot;
};

constexpr std::array<SceneryType, assets::kBgTypes> kScenery = {{
    // 0: day over green hills.
    {{4, 3, 2, 1}, {2, 0, 0, 0}, {96, 64, 32, 0}, {0x9cb9d4, 0x6d9a58, 0x4f7e3d, 0x3a5d2a},
     0x86c8ee, 0, 0, false},
    // 1: a clear day over snowy mountains.
    {{4, 3, 2, 1}, {1, 0, 0, 0}, {90, 60, 28, 0}, {0xc5d5e4, 0xd6e2ee, 0xe4ecf4, 0xeef3f8},
     0xa8d0ee, 4, 0, false},
    // 2: night forest with its tall trees, under the moon.
    {{4, 3, 2, 1}, {0, 1, 0, 0}, {100, 70, 34, 0}, {0x2b3550, 0x1f2a3c, 0x17202e, 0x10161f},
     0x0e1630, 0, 1, true},
}};

}  // namespace

void Scenery::forgetPictures() {
  imgBG.fill(nullptr);
  imgSun.clear();
  imgCaycot = nullptr;
  reloadPending = typeBg >= 0;
}

void Scenery::update() {
  if (reloadPending) {
    reloadPending = false;
    const std::array<int, kBgLayers> drift = moveX;
    loadBG(typeBg);
    moveX = drift;
  }
  if (!isLoadBGok) return;
  for (int i = 0; i < kBgLayers; ++i) {
    const int period = assets::kBgLayerW << layerSpeed[i];
    moveX[i] = (moveX[i] + moveXSpeed[i]) % period;
  }
}

void Scenery::loadBG(int typeBG) {
  auto& s = *this;
  if (typeBG < 0 || typeBG >= assets::kBgTypes) typeBG = 0;
  const SceneryType& t = kScenery[static_cast<size_t>(typeBG)];
  s.typeBg = typeBG;
  s.isLoadBGok = false;
  const auto load = [this](const std::string& name) -> ImagePtr {
    if (loader) return loader(name);
    try {
      return Image::createImage(name);
    } catch (const std::exception& e) {
      plat::logWarn(e.what());
      return nullptr;
    }
  };
  for (int i = 0; i < kBgLayers; ++i) {
    s.imgBG[i] = load(assets::bgLayer(typeBG, i));
    s.layerSpeed[i] = t.speed[i];
    s.moveX[i] = 0;
    s.moveXSpeed[i] = t.driftSpeed[i];
    s.yb[i] = t.bottom[i];
    s.colorTop[i] = i == 0 ? t.colorSky : -1;
    s.colorBotton[i] = t.colorBottom[i];
  }
  s.transY = t.transY;
  s.imgSun.clear();
  if (t.sun >= 0) s.imgSun.push_back(load(assets::sun(t.sun)));
  s.imgCaycot = t.caycot ? load(std::string(assets::kCayCot.name)) : nullptr;
  // Background effects of the type are added here once they exist.
  s.isLoadBGok = true;
  // A scope change while loading (the first lookup makes the scope) forgot nothing loaded since.
  s.reloadPending = false;
}

void Scenery::paintBackgroundtLayer(mGraphics& gr, int layer, int deltaY, int colorTop,
                                       int colorBotton) {
  auto& s = *this;
  const auto& c = CanvasState::S();
  const ImagePtr& img = s.imgBG[layer];
  if (!img) return;
  const int iw = std::max(1, img->getWidth());
  const int ih = img->getHeight();
  const int speed = s.layerSpeed[layer];
  const auto& cam = Camera::S();
  const int y = c.h - s.yb[layer] - ih + deltaY - (cam.cmy >> speed);
  if (colorTop != -1 && y > 0) {
    gr.setColor(colorTop);
    gr.fillRect(0, 0, c.w, y);
  }
  int shift = ((cam.cmx + s.moveX[layer]) >> speed) % iw;
  if (shift < 0) shift += iw;
  for (int x = -shift; x < c.w; x += iw) gr.drawImage(img, x, y, 0);
  if (colorBotton != -1 && y + ih < c.h) {
    gr.setColor(colorBotton);
    gr.fillRect(0, y + ih, c.w, c.h - (y + ih));
  }
}

void Scenery::paintBGGameScr(mGraphics& gr) {
  auto& s = *this;
  const auto& c = CanvasState::S();
  if (!s.isLoadBGok) {
    gr.setColor(0x000000);
    gr.fillRect(0, 0, c.w, c.h);
    return;
  }
  if (c.isLoadingMap) return;
  if (plainFill) {
    gr.setColor(plainColor);
    gr.fillRect(0, 0, c.w, c.h);
    return;
  }
  const auto& cam = Camera::S();
  // The scenery is a function of these alone: while none changes, the layers painted last
  // time are copied instead of painted again (they move a pixel every few steps at most).
  std::vector<int64_t> key = {s.typeBg, c.w, c.h, mGraphics::S().zoomLevel, s.transY, s.liftY,
                              cam.cmx >> (s.layerSpeed[0] + 1)};
  std::vector<ImagePtr> pictures(s.imgBG.begin(), s.imgBG.end());
  for (int i = 0; i < kBgLayers; ++i) {
    const int speed = s.layerSpeed[i];
    key.insert(key.end(), {(cam.cmx + s.moveX[i]) >> speed, cam.cmy >> speed, speed, s.yb[i], s.colorTop[i],
                           s.colorBotton[i]});
  }
  pictures.insert(pictures.end(), s.imgSun.begin(), s.imgSun.end());
  pictures.push_back(s.imgCaycot);
  gr.paintCachedLayer("scenery", key, pictures, [this, &s, &c, &cam](mGraphics& g) {
    g.setColor(s.colorTop[0] != -1 ? s.colorTop[0] : 0);
    g.fillRect(0, 0, c.w, c.h);
    for (int i = 0; i < kBgLayers; ++i) {
      paintBackgroundtLayer(g, i, s.transY + s.liftY, s.colorTop[i], s.colorBotton[i]);
      if (i == 0) {
        // Suns sit behind every layer but the farthest.
        int sx = c.w - 70;
        for (const ImagePtr& sun : s.imgSun) {
          if (!sun) continue;
          g.drawImage(sun, sx - (cam.cmx >> (s.layerSpeed[0] + 1)) % 40,
                      24 + s.transY - (cam.cmy >> s.layerSpeed[0]), mGraphics::HCENTER | mGraphics::VCENTER);
          sx -= 90;
        }
      }
      if (i == 2 && s.imgCaycot) {
        // Tall trees stand between the middle and the nearest layer, one per layer tile.
        const int speed = s.layerSpeed[2];
        const int iw = assets::kBgLayerW;
        int shift = ((cam.cmx + s.moveX[2]) >> speed) % iw;
        if (shift < 0) shift += iw;
        const int baseY = c.h - s.yb[2] + s.transY + s.liftY - (cam.cmy >> speed);
        for (int x = -shift + 180; x - iw < c.w; x += iw)
          g.drawImage(s.imgCaycot, x - iw, baseY, mGraphics::LEFT | mGraphics::BOTTOM);
      }
    }
  });
}

}  // namespace rs
