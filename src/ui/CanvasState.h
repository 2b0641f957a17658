// What the canvas of one client instance holds that every screen and widget reads: the
// logical screen size, the current screen and overlays, key and pointer state, the step
// counters and the display flags. The host's GameCanvas fills it; nothing here acts.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "base/ClientInstance.h"
#include "ui/Image.h"
#include "ui/Menu.h"

namespace rs {

class mScreen;
class Dialog;
class MsgDlg;
class InputDlg;
class IActionListener;

struct Point {
  int x = 0, y = 0;
};

class CanvasState {
 public:
  static constexpr int kKeys = 30;
  // The canvas actions: close the standard dialog, quit the game.
  static constexpr int kActionOK = 8882;
  static constexpr int kActionQuit = 8885;

  struct Statics {
    // Logical screen size and its fractions.
    int w = 0, h = 0, hw = 0, hh = 0;
    int wd3 = 0, hd3 = 0, w2d3 = 0, h2d3 = 0, w3d4 = 0, h3d4 = 0, wd6 = 0, hd6 = 0;

    // Screens and overlays (not owned here).
    mScreen* currentScreen = nullptr;
    Dialog* currentDialog = nullptr;
    MsgDlg* msgdlg = nullptr;
    InputDlg* inputDlg = nullptr;
    // The pop-up command menu (CanvasState::S().menu.startAt(commands, pos)).
    Menu menu;
    // Who performs the canvas actions (8882 close the dialog, 8885 quit): the host's canvas.
    IActionListener* listener = nullptr;
    // Shared screens, owned by their subsystems once they exist.
    mScreen* serverScreen = nullptr;
    mScreen* serverScr = nullptr;
    mScreen* loginScr = nullptr;
    mScreen* chooseCharScr = nullptr;
    mScreen* registerScr = nullptr;
    mScreen* adsScr = nullptr;
    // The orb mini-game screen, once it exists.
    mScreen* crackBallScr = nullptr;
    // The play screen, once it exists.
    mScreen* gameScr = nullptr;

    // Keys, by logical index.
    bool keyPressed[kKeys] = {};
    bool keyReleased[kKeys] = {};
    bool keyHold[kKeys] = {};
    int keyAsciiPress = 0;
    int64_t lastTimePress = 0;

    // Pointer, logical pixels.
    bool isPointerDown = false, isPointerClick = false, isPointerJustRelease = false;
    bool isPointerMove = false, isPointerJustDown = false;
    int px = 0, py = 0, pxFirst = 0, pyFirst = 0, pxLast = 0, pyLast = 0;
    int pxMouse = 0, pyMouse = 0;
    int pXYScrollMouse = 0;
    std::array<Point, 4> arrPos{};
    int curPos = 0;

    // Timing.
    int gameTick = 0;
    int taskTick = 0;
    int64_t timeNow = 0;
    bool isEff1 = false, isEff2 = false;
    int64_t timeTickEff1 = 0, timeTickEff2 = 0;
    int fps = 0, max = 0, up = 0, upmax = 0;

    // Server notice ticker.
    std::deque<std::string> messageServer;
    std::string thongBaoTest;  // empty: none on show
    int xThongBaoTranslate = 0;
    int dir_ = -1;

    // Title banners by character id: "banner id,b".
    std::map<int32_t, std::string> danhHieu;

    // Loading overlay.
    int timeLoading = 15;
    int64_t TIMEOUT = 0;
    int64_t timeBreakLoading = 0;

    // Flags.
    bool isTouch = false;
    bool isTouchControl = false, isTouchControlSmallScreen = false, isTouchControlLargeScreen = false;
    bool bRun = true;
    bool isPlaySound = true;
    bool lowGraphic = false;
    bool isMoveNumberPad = true;
    bool isLoading = false;
    bool isResume = false;
    bool isFocusPanel2 = false;
    int clearOldData = 0;
    // Set after the UI texts are (re)loaded; whoever depends on them rebuilds.
    bool isLoadRes = false;
    // The player's character is attacking (direction keys and fire then clear all keys).
    bool isCharAttacking = false;
    // The chat input line is open.
    bool isChatOpen = false;
    // The map or the flow is loading (the loading overlay is up).
    bool isLoadingMap = false;

    // Shared pictures.
    ImagePtr imgShuriken, imgClear;
    std::array<ImagePtr, 3> imgBorder{};
    int borderConnerW = 0, borderConnerH = 0, borderCenterW = 0, borderCenterH = 0;
    // The icon the background effects draw water with (-1: none yet).
    int id_water1 = -1;
  };
  static Statics& S() { return per<Statics>(); }

  // Sets the logical size and its fractions.
  static void setSize(int w, int h);

  static void clearKeyHold();
  static void clearKeyPressed();
  static void clearKeyboardPressed();
  // Releases every held key and pointer state.
  static void endKey();
  static void clearAllPointerEvent();
  static bool isPointer(int x, int y, int w, int h);
  static bool isPointerHoldIn(int x, int y, int w, int h);
  static bool isMouseFocus(int x, int y, int w, int h);
  // Whether `screen` is the current screen.
  static bool isCurrent(const mScreen* screen);
  // Performs a canvas action (kActionOK, kActionQuit) as its commands would.
  static void performCanvasAction(int idAction);
};

}  // namespace rs
