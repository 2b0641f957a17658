/*
 * Overwrites the same Sessions fields the main session fills, so a later connect2() uses the
 * endpoint named last.
 */
#include "net/Session_ME2.h"

#include "net/Sessions.h"

namespace rs {

void Session_ME2::onKeyEndpoint(const KeyEndpoint& endpoint) {
  auto& s = Sessions::S();
  s.IP2 = endpoint.host;
  s.PORT2 = endpoint.port;
  s.isConnect2 = endpoint.connect;
}

bool Session_ME2::isStopReadMessage() const { return Sessions::S().isStopReadMessage; }

}  // namespace rs
