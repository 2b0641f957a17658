// The canvas of one client instance: key and pointer state, the current screen and
// overlays, the standard dialogs, the per-step update and the paint order.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "ui/Command.h"
#include "ui/IActionListener.h"
#include "ui/Image.h"
#include "ui/Menu.h"

namespace rs {

class mGraphics;
class mScreen;
class Dialog;
class MsgDlg;
class InputDlg;
class SplashScr;

struct Point {
  int x = 0, y = 0;
};

class GameCanvas : public IActionListener {
 public:
  static constexpr int kKeys = 30;
  // Scenery layers of one background type, far to near.
  static constexpr int kBgLayers = 4;

  struct Statics {
    // Logical screen size and its fractions.
    int w = 0, h = 0, hw = 0, hh = 0;
    int wd3 = 0, hd3 = 0, w2d3 = 0, h2d3 = 0, w3d4 = 0, h3d4 = 0, wd6 = 0, hd6 = 0;

    // Screens and overlays (not owned here).
    mScreen* currentScreen = nullptr;
    Dialog* currentDialog = nullptr;
    MsgDlg* msgdlg = nullptr;
    InputDlg* inputDlg = nullptr;
    // The pop-up command menu (GameCanvas::S().menu.startAt(commands, pos)).
    Menu menu;
    GameCanvas* instance = nullptr;
    // Shared screens, owned by their subsystems once they exist.
    mScreen* serverScreen = nullptr;
    mScreen* serverScr = nullptr;
    mScreen* loginScr = nullptr;
    mScreen* chooseCharScr = nullptr;
    mScreen* registerScr = nullptr;
    mScreen* adsScr = nullptr;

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
    // The orb mini-game screen, once it exists.
    mScreen* crackBallScr = nullptr;
    // The map or the flow is loading (the loading overlay is up).
    bool isLoadingMap = false;

    // Shared pictures.
    ImagePtr imgShuriken, imgClear;
    std::array<ImagePtr, 3> imgBorder{};
    int borderConnerW = 0, borderConnerH = 0, borderCenterW = 0, borderCenterH = 0;

    // Scenery.
    int typeBg = -1;
    bool isLoadBGok = false;
    std::array<ImagePtr, kBgLayers> imgBG{};
    std::array<int, kBgLayers> layerSpeed{}, moveX{}, moveXSpeed{}, yb{}, colorTop{},
        colorBotton{};
    int transY = 0;
    std::vector<ImagePtr> imgSun;
    ImagePtr imgCaycot;
    // The icon the background effects draw water with (-1: none yet).
    int id_water1 = -1;
  };
  static Statics& S() { return per<Statics>(); }

  GameCanvas();
  ~GameCanvas() override;
  GameCanvas(const GameCanvas&) = delete;
  GameCanvas& operator=(const GameCanvas&) = delete;

  // --- instance fields ---
  std::unique_ptr<mGraphics> g;
  int64_t timefps = 0, timeup = 0;
  int tickWaitThongBao = 0;
  bool isPaintCarret = false;
  int longTime = 0, count = 0, timeOut = 0;
  bool resetToLoginScr = false;
  // The loading overlay was up at the last paint (its 30 s break-out starts when it appears).
  bool loadingOverlayOn = false;

  void initGame();
  void update();
  void paint(mGraphics& g);
  void perform(int idAction, const std::any& p) override;

  // --- key entry ---
  void keyPressedz(int keyCode);
  void keyReleasedz(int keyCode);
  void mapKeyPress(int keyCode);
  void mapKeyRelease(int keyCode);
  // The logical key of a key code, or -1.
  static int logicalKey(int keyCode);
  static void clearKeyHold();
  static void clearKeyPressed();
  static void clearKeyboardPressed();

  // --- pointer entry ---
  void pointerPressed(int x, int y);
  void pointerDragged(int x, int y);
  void pointerReleased(int x, int y);
  void pointerMouse(int x, int y);
  void scrollMouse(int a);
  static void clearAllPointerEvent();
  static bool isPointer(int x, int y, int w, int h);
  static bool isPointerHoldIn(int x, int y, int w, int h);
  static bool isMouseFocus(int x, int y, int w, int h);

  // --- dialogs ---
  static void startOKDlg(const std::string& info);
  static void startOKDlg(const std::string& info, bool isError);
  static void startWaitDlg(const std::string& info);
  static void startWaitDlg();
  static void startOK(const std::string& info, int actionID, const std::any& p);
  static void startYesNoDlg(const std::string& info, Command* cmdYes, Command* cmdNo);
  static void startYesNoDlg(const std::string& info, int iYes, const std::any& pYes, int iNo,
                            const std::any& pNo);
  static void endDlg();
  static bool isWaiting();
  void startserverThongBao(const std::string& msg);

  // --- connecting ---
  static void connect();
  static void connect2();
  void onDisconnected();
  void onConnectionFail();
  void doResetToLoginScr(mScreen* screen);

  // --- scenery ---
  void loadBG(int typeBG);
  void paintBGGameScr(mGraphics& g);
  // colorTop / colorBotton of -1: no band above / below the layer.
  void paintBackgroundtLayer(mGraphics& g, int layer, int deltaY, int colorTop, int colorBotton);
  void paintChangeMap(mGraphics& g);

 private:
  // Commands of the standard dialogs: made per dialog, kept one dialog longer so a command
  // that opens the next dialog from its own action is still alive when it returns.
  void newDialogCommands();
  Command* ownCommand(std::unique_ptr<Command> cmd);
  std::unique_ptr<MsgDlg> msgdlg_;
  std::vector<std::unique_ptr<Command>> dlgCommands_, oldDlgCommands_;
};

}  // namespace rs
