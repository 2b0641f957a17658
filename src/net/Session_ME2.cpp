#include "net/Session_ME2.h"

#include "host/GameMidlet.h"
#include "protocol/Controller.h"

namespace rs {

void Session_ME2::onKeyEndpoint(const KeyEndpoint& endpoint) {
  auto& m = GameMidlet::S();
  m.IP2 = endpoint.host;
  m.PORT2 = endpoint.port;
  m.isConnect2 = endpoint.connect;
}

bool Session_ME2::isStopReadMessage() const { return Controller::gI().isStopReadMessage; }

}  // namespace rs
