/*
 * Drives the client's host layer on an offscreen display and checks the state it leaves behind. A
 * test that needs client state makes an instance, enters it through InstanceScope and only then
 * builds a Main, because the S() and gI() accessors answer for the instance in scope. From there
 * fixedUpdate advances the logic and onGUI samples input and paints. Session callbacks only raise
 * event flags, and the next fixedUpdate turns them into dialogs and screen changes, so those tests
 * step once between cause and check. Time comes from a manual clock, which makes the delays exact.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "automation/ModFunc.h"
#include "base/ClientInstance.h"
#include "base/Cout.h"
#include "host/GameCanvas.h"
#include "host/GameMidlet.h"
#include "host/Main.h"
#include "screens/ConnectionFlow.h"
#include "store/Rms.h"
#include "host/TabMn.h"
#include "ui/MsgDlg.h"
#include "ui/mScreen.h"
#include "base/mSystem.h"
#include "net/IMessageHandler.h"
#include "net/ISession.h"
#include "net/Session_ME.h"
#include "net/Session_ME2.h"
#include "platform/Clock.h"
#include "platform/backend.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/Thread.h"
#include "protocol/Controller.h"
#include "screens/SplashScr.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "world/GameScr.h"
#include "../support/HeadlessClient.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "net/Sessions.h"
#include "ui/Scenery.h"
#include "../support/MadeInstance.h"

namespace rs {
namespace {

constexpr int kDeviceW = 800, kDeviceH = 480;
// Spelled out rather than taken from mResources, so these checks compare the dialog with a fixed
// text.
const char* const kLost = "Máy chủ tắt hoặc mất sóng";

// A screen that records what reached it.
struct RecordingScreen : mScreen {
  std::vector<int> keys;
  int updates = 0, unloads = 0;
  void keyPress(int code) override { keys.push_back(code); }
  void update() override { ++updates; }
  void unLoad() override { ++unloads; }
};

// A session that reports a failure for an address other than the one last asked for.
struct StaleFailSession : ISession {
  // Nothing is reported while this is null, so a test has to set the handler before it connects.
  IMessageHandler* handler = nullptr;
  bool isMain = true;
  void sendMessage(std::unique_ptr<Message>) override {}
  void setHandler(IMessageHandler* h) override { handler = h; }
  // Fails inside the call itself and ignores both arguments. Since the address asked for is not
  // recorded anywhere, the failure cannot be matched to the current request, which is what the
  // stale case needs.
  void connect(const std::string&, int) override {
    if (handler) handler->onConnectionFail(isMain);
  }
  bool isConnected() const override { return false; }
  void close() override {}
  void update() override {}
  void clearSendingMessage() override {}
  bool isCompareIPConnect() const override { return false; }
  void setMainSession(bool m) override { isMain = m; }
};

// The store directory dir_ and the offscreen display_ used below are inherited from the base
// fixture, which gets the device size here.
class HostTest : public test::HeadlessDisplayTest {
 protected:
  HostTest() : HeadlessDisplayTest("rs_host", kDeviceW, kDeviceH) {}

  // Computed instead of written as a number, so the stored-zoom cases hold for whatever zoom
  // chooseZoom picks for this display size.
  static int zoom() { return mGraphics::chooseZoom(kDeviceW, kDeviceH, true); }

  // Moves only when a test calls advance, so 499 ms and 500 ms can be told apart without waiting.
  plat::ManualClock clock_;
};

TEST_F(HostTest, CanvasAndSplashAppearOnTheTenthFixedStep) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  // Nine steps stop just short of the one that builds the canvas. updateCount is still 0 here, so
  // the waiting steps are not counted as updates; the tenth brings it to 1.
  start(m, 9);
  EXPECT_EQ(GameMidlet::S().gameCanvas, nullptr);
  EXPECT_EQ(CanvasState::S().currentScreen, nullptr);
  EXPECT_EQ(m.updateCount, 0);
  m.fixedUpdate();
  ASSERT_NE(GameMidlet::S().gameCanvas, nullptr);
  EXPECT_EQ(CanvasState::S().currentScreen, &SplashScr::instance());
  EXPECT_EQ(m.updateCount, 1);
  EXPECT_EQ(Main::S().main, &m);
  EXPECT_GT(CanvasState::S().w, 0);
  // The larger canvas side plus 20: a canvas of 400 by 240 would give 420.
  EXPECT_EQ(GameScr::S().d, std::max(CanvasState::S().w, CanvasState::S().h) + 20);
  // The sessions got the instance's handler; the secondary one reports as secondary.
  ASSERT_EQ(&Sessions::main(), &Session_ME::gI());
  ASSERT_EQ(&Sessions::second(), &Session_ME2::gI());
  EXPECT_EQ(Session_ME::gI().handler(), &Controller::gI());
  EXPECT_EQ(Session_ME2::gI().handler(), &Controller::gI());
  EXPECT_TRUE(Session_ME::gI().isMainSession());
  EXPECT_FALSE(Session_ME2::gI().isMainSession());

  // A second host of the running instance steps aside and activates the instance's tab.
  test::MadeInstance other(1);
  {
    InstanceScope s2(other);
    Main first;
    start(first);
    // Selects the wrong tab on purpose. Instance 1 belongs to Tab2, so the later check shows that
    // the second host's onCreate really switched the tab and did not just find it right.
    TabMn::setTab(TabMn::Tab1);
    Main second;
    second.onCreate();
    EXPECT_TRUE(second.isDestroyed());
    EXPECT_EQ(TabMn::tab(), TabMn::Tab2);
    // A destroyed host must ignore steps: its count stays 0 and the first host remains the
    // registered one.
    second.fixedUpdate();
    EXPECT_EQ(second.count, 0);
    EXPECT_EQ(Main::S().main, &first);
  }
}

TEST_F(HostTest, SplashWithoutConnectionReportsTheLostServer) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  // A stored server choice: the splash connects instead of opening the server chooser.
  Rms::saveRMSInt("svselect", 0);
  // The tenth step already counted one splash step.
  for (int i = 0; i < SplashScr::kHandOverStep - 2; ++i) m.fixedUpdate();
  // One splash step from start plus kHandOverStep - 2 from the loop makes kHandOverStep - 1, the
  // last step on which no dialog may show.
  EXPECT_EQ(SplashScr::S().splashScrStat, SplashScr::kHandOverStep - 1);
  EXPECT_EQ(CanvasState::S().currentDialog, nullptr);
  // The splash reports the loss and the canvas reacts within the same step.
  m.fixedUpdate();
  ASSERT_NE(CanvasState::S().currentDialog, nullptr);
  EXPECT_EQ(CanvasState::S().msgdlg->text, kLost);
}

struct WipeCase {
  const char* name;
  int languageVersion;  // -1: absent
  bool versionDone;     // the record named after the version holds 1
  int lastZoom;         // -2: the current zoom, -1: absent
  bool wiped;
};

TEST_F(HostTest, StoreIsWipedOnceForANewVersionOrAForeignLayout) {
  // Two separate rules are mixed here. A stored languageVersion other than 2 wipes the store
  // whatever else holds, while an absent one does not. A version without its own record wipes too,
  // unless the stored zoom equals the current one. So version 2 with no zoom record is wiped, and
  // the same row with the current zoom is kept.
  const WipeCase cases[] = {
      {"same version and layout", 2, true, -1, false},
      {"foreign layout", 5, true, -1, true},
      {"absent layout", -1, true, -1, false},
      {"new version", 2, false, -1, true},
      {"new version, zoom unchanged on desktop", 2, false, -2, false},
      {"foreign layout and new version", 7, false, 3, true},
  };
  for (const WipeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases share one directory, so the records of the previous case are deleted first; otherwise
    // its version record would hide the "new version" rows.
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.is_regular_file()) std::filesystem::remove(e.path());
    {
      test::MadeInstance ci(0);
      InstanceScope scope(ci);
      Rms::saveRMSInt("marker", 42);
      if (c.languageVersion != -1) Rms::saveRMSInt("languageVersion", c.languageVersion);
      if (c.versionDone) Rms::saveRMSInt(mSystem::S().VERSION, 1);
      if (c.lastZoom != -1) Rms::saveRMSInt("lastZoomlevel", c.lastZoom == -2 ? zoom() : c.lastZoom);
      Main m;
      start(m);
      // The marker stands for any user record: 42 survives a start that keeps the store, and -1 is
      // what loading an absent record gives.
      EXPECT_EQ(Rms::loadRMSInt("marker"), c.wiped ? -1 : 42);
      // Written on both paths, wiped or kept. This record is what stops the next start from wiping
      // again.
      EXPECT_EQ(Rms::loadRMSInt(mSystem::S().VERSION), 1);
      if (c.wiped) {
        EXPECT_EQ(Rms::loadRMSInt("lastZoomlevel"), zoom());
      }
      // A new value, written after the possible wipe. The host, scope and instance end with this
      // block, so the second start below must find 43 in the store.
      Rms::saveRMSInt("marker", 43);
    }
    // The next start keeps everything.
    test::MadeInstance ci(0);
    InstanceScope scope(ci);
    Main m;
    start(m);
    EXPECT_EQ(Rms::loadRMSInt("marker"), 43);
    EXPECT_EQ(Rms::loadRMSInt("languageVersion"), 2);
  }
}

// The game data's icon table is in device pixels of the zoom it was sent for: a start at
// another zoom (a bigger window, same data directory) must not draw the heads with it.
TEST_F(HostTest, AStartAtAnotherZoomAsksForTheIconTableAgain) {
  // Language and version records are set to their accepted values in every row, so the full wipe
  // stays out of play and only the zoom decides. zoom() + 1 differs from the current zoom whatever
  // that is.
  struct Case {
    const char* name;
    int lastZoom;  // -2: the current zoom, -1: absent
    bool dropped;
  } cases[] = {
      {"same zoom", -2, false}, {"no zoom stored", -1, false}, {"another zoom", zoom() + 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.is_regular_file()) std::filesystem::remove(e.path());
    test::MadeInstance ci(0);
    InstanceScope scope(ci);
    Rms::saveRMSInt("languageVersion", 2);
    Rms::saveRMSInt(mSystem::S().VERSION, 1);
    Rms::saveRMS("TV_image", Rms::Bytes{0, 1, 2, 0, 0, 0, 0, 0, 16, 0, 16});
    Rms::saveRMSInt("TVdataVersion", 7);
    Rms::saveRMSInt("TVmapVersion", 7);
    Rms::saveRMSInt("marker", 42);
    if (c.lastZoom != -1) Rms::saveRMSInt("lastZoomlevel", c.lastZoom == -2 ? zoom() : c.lastZoom);
    Main m;
    start(m);
    // Only the presence of the record is checked, not its bytes. Its version number must go with
    // it: a remaining 7 would claim that the dropped table is still held.
    EXPECT_EQ(Rms::loadRMS("TV_image").has_value(), !c.dropped);
    EXPECT_EQ(Rms::loadRMSInt("TVdataVersion"), c.dropped ? -1 : 7);
    // Nothing else goes: the accounts and the other tables stay.
    EXPECT_EQ(Rms::loadRMSInt("TVmapVersion"), 7);
    EXPECT_EQ(Rms::loadRMSInt("marker"), 42);
    if (c.dropped) {
      EXPECT_EQ(Rms::loadRMSInt("lastZoomlevel"), zoom());
    }
  }
}

TEST_F(HostTest, DesktopWindowSizeHasDefaultsAndAMinimum) {
  // -1 means no stored size and picks a default by level: 720 by 320 for level 1, 1024 by 600 for
  // 0 and -1. Any other value is raised to at least 640 by 320, each side on its own, so 800 by
  // 319 becomes 800 by 320. Zero counts as a stored size and gives the minimum, not the default.
  struct Case {
    int level, w, h;
    WindowSize want;
  } cases[] = {
      {1, -1, -1, {720, 320}},   {0, -1, -1, {1024, 600}}, {-1, -1, -1, {1024, 600}},
      {0, 500, 200, {640, 320}}, {0, 800, 319, {800, 320}}, {1, 1280, 720, {1280, 720}},
      {0, 0, 0, {640, 320}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Main::desiredWindowSize(c.level, c.w, c.h), c.want)
        << c.level << " " << c.w << "x" << c.h;
  }
  // The first frame reads the stored level and sizes.
  plat::engineSettings().setInt("KN_WindowWidth", 300);
  plat::engineSettings().setInt("KN_WindowHeight", 900);
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Rms::saveRMSInt("levelScreenKN", 1);
  Main m;
  m.onCreate();
  m.onFirstFrame();
  EXPECT_EQ(m.level, 1);
  // The stored width 300 is raised to 640, while the height 900 is above its minimum and stays.
  EXPECT_EQ(m.windowSize(), (WindowSize{640, 900}));
}

// The offscreen display standing in for a desktop window: only windows remember their size.
class WindowLikeDisplay final : public plat::Display {
 public:
  explicit WindowLikeDisplay(plat::Display& inner) : inner_(inner) {}
  plat::Renderer& renderer() override { return inner_.renderer(); }
  int width() const override { return inner_.width(); }
  int height() const override { return inner_.height(); }
  void present() override { inner_.present(); }
  std::optional<plat::Picture> readFrame() override { return inner_.readFrame(); }
  // The one answer that differs from the wrapped display; everything else is forwarded, so
  // painting and reading frames work as before.
  bool isHeadless() const override { return false; }
  std::vector<plat::AppEvent> pumpEvents() override { return inner_.pumpEvents(); }

 private:
  // Borrowed, not owned: the wrapped display has to outlive this object.
  plat::Display& inner_;
};

TEST_F(HostTest, HeadlessRunsDoNotStoreTheWindowSize) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  m.onRenderedFrame();
  // Twice the half second after which a window would store its size, so a missing record cannot be
  // put down to too short a wait.
  clock_.advance(1000);
  m.onRenderedFrame();
  EXPECT_EQ(plat::engineSettings().getInt("KN_WindowWidth", -1), -1);
}

TEST_F(HostTest, WindowSizeIsSavedHalfASecondAfterTheLastChange) {
  WindowLikeDisplay window(*display_);
  plat::setDisplay(&window);
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  auto& settings = plat::engineSettings();
  m.onRenderedFrame();
  // The first rendered frame already counts as a size change and starts the delay. At 499 ms
  // nothing is stored; one more millisecond reaches 500 and the next frame writes both sides.
  EXPECT_TRUE(m.saveWindowSizePending);
  clock_.advance(499);
  m.onRenderedFrame();
  EXPECT_EQ(settings.getInt("KN_WindowWidth", -1), -1);
  clock_.advance(1);
  m.onRenderedFrame();
  EXPECT_FALSE(m.saveWindowSizePending);
  EXPECT_EQ(settings.getInt("KN_WindowWidth", -1), kDeviceW);
  EXPECT_EQ(settings.getInt("KN_WindowHeight", -1), kDeviceH);
}

TEST_F(HostTest, KeyCodesMapToLogicalKeys) {
  // Several device codes share one logical key, such as -5 and 10 for 15, or -1 and -38 for 21.
  // Codes without a logical key give -1, which callers must not use as an array index.
  const std::pair<int, int> table[] = {
      {'0', 0},  {'9', 9},  {'*', 10}, {'#', 11}, {-6, 12},  {-21, 12}, {-7, 13},
      {-22, 13}, {-8, 14},  {-5, 15},  {10, 15},  {-26, 16}, {'q', 17}, {-1, 21},
      {-38, 21}, {-2, 22},  {-39, 22}, {-3, 23},  {-4, 24},  {'a', -1}, {-1000, -1},
      {64, -1},  {-9, -1},
  };
  for (auto [code, index] : table) EXPECT_EQ(GameCanvas::logicalKey(code), index) << code;
}

TEST_F(HostTest, MoveDigitsAndFireFollowTheScreenRules) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  GameCanvas& c = *GameMidlet::S().gameCanvas;
  auto& s = CanvasState::S();
  // Clears before the press and not after it, so the flags of the last press can still be
  // inspected once the helper returns.
  const auto pressed = [&](int code, int index) {
    CanvasState::clearKeyPressed();
    CanvasState::clearKeyHold();
    c.keyPressedz(code);
    return s.keyPressed[index] && s.keyHold[index];
  };
  // Front screen: the move digits do nothing, the others work; fire sets both fire keys.
  EXPECT_FALSE(pressed('5', 5));
  EXPECT_FALSE(pressed('8', 8));
  EXPECT_TRUE(pressed('7', 7));
  EXPECT_TRUE(pressed('0', 0));
  EXPECT_TRUE(pressed(-5, 15));
  // Still set from the -5 press on the line above; another call to the helper in between would
  // have cleared it.
  EXPECT_TRUE(s.keyPressed[25]);

  RecordingScreen play, crack;
  CanvasState::S().gameScr = &play;
  play.switchToMe();
  // The same digit that the front screen ignored works once the current screen is the game screen.
  // Turning off the number pad or opening the chat blocks it again.
  EXPECT_TRUE(pressed('5', 5));
  s.isMoveNumberPad = false;
  EXPECT_FALSE(pressed('5', 5));
  s.isMoveNumberPad = true;
  s.isChatOpen = true;
  EXPECT_FALSE(pressed('3', 3));
  s.isChatOpen = false;
  s.crackBallScr = &crack;
  crack.switchToMe();
  EXPECT_TRUE(pressed('3', 3));

  // Attacking: a direction key or fire clears every held and pressed key.
  play.switchToMe();
  s.isCharAttacking = true;
  // A digit that is held first, so there is something for the direction key to clear. The -3 press
  // then drops key 7 and leaves its own key, 23, unpressed as well.
  c.keyPressedz('7');
  EXPECT_TRUE(s.keyHold[7]);
  c.keyPressedz(-3);
  EXPECT_FALSE(s.keyHold[7]);
  EXPECT_FALSE(s.keyPressed[23]);
  s.isCharAttacking = false;

  // Release clears hold and marks released.
  c.keyPressedz(-4);
  c.keyReleasedz(-4);
  EXPECT_FALSE(s.keyHold[24]);
  EXPECT_TRUE(s.keyReleased[24]);
  EXPECT_EQ(s.keyAsciiPress, 0);
  CanvasState::S().gameScr = nullptr;
}

TEST_F(HostTest, InputSamplingTranslatesKeysAndPointer) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  RecordingScreen screen;
  screen.switchToMe();
  auto& in = plat::input();
  // The modifiers must be applied during sampling: Shift+2 arrives as 64 ('@'), Shift+minus as 95
  // ('_'), Ctrl+V as the special code -1000, and a plain 'a' as itself. The order of the queue is
  // kept.
  in.keys = {{true, plat::charKey('2'), plat::mod::LShift}, {true, plat::Key::Minus, plat::mod::LShift},
             {true, plat::charKey('v'), plat::mod::LCtrl}, {true, plat::charKey('a'), plat::mod::None}};
  const int z = std::max(1, mGraphics::S().zoomLevel);
  // The last device pixel that still belongs to logical pixel 41. At zoom 2 this is 83, and 83 / 2
  // rounds down to 41; a conversion that rounded up would give 42.
  in.pointerX = 41 * z + (z - 1);
  in.pointerY = 23 * z;
  in.pointerWentDown = in.pointerHeld = true;
  m.onGUI(false);
  EXPECT_EQ(screen.keys, (std::vector<int>{64, 95, -1000, 'a'}));
  EXPECT_EQ(CanvasState::S().keyAsciiPress, 'a');
  EXPECT_TRUE(CanvasState::S().isPointerDown);
  EXPECT_EQ(CanvasState::S().pxFirst, 41);
  EXPECT_EQ(CanvasState::S().pyFirst, 23);  // y grows downwards, as the device reports it
  // Sampling consumes the events, so a second onGUI does not deliver the same keys or press again.
  EXPECT_TRUE(in.keys.empty());
  EXPECT_FALSE(in.pointerWentDown);

  // The inactive tab samples nothing.
  TabMn::setTab(TabMn::Tab2);
  in.keys = {{true, plat::charKey('b'), plat::mod::None}};
  m.onGUI(false);
  EXPECT_EQ(screen.keys.size(), 4u);
  // The key stays in the queue instead of being thrown away, and the screen still has its four
  // earlier keys.
  EXPECT_EQ(in.keys.size(), 1u);
  TabMn::setTab(TabMn::Tab1);
}

TEST_F(HostTest, ADragOfNinePixelsStaysAClick) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  GameCanvas& c = *GameMidlet::S().gameCanvas;
  auto& s = CanvasState::S();
  // Each axis is compared by itself: (-9, -9) is still a click although the diagonal is longer
  // than 10, and (3, 12) is a move because one axis is enough.
  struct Case {
    int dx, dy;
    bool click;
  } cases[] = {{9, 0, true},    {0, 9, true},     {-9, -9, true},
               {10, 0, false},  {0, -10, false},  {3, 12, false}};
  for (const Case& k : cases) {
    c.pointerPressed(100, 100);
    c.pointerDragged(100 + k.dx, 100 + k.dy);
    EXPECT_EQ(s.isPointerClick, k.click) << k.dx << "," << k.dy;
    EXPECT_EQ(s.isPointerMove, !k.click) << k.dx << "," << k.dy;
    // The position follows the pointer even while the gesture still counts as a click.
    EXPECT_EQ(s.px, 100 + k.dx);
    EXPECT_EQ(s.arrPos[s.curPos].y, 100 + k.dy);
    c.pointerReleased(100 + k.dx, 100 + k.dy);
    EXPECT_FALSE(s.isPointerDown);
    EXPECT_TRUE(s.isPointerJustRelease);
    EXPECT_FALSE(s.isPointerMove);
  }
}

TEST_F(HostTest, PaintsDoNotRunAheadOfSteps) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  ASSERT_EQ(m.updateCount, 1);
  m.onGUI(false);  // not a repaint
  EXPECT_EQ(m.paintCount, 0);
  // With one step done, four repaints give only two paints: painting may be one ahead of the
  // steps. One more step then allows exactly one more paint, making 3.
  for (int i = 0; i < 4; ++i) m.onGUI(true);
  EXPECT_EQ(m.paintCount, 2);
  m.fixedUpdate();
  m.onGUI(true);
  m.onGUI(true);
  EXPECT_EQ(m.paintCount, 3);
  EXPECT_FALSE(ModFunc::GI().isWorldZoomPainting);
  // With another tab active, neither the step nor the repaint moves the paint count.
  TabMn::setTab(TabMn::Tab2);
  m.fixedUpdate();
  m.onGUI(true);
  EXPECT_EQ(m.paintCount, 3);
  TabMn::setTab(TabMn::Tab1);
}

TEST_F(HostTest, LostConnectionShowsTheDialogAndResetsOnTheNextStep) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  RecordingScreen front;
  CanvasState::S().serverScreen = &front;
  CanvasState::S().keyHold[21] = true;
  // Both events are raised before a single step. That step has to clear both, or the same loss
  // would be handled again on the next one.
  Sessions::mainEvents().connectionFail = true;
  Controller::gI().onDisconnected(true);
  m.fixedUpdate();
  auto& s = CanvasState::S();
  ASSERT_NE(s.currentDialog, nullptr);
  EXPECT_EQ(s.currentDialog, s.msgdlg);
  EXPECT_EQ(s.msgdlg->text, kLost);
  EXPECT_TRUE(s.isResume);
  EXPECT_FALSE(s.keyHold[21]);
  EXPECT_FALSE(Sessions::mainEvents().disconnected.load());
  EXPECT_FALSE(Sessions::mainEvents().connectionFail.load());
  EXPECT_TRUE(ConnectionFlow::gI().resetToLoginScr);
  // The reset is only requested in this step; the screen changes in the following one, which also
  // takes the request back.
  EXPECT_NE(s.currentScreen, &front);
  m.fixedUpdate();
  EXPECT_EQ(s.currentScreen, &front);
  EXPECT_FALSE(ConnectionFlow::gI().resetToLoginScr);
  // The dialog's OK closes it.
  s.msgdlg->center->performAction();
  EXPECT_EQ(s.currentDialog, nullptr);
  CanvasState::S().serverScreen = nullptr;
}

TEST_F(HostTest, AFailedConnectIsActedOnOnlyForTheAddressAskedFor) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  // Sessions that fail at once, without a network.
  Sessions::S().install(Sessions::S().nullMain, Sessions::S().nullSecond);
  Main m;
  start(m);
  RecordingScreen login;
  auto& s = CanvasState::S();
  s.loginScr = &login;
  // Away from the splash, which answers a failure by retrying its first server instead.
  login.switchToMe();
  Sessions::S().IP = "127.0.0.1";
  Sessions::S().PORT = 14445;
  Sessions::connect();
  // The null session remembers the host it was asked for, so its failure matches the current
  // request and is acted on.
  EXPECT_EQ(Sessions::S().nullMain.host(), "127.0.0.1");
  EXPECT_TRUE(Sessions::mainEvents().connectionFail.load());
  m.fixedUpdate();
  EXPECT_FALSE(Sessions::mainEvents().connectionFail.load());
  EXPECT_TRUE(s.isResume);
  EXPECT_TRUE(ConnectionFlow::gI().resetToLoginScr);

  // A failure about an older address is dropped.
  m.fixedUpdate();
  // The step above used up the pending reset to the login screen. With isResume lowered too, the
  // checks below can only be tripped by the stale failure.
  s.isResume = false;
  StaleFailSession stale, second;
  Sessions::S().install(stale, second);
  stale.setHandler(&Controller::gI());
  Sessions::connect();
  m.fixedUpdate();
  // The event is consumed although nothing reacts to it, so it cannot be taken later for a failure
  // of a newer request.
  EXPECT_FALSE(Sessions::mainEvents().connectionFail.load());
  EXPECT_FALSE(s.isResume);
  EXPECT_FALSE(ConnectionFlow::gI().resetToLoginScr);

  // A secondary failure does not run the main session's reaction.
  auto& sessions = Sessions::S();
  // Puts the null sessions back in place of the two local ones before testing the secondary
  // connection.
  Sessions::S().install(sessions.nullMain, sessions.nullSecond);
  Sessions::connect2();
  EXPECT_TRUE(Sessions::secondEvents().connectionFail.load());
  m.fixedUpdate();
  EXPECT_FALSE(s.isResume);
  s.loginScr = nullptr;
}

TEST_F(HostTest, IdleLoginScreenShowsTheLostServerAtTheTickWrap) {
  // The limit is strict: 20000 ms is not yet idle, 20001 ms is. The last row is idle far longer
  // but has another screen in front, so no dialog is due.
  struct Case {
    const char* name;
    bool loginCurrent;
    int64_t idleMs;
    bool dialog;
  } cases[] = {
      {"idle on login", true, 20001, true},
      {"exactly twenty seconds", true, 20000, false},
      {"idle elsewhere", false, 60000, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::MadeInstance ci(0);
    InstanceScope scope(ci);
    Main m;
    start(m);
    RecordingScreen login;
    auto& s = CanvasState::S();
    s.loginScr = &login;
    if (k.loginCurrent) login.switchToMe();
    // The press marks the last input, so the advance that follows is the whole idle time, even
    // though the clock runs on from one case to the next.
    GameMidlet::S().gameCanvas->pointerPressed(1, 1);
    clock_.advance(k.idleMs);
    // The idle check runs only when the tick wraps. From 9999 the first step gives 10,000 and
    // shows nothing; the second passes it, sets the tick to 0 and does the check.
    s.gameTick = 9999;
    m.fixedUpdate();  // 10,000: no wrap yet
    EXPECT_EQ(s.currentDialog, nullptr);
    m.fixedUpdate();
    EXPECT_EQ(s.gameTick, 0);
    EXPECT_EQ(s.currentDialog != nullptr, k.dialog);
    if (k.dialog) {
      EXPECT_EQ(s.msgdlg->text, kLost);
    }
    s.loginScr = nullptr;
  }
}

TEST_F(HostTest, TwoInstancesKeepTheirOwnCanvasState) {
  test::MadeInstance a(0), b(1);
  Main* ma;
  Main* mb;
  std::unique_ptr<Main> hostA, hostB;
  {
    InstanceScope s(a);
    hostA = std::make_unique<Main>();
    hostA->onCreate();
    hostA->onFirstFrame();
  }
  {
    InstanceScope s(b);
    hostB = std::make_unique<Main>();
    hostB->onCreate();
    hostB->onFirstFrame();
  }
  ma = hostA.get();
  mb = hostB.get();
  // Twelve steps take each host past the tenth, where its canvas appears. The inner block closes
  // the scope of a before that of b opens, so each host steps in its own instance.
  for (int i = 0; i < 12; ++i) {
    {
      InstanceScope s(a);
      ma->fixedUpdate();
    }
    InstanceScope s(b);
    mb->fixedUpdate();
  }
  {
    InstanceScope s(a);
    Dialogs::startOKDlg("chỉ ở tab 1");
    CanvasState::S().keyHold[3] = true;
    EXPECT_NE(CanvasState::S().currentDialog, nullptr);
  }
  {
    InstanceScope s(b);
    EXPECT_EQ(CanvasState::S().currentDialog, nullptr);
    // Key 3 was held and the dialog opened in a; seeing either here would mean the two instances
    // share canvas state.
    EXPECT_FALSE(CanvasState::S().keyHold[3]);
    EXPECT_NE(GameMidlet::S().gameCanvas, nullptr);
    mb->fixedUpdate();
  }
  InstanceScope s(a);
  ma->fixedUpdate();
  ASSERT_NE(CanvasState::S().currentDialog, nullptr);
  EXPECT_EQ(CanvasState::S().msgdlg->text, "chỉ ở tab 1");
  EXPECT_NE(GameMidlet::S().gameCanvas, nullptr);
}

TEST_F(HostTest, SceneryPaintsSkyOrTheHubColour) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  ASSERT_TRUE(Scenery::gI().isLoadBGok);
  m.onGUI(true);
  auto frame = display_->readFrame();
  ASSERT_TRUE(frame);
  // The mask leaves the top byte out, so only the 24 colour bits are compared.
  EXPECT_EQ(frame->at(2, 2) & 0xffffff, 0x86c8eeu);
  // Switches from the sky to one plain colour; the same corner pixel must then show exactly the
  // value passed in.
  ModFunc::GI().SetGiamDungLuong(true, 0x123456);
  m.fixedUpdate();
  m.onGUI(true);
  frame = display_->readFrame();
  EXPECT_EQ(frame->at(2, 2) & 0xffffff, 0x123456u);
}

TEST_F(HostTest, LogWritesOnlyInTestModeWithAlternatingPrefixes) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  plat::LogCapture cap;
  Cout::println("hidden");
  EXPECT_FALSE(cap.contains("hidden"));
  mSystem::S().isTest = true;
  // The prefix changes with each line written, so the first and third share one and the second has
  // the other.
  Cout::println("one");
  Cout::println("two");
  Cout::println("three");
  EXPECT_TRUE(cap.contains(">>>--- one"));
  EXPECT_TRUE(cap.contains("***--- two"));
  EXPECT_TRUE(cap.contains(">>>--- three"));
}

TEST_F(HostTest, OnlyWebLinksAreOpened) {
  // The scheme is matched without regard to case, and only http and https pass. A link also needs
  // something after the slashes and may not contain a space.
  const std::pair<const char*, bool> cases[] = {
      {"https://example.org/nap", true}, {"HTTP://example.org", true},
      {"file:///etc/passwd", false},     {"javascript:alert(1)", false},
      {"https://", false},               {"https://a b", false},
      {"", false},
  };
  for (auto [url, ok] : cases) EXPECT_EQ(mSystem::isOpenableUrl(url), ok) << url;
}

}  // namespace
}  // namespace rs

namespace rs {
namespace {

// With no connection by the hand-over step the loss is reported once, and the front screen
// takes over on the next step.
TEST_F(HostTest, SplashReportsAMissingConnectionOnce) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Sessions::S().install(Sessions::S().nullMain, Sessions::S().nullSecond);
  Main m;
  start(m);
  Rms::saveRMSInt("svselect", 0);  // a stored choice: no server chooser
  auto& c = CanvasState::S();
  int reports = 0;
  // Ends as soon as another screen takes over; the limit of 160 keeps a splash that never hands
  // over from looping forever.
  for (int i = 0; i < 160 && c.currentScreen == &SplashScr::instance(); ++i) {
    m.fixedUpdate();
    if (c.currentDialog && c.msgdlg->text == mResources::S().maychutathoacmatsong) {
      ++reports;
      // Closing the dialog keeps one report from being counted on every later step. If the splash
      // reported again, a new dialog would raise the count to 2.
      Dialogs::endDlg();
    }
  }
  EXPECT_EQ(reports, 1);
  ASSERT_NE(c.serverScreen, nullptr);
  EXPECT_EQ(c.currentScreen, c.serverScreen);
}

}  // namespace
}  // namespace rs
