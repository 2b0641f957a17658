#include "world/GameScr.h"

#include "host/GameCanvas.h"

namespace rs {

bool GameScr::isCurrent() {
  const mScreen* play = S().instance;
  return play != nullptr && GameCanvas::S().currentScreen == play;
}

}  // namespace rs
