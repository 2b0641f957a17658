#include "protocol/Controller.h"

namespace rs {

// Incoming messages are routed by command once the dispatch table is in place; until then
// a message is consumed without effect.
void Controller::onMessage(Message&) {}

// Session threads call these: record only, the canvas update acts on the frame thread.
void Controller::onConnectionFail(bool main) {
  isMain.store(main);
  isConnectionFail.store(true);
}

void Controller::onDisconnected(bool main) {
  isMain.store(main);
  isDisconnected.store(true);
}

void Controller::onConnectOK(bool main) {
  isMain.store(main);
  isConnectOK.store(true);
}

}  // namespace rs
