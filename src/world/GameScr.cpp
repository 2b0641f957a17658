#include "world/GameScr.h"

#include "ui/CanvasState.h"

namespace rs {

bool GameScr::isCurrent() {
  return CanvasState::isCurrent(CanvasState::S().gameScr);
}

}  // namespace rs
