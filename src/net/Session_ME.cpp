/*
 * Stores the key message's endpoint in the instance's Sessions first, because connect2() takes
 * host and port from there.
 */
#include "net/Session_ME.h"

#include "net/Sessions.h"

namespace rs {

void Session_ME::onKeyEndpoint(const KeyEndpoint& endpoint) {
  auto& s = Sessions::S();
  s.IP2 = endpoint.host;
  s.PORT2 = endpoint.port;
  s.isConnect2 = endpoint.connect;
  if (s.isConnect2) Sessions::connect2();
}

bool Session_ME::isStopReadMessage() const { return Sessions::S().isStopReadMessage; }

}  // namespace rs
