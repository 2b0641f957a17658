// The play screen's per-instance fields the host and the drawing surface need. The play
// screen itself registers in CanvasState::S().gameScr once it exists.
#pragma once

#include <cstdint>

#include "base/ClientInstance.h"

namespace rs {

class mScreen;

class GameScr {
 public:
  struct Statics {
    int cmx = 0, cmy = 0;  // camera position (logical pixels)
    int gW = 0, gH = 0;    // the camera's view size
    int d = 0;             // culling margin: max(w, h) + 20
    bool isPaint = true;
    bool isPaintChatVip = true;
    // Healing beans in the bag (the sum of their quantities).
    int64_t hpPotion = 0;
  };
  static Statics& S() { return per<Statics>(); }

  // Whether the play screen is the current screen.
  static bool isCurrent();
};

}  // namespace rs
