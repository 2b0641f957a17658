/*
 * Gives one client instance its main session, then the secondary one, and Sessions last.
 */
#include "net/LayerState.h"

#include "base/ClientInstance.h"
#include "net/Session_ME.h"
#include "net/Session_ME2.h"
#include "net/Sessions.h"

namespace rs {

void makeNetState(ClientInstance& ci) {
  ci.make<Session_ME>();
  ci.make<Session_ME2>();
  ci.make<Sessions>();
}

}  // namespace rs
