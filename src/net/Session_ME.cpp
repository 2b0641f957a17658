#include "net/Session_ME.h"

#include "host/GameCanvas.h"
#include "host/GameMidlet.h"
#include "protocol/Controller.h"

namespace rs {

void Session_ME::onKeyEndpoint(const KeyEndpoint& endpoint) {
  auto& m = GameMidlet::S();
  m.IP2 = endpoint.host;
  m.PORT2 = endpoint.port;
  m.isConnect2 = endpoint.connect;
  if (m.isConnect2) GameCanvas::connect2();
}

bool Session_ME::isStopReadMessage() const { return Controller::gI().isStopReadMessage; }

}  // namespace rs
