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
#include "screens/ConnectionFlow.h"
#include "ui/Dialogs.h"
#include "ui/Scenery.h"
#include "ui/SmallImage.h"
#include "base/mSystem.h"
#include "net/ISession.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "requests/Service.h"
#include "resources/ResourceDownload.h"
#include "screens/LoginScr.h"
#include "screens/ServerListScreen.h"
#include "screens/ServerScr.h"
#include "screens/SplashScr.h"
#include "content/AssetNames.h"
#include "ui/Dialog.h"
#include "ui/InputDlg.h"
#include "ui/MsgDlg.h"
#include "ui/Paint.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "world/GameScr.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "ui/Scenery.h"

namespace rs {

namespace {

constexpr int64_t kEff1Ms = 780;
constexpr int64_t kEff2Ms = 7800;
constexpr int kTickWrap = 10000;
constexpr int64_t kIdleMs = 20000;
constexpr int64_t kBreakLoadingMs = 30000;
constexpr int kNoticeHoldSteps = 150;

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
  auto& c = CanvasState::S();
  return c.crackBallScr && c.currentScreen == c.crackBallScr;
}

void clearAllKeys() {
  CanvasState::clearKeyHold();
  CanvasState::clearKeyboardPressed();
}

// Applies `set` to the logical key of `code` under the screen rules; false when the code
// sets nothing.
template <class Set>
void applyLogicalKey(int code, Set set) {
  const int index = logicalKeyOf(code);
  if (index < 0) return;
  auto& c = CanvasState::S();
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
  const std::string& version = mSystem::S().VERSION;
  CanvasState::S().clearOldData = Rms::loadRMSInt(version);
  if (CanvasState::S().clearOldData != 1) {
    if (Main* m = Main::S().main) m->doClearRMS();
    Rms::saveRMSInt(version, 1);
  }
  Main::dropDataOfOtherZoom();
  initGame();
}

GameCanvas::~GameCanvas() {
  auto& s = CanvasState::S();
  if (s.listener == this) s.listener = nullptr;
  if (MotherCanvas* mc = MotherCanvas::S().instance; mc && mc->tCanvas == this) mc->tCanvas = nullptr;
}

void GameCanvas::initGame() {
  auto& s = CanvasState::S();
  MotherCanvas* mc = MotherCanvas::S().instance;
  if (mc) mc->tCanvas = this;
  CanvasState::setSize(mc ? mc->getWidthz() : 0, mc ? mc->getHeightz() : 0);
  s.isTouch = true;
  s.isTouchControl = s.w >= 240;
  s.isTouchControlSmallScreen = s.w < 320;
  s.isTouchControlLargeScreen = s.w >= 320;
  // The dialogs below show fixed texts.
  mResources::loadLanguague(static_cast<int8_t>(mSystem::S().LANGUAGE));
  s.listener = this;
  Dialogs::gI().init();
  if (s.h <= 160) {
    Paint::S().hTab = 15;
    mScreen::S().cmdH = 17;
  }
  GameScr::S().d = std::max(s.w, s.h) + 20;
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
  // Fixed-point tables, the panel width and the character ids plug in here.
  SmallImage::loadBigImage();
  SmallImage::S().requestIcon = [](int id) { Service::gI().requestIcon(id); };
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
  auto& s = CanvasState::S();
  try {
    ResourceDownload::updateResourceProgress();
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
        Dialogs::startOKDlg(mResources::S().maychutathoacmatsong);
      s.gameTick = 0;
    }
    Scenery::gI().update();
    // The tab strip's pointer hold skips this input block once the strip exists.
    if (s.currentScreen) {
      // The loading overlay covers everything: what was pressed under it reaches nothing.
      if (ConnectionFlow::isLoadingOverlayUp()) {
        CanvasState::clearKeyPressed();
        CanvasState::clearKeyHold();
        CanvasState::clearAllPointerEvent();
      }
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
    ConnectionFlow::gI().update();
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
  auto& s = CanvasState::S();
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
    const bool loading = ConnectionFlow::isLoadingOverlayUp();
    if (loading) {
      const int64_t t = now();
      if (!loadingOverlayOn) s.timeBreakLoading = t + kBreakLoadingMs;
      paintChangeMap(gr);
      // The login screen's own login timer joins this condition once it exists.
      if (s.timeLoading >= 1) {
        Dialogs::startWaitDlg();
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
          ConnectionFlow::gI().resetToLoginScr = true;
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
  auto& s = CanvasState::S();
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
  if (idAction == CanvasState::kActionOK) {
    Dialogs::endDlg();
    ServerListScreen::S().isAutoConect = false;
    ServerListScreen::S().countDieConnect = 0;
  } else if (idAction == CanvasState::kActionQuit) {
    if (GameMidlet* m = GameMidlet::S().instance) m->exit();
  } else if (idAction == ResourceDownload::kActionRetry || idAction == ResourceDownload::kActionCancel) {
    ResourceDownload::perform(idAction);
  }
}

// --- keys -------------------------------------------------------------------

int GameCanvas::logicalKey(int keyCode) { return logicalKeyOf(keyCode); }

void GameCanvas::keyPressedz(int keyCode) {
  auto& s = CanvasState::S();
  s.lastTimePress = now();
  if ((keyCode >= 48 && keyCode <= 57) || (keyCode >= 65 && keyCode <= 122) || keyCode == 8 ||
      keyCode == 10 || keyCode == 13 || keyCode == 31 || keyCode == 32)
    s.keyAsciiPress = keyCode;
  mapKeyPress(keyCode);
}

void GameCanvas::mapKeyPress(int keyCode) {
  auto& s = CanvasState::S();
  if (ConnectionFlow::isLoadingOverlayUp()) {
    s.keyAsciiPress = 0;  // nothing under the loading overlay takes a key
  } else if (s.currentDialog) {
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
  CanvasState::S().keyAsciiPress = 0;
  mapKeyRelease(keyCode);
}

void GameCanvas::mapKeyRelease(int keyCode) {
  auto& s = CanvasState::S();
  applyLogicalKey(keyCode, [&](int i) {
    s.keyHold[i] = false;
    s.keyReleased[i] = true;
  });
}

// --- pointer ----------------------------------------------------------------

void GameCanvas::pointerPressed(int x, int y) {
  auto& s = CanvasState::S();
  s.isPointerJustDown = s.isPointerDown = s.isPointerClick = true;
  s.px = s.pxFirst = s.pxLast = x;
  s.py = s.pyFirst = s.pyLast = y;
  s.lastTimePress = now();
}

void GameCanvas::pointerDragged(int x, int y) {
  auto& s = CanvasState::S();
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
  auto& s = CanvasState::S();
  s.isPointerDown = false;
  s.isPointerJustRelease = true;
  s.isPointerMove = false;
  s.px = x;
  s.py = y;
  mScreen::S().keyTouch = -1;
}

void GameCanvas::pointerMouse(int x, int y) {
  CanvasState::S().pxMouse = x;
  CanvasState::S().pyMouse = y;
}

void GameCanvas::scrollMouse(int a) { CanvasState::S().pXYScrollMouse = a; }





void GameCanvas::startserverThongBao(const std::string& msg) {
  auto& s = CanvasState::S();
  s.thongBaoTest = msg;
  s.dir_ = -1;
  s.xThongBaoTranslate = s.w - 60;
}

}  // namespace rs
