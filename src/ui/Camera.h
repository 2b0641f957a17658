// The play screen's camera as the drawing surface and the scenery see it: the view's
// top-left in map pixels and the view size. The play screen moves it; the front screens let
// it drift so the scenery behind them moves.
#pragma once

#include "base/ClientInstance.h"

namespace rs {

struct Camera {
  int cmx = 0, cmy = 0;  // logical pixels
  int gW = 0, gH = 0;    // the view size
  static Camera& S() { return per<Camera>(); }
};

}  // namespace rs
