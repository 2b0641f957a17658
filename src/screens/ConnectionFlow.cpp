/*
 * Turns the sessions' event flags into screen changes, notices and resets. update() takes each
 * flag once and hands losses to onDisconnected() and failures to onConnectionFail(). Those two
 * close or clear the sessions and usually leave the return to the front screen to
 * `resetToLoginScr`, which the next update() carries out through doResetToLoginScr(). While
 * resource data is loading, both pass the decision to ResourceDownload instead. The state they
 * share lives in CanvasState, Sessions and ServerListScreen.
 */
#include "screens/ConnectionFlow.h"

#include <exception>

#include "net/ISession.h"
#include "net/Sessions.h"
#include "platform/Log.h"
#include "requests/Service.h"
#include "resources/ResourceDownload.h"
#include "screens/LoginScr.h"
#include "screens/ServerListScreen.h"
#include "screens/SplashScr.h"
#include "store/Rms.h"
#include "ui/Camera.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "ui/MsgDlg.h"
#include "ui/mResources.h"
#include "ui/mScreen.h"
#include "world/GameScr.h"
#include "ui/ClientDescription.h"

namespace rs {

// A reset requested earlier runs first, before new events are looked at. The flag is cleared
// before the call, so a request made during the reset survives to the next step.
void ConnectionFlow::update() {
  auto& s = CanvasState::S();
  if (resetToLoginScr) {
    resetToLoginScr = false;
    doResetToLoginScr(s.serverScreen);
  }
  SessionEvents& main = Sessions::mainEvents();
  SessionEvents& second = Sessions::secondEvents();
  // Read after the reset, which may have switched screens, and kept for the whole step so that
  // both second-session checks judge by the same screen.
  const bool loginCurrent = CanvasState::isCurrent(s.loginScr);
  // exchange(false) reads and clears in one atomic step, so an event set by a session thread
  // meanwhile is neither lost nor handled twice.
  if (main.connectOK.exchange(false)) {
    auto& list = ServerListScreen::S();
    if (ServerListScreen::isServerIndex(list.ipSelect)) {
      Sessions::S().IP = list.address[list.ipSelect];
      Sessions::S().PORT = ServerListScreen::endpointPort(list.port[list.ipSelect]);
    }
    list.testConnect = 2;
    Service::setClientType(describeClient(false));
    Service::androidPack();
    Rms::saveRMSInt("svselect", list.ipSelect);
    ResourceDownload::onMainConnected();
  }
  if (second.connectOK.exchange(false)) {
    Service::setClientType2(describeClient(true));
    Service::androidPack2();
  }
  if (main.disconnected.exchange(false)) onDisconnected(true);
  // The exchange stands first in the condition, so the event is used up even when
  // reciveFromMainSession makes it irrelevant; otherwise it would fire later, once that flag
  // drops.
  if (second.disconnected.exchange(false) && !Service::gI().reciveFromMainSession) {
    // Only a download in progress is cancelled: outside one the front screen would lose
    // its commands for a download it never started.
    if (CanvasState::isCurrent(s.serverScreen) && ResourceDownload::S().isGetData) ServerListScreen::cancel();
    if (loginCurrent) onDisconnected(false);
  }
  if (main.connectionFail.exchange(false)) {
    plat::logInfo("connect fail");
    if (Sessions::main().isCompareIPConnect()) onConnectionFail(true);
  }
  if (second.connectionFail.exchange(false) && !Service::gI().reciveFromMainSession) {
    plat::logInfo("connect fail");
    if (CanvasState::isCurrent(s.serverScreen) && ResourceDownload::S().isGetData) {
      ServerListScreen::S().testConnect = 0;
      ServerListScreen::cancel();
    }
    if (loginCurrent) onConnectionFail(false);
  }
}

// Closes both sessions whichever one was lost; `isMain` only decides whether testConnect returns
// to 0. Because the failure flags are cleared here, the failure checks later in the same update()
// find nothing unless a new failure arrives.
void ConnectionFlow::onDisconnected(bool isMain) {
  auto& s = CanvasState::S();
  auto& net = Sessions::S();
  // Both sessions close below: a failure either reported meanwhile is moot.
  for (SessionEvents& e : net.events) e.connectionFail.store(false);
  s.isResume = true;
  Sessions::main().clearSendingMessage();
  Sessions::second().clearSendingMessage();
  Sessions::main().close();
  Sessions::second().close();
  // The resource download decides what a lost connection means.
  if (net.isLoadingData) {
    ResourceDownload::handleResourceDownloadConnectionFailure();
    return;
  }
  // Must come before showLostConnection(), or it would close the notice instead of the old dialog.
  if (CanvasState::isCurrent(s.serverScreen)) Dialogs::endDlg();
  s.isLoadingMap = false;
  if (isMain) ServerListScreen::S().testConnect = 0;
  // Deferred to the next update(), where doResetToLoginScr() closes the sessions again and sets
  // testConnect to -1.
  resetToLoginScr = true;
  showLostConnection();
  CanvasState::endKey();
}

// Computed from four flags on each call, so the overlay ends only when all of them are clear.
// onConnectionFail() drops isWait and isContinueToLogin for this reason.
bool ConnectionFlow::isLoadingOverlayUp() {
  const auto& list = ServerListScreen::S();
  return CanvasState::S().isLoadingMap || MsgDlg::S().isContinueToLogin || list.waitToLogin || list.isWait;
}

void ConnectionFlow::showLostConnection() {
  auto& c = CanvasState::S();
  if (!c.msgdlg) return;
  // The command is a member because the dialog keeps its address after this method returns.
  noticeOk_ = Command(mResources::S().OK, this, kActNoticeOK, std::any{});
  c.msgdlg->setInfo(mResources::S().maychutathoacmatsong, nullptr, &noticeOk_, nullptr);
  c.msgdlg->isWait = false;
  c.currentDialog = c.msgdlg;
}

// The shared message dialog serves many messages, so the notice is recognised by the address of
// its OK command, not by its text.
bool ConnectionFlow::isLostConnectionShown() const {
  const auto& c = CanvasState::S();
  return c.msgdlg && c.currentDialog == c.msgdlg && c.msgdlg->center == &noticeOk_;
}

void ConnectionFlow::perform(int idAction, const std::any&) {
  // The check keeps a late OK from closing a different dialog that has replaced the notice.
  if (idAction == kActNoticeOK && isLostConnectionShown()) Dialogs::endDlg();
}

void ConnectionFlow::onConnectionFail(bool isMain) {
  auto& s = CanvasState::S();
  auto& list = ServerListScreen::S();
  // On the splash screen there is no dialog or login state to undo, so this branch only picks a
  // server and returns.
  if (s.currentScreen == &SplashScr::instance()) {
    // Back to server 0 of the built-in list. The choice is stored first so the reparse
    // connects to it once, with its own port.
    Rms::saveRMSInt("svselect", 0);
    // Connects by hand only when GetServerList() returns false, which avoids a second connect
    // after a successful reparse.
    if (!ServerListScreen::GetServerList(list.linkDefault) && ServerListScreen::isServerIndex(0)) {
      list.ipSelect = 0;
      Sessions::S().IP = list.address[0];
      Sessions::S().PORT = ServerListScreen::endpointPort(list.port[0]);
      Sessions::connect();
    }
    list.hasConnected[0] = true;
    return;
  }
  Sessions::main().clearSendingMessage();
  Sessions::second().clearSendingMessage();
  list.isWait = false;
  if (Sessions::S().isLoadingData) {
    ResourceDownload::handleResourceDownloadConnectionFailure();
    return;
  }
  s.isResume = true;
  MsgDlg::S().isContinueToLogin = false;
  // An existing login screen goes through the deferred reset; a missing one is only created, so
  // that serverName below has somewhere to go.
  if (s.loginScr)
    resetToLoginScr = true;
  else
    LoginScr::getOrCreate();
  if (ServerListScreen::isServerIndex(list.ipSelect)) LoginScr::S().serverName = list.nameServer[list.ipSelect];
  if (CanvasState::isCurrent(s.serverScreen)) {
    Dialogs::endDlg();
    list.loadScreen = true;
    s.serverScreen->switchToMe();
  } else {
    list.countDieConnect = 0;
  }
  s.isLoadingMap = false;
  if (isMain) list.testConnect = 0;
  CanvasState::endKey();
}

// Runs each step in its own guard, so an exception in one is logged by name and the later steps
// still happen. A null `screen` skips the switch alone. The sessions close before the switch, so
// the new screen starts with no old connection.
void ConnectionFlow::doResetToLoginScr(mScreen* screen) {
  const auto guard = [](const char* what, auto&& step) {
    try {
      step();
    } catch (const std::exception& e) {
      plat::logWarn("Loi tai doResetToLoginScr ", what, ": ", e.what());
    }
  };
  // Sounds stop, the player's character and the play screen's lists clear, hints, info
  // lines and chat pop-ups close, panels reset and effects empty here once they exist.
  guard("login", [] { MsgDlg::S().isContinueToLogin = false; });
  guard("controller", [] { Sessions::S().isStopReadMessage = false; });
  guard("camera", [] {
    Camera::S().cmx = 100;
    GameScr::S().isPaint = true;
  });
  guard("sessions", [] {
    Sessions::main().close();
    Sessions::second().close();
  });
  guard("switch", [screen] {
    if (screen) screen->switchToMe();
  });
  auto& list = ServerListScreen::S();
  // Written after the switch, so these values hold whatever the screen's switchToMe() set.
  list.countDieConnect = 0;
  list.testConnect = -1;
  list.loadScreen = true;
  list.isAutoConect = true;
}

}  // namespace rs
