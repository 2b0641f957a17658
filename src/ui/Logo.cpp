/*
 * Draws one frame of the animated logo strip, picked from the caller's tick count. The picture is
 * loaded by the first paint and kept in the per-instance Statics.
 */
#include "ui/Logo.h"

#include <exception>
#include <string>

#include "base/ClientInstance.h"
#include "platform/Log.h"
#include "content/AssetNames.h"
#include "ui/mGraphics.h"

namespace rs {

namespace {
constexpr int kStepsPerFrame = 3;
constexpr int kCycleSteps = 150;  // one shine every three seconds at 50 steps a second
}  // namespace

Logo::Statics& Logo::S() { return per<Logo::Statics>(); }

int Logo::width() { return assets::kLogoW; }
int Logo::height() { return assets::kLogoFrameH; }

int Logo::frameAt(int tick) {
  // The second modulo keeps t in 0..149 for a negative tick too: -1 gives 149.
  const int t = ((tick % kCycleSteps) + kCycleSteps) % kCycleSteps;
  const int sweep = t / kStepsPerFrame;
  return sweep < assets::kLogoFrames - 1 ? sweep + 1 : 0;
}

void Logo::paint(mGraphics& g, int cx, int top, int tick) {
  auto& s = S();
  if (!s.strip && !s.tried) {
    // Set before the load, so a failure is logged once and not repeated by each paint.
    s.tried = true;
    try {
      s.strip = Image::createImage(std::string(assets::kLogo.name));
    } catch (const std::exception& e) {
      plat::logWarn("Logo: ", e.what());
    }
  }
  if (!s.strip) return;
  g.drawRegion(s.strip, 0, frameAt(tick) * height(), width(), height(), 0, cx, top,
               mGraphics::TOP | mGraphics::HCENTER);
}

}  // namespace rs
