// The play screen's camera as the drawing surface and the scenery see it: the view's
// top-left in map pixels, its size and the fractions of it the world draws with, the target
// it eases towards and the range of tiles in sight. The play screen moves it; the front
// screens let it drift so the scenery behind them moves.
#pragma once

#include "base/ClientInstance.h"

namespace rs {

struct Camera {
  static constexpr int kTile = 24;

  // The view geometry (logical pixels), set by setView.
  int gW = 0, gH = 0;
  int gW2 = 0, gH2 = 0, gW3 = 0, gH3 = 0, gH23 = 0;
  int gW23 = 0;  // a height-based value (gH - 120), not two thirds of the width
  int gW34 = 0, gH34 = 0, gW6 = 0, gH6 = 0;
  int gssw = 0, gssh = 0;  // tile columns and rows in sight
  int cmdBarH = 39, cmdBarX = 0, cmdBarW = 0, cmdBarY = 0;
  int csPadMaxH = 0;

  // Position (top-left of the view in map pixels), target, the 4-bit sub-pixel rests of the
  // easing and its last step, and the limits of the map it moves over.
  int cmx = 0, cmy = 0;
  int cmtoX = 0, cmtoY = 0;
  int cmdx = 0, cmdy = 0, cmvx = 0, cmvy = 0;
  int cmxLim = 0, cmyLim = 0;
  // Tiles in sight: columns gssx..gssxe, rows gssy..gssye.
  int gssx = 0, gssy = 0, gssxe = 0, gssye = 0;

  static Camera& S() { return per<Camera>(); }

  // The geometry of a w × h view; `tabH` is the height of the panel tabs above the bar.
  void setView(int w, int h, int tabH);
  // The limits for a map of tmw × tmh tiles: the outermost column is never shown whole.
  void setLimits(int tmw, int tmh);
  // Puts camera and target at (x, y) at once, then clamps and finds the tiles in sight.
  void placeAt(int x, int y, int tmh);
  // One frame: a quarter of the remaining distance with the sub-pixel rest kept, then the
  // clamps and the tiles in sight.
  void ease(int tmh);
  // The view stays on the map: x in 24..cmxLim (cmxLim wins on a map narrower than the view),
  // y in 0..cmyLim.
  void clamp();
  void findTilesInSight(int tmh);
};

}  // namespace rs
