/*
 * Drives the server chooser, the front screen with its connection loop, the data wipe and the list
 * refresh inside a headless client. The main session merely records connects, so the tests play
 * the server's part by writing shared state such as testConnect. Input works alike: a tap or key
 * sets flags in CanvasState, and the next update() or updateKey() acts on them. A server list is
 * loaded before a screen is opened, because the screens build their commands from it. The HTTP
 * tests run the fetch code against a small server on the loopback address.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/ClientInstance.h"
#include "store/Rms.h"
#include "platform/Http.h"
#include "protocol/Controller.h"
#include "resources/ResourceDownload.h"
#include "screens/ConnectionFlow.h"
#include "screens/LoginScr.h"
#include "screens/ServerListScreen.h"
#include "screens/ServerScr.h"
#include "screens/SplashScr.h"
#include "ui/MsgDlg.h"
#include "ui/mResources.h"
#include "../support/Bytes.h"
#include "../support/HeadlessClient.h"
#include "../support/RecordingSession.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "net/Sessions.h"

namespace rs {
namespace {

// Starts a whole client for each test and leaves it on the splash screen. The session reports
// itself as not connected, so the connection loop has a reason to keep trying.
class ServerScreensTest : public test::RunningClientTest {
 protected:
  ServerScreensTest() : RunningClientTest("rs_srv") { fake_.connected = false; }
  // The recording session has to be in place before the client starts, so that connects made
  // during the start are recorded too.
  void beforeStart() override { Sessions::S().install(fake_, Sessions::S().nullSecond); }
  void SetUp() override {
    // A fatal failure in the base SetUp() returns from that function only; the macro carries it
    // on, so the next line doesn't run on a half-started client.
    ASSERT_NO_FATAL_FAILURE(RunningClientTest::SetUp());
    ASSERT_EQ(CanvasState::S().currentScreen, &SplashScr::instance());
  }

  // Gives the text only if the open dialog is the message dialog itself. Its text can remain after
  // closing, so reading it without this check could report an old message.
  static std::string dialogText() {
    auto& c = CanvasState::S();
    return c.currentDialog && c.currentDialog == c.msgdlg ? c.msgdlg->text : std::string();
  }
  // A press released on (x, y) as the canvas sees it after a tap.
  static void tap(int x, int y) {
    // Nothing reacts yet: the flags wait for the next update() or updateKey() of a screen.
    auto& c = CanvasState::S();
    c.px = x;
    c.py = y;
    c.isPointerClick = c.isPointerJustRelease = true;
    c.isPointerDown = false;
  }
  static void tapOn(const Command& k) { tap(k.x + k.w / 2, k.y + k.h / 2); }

  test::RecordingSession fake_;  // the main session: records connects, never connects
};

// Entries are name:address:port:language, separated by commas, and two closing numbers follow the
// last one.
const char* const kTwo = "A:10.0.0.1:1000:0,B:10.0.0.2:2000:0,0,0";

// ---- the chooser ----------------------------------------------------------

TEST_F(ServerScreensTest, ChooserGridHasTwoColumnsForFewEntriesAndThreeOnWideScreens) {
  struct Case {
    int entries, w, columns;
  };
  auto& c = CanvasState::S();
  // One or two entries keep two columns however wide the screen is. Three columns take 3 * 81 =
  // 243, and the screen must be wider than that: 243 still gives two, 244 gives three.
  for (const Case k : {Case{1, 800, 2}, Case{2, 800, 2}, Case{3, 800, 3}, Case{3, 243, 2},
                       Case{3, 244, 3}, Case{7, 240, 2}}) {
    SCOPED_TRACE(testing::Message() << k.entries << " entries, w " << k.w);
    std::string list;
    for (int i = 0; i < k.entries; ++i) list += "S" + std::to_string(i) + ":h:" + std::to_string(100 + i) + ":0,";
    ASSERT_TRUE(ServerListScreen::setServerArrays(list + "0,0"));
    // The layout centres on hw, so the half width must change together with the width.
    c.w = k.w;
    c.hw = k.w / 2;
    ServerScr scr;
    scr.switchToMe();
    ASSERT_EQ(static_cast<int>(scr.vecServer.size()), k.entries);
    EXPECT_EQ(scr.numw, k.columns);
    // Division rounded up: seven entries in two columns give (7 + 1) / 2 = 4 rows.
    const int rows = (k.entries + k.columns - 1) / k.columns;
    EXPECT_EQ(scr.numh, rows);
    const int last = k.entries - 1;
    const Command& e = *scr.vecServer[last];
    EXPECT_EQ(e.caption, "S" + std::to_string(last));
    EXPECT_EQ(e.idAction, ServerScr::kServerBase + last);
    // Each row is centred on what it holds: a last row that is not full too.
    const int inRow = std::min(k.columns, k.entries - (last / k.columns) * k.columns);
    // Cells are 81 apart with a gap of 5, so a row of n is n * 81 - 5 wide. With seven entries in
    // two columns at width 240, the last one stands alone in its row: x = 120 + 0 - 76 / 2 = 82.
    EXPECT_EQ(e.x, c.hw + 81 * (last % k.columns) - (inRow * 81 - 5) / 2);
    EXPECT_EQ(e.y, c.hh + 31 * (last / k.columns) - rows * 31 / 2);
    // The grid sits inside the screen.
    EXPECT_GE(scr.vecServer[0]->x, 0);
    // The gap after the last column may reach past the edge, hence the 5. At width 244 the first
    // cell is at 122 - 119 = 3, and 3 + 243 = 246 stays within 249.
    EXPECT_LE(scr.vecServer[0]->x + k.columns * 81, k.w + 5);
  }
}

TEST_F(ServerScreensTest, ChooserTabsSplitByLanguageAndATapSelectsTheServer) {
  // The last field decides the tab: language 0 is shown at first, and languages 1 and 2 share the
  // global tab.
  ASSERT_TRUE(ServerListScreen::setServerArrays("V:10.0.0.1:1000:0,G1:10.0.0.2:2000:1,G2:10.0.0.3:3000:2,0,0"));
  ServerScr& scr = ServerScr::gI();
  scr.switchToMe();
  ASSERT_EQ(scr.vecServer.size(), 1u);
  EXPECT_EQ(scr.vecServer[0]->caption, "V");
  scr.perform(ServerScr::kTabGlobal, {});
  ASSERT_EQ(scr.vecServer.size(), 2u);
  // The action holds the index in the full list, not the place on the tab. G2 is second here but
  // has index 2, and counting by tab would select G1.
  EXPECT_EQ(scr.vecServer[1]->idAction, ServerScr::kServerBase + 2);
  tapOn(*scr.vecServer[1]);
  scr.update();
  auto& s = ServerListScreen::S();
  // The choice has to reach several places: the shared state, the stored "svselect" for the next
  // start, and the address and port of the session. testConnect goes to -1 because the new server
  // has not answered yet.
  EXPECT_EQ(s.ipSelect, 2);
  EXPECT_EQ(Rms::loadRMSInt("svselect"), 2);
  EXPECT_EQ(Sessions::S().IP, "10.0.0.3");
  EXPECT_EQ(Sessions::S().PORT, 3000);
  EXPECT_EQ(s.testConnect, -1);
  EXPECT_EQ(CanvasState::S().currentScreen, &ServerListScreen::gI());
  EXPECT_EQ(dialogText(), mResources::S().PLEASEWAIT);
}

// ---- the front screen -----------------------------------------------------

TEST_F(ServerScreensTest, PlayCaptionNamesTheAccountAndCutsLongCaptions) {
  // With no account, the guest flag chooses between the two plain captions. An account that
  // contains a comma is left out of the caption instead of being shown. The limit counts
  // characters, not bytes: "Chơi TK: " and "ngườichơi12345" are 9 + 14 = 23, though the accented
  // letters take several bytes each.
  struct Case {
    const char* account;
    bool guest;
    std::string caption;
  };
  auto& r = mResources::S();
  for (const Case& k : {Case{"", false, r.playNew}, Case{"", true, r.choitiep},
                        Case{"an", false, "Chơi TK: an"},
                        Case{"a,b", true, "Chơi TK"},
                        // 23 characters stay whole; 24 are cut to 23 and "...".
                        Case{"ngườichơi12345", false, "Chơi TK: ngườichơi12345"},
                        Case{"ngườichơi123456", false, "Chơi TK: ngườichơi12345..."}}) {
    SCOPED_TRACE(k.account);
    EXPECT_EQ(ServerListScreen::playCaption(k.account, k.guest), k.caption);
  }
}

TEST_F(ServerScreensTest, CommandsFollowTheStoredAccount) {
  ASSERT_TRUE(ServerListScreen::setServerArrays(kTwo));
  ServerListScreen& front = ServerListScreen::gI();
  // Commands are built from the store at this call, so it must be repeated after the account
  // record changes.
  front.initCommand();
  ASSERT_EQ(front.cmd.size(), 4u);  // play, change account, server, options (zoom 1)
  EXPECT_EQ(front.nCmdPlay, 0);
  EXPECT_EQ(front.cmd[2]->caption, "Máy chủ: A");
  // The name belongs to instance 0 and server 0, the current selection. A stored guest turns the
  // first command into "continue" and adds a register command behind it.
  Rms::saveRMSString(LoginRecordNames::of(0, 0).userAo, "guest");
  front.initCommand();
  ASSERT_EQ(front.cmd.size(), 5u);
  EXPECT_EQ(front.cmd[0]->caption, "Chơi tiếp");
  EXPECT_EQ(front.cmd[1]->idAction, ServerListScreen::kRegister);
  // Centred, 30 apart from hh - 15 * count + 28.
  EXPECT_EQ(front.cmd[0]->y, CanvasState::S().hh - 15 * 5 + 28);
  EXPECT_EQ(front.cmd[4]->y - front.cmd[3]->y, 30);
  EXPECT_EQ(front.cmd[0]->x + front.cmd[0]->w / 2, CanvasState::S().hw);
}

TEST_F(ServerScreensTest, FiveUnconfirmedAttemptsAskToChangeServer) {
  ASSERT_TRUE(ServerListScreen::setServerArrays(kTwo));
  auto& s = ServerListScreen::S();
  ServerListScreen& front = ServerListScreen::gI();
  // Server B is chosen so that the recorded address shows whether the retries keep to the
  // selection and don't fall back to the first entry.
  s.ipSelect = 1;
  front.selectServer();
  front.switchToMe();
  const std::string question = mResources::S().maychutathoacmatsong + ". " + mResources::S().confirmChangeServer;
  // The bound is twice the 500 steps expected, so a loop that never asks ends in a failed
  // assertion and not in a hang.
  int steps = 0;
  while (dialogText() != question && steps < 1000) {
    front.update();
    ++steps;
  }
  ASSERT_EQ(dialogText(), question);
  // The selection's own wait, then four connects: five attempts of 100 steps.
  EXPECT_EQ(fake_.connects.size(), 4u);
  EXPECT_EQ(fake_.connects.back(), (std::pair<std::string, int>{"10.0.0.2", 2000}));
  // A few steps of tolerance cover the changeover between attempts.
  EXPECT_NEAR(steps, 5 * ServerListScreen::kAttemptSteps, 3);

  // Không: the loop retries once the question's attempt has run out.
  CanvasState::S().msgdlg->right->performAction();
  EXPECT_EQ(dialogText(), "");
  // Declining starts the count afresh; otherwise the next failed attempt would bring the question
  // straight back.
  EXPECT_EQ(s.countDieConnect, 0);
  // One attempt lasts 100 steps, so 101 updates are enough, and the loop stops as soon as the
  // fifth connect is recorded.
  for (int i = 0; i < 101 && fake_.connects.size() == 4u; ++i) front.update();
  EXPECT_EQ(fake_.connects.size(), 5u);
  EXPECT_EQ(dialogText(), mResources::S().PLEASEWAIT);

  // Có: the chooser opens.
  s.countDieConnect = ServerListScreen::kAttemptsBeforeQuestion;
  s.flagServer = 0;
  front.update();
  ASSERT_EQ(dialogText(), question);
  CanvasState::S().msgdlg->left->performAction();
  EXPECT_EQ(CanvasState::S().currentScreen, CanvasState::S().serverScr);
  EXPECT_EQ(dialogText(), "");
}

TEST_F(ServerScreensTest, CancelOnTheWaitDialogStopsTheLoopAndAConfirmedConnectionEndsIt) {
  ASSERT_TRUE(ServerListScreen::setServerArrays(kTwo));
  auto& s = ServerListScreen::S();
  ServerListScreen& front = ServerListScreen::gI();
  front.selectServer();
  front.switchToMe();
  // The selection begins with a wait of its own, and the first connect comes when that has run
  // out.
  for (int i = 0; i < 101 && fake_.connects.empty(); ++i) front.update();
  ASSERT_EQ(fake_.connects.size(), 1u);
  ASSERT_EQ(dialogText(), mResources::S().PLEASEWAIT);
  CanvasState::S().msgdlg->center->performAction();  // Hủy
  EXPECT_FALSE(s.isAutoConect);
  // As long as seven attempts: a loop that had merely paused would connect again within this time.
  for (int i = 0; i < 700; ++i) front.update();
  EXPECT_EQ(fake_.connects.size(), 1u);
  // A new selection starts it again; a confirmed connection closes the wait at once.
  front.selectServer();
  for (int i = 0; i < 101 && fake_.connects.size() == 1u; ++i) front.update();
  EXPECT_EQ(fake_.connects.size(), 2u);
  // Stands for the server's confirmation, which the recording session can't give.
  s.testConnect = 2;
  front.update();
  EXPECT_EQ(dialogText(), "");
  for (int i = 0; i < 700; ++i) front.update();
  EXPECT_EQ(fake_.connects.size(), 2u);
}

TEST_F(ServerScreensTest, TheConfirmationClosesOnlyTheLoopsOwnDialog) {
  ASSERT_TRUE(ServerListScreen::setServerArrays(kTwo));
  auto& s = ServerListScreen::S();
  ServerListScreen& front = ServerListScreen::gI();
  front.selectServer();
  front.switchToMe();
  // A message the server sends right after connecting is shown before the screen's update.
  Dialogs::startOKDlg("Chào mừng");
  // The confirmation arrives while another message covers the wait dialog. The loop must end its
  // own countdown and leave that message for the player to read.
  s.testConnect = 2;
  front.update();
  EXPECT_EQ(dialogText(), "Chào mừng");
  EXPECT_EQ(s.flagServer, 0);
  // Its own wait closes.
  Dialogs::startWaitDlg(mResources::S().PLEASEWAIT);
  // Five steps are still left, so the dialog has to close because of the confirmation and not
  // because the attempt ran out.
  s.flagServer = 5;
  front.update();
  EXPECT_EQ(dialogText(), "");
}

// A connection lost while playing: the notice stays up over the front screen until the
// player answers it, and answering it lets the loop connect again.
TEST_F(ServerScreensTest, TheLostConnectionNoticeStaysUntilAnsweredThenTheLoopGoesOn) {
  ASSERT_TRUE(ServerListScreen::setServerArrays(kTwo));
  auto& s = ServerListScreen::S();
  ServerListScreen& front = ServerListScreen::gI();
  front.selectServer();
  // The client counts as connected, so the loop is at rest when the loss is reported.
  s.testConnect = 2;
  front.switchToMe();
  Dialogs::endDlg();
  const size_t connects = fake_.connects.size();
  // Reports the loss through the event flag of the main session, which flow.update() picks up in
  // the loop below.
  Sessions::mainEvents().disconnected.store(true);
  ConnectionFlow& flow = ConnectionFlow::gI();
  const std::string notice = mResources::S().maychutathoacmatsong;
  // Three attempts' worth of steps: without the notice holding it back, the loop would have
  // connected in this time. The flow runs before the screen, so the notice is up when the screen
  // updates.
  for (int step = 0; step < 3 * ServerListScreen::kAttemptSteps; ++step) {
    flow.update();
    if (CanvasState::S().currentScreen) CanvasState::S().currentScreen->update();
    ASSERT_EQ(dialogText(), notice) << "step " << step;
  }
  EXPECT_EQ(CanvasState::S().currentScreen, &front);
  EXPECT_EQ(fake_.connects.size(), connects) << "an attempt ran under the notice";
  // Its OK closes it; the loop was not stopped by it and connects with its wait.
  ASSERT_TRUE(flow.isLostConnectionShown());
  CanvasState::S().msgdlg->center->performAction();
  EXPECT_EQ(dialogText(), "");
  EXPECT_TRUE(s.isAutoConect);
  // A single update is enough, so no leftover wait may delay the connect after the notice is
  // answered.
  front.update();
  EXPECT_EQ(fake_.connects.size(), connects + 1);
  EXPECT_EQ(dialogText(), mResources::S().PLEASEWAIT);
}

// The packaged pictures are a resource set: a start remembers their version, so nothing
// later takes the store for one without resources.
TEST_F(ServerScreensTest, AStartRemembersThePackagedResourceVersion) {
  EXPECT_EQ(Rms::loadRMSString("ResVersion").value_or(""), "1");
  // A marker: if the message below led to a wipe, this record would be gone.
  Rms::saveRMSString("acc", "hiep@mail.vn");
  // Hands the message straight to the controller, as if it had been received.
  Controller::gI().onMessage(*test::msg(-92, [](myWriter& w) { w.writeByte(3); }));
  EXPECT_EQ(Rms::loadRMSString("acc").value_or(""), "hiep@mail.vn") << "the client type wiped the store";
  EXPECT_EQ(dialogText(), "");
}

TEST_F(ServerScreensTest, WithoutAConfirmedConnectionOnlyTheServerCommandReacts) {
  ASSERT_TRUE(ServerListScreen::setServerArrays(kTwo));
  auto& s = ServerListScreen::S();
  auto& c = CanvasState::S();
  ServerListScreen& front = ServerListScreen::gI();
  s.loadScreen = true;
  front.switchToMe();
  ASSERT_EQ(front.cmd.size(), 4u);
  // -1 stands for a connection not yet answered and 0 for a failed one; neither may let the player
  // go on.
  for (int state : {-1, 0}) {
    SCOPED_TRACE(state);
    s.testConnect = state;
    for (int i : {0, 1}) {  // play, change account
      tapOn(*front.cmd[i]);
      front.updateKey();
      EXPECT_EQ(c.currentScreen, &front);
    }
  }
  // The server command must work in this state, as it is the way out when the chosen server does
  // not answer.
  tapOn(*front.cmd[2]);  // Máy chủ
  front.updateKey();
  EXPECT_EQ(c.currentScreen, c.serverScr);
  // Connected, the other commands react too.
  front.switchToMe();
  s.testConnect = 2;
  tapOn(*front.cmd[1]);
  front.updateKey();
  ASSERT_NE(c.loginScr, nullptr);
  EXPECT_EQ(c.currentScreen, c.loginScr);
}

TEST_F(ServerScreensTest, KeysMoveTheFocusWithWrapAround) {
  ASSERT_TRUE(ServerListScreen::setServerArrays(kTwo));
  auto& s = ServerListScreen::S();
  auto& c = CanvasState::S();
  ServerListScreen& front = ServerListScreen::gI();
  front.switchToMe();
  const int last = static_cast<int>(front.cmd.size()) - 1;
  for (auto [up, down] : {std::pair{2, 8}, std::pair{21, 22}}) {  // digits, arrows
    SCOPED_TRACE(up);
    // Starting on the first command makes a single step up wrap to the last, and the step down
    // wraps back.
    s.selected = 0;
    // The test never takes the key back, so it relies on updateKey() to consume it; a key left set
    // would move the focus again on the next call.
    c.keyPressed[up] = true;
    front.updateKey();
    EXPECT_EQ(s.selected, last);
    // The centre soft key follows the focus.
    EXPECT_EQ(front.center->idAction, front.cmd[last]->idAction);
    c.keyPressed[down] = true;
    front.updateKey();
    EXPECT_EQ(s.selected, 0);
  }
}

TEST_F(ServerScreensTest, ChooserKeysMoveWithinTheGridAndFireSelects) {
  ASSERT_TRUE(ServerListScreen::setServerArrays(
      "A:10.0.0.1:1:0,B:10.0.0.2:2:0,C:10.0.0.3:3:0,D:10.0.0.4:4:0,0,0"));
  auto& c = CanvasState::S();
  ServerScr& scr = ServerScr::gI();
  scr.switchToMe();
  ASSERT_EQ(scr.numw, 3);
  // Keys come in pairs of digit and arrow: 6 and 24 go right, 4 and 23 left, 8 and 22 down, and 2
  // goes up. From entry 2, down would lead to 5, past the last entry 3, so the focus stays.
  struct Step {
    int key, expect;
  };
  // 0 1 2 / 3: right, right stays at the row end, down has no entry below 2, left, down.
  for (const Step k : {Step{6, 1}, Step{24, 2}, Step{6, 2}, Step{8, 2}, Step{4, 1}, Step{23, 0},
                       Step{22, 3}, Step{2, 0}}) {
    c.keyPressed[k.key] = true;
    scr.updateKey();
    EXPECT_EQ(scr.mainSelect, k.expect) << "key " << k.key;
  }
  // The steps ended on entry 0, so down leads to 3, and fire then selects the server with that
  // index.
  c.keyPressed[22] = true;
  scr.updateKey();
  c.keyPressed[15] = true;  // fire
  scr.updateKey();
  EXPECT_EQ(ServerListScreen::S().ipSelect, 3);
  EXPECT_EQ(c.currentScreen, &ServerListScreen::gI());
}

// ---- connection failure ---------------------------------------------------

TEST_F(ServerScreensTest, AFailedConnectOnTheSplashRetriesTheFirstServerWithItsPort) {
  auto& s = ServerListScreen::S();
  s.linkDefault = kTwo;
  ASSERT_TRUE(ServerListScreen::setServerArrays(kTwo));
  // The stored choice is the second server, so the fallback to the first shows in the store as
  // well as in the state.
  Rms::saveRMSInt("svselect", 1);
  s.ipSelect = 1;
  ConnectionFlow::gI().onConnectionFail(true);
  ASSERT_FALSE(fake_.connects.empty());
  EXPECT_EQ(fake_.connects.back(), (std::pair<std::string, int>{"10.0.0.1", 1000}));
  EXPECT_EQ(s.ipSelect, 0);
  EXPECT_EQ(Rms::loadRMSInt("svselect"), 0);
  // The first server is marked as tried once the retry has gone out.
  EXPECT_TRUE(s.hasConnected[0]);
  EXPECT_EQ(CanvasState::S().currentScreen, &SplashScr::instance());
}

TEST_F(ServerScreensTest, AFailedConnectOnTheFrontScreenReshowsItAndResetsTheState) {
  ASSERT_TRUE(ServerListScreen::setServerArrays(kTwo));
  auto& s = ServerListScreen::S();
  ServerListScreen& front = ServerListScreen::gI();
  front.selectServer();
  front.switchToMe();
  // Set beforehand, so that the reset is visible in the checks below.
  s.isWait = true;
  ConnectionFlow::gI().onConnectionFail(true);
  EXPECT_EQ(CanvasState::S().currentScreen, &front);
  EXPECT_EQ(dialogText(), "");
  EXPECT_TRUE(s.loadScreen);
  EXPECT_FALSE(s.isWait);
  EXPECT_EQ(s.testConnect, 0);
  EXPECT_TRUE(CanvasState::S().isResume);
}

TEST_F(ServerScreensTest, ALostSecondarySessionCancelsOnlyADownloadInProgress) {
  ASSERT_TRUE(ServerListScreen::setServerArrays(kTwo));
  auto& s = ServerListScreen::S();
  ServerListScreen& front = ServerListScreen::gI();
  // Both cases run through the same steps; the download flag alone decides whether the loss may
  // disturb the front screen.
  for (bool downloading : {false, true}) {
    SCOPED_TRACE(downloading);
    s.loadScreen = true;
    front.switchToMe();
    ResourceDownload::S().isGetData = downloading;
    // The argument false names the secondary session. The checks wait for one client update, so
    // that the loss has been dealt with.
    Controller::gI().onDisconnected(false);
    main_->fixedUpdate();
    EXPECT_EQ(CanvasState::S().currentScreen, &front);
    EXPECT_EQ(s.loadScreen, !downloading);
    EXPECT_FALSE(ResourceDownload::S().isGetData);
    // A cancelled download is stopped and offered again on the left command, so the player can
    // restart it.
    if (downloading) {
      ASSERT_NE(front.left, nullptr);
      EXPECT_EQ(front.left->idAction, ServerListScreen::kDownload);
      EXPECT_TRUE(ResourceDownload::S().stopDownload);
    }
  }
}

// ---- the data wipe --------------------------------------------------------

TEST_F(ServerScreensTest, TheWipeCommandAsksThenWipesAndAsksForARestart) {
  auto& s = ServerListScreen::S();
  ASSERT_NE(s.cmdDeleteRMS, nullptr);
  EXPECT_EQ(s.cmdDeleteRMS->caption, "Xóa dữ liệu");
  EXPECT_EQ(s.cmdDeleteRMS->x, CanvasState::S().w - 78);
  Rms::saveRMSString("acc", "player");
  // Five pixels inside the corner of the command, so the tap surely hits it.
  tap(s.cmdDeleteRMS->x + 5, s.cmdDeleteRMS->y + 5);
  ServerListScreen::updateDeleteData();
  ASSERT_NE(dialogText().find("Bạn cần xóa trong trường hợp có lỗi tải dữ liệu"), std::string::npos);
  // Không closes it and keeps the data.
  CanvasState::S().msgdlg->right->performAction();
  EXPECT_EQ(dialogText(), "");
  EXPECT_TRUE(Rms::loadRMSString("acc").has_value());
  // Opens the same question directly, without a tap, this time to accept it.
  ServerListScreen::gI().perform(ServerListScreen::kAskWipe, {});
  CanvasState::S().msgdlg->left->performAction();  // Có
  // The record itself must be gone, not just emptied.
  EXPECT_FALSE(Rms::loadRMSString("acc").has_value());
  EXPECT_EQ(dialogText(), "Xin khởi động lại game để cập nhật dữ liệu");
}

// ---- the list refresh over HTTP -------------------------------------------

// Answers one request on 127.0.0.1 with `response`, within a bounded wait.
class OneShotHttp {
 public:
  explicit OneShotHttp(std::string response) : response_(std::move(response)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which makes the system pick a free one;
    // getsockname() reads it back for url(). Tests running side by side therefore don't collide.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 1);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started after listen(), so a client can connect as soon as the constructor returns, even if
    // the thread has not run yet. It captures this, so the object must stay where it is.
    thread_ = std::thread([this] {
      pollfd p{fd_, POLLIN, 0};
      // If nobody connects, the thread gives up after five seconds, and the join in the destructor
      // can't wait forever.
      if (::poll(&p, 1, 5000) != 1) return;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      char buf[2048];
      pollfd q{c, POLLIN, 0};
      // The request is read but not looked at. Closing a socket with unread data can reset the
      // connection, and the client might then lose the answer.
      if (::poll(&q, 1, 5000) == 1) (void)::recv(c, buf, sizeof buf, 0);
      (void)::send(c, response_.data(), response_.size(), MSG_NOSIGNAL);
      ::close(c);
    });
  }
  ~OneShotHttp() {
    // The thread uses fd_, so it has to finish before the socket is closed.
    thread_.join();
    ::close(fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/list"; }

 private:
  std::string response_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// Content-Length counts the bytes of the body, so a client can tell a complete answer from one cut
// short.
std::string http(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// Waits up to about five seconds, longer than the three-second limit the test sets for the fetch.
// True means that an answer was dealt with, and a refused list counts too.
bool pollUntilApplied() {
  for (int i = 0; i < 500; ++i) {
    if (ServerListScreen::pollUpdateServer()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(ServerScreensTest, ARefreshedListReplacesTheOldOneOnlyWhenItParses) {
  auto& s = ServerListScreen::S();
  // The list in use and the default text both start as the two-server list, so the checks can tell
  // whether a refused answer changed either.
  s.linkDefault = kTwo;
  ASSERT_TRUE(ServerListScreen::GetServerList(kTwo));
  ServerListSettings::S().fetchTotalTimeoutMs = 3000;
  struct Case {
    int status;
    std::string body;
    bool applied;
  };
  // The first body does not parse; the second would, but comes with status 404. The third is good
  // once the space and the line break around it are trimmed.
  for (const Case& k : {Case{200, "not a list", false}, Case{404, "C:10.0.0.9:9:0,0,0", false},
                        Case{200, " C:10.0.0.9:9000:0,0,0\n", true}}) {
    SCOPED_TRACE(k.body);
    Dialogs::endDlg();
    OneShotHttp server(http(k.status, k.body));
    // The port is new for each case, so the address must be set before the update starts.
    ServerListSettings::S().listUrl = server.url();
    ServerListScreen::doUpdateServer();
    ASSERT_TRUE(pollUntilApplied());
    if (k.applied) {
      EXPECT_EQ(s.linkDefault, "C:10.0.0.9:9000:0,0,0");
      ASSERT_EQ(s.address.size(), 1u);
      EXPECT_EQ(s.address[0], "10.0.0.9");
      // Applying a list also connects to its server at once.
      EXPECT_EQ(fake_.connects.back(), (std::pair<std::string, int>{"10.0.0.9", 9000}));
    } else {
      EXPECT_EQ(s.linkDefault, kTwo);
      EXPECT_EQ(s.address.size(), 2u);
      // A refused answer must not pass silently: the player gets a message and the old list stays.
      EXPECT_NE(dialogText(), "");
    }
  }
}

TEST(HttpFetch, RefusesOtherSchemesAndOversizedAnswers) {
  // The empty address is here too: it has no scheme and must fail with an error text like the
  // others.
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "", "gopher://x"}) {
    const plat::HttpResult r = plat::HttpFetch::get(url, {});
    EXPECT_FALSE(r.ok) << url;
    EXPECT_FALSE(r.error.empty()) << url;
  }
  OneShotHttp server(http(200, std::string(5000, 'x')));
  plat::HttpLimits limits;
  // The answer has 5000 bytes against a limit of 1000, so the fetch must fail as a whole and hand
  // out no partial body.
  limits.maxBodyBytes = 1000;
  limits.totalTimeoutMs = 3000;
  const plat::HttpResult r = plat::HttpFetch::get(server.url(), limits);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.body.empty());
}

TEST(HttpFetch, AClosedPortFailsWithinTheTimeOut) {
  // A port that was just free: nothing listens there.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  plat::HttpLimits limits;
  limits.connectTimeoutMs = 1000;
  limits.totalTimeoutMs = 2000;
  const auto t0 = std::chrono::steady_clock::now();
  plat::HttpFetch fetch("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/", limits);
  // The loop has its own limit of five seconds, well above the fetch's two, so a fetch that never
  // finishes fails the test and does not block it.
  while (!fetch.done() && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto r = fetch.take();
  // An empty result would mean that the fetch had not finished; a refused connection is a finished
  // fetch with ok set to false.
  ASSERT_TRUE(r.has_value());
  EXPECT_FALSE(r->ok);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

}  // namespace
}  // namespace rs
