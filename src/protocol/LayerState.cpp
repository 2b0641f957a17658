/*
 * Creates the login statics and then the controller inside the given client instance.
 */
#include "protocol/LayerState.h"

#include "base/ClientInstance.h"
#include "protocol/Controller.h"
#include "protocol/ControllerLogin.h"

namespace rs {

void makeProtocolState(ClientInstance& ci) {
  ci.make<LoginRoad::Statics>();
  ci.make<Controller>();
}

}  // namespace rs
