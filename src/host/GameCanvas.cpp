#include "host/GameCanvas.h"

#include <cstdlib>
#include <exception>

#include "automation/ModFunc.h"
#include "base/Cout.h"
#include "host/GameMidlet.h"
#include "host/Main.h"
#include "host/MotherCanvas.h"
#include "store/Rms.h"
#include "ui/mScreen.h"
#include "base/mSystem.h"
#include "net/ISession.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "protocol/Controller.h"
#include "requests/Service.h"
#include "screens/LoginScr.h"
#include "screens/ServerListScreen.h"
#include "screens/ServerScr.h"
#include "screens/SplashScr.h"
#include "ui/AssetNames.h"
#include "ui/Dialog.h"
#include "ui/InputDlg.h"
#include "ui/MsgDlg.h"
#include "ui/Paint.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "world/GameScr.h"

namespace rs {

namespace {

constexpr int kActionOK = 8882;
constexpr int kActionQuit = 8885;
constexpr int64_t kEff1Ms = 780;
constexpr int64_t kEff2Ms = 7800;
constexpr int kTickWrap = 10000;
constexpr int64_t kIdleMs = 20000;
constexpr int64_t kBreakLoadingMs = 30000;
constexpr int kNoticeHoldSteps = 150;

// Art data of the scenery, one row per background type of the packaged pictures.
struct SceneryType {
  std::array<int, GameCanvas::kBgLayers> speed;        // right-shift of the camera offset
  std::array<int, GameCanvas::kBgLayers> driftSpeed;   // drift per step (logical px << speed)
  std::array<int, GameCanvas::kBgLayers> bottom;       // layer bottom above the screen bottom
  std::array<int, GameCanvas::kBgLayers> colorBottom;  // fill below each layer
  int colorSky;                                        // fill above the far layer
  int transY;
  int sun;  // sun picture index, -1: none
  bool caycot;
};

constexpr std::array<SceneryType, assets::kBgTypes> kScenery = {{
    // 0: day over green hills.
    {{4, 3, 2, 1}, {2, 0, 0, 0}, {96, 64, 32, 0}, {0x9cb9d4, 0x6d9a58, 0x4f7e3d, 0x3a5d2a},
     0x86c8ee, 0, 0, false},
    // 1: a clear day over snowy mountains.
    {{4, 3, 2, 1}, {1, 0, 0, 0}, {90, 60, 28, 0}, {0xc5d5e4, 0xd6e2ee, 0xe4ecf4, 0xeef3f8},
     0xa8d0ee, 4, 0, false},
    // 2: night forest with its tall trees, under the moon.
    {{4, 3, 2, 1}, {0, 1, 0, 0}, {100, 70, 34, 0}, {0x2b3550, 0x1f2a3c, 0x17202e, 0x10161f},
     0x0e1630, 0, 1, true},
}};

int logicalKeyOf(int code) {
  if (code >= 48 && code <= 57) return code - 48;
  switch (code) {
    case 42: return 10;
    case 35: return 11;
    case -6: case -21: return 12;
    case -7: case -22: return 13;
    case -8: return 14;
    case -5: case 10: return 15;
    case -26: return 16;
    case 113: return 17;
    case -1: case -38: return 21;
    case -2: case -39: return 22;
    case -3: return 23;
    case -4: return 24;
    default: return -1;
  }
}

bool isNumberPadMoveDigit(int index) { return (index >= 1 && index <= 6) || index == 8; }

bool crackBallCurrent() {
  auto& c = GameCanvas::S();
  return c.crackBallScr && c.currentScreen == c.crackBallScr;
}

void clearAllKeys() {
  GameCanvas::clearKeyHold();
  GameCanvas::clearKeyboardPressed();
}

// Applies `set` to the logical key of `code` under the screen rules; false when the code
// sets nothing.
template <class Set>
void applyLogicalKey(int code, Set set) {
  const int index = logicalKeyOf(code);
  if (index < 0) return;
  auto& c = GameCanvas::S();
  const bool playLike = GameScr::isCurrent() || crackBallCurrent();
  if (isNumberPadMoveDigit(index)) {
    const bool allowed =
        (GameScr::isCurrent() && c.isMoveNumberPad && !c.isChatOpen) || crackBallCurrent();
    if (!allowed) return;
  }
  const bool directionOrFire = (index >= 21 && index <= 24) || index == 15;
  if (playLike && c.isCharAttacking && directionOrFire) {
    clearAllKeys();
    return;
  }
  set(index);
  if (index == 15) set(25);
}

int64_t now() { return plat::nowMillis(); }

}  // namespace

GameCanvas::GameCanvas() {
  g = std::make_unique<mGraphics>();
  timefps = timeup = now() + 1000;
  count = 1;
  // Storage layout migration.
  const int languageVersion = Rms::loadRMSInt("languageVersion");
  if (languageVersion == -1) {
    Rms::saveRMSInt("languageVersion", 2);
  } else if (languageVersion != 2) {
    if (Main* m = Main::S().main) m->doClearRMS();
    Rms::saveRMSInt("languageVersion", 2);
  }
  // A new client version starts from an empty store, once.
  const std::string& version = GameMidlet::S().VERSION;
  S().clearOldData = Rms::loadRMSInt(version);
  if (S().clearOldData != 1) {
    if (Main* m = Main::S().main) m->doClearRMS();
    Rms::saveRMSInt(version, 1);
  }
  initGame();
}

GameCanvas::~GameCanvas() {
  auto& s = S();
  if (s.instance == this) s.instance = nullptr;
  if (s.msgdlg == msgdlg_.get()) s.msgdlg = nullptr;
  if (s.currentDialog == msgdlg_.get()) s.currentDialog = nullptr;
  if (MotherCanvas* mc = MotherCanvas::S().instance; mc && mc->tCanvas == this) mc->tCanvas = nullptr;
}

void GameCanvas::initGame() {
  auto& s = S();
  MotherCanvas* mc = MotherCanvas::S().instance;
  if (mc) mc->tCanvas = this;
  s.w = mc ? mc->getWidthz() : 0;
  s.h = mc ? mc->getHeightz() : 0;
  s.hw = s.w / 2;
  s.hh = s.h / 2;
  s.wd3 = s.w / 3;
  s.hd3 = s.h / 3;
  s.w2d3 = 2 * s.w / 3;
  s.h2d3 = 2 * s.h / 3;
  s.w3d4 = 3 * s.w / 4;
  s.h3d4 = 3 * s.h / 4;
  s.wd6 = s.w / 6;
  s.hd6 = s.h / 6;
  s.isTouch = true;
  s.isTouchControl = s.w >= 240;
  s.isTouchControlSmallScreen = s.w < 320;
  s.isTouchControlLargeScreen = s.w >= 320;
  // The dialogs below show fixed texts.
  mResources::loadLanguague(static_cast<int8_t>(GameMidlet::S().LANGUAGE));
  msgdlg_ = std::make_unique<MsgDlg>();
  s.msgdlg = msgdlg_.get();
  if (s.h <= 160) {
    Paint::S().hTab = 15;
    mScreen::S().cmdH = 17;
  }
  GameScr::S().d = std::max(s.w, s.h) + 20;
  s.instance = this;
  mFont::init();
  if (const mFont* f = mFont::S().tahoma_8b) mScreen::S().ITEM_HEIGHT = f->getHeight() + 8;
  // Paint set-up, dust and water splash, and the multi-tab panel plug in here.
  try {
    s.imgShuriken = Image::createImage(std::string(assets::kShuriken.name));
  } catch (const std::exception& e) {
    plat::logWarn(e.what());
  }
  const int clientType = Rms::loadRMSInt("clienttype");
  if (clientType != -1) {
    if (clientType < 8)
      mSystem::S().clientType = clientType;
    else
      Rms::saveRMSInt("clienttype", mSystem::S().clientType);
  }
  try {
    s.imgClear = Image::createImage(std::string(assets::kClear.name));
    for (int i = 0; i < 3; ++i) s.imgBorder[i] = Image::createImage(std::string(assets::kBorder[i].name));
    s.borderConnerW = s.imgBorder[0]->getWidth();
    s.borderConnerH = s.imgBorder[0]->getHeight();
    s.borderCenterW = s.imgBorder[1]->getWidth();
    s.borderCenterH = s.imgBorder[1]->getHeight();
  } catch (const std::exception& e) {
    plat::logWarn(e.what());
  }
  // Display options (the panel's graphics option and the aura switches plug in here).
  s.lowGraphic = Rms::loadRMSInt("lowGraphic") == 1;
  GameScr::S().isPaintChatVip = Rms::loadRMSInt("serverchat") != 1;
  // Fixed-point tables, the big icon sheets, the panel width and the character ids plug in here.
  auto& cmd = Command::S();
  const auto load = [](const assets::Picture& p) -> ImagePtr {
    try {
      return Image::createImage(std::string(p.name));
    } catch (const std::exception& e) {
      plat::logWarn(e.what());
      return nullptr;
    }
  };
  cmd.btn0left = load(assets::kBtn0Left);
  cmd.btn0mid = load(assets::kBtn0Mid);
  cmd.btn0right = load(assets::kBtn0Right);
  cmd.btn1left = load(assets::kBtn1Left);
  cmd.btn1mid = load(assets::kBtn1Mid);
  cmd.btn1right = load(assets::kBtn1Right);
  s.serverScreen = &ServerListScreen::gI();
  ServerListScreen::createDeleteRMS();
  s.serverScr = &ServerScr::gI();
  // The character choice screen is created here.
}

// --- update ---------------------------------------------------------------

void GameCanvas::update() {
  auto& s = S();
  try {
    // Resource download progress upkeep plugs in here.
    const int64_t t = now();
    if (t > timefps) {
      timefps += 1000;
      s.max = s.fps;
      s.fps = 0;
    }
    ++s.fps;
    if (!s.messageServer.empty() && s.thongBaoTest.empty()) {
      std::string next = std::move(s.messageServer.front());
      s.messageServer.pop_front();
      startserverThongBao(next);
    }
    if (s.gameTick % 5 == 0) s.timeNow = t;
    // On-screen debug upkeep plugs in here.
    mGraphics::S().addYWhenOpenKeyBoard = 0;
    s.isEff1 = t - s.timeTickEff1 >= kEff1Ms;
    if (s.isEff1) s.timeTickEff1 = t;
    s.isEff2 = t - s.timeTickEff2 >= kEff2Ms;
    if (s.isEff2) s.timeTickEff2 = t;
    if (s.taskTick > 0) --s.taskTick;
    ++s.gameTick;
    if (s.gameTick > kTickWrap) {
      if (t - s.lastTimePress > kIdleMs && s.loginScr && s.currentScreen == s.loginScr)
        startOKDlg(mResources::S().maychutathoacmatsong);
      s.gameTick = 0;
    }
    // Scenery drift.
    if (s.isLoadBGok) {
      for (int i = 0; i < kBgLayers; ++i) {
        const int period = assets::kBgLayerW << s.layerSpeed[i];
        s.moveX[i] = (s.moveX[i] + s.moveXSpeed[i]) % period;
      }
    }
    // The tab strip's pointer hold skips this input block once the strip exists.
    if (s.currentScreen) {
      // Chat pop-ups take the input first here once they exist.
      if (s.currentDialog) {
        s.currentDialog->update();
      } else if (s.menu.showMenu) {
        // It swallows the step's keys and pointer events: the screen below sees none.
        s.menu.updateMenu();
        s.menu.updateMenuKey();
      }
      // else: the panels take the input here once they exist.
      if (s.currentScreen && !s.isLoading) s.currentScreen->update();
      // Skipped while a panel, the server chat pop-up or the function bar is open, once they exist.
      if (s.currentScreen) s.currentScreen->updateKey();
      // Hints and sound upkeep plug in here.
    }
    // Timers and the info toast update here once they exist.
    if (resetToLoginScr) {
      resetToLoginScr = false;
      doResetToLoginScr(s.serverScreen);
    }
    Controller& ctl = Controller::gI();
    const bool loginCurrent = s.loginScr && s.currentScreen == s.loginScr;
    bool storeChoice = false;
    if (ctl.isConnectOK.load()) {
      if (ctl.isMain.load()) {
        auto& list = ServerListScreen::S();
        if (ServerListScreen::isServerIndex(list.ipSelect)) {
          GameMidlet::S().IP = list.address[list.ipSelect];
          GameMidlet::S().PORT = ServerListScreen::endpointPort(list.port[list.ipSelect]);
        }
        list.testConnect = 2;
        storeChoice = true;
        // The resource re-check after a failed download is requested here (resource download).
        Service::setClientType();
        Service::androidPack();
      } else {
        Service::setClientType2();
        Service::androidPack2();
      }
      ctl.isConnectOK.store(false);
    }
    // Stored once the flag is clear: a secondary event arriving meanwhile is not dropped.
    if (storeChoice) Rms::saveRMSInt("svselect", ServerListScreen::S().ipSelect);
    if (ctl.isDisconnected.load()) {
      if (ctl.isMain.load()) {
        onDisconnected();
      } else if (!Service::gI().reciveFromMainSession) {
        // Only a download in progress is cancelled: outside one the front screen would lose
        // its commands for a download it never started.
        if (s.serverScreen && s.currentScreen == s.serverScreen && ServerListScreen::S().isGetData)
          ServerListScreen::cancel();
        if (loginCurrent) onDisconnected();
      }
      ctl.isDisconnected.store(false);
    }
    if (ctl.isConnectionFail.load()) {
      plat::logInfo("connect fail");
      if (ctl.isMain.load()) {
        if (GameMidlet::session().isCompareIPConnect()) onConnectionFail();
      } else if (!Service::gI().reciveFromMainSession) {
        if (s.serverScreen && s.currentScreen == s.serverScreen && ServerListScreen::S().isGetData) {
          ServerListScreen::S().testConnect = 0;
          ServerListScreen::cancel();
        }
        if (loginCurrent) onConnectionFail();
      }
      ctl.isConnectionFail.store(false);
    }
    if (Main::S().isResume) {
      Main::S().isResume = false;
      if (s.currentDialog && s.currentDialog->left && s.currentDialog->left->actionListener)
        s.currentDialog->left->performAction();
    }
    if (GameScr::isCurrent() && !s.thongBaoTest.empty()) {
      s.xThongBaoTranslate += 2 * s.dir_;
      // The panel's "new" picture width joins this once the panel exists.
      if (s.xThongBaoTranslate < 61) {
        s.dir_ = 0;
        if (++tickWaitThongBao > kNoticeHoldSteps) {
          tickWaitThongBao = 0;
          s.thongBaoTest.clear();
        }
      }
    }
  } catch (const std::exception& e) {
    Cout::println(std::string("update error: ") + e.what());
  } catch (...) {
  }
}

// --- paint ------------------------------------------------------------------

void GameCanvas::paint(mGraphics& gr) {
  auto& s = S();
  try {
    if (s.currentScreen) s.currentScreen->paint(gr);
    gr.translate(-gr.getTranslateX(), -gr.getTranslateY());
    gr.setClip(0, 0, s.w, s.h);
    // Panels, the on-screen debug and the info toast paint here once they exist.
    if (s.currentDialog)
      s.currentDialog->paint(gr);
    else if (s.menu.showMenu)
      s.menu.paintMenu(gr);
    // Then the info lines, the play screen's yes/no pop-up, chat pop-ups and
    // hints paint here once they exist.
    const bool loading = s.isLoadingMap || MsgDlg::S().isContinueToLogin ||
                         ServerListScreen::S().waitToLogin || ServerListScreen::S().isWait;
    if (loading) {
      const int64_t t = now();
      if (!loadingOverlayOn) s.timeBreakLoading = t + kBreakLoadingMs;
      paintChangeMap(gr);
      // The login screen's own login timer joins this condition once it exists.
      if (s.timeLoading >= 1) {
        startWaitDlg();
        if (t - s.TIMEOUT >= 1000) {
          --s.timeLoading;
          Cout::println("[COUNT] == " + std::to_string(s.timeLoading));
          if (s.timeLoading == 0) s.timeLoading = 15;
          s.TIMEOUT = t;
        }
      }
      if (t >= s.timeBreakLoading) {
        s.timeBreakLoading = t + kBreakLoadingMs;
        if (GameScr::isCurrent()) {
          s.currentScreen->switchToMe();
        } else if (s.loginScr && s.currentScreen == s.loginScr) {
          resetToLoginScr = true;
        }
      }
    }
    loadingOverlayOn = loading;
    gr.translate(-gr.getTranslateX(), -gr.getTranslateY());
    // The top effect layer paints here once effects exist.
    if (GameScr::isCurrent() && !s.thongBaoTest.empty()) {
      const mFont* grey = mFont::S().tahoma_7_grey;
      const mFont* yellow = mFont::S().tahoma_7_yellow;
      const int fh = grey ? grey->getHeight() : 10;
      gr.setClip(60, s.h / 4, s.w - 120, fh + 2);
      if (grey) grey->drawString(gr, s.thongBaoTest, s.xThongBaoTranslate, s.h / 4 + 1, mFont::LEFT);
      if (yellow) yellow->drawString(gr, s.thongBaoTest, s.xThongBaoTranslate, s.h / 4, mFont::LEFT);
    }
    gr.setClip(0, 0, s.w, s.h);
    // The instance tab strip paints here, on top.
  } catch (const std::exception& e) {
    Cout::println(std::string("paint error: ") + e.what());
  } catch (...) {
  }
}

void GameCanvas::paintChangeMap(mGraphics& gr) {
  auto& s = S();
  gr.setColor(0x000000);
  gr.fillRect(0, 0, s.w, s.h);
  if (s.imgShuriken) {
    const int frame = (s.gameTick / 2) % 8;
    gr.drawRegion(s.imgShuriken, 0, frame * 16, 16, 16, mGraphics::TRANS_NONE, s.hw, s.hh - 10,
                  mGraphics::HCENTER | mGraphics::VCENTER);
  }
  if (const mFont* f = mFont::S().tahoma_7b_white)
    f->drawString(gr, mResources::S().PLEASEWAIT, s.hw, s.hh + 8, mFont::CENTER);
}

void GameCanvas::perform(int idAction, const std::any&) {
  if (idAction == kActionOK) {
    endDlg();
    ServerListScreen::S().isAutoConect = false;
    ServerListScreen::S().countDieConnect = 0;
  } else if (idAction == kActionQuit) {
    if (GameMidlet* m = GameMidlet::S().instance) m->exit();
  }
}

// --- keys -------------------------------------------------------------------

int GameCanvas::logicalKey(int keyCode) { return logicalKeyOf(keyCode); }

void GameCanvas::keyPressedz(int keyCode) {
  auto& s = S();
  s.lastTimePress = now();
  if ((keyCode >= 48 && keyCode <= 57) || (keyCode >= 65 && keyCode <= 122) || keyCode == 8 ||
      keyCode == 10 || keyCode == 13 || keyCode == 31 || keyCode == 32)
    s.keyAsciiPress = keyCode;
  mapKeyPress(keyCode);
}

void GameCanvas::mapKeyPress(int keyCode) {
  auto& s = S();
  if (s.currentDialog) {
    s.currentDialog->keyPress(keyCode);
    s.keyAsciiPress = 0;
  } else if (s.menu.showMenu) {
    s.keyAsciiPress = 0;  // the menu reads logical keys only; no typing into the screen below
  } else if (s.currentScreen) {
    s.currentScreen->keyPress(keyCode);
  }
  applyLogicalKey(keyCode, [&](int i) {
    s.keyHold[i] = true;
    s.keyPressed[i] = true;
  });
}

void GameCanvas::keyReleasedz(int keyCode) {
  S().keyAsciiPress = 0;
  mapKeyRelease(keyCode);
}

void GameCanvas::mapKeyRelease(int keyCode) {
  auto& s = S();
  applyLogicalKey(keyCode, [&](int i) {
    s.keyHold[i] = false;
    s.keyReleased[i] = true;
  });
}

void GameCanvas::clearKeyHold() {
  for (bool& k : S().keyHold) k = false;
}

void GameCanvas::clearKeyboardPressed() {
  for (bool& k : S().keyPressed) k = false;
}

void GameCanvas::clearKeyPressed() {
  clearKeyboardPressed();
  S().isPointerJustRelease = false;
}

// --- pointer ----------------------------------------------------------------

void GameCanvas::pointerPressed(int x, int y) {
  auto& s = S();
  s.isPointerJustDown = s.isPointerDown = s.isPointerClick = true;
  s.px = s.pxFirst = s.pxLast = x;
  s.py = s.pyFirst = s.pyLast = y;
  s.lastTimePress = now();
}

void GameCanvas::pointerDragged(int x, int y) {
  auto& s = S();
  if (std::abs(x - s.pxLast) > 9 || std::abs(y - s.pyLast) > 9) {
    s.isPointerDown = true;
    s.isPointerClick = false;
    s.isPointerMove = true;
  }
  s.px = x;
  s.py = y;
  s.curPos = (s.curPos + 1) % 4;
  s.arrPos[s.curPos] = Point{x, y};
}

void GameCanvas::pointerReleased(int x, int y) {
  auto& s = S();
  s.isPointerDown = false;
  s.isPointerJustRelease = true;
  s.isPointerMove = false;
  s.px = x;
  s.py = y;
  mScreen::S().keyTouch = -1;
}

void GameCanvas::pointerMouse(int x, int y) {
  S().pxMouse = x;
  S().pyMouse = y;
}

void GameCanvas::scrollMouse(int a) { S().pXYScrollMouse = a; }

void GameCanvas::clearAllPointerEvent() {
  auto& s = S();
  s.isPointerClick = s.isPointerJustRelease = s.isPointerDown = s.isPointerJustDown = false;
  // The play screen's pending touch target and drag flag are cleared here once it exists.
}

bool GameCanvas::isPointer(int x, int y, int w, int h) {
  auto& s = S();
  return s.px >= x && s.px <= x + w && s.py >= y && s.py <= y + h;
}

bool GameCanvas::isPointerHoldIn(int x, int y, int w, int h) {
  auto& s = S();
  if (!s.isPointerDown && !s.isPointerJustRelease) return false;
  return s.px >= x && s.px <= x + w && s.py >= y && s.py <= y + h;
}

bool GameCanvas::isMouseFocus(int x, int y, int w, int h) {
  auto& s = S();
  return s.pxMouse >= x && s.pxMouse <= x + w && s.pyMouse >= y && s.pyMouse <= y + h;
}

// --- dialogs ----------------------------------------------------------------

Command* GameCanvas::ownCommand(std::unique_ptr<Command> cmd) {
  dlgCommands_.push_back(std::move(cmd));
  return dlgCommands_.back().get();
}

namespace {
GameCanvas& canvas() {
  GameCanvas* c = GameCanvas::S().instance;
  if (!c) throw std::logic_error("dialog asked for before the canvas exists");
  return *c;
}
}  // namespace

// Each standard dialog gets fresh commands; the previous dialog's stay alive one dialog
// longer, because the action that opens this dialog may be running on one of them.
void GameCanvas::newDialogCommands() {
  oldDlgCommands_ = std::move(dlgCommands_);
  dlgCommands_.clear();
}

void GameCanvas::startOKDlg(const std::string& info) {
  GameCanvas& c = canvas();
  // The on-screen keyboard closes here once it exists.
  c.newDialogCommands();
  Command* ok = c.ownCommand(std::make_unique<Command>(mResources::S().OK, &c, kActionOK, std::any{}));
  c.msgdlg_->setInfo(info, nullptr, ok, nullptr);
  c.msgdlg_->isWait = false;
  S().currentDialog = c.msgdlg_.get();
}

void GameCanvas::startOKDlg(const std::string& info, bool) { startWaitDlg(info); }

void GameCanvas::startWaitDlg(const std::string& info) {
  GameCanvas& c = canvas();
  c.newDialogCommands();
  Command* cancel =
      c.ownCommand(std::make_unique<Command>(mResources::S().CANCEL, &c, kActionOK, std::any{}));
  c.msgdlg_->setInfo(info, nullptr, cancel, nullptr);
  S().currentDialog = c.msgdlg_.get();
  c.msgdlg_->isWait = true;
}

void GameCanvas::startWaitDlg() { S().isLoadingMap = true; }

void GameCanvas::startOK(const std::string& info, int actionID, const std::any& p) {
  GameCanvas& c = canvas();
  c.newDialogCommands();
  Command* ok = c.ownCommand(std::make_unique<Command>(mResources::S().OK, &c, actionID, p));
  c.msgdlg_->setInfo(info, nullptr, ok, nullptr);
  c.msgdlg_->show();
}

void GameCanvas::startYesNoDlg(const std::string& info, Command* cmdYes, Command* cmdNo) {
  GameCanvas& c = canvas();
  c.msgdlg_->setInfo(info, cmdYes, nullptr, cmdNo);
  c.msgdlg_->show();
}

void GameCanvas::startYesNoDlg(const std::string& info, int iYes, const std::any& pYes, int iNo,
                               const std::any& pNo) {
  GameCanvas& c = canvas();
  c.newDialogCommands();
  auto& r = mResources::S();
  Command* yes = c.ownCommand(std::make_unique<Command>(r.YES, &c, iYes, pYes));
  Command* mid = c.ownCommand(std::make_unique<Command>("", &c, iYes, pYes));
  Command* no = c.ownCommand(std::make_unique<Command>(r.NO, &c, iNo, pNo));
  c.msgdlg_->setInfo(info, yes, mid, no);
  c.msgdlg_->show();
}

void GameCanvas::endDlg() {
  auto& s = S();
  if (s.inputDlg) s.inputDlg->tfInput.maxTextLenght = 500;
  s.currentDialog = nullptr;
  // The info toast hides here once it exists.
}

bool GameCanvas::isWaiting() {
  auto& s = S();
  const bool waitText = s.msgdlg && s.currentDialog == s.msgdlg && !s.msgdlg->info.empty() &&
                        s.msgdlg->text == mResources::S().PLEASEWAIT;
  return waitText || s.isLoadingMap || MsgDlg::S().isContinueToLogin;
}

void GameCanvas::startserverThongBao(const std::string& msg) {
  auto& s = S();
  s.thongBaoTest = msg;
  s.dir_ = -1;
  s.xThongBaoTranslate = s.w - 60;
}

// --- connecting -------------------------------------------------------------

void GameCanvas::connect() {
  ISession& session = GameMidlet::session();
  if (session.isConnected()) return;
  session.connect(GameMidlet::S().IP, GameMidlet::S().PORT);
}

void GameCanvas::connect2() {
  ISession& session = GameMidlet::session2();
  if (session.isConnected()) return;
  auto& m = GameMidlet::S();
  Cout::println("IP2= " + m.IP2 + " PORT 2= " + std::to_string(m.PORT2));
  session.connect(m.IP2, m.PORT2);
}

void GameCanvas::onDisconnected() {
  auto& s = S();
  Controller& ctl = Controller::gI();
  ctl.isConnectionFail.store(false);
  s.isResume = true;
  GameMidlet::session().clearSendingMessage();
  GameMidlet::session2().clearSendingMessage();
  GameMidlet::session().close();
  GameMidlet::session2().close();
  if (ctl.isLoadingData) {
    // The resource download decides what a lost connection means (download retry plugs in here).
    ctl.isDisconnected.store(false);
    return;
  }
  if (s.serverScreen && s.currentScreen == s.serverScreen) endDlg();
  s.isLoadingMap = false;
  if (ctl.isMain.load()) ServerListScreen::S().testConnect = 0;
  resetToLoginScr = true;
  startOKDlg(mResources::S().maychutathoacmatsong);
  mSystem::endKey();
}

void GameCanvas::onConnectionFail() {
  auto& s = S();
  auto& list = ServerListScreen::S();
  if (s.currentScreen == &SplashScr::instance()) {
    // Back to server 0 of the built-in list. The choice is stored first so the reparse
    // connects to it once, with its own port.
    Rms::saveRMSInt("svselect", 0);
    if (!ServerListScreen::GetServerList(list.linkDefault) && ServerListScreen::isServerIndex(0)) {
      list.ipSelect = 0;
      GameMidlet::S().IP = list.address[0];
      GameMidlet::S().PORT = ServerListScreen::endpointPort(list.port[0]);
      connect();
    }
    list.hasConnected[0] = true;
    return;
  }
  GameMidlet::session().clearSendingMessage();
  GameMidlet::session2().clearSendingMessage();
  list.isWait = false;
  Controller& ctl = Controller::gI();
  if (ctl.isLoadingData) {
    // The download retry takes over here (resource download).
    ctl.isConnectionFail.store(false);
    return;
  }
  s.isResume = true;
  MsgDlg::S().isContinueToLogin = false;
  if (s.loginScr)
    resetToLoginScr = true;
  else
    LoginScr::getOrCreate();
  if (ServerListScreen::isServerIndex(list.ipSelect)) LoginScr::S().serverName = list.nameServer[list.ipSelect];
  if (s.serverScreen && s.currentScreen == s.serverScreen) {
    endDlg();
    list.loadScreen = true;
    s.serverScreen->switchToMe();
  } else {
    list.countDieConnect = 0;
  }
  s.isLoadingMap = false;
  if (ctl.isMain.load()) list.testConnect = 0;
  mSystem::endKey();
}

void GameCanvas::doResetToLoginScr(mScreen* screen) {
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
  guard("controller", [] { Controller::gI().isStopReadMessage = false; });
  guard("camera", [] {
    GameScr::S().cmx = 100;
    GameScr::S().isPaint = true;
  });
  guard("sessions", [] {
    GameMidlet::session().close();
    GameMidlet::session2().close();
  });
  guard("switch", [screen] {
    if (screen) screen->switchToMe();
  });
  auto& list = ServerListScreen::S();
  list.countDieConnect = 0;
  list.testConnect = -1;
  list.loadScreen = true;
  list.isAutoConect = true;
}

// --- scenery ----------------------------------------------------------------

void GameCanvas::loadBG(int typeBG) {
  auto& s = S();
  if (typeBG < 0 || typeBG >= assets::kBgTypes) typeBG = 0;
  const SceneryType& t = kScenery[static_cast<size_t>(typeBG)];
  s.typeBg = typeBG;
  s.isLoadBGok = false;
  // Pictures come from the packaged resources (the map asset cache takes this over later).
  const auto load = [](const std::string& name) -> ImagePtr {
    try {
      return Image::createImage(name);
    } catch (const std::exception& e) {
      plat::logWarn(e.what());
      return nullptr;
    }
  };
  for (int i = 0; i < kBgLayers; ++i) {
    s.imgBG[i] = load(assets::bgLayer(typeBG, i));
    s.layerSpeed[i] = t.speed[i];
    s.moveX[i] = 0;
    s.moveXSpeed[i] = t.driftSpeed[i];
    s.yb[i] = t.bottom[i];
    s.colorTop[i] = i == 0 ? t.colorSky : -1;
    s.colorBotton[i] = t.colorBottom[i];
  }
  s.transY = t.transY;
  s.imgSun.clear();
  if (t.sun >= 0) s.imgSun.push_back(load(assets::sun(t.sun)));
  s.imgCaycot = t.caycot ? load(std::string(assets::kCayCot.name)) : nullptr;
  // Background effects of the type are added here once they exist.
  s.isLoadBGok = true;
}

void GameCanvas::paintBackgroundtLayer(mGraphics& gr, int layer, int deltaY, int colorTop,
                                       int colorBotton) {
  auto& s = S();
  const ImagePtr& img = s.imgBG[layer];
  if (!img) return;
  const int iw = std::max(1, img->getWidth());
  const int ih = img->getHeight();
  const int speed = s.layerSpeed[layer];
  const auto& cam = GameScr::S();
  const int y = s.h - s.yb[layer] - ih + deltaY - (cam.cmy >> speed);
  if (colorTop != -1 && y > 0) {
    gr.setColor(colorTop);
    gr.fillRect(0, 0, s.w, y);
  }
  int shift = ((cam.cmx + s.moveX[layer]) >> speed) % iw;
  if (shift < 0) shift += iw;
  for (int x = -shift; x < s.w; x += iw) gr.drawImage(img, x, y, 0);
  if (colorBotton != -1 && y + ih < s.h) {
    gr.setColor(colorBotton);
    gr.fillRect(0, y + ih, s.w, s.h - (y + ih));
  }
}

void GameCanvas::paintBGGameScr(mGraphics& gr) {
  auto& s = S();
  if (!s.isLoadBGok) {
    gr.setColor(0x000000);
    gr.fillRect(0, 0, s.w, s.h);
    return;
  }
  if (s.isLoadingMap) return;
  if (ModFunc::GI().GiamDungLuong) {
    gr.setColor(ModFunc::GetColor());
    gr.fillRect(0, 0, s.w, s.h);
    return;
  }
  const auto& cam = GameScr::S();
  // The scenery is a function of these alone: while none changes, the layers painted last
  // time are copied instead of painted again (they move a pixel every few steps at most).
  std::vector<int64_t> key = {s.typeBg, s.w, s.h, mGraphics::S().zoomLevel, s.transY,
                              cam.cmx >> (s.layerSpeed[0] + 1)};
  std::vector<ImagePtr> pictures(s.imgBG.begin(), s.imgBG.end());
  for (int i = 0; i < kBgLayers; ++i) {
    const int speed = s.layerSpeed[i];
    key.insert(key.end(), {(cam.cmx + s.moveX[i]) >> speed, cam.cmy >> speed, speed, s.yb[i], s.colorTop[i],
                           s.colorBotton[i]});
  }
  pictures.insert(pictures.end(), s.imgSun.begin(), s.imgSun.end());
  pictures.push_back(s.imgCaycot);
  gr.paintCachedLayer("scenery", key, pictures, [this, &s, &cam](mGraphics& g) {
    g.setColor(s.colorTop[0] != -1 ? s.colorTop[0] : 0);
    g.fillRect(0, 0, s.w, s.h);
    for (int i = 0; i < kBgLayers; ++i) {
      paintBackgroundtLayer(g, i, s.transY, s.colorTop[i], s.colorBotton[i]);
      if (i == 0) {
        // Suns sit behind every layer but the farthest.
        int sx = s.w - 70;
        for (const ImagePtr& sun : s.imgSun) {
          if (!sun) continue;
          g.drawImage(sun, sx - (cam.cmx >> (s.layerSpeed[0] + 1)) % 40,
                      24 + s.transY - (cam.cmy >> s.layerSpeed[0]), mGraphics::HCENTER | mGraphics::VCENTER);
          sx -= 90;
        }
      }
      if (i == 2 && s.imgCaycot) {
        // Tall trees stand between the middle and the nearest layer, one per layer tile.
        const int speed = s.layerSpeed[2];
        const int iw = assets::kBgLayerW;
        int shift = ((cam.cmx + s.moveX[2]) >> speed) % iw;
        if (shift < 0) shift += iw;
        const int baseY = s.h - s.yb[2] + s.transY - (cam.cmy >> speed);
        for (int x = -shift + 180; x - iw < s.w; x += iw)
          g.drawImage(s.imgCaycot, x - iw, baseY, mGraphics::LEFT | mGraphics::BOTTOM);
      }
    }
  });
}

}  // namespace rs
