// What the front road does when a session connects, fails or is lost, and the reset to the
// login flow. The sessions' threads only set their flags (Sessions::S().events); update() acts
// on them on the frame thread, once per step, main session first.
#pragma once

#include "base/ClientInstance.h"

namespace rs {

class mScreen;

class ConnectionFlow {
 public:
  static ConnectionFlow& gI() { return per<ConnectionFlow>(); }

  // Once per step, after the current screen updated.
  void update();
  // A lost connection: both sessions close, the login flow resets with a notice.
  void onDisconnected(bool isMain);
  // A failed connect: back to the server screen, or from the splash to the first server.
  void onConnectionFail(bool isMain);
  // Back to `screen` with the play state, the sessions and the camera reset.
  static void doResetToLoginScr(mScreen* screen);

  // The reset waits for the next update (set from paint and from connection events).
  bool resetToLoginScr = false;
};

}  // namespace rs
