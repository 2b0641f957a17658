#include "base/mSystem.h"

#include "host/GameCanvas.h"
#include "host/Main.h"
#include "platform/Clock.h"

namespace rs {

int64_t mSystem::currentTimeMillis() { return plat::nowMillis(); }

void mSystem::endKey() {
  GameCanvas::clearKeyPressed();
  GameCanvas::clearKeyHold();
  GameCanvas::clearAllPointerEvent();
}

void mSystem::exitWP() { Main::exit(); }

}  // namespace rs
