#include "world/GameScr.h"

#include "ui/CanvasState.h"

namespace rs {

bool GameScr::isCurrent() {
  const mScreen* play = S().instance;
  return play != nullptr && CanvasState::S().currentScreen == play;
}

}  // namespace rs
