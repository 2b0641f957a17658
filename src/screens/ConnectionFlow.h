// What the front road does when a session connects, fails or is lost, and the reset to the
// login flow. The sessions' threads only set their flags (Sessions::S().events); update() acts
// on them on the frame thread, once per step, main session first.
#pragma once

#include <any>

#include "base/ClientInstance.h"
#include "ui/Command.h"
#include "ui/IActionListener.h"

namespace rs {

class mScreen;

class ConnectionFlow : public IActionListener {
 public:
  static constexpr int kActNoticeOK = 1;
  static ConnectionFlow& gI() { return per<ConnectionFlow>(); }

  // The loading overlay (black, "Xin chờ") is up: a map, a login or a reconnect is under
  // way. While it is, the step's keys and pointer events reach no screen or dialog.
  static bool isLoadingOverlayUp();
  // The lost-connection notice. It stays until the player answers it; its OK only closes it,
  // so the front screen's connect loop goes on (the canvas's OK would stop the loop).
  void showLostConnection();
  bool isLostConnectionShown() const;
  void perform(int idAction, const std::any& p) override;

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

 private:
  Command noticeOk_;
};

}  // namespace rs
