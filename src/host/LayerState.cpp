#include "host/LayerState.h"

#include "base/ClientInstance.h"
#include "host/GameMidlet.h"
#include "host/Main.h"
#include "host/MotherCanvas.h"

namespace rs {

void makeHostState(ClientInstance& ci) {
  // Main's state owns the application object and the canvas, whose destructors read the rest.
  ci.make<GameMidlet::Statics>();
  ci.make<MotherCanvas::Statics>();
  ci.make<ScaleGUI::Statics>();
  ci.make<Main::Statics>();
}

}  // namespace rs
