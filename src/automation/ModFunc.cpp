/*
 * Turns the stored zoom value into a world scale and maps input coordinates back through it. Game
 * speed and the plain background are kept here and copied to mSystem and Scenery, so a changed
 * field takes effect there only once its apply or set method runs.
 */
#include "automation/ModFunc.h"

#include <cmath>

#include "base/mSystem.h"
#include "ui/Scenery.h"

namespace rs {

// A value of 50 gives scale 1, 0 gives 0.5 and 100 gives 1.5.
float ModFunc::ActiveWorldZoomScale() { return GI().WorldZoomValue / 100.f + 0.5f; }

namespace {
bool isUnitScale(float scale) {
  const float diff = std::fabs(scale - 1.f);
  const float tolerance = std::max(0.000001f * std::max(std::fabs(scale), 1.f),
                                   8.f * std::numeric_limits<float>::denorm_min());
  return diff < tolerance;
}
}  // namespace

void ModFunc::BeginWorldZoom() {
  ModFunc& m = GI();
  if (m.isWorldZoomPainting || isUnitScale(ActiveWorldZoomScale())) return;
  // Scaled drawing itself belongs to the drawing surface; the hub only tracks the paint.
  m.isWorldZoomPainting = true;
}

void ModFunc::EndWorldZoom() { GI().isWorldZoomPainting = false; }

int ModFunc::WorldInputX(int x) {
  const float s = ActiveWorldZoomScale();
  if (isUnitScale(s)) return x;
  // Dividing undoes the scale: at 1.5, screen x 300 becomes world x 200.
  return static_cast<int>(std::nearbyint(x / s));
}

int ModFunc::WorldInputY(int y) {
  const float s = ActiveWorldZoomScale();
  if (isUnitScale(s)) return y;
  return static_cast<int>(std::nearbyint(y / s));
}

void ModFunc::ApplyGameSpeed() { mSystem::S().timeScale = gameSpeed; }

void ModFunc::LoadGame() { ApplyGameSpeed(); }

int ModFunc::GetColor() { return GI().backgroundColor; }

void ModFunc::SetGiamDungLuong(bool on, int color) {
  GiamDungLuong = on;
  backgroundColor = color;
  Scenery::gI().plainFill = on;
  Scenery::gI().plainColor = color;
}

}  // namespace rs
