/*
 * Builds server messages by hand, passes them to the client's controller and checks what they
 * changed: the open dialog, the current screen, the server list, stored records, and what the
 * sessions recorded. The fixture starts a headless client first and then swaps in recording
 * sessions, so replies and connects end up in vectors the tests can inspect. Client state sits in
 * per-instance singletons reached through S() or gI(), which is why tests clear or preset it
 * before they deliver. The later tests call the list parser, the list loader and the splash screen
 * directly and follow a list from its text to the connect it causes.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "base/LaunchSettings.h"
#include "store/Rms.h"
#include "ui/mScreen.h"
#include "base/mSystem.h"
#include "wire/Message.h"
#include "wire/myWriter.h"
#include "protocol/Controller.h"
#include "protocol/Controller2.h"
#include "wire/LoginMessages.h"
#include "requests/Service.h"
#include "screens/ServerListScreen.h"
#include "screens/SplashScr.h"
#include "ui/AdminPopup.h"
#include "ui/MsgDlg.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "../support/Bytes.h"
#include "../support/HeadlessClient.h"
#include "../support/RecordingSession.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "net/Sessions.h"
#include "../support/MadeInstance.h"

namespace rs {
namespace {

using test::msg;
using test::RecordingSession;

// Counts the switches and still runs the real one, so a test can check both currentScreen and how
// often the screen was entered.
struct RecordingScreen : mScreen {
  int shown = 0;
  void switchToMe() override {
    ++shown;
    mScreen::switchToMe();
  }
};

// Null means that no dialog is open or that the open one is not the message dialog. Callers
// comparing text must rule out null first.
const char* dialogText() {
  auto& c = CanvasState::S();
  return c.currentDialog && c.currentDialog == c.msgdlg ? c.msgdlg->text.c_str() : nullptr;
}

class DispatchTest : public test::RunningClientTest {
 protected:
  DispatchTest() : RunningClientTest("rs_dispatch") { main1_.connected = second_.connected = false; }
  // The list given here becomes both ListIP and linkDefault of the running client, so loads in
  // these tests end at the kList servers rather than the built-in ones.
  LaunchSettings launch() override {
    LaunchSettings l;
    l.serverList = kList;
    return l;
  }
  void SetUp() override {
    // A fatal failure in the base set-up returns from here, so the lines below do not run on a
    // half-started client.
    ASSERT_NO_FATAL_FAILURE(RunningClientTest::SetUp());
    Sessions::S().install(main1_, second_);
    // Tests take a null dialogText() as proof that a message opened nothing, so no dialog may be
    // left over from the start.
    Dialogs::endDlg();
  }

  // Takes the message over and destroys it on return. A test that must look at the reader
  // afterwards keeps its own pointer and calls onMessage itself.
  static void deliver(std::unique_ptr<Message> m) { Controller::gI().onMessage(*m); }

  // The last entry carries three values after its port: the server's own language 1, then
  // interface language 0 and priority 1 for the whole list. The spaces around the second comma
  // check trimming, and the ports run as 2001 plus the index, which the LoadIP test relies on.
  static constexpr const char* kList = "One:10.0.0.1:2001:0, Two:10.0.0.2:2002:0 ,Three:10.0.0.3:2003:1,0,1";

  RecordingSession main1_, second_;
};

// ---- routing --------------------------------------------------------------

TEST(RoutingTables, TheTwoLayersNeverNameTheSameCommand) {
  int named = 0;
  for (size_t i = 0; i < 256; ++i) {
    const bool c2 = Controller2::table()[i].name != nullptr;
    const bool main = Controller::mainTable()[i].name != nullptr;
    // The index is the command byte read as unsigned, so the message casts it back: index 229 is
    // printed as command -27.
    EXPECT_FALSE(c2 && main) << "command " << static_cast<int>(static_cast<int8_t>(i));
    named += c2 || main;
  }
  // The key message never reaches the handler.
  EXPECT_EQ(Controller::mainTable()[routeIndex(-27)].name, nullptr);
  // Pins the number of routed commands over both layers, so adding or removing a route means
  // changing this number too.
  EXPECT_EQ(named, 184);
}

TEST_F(DispatchTest, NoticeShowsItsTextAndEndsTheLoginWait) {
  // Both flags start at the value the notice has to clear; otherwise the checks below would pass
  // without it doing anything.
  CanvasState::S().isLoadingMap = true;
  MsgDlg::S().isContinueToLogin = true;
  RecordingScreen login, server;
  CanvasState::S().loginScr = &login;
  CanvasState::S().serverScreen = &server;
  // The notice moves to the server screen only when the login screen is current, so this switch is
  // what sets up the first half.
  login.switchToMe();
  const std::string text = "Sai mật khẩu";
  deliver(test::messageOf(smsg::Notice{text}));
  ASSERT_NE(dialogText(), nullptr);
  EXPECT_EQ(dialogText(), text);
  EXPECT_EQ(ServerListScreen::S().testConnect, 2);
  EXPECT_FALSE(CanvasState::S().isLoadingMap);
  EXPECT_FALSE(MsgDlg::S().isContinueToLogin);
  EXPECT_EQ(CanvasState::S().currentScreen, &server);
  // Away from the login screen the notice only shows.
  deliver(test::messageOf(smsg::Notice{"x"}));
  // Still 1 from the first notice: the second arrived with the server screen current and caused no
  // further switch.
  EXPECT_EQ(server.shown, 1);
  CanvasState::S().loginScr = CanvasState::S().serverScreen = nullptr;
}

TEST_F(DispatchTest, BackToServerScreenClosesTheDialog) {
  RecordingScreen server;
  CanvasState::S().serverScreen = &server;
  Dialogs::startOKDlg("open");
  deliver(msg(-88));
  EXPECT_EQ(CanvasState::S().currentDialog, nullptr);
  EXPECT_EQ(CanvasState::S().currentScreen, &server);
  CanvasState::S().serverScreen = nullptr;
}

TEST_F(DispatchTest, ClientTypeWipesAndAsksForRestartOnlyWithoutResources) {
  struct Case {
    bool hasResources;
    int8_t type;
  };
  // The types differ between the rounds, so a value stored by the first cannot satisfy the checks
  // of the second.
  for (const Case c : {Case{false, 7}, Case{true, 3}}) {
    SCOPED_TRACE(c.hasResources);
    Dialogs::endDlg();
    // Marks whether the wipe ran: the record survives when resources are there and is gone when
    // they are not.
    Rms::saveRMSString("acc", "player");
    // A start stores the packaged set's version; a store without it is one that lost it.
    if (c.hasResources) Rms::saveRMSString("ResVersion", "1");
    else Rms::DeleteStorage("ResVersion");
    deliver(msg(-92, [&](myWriter& w) { w.writeByte(c.type); }));
    EXPECT_EQ(mSystem::S().typeClient, c.type);
    // Expected in both rounds, even where "acc" has been wiped, so these values have to be stored
    // after the wipe and not before it.
    EXPECT_EQ(Rms::loadRMSInt("clienttype"), c.type);
    EXPECT_EQ(Rms::loadRMSInt("lastZoomlevel"), mGraphics::S().zoomLevel);
    EXPECT_EQ(Rms::loadRMSString("acc").has_value(), c.hasResources);
    if (c.hasResources)
      EXPECT_EQ(dialogText(), nullptr);
    else
      EXPECT_EQ(CanvasState::S().msgdlg->text, mResources::S().plsRestartGame);
  }
}

TEST_F(DispatchTest, ChecksMeasureTheTimeSinceTheLastCheckAndAnswer) {
  // Pointers to members let one loop body check both commands, each against its own pair of
  // Service fields.
  struct Case {
    int8_t command;
    int64_t Service::*sentAt;
    int64_t Service::*log;
  };
  for (const Case c : {Case{-121, &Service::curCheckMap, &Service::logMap},
                       Case{-120, &Service::curCheckController, &Service::logController}}) {
    main1_.sent.clear();
    Service& sv = Service::gI();
    // Pretends the last check went out five seconds ago. The logged time must then be at least
    // 5000, while the upper bound leaves room for a slow run and still catches an absolute clock
    // value logged by mistake.
    sv.*c.sentAt = mSystem::currentTimeMillis() - 5000;
    deliver(msg(c.command));
    EXPECT_GE(sv.*c.log, 5000);
    EXPECT_LT(sv.*c.log, 60000);
    // Answered once (only one layer decodes it), and the send time is renewed.
    ASSERT_EQ(main1_.sent.size(), 1u);
    EXPECT_EQ(main1_.sent[0].command, c.command);
    // The field was set 5000 ms back, so a value within the last 1000 ms shows that the answer
    // renewed it.
    EXPECT_GE(sv.*c.sentAt, mSystem::currentTimeMillis() - 1000);
  }
}

TEST_F(DispatchTest, ServerKeptRecordsAreStoredAndSentBack) {
  // Sub-command 0 stores a record: an int key, a short length, then that many bytes. The key's
  // decimal text becomes the storage name, here "-42".
  deliver(msg(-110, [](myWriter& w) {
    w.writeByte(0);
    w.writeInt(-42);
    w.writeShort(3);
    w.writeByte(7);
    w.writeByte(8);
    w.writeByte(9);
  }));
  EXPECT_EQ(Rms::loadRMS("-42"), (Rms::Bytes{7, 8, 9}));
  deliver(msg(-110, [](myWriter& w) {
    w.writeByte(1);
    w.writeInt(-42);
  }));
  deliver(msg(-110, [](myWriter& w) {
    w.writeByte(1);
    w.writeInt(5);  // nothing stored: nothing sent
  }));
  ASSERT_EQ(main1_.sent.size(), 1u);
  EXPECT_EQ(main1_.sent[0].command, -110);
  // The reply repeats the request's layout: sub-command 1, the key -42 as four big-endian bytes
  // (-1, -1, -1, -42), the length 3 as two bytes (0, 3), then the data.
  EXPECT_EQ(main1_.sent[0].signedData(), (std::vector<int8_t>{1, -1, -1, -1, -42, 0, 3, 7, 8, 9}));
}

TEST_F(DispatchTest, SwitchServerSelectsOnlyAServerOfTheList) {
  // Fills three servers, so index 2 is the last valid one and 9 lies outside. The refused index
  // must neither close the session nor start the login wait.
  ServerListScreen::setServerArrays(kList);
  deliver(msg(48, [](myWriter& w) { w.writeByte(9); }));
  EXPECT_FALSE(ServerListScreen::S().waitToLogin);
  EXPECT_EQ(main1_.closes, 0);
  Dialogs::startOKDlg("open");
  deliver(msg(48, [](myWriter& w) { w.writeByte(2); }));
  EXPECT_EQ(ServerListScreen::S().ipSelect, 2);
  EXPECT_TRUE(ServerListScreen::S().waitToLogin);
  EXPECT_GE(main1_.closes, 1);
  EXPECT_EQ(CanvasState::S().currentDialog, nullptr);
}

TEST_F(DispatchTest, AdminPopupReadsTheRestOfThePayload) {
  // The two ints ahead of the strings have to be read for the texts to come out right.
  deliver(msg(-71, [](myWriter& w) {
    w.writeInt(3);
    w.writeInt(2);
    w.writeUTF("Thông báo");
    w.writeUTF("Admin");
    for (int i = 0; i < 5; ++i) w.writeInt(i);
  }));
  EXPECT_TRUE(AdminPopup::gI().isShow);
  EXPECT_EQ(AdminPopup::gI().text, "Thông báo");
  EXPECT_EQ(AdminPopup::gI().name, "Admin");
}

TEST_F(DispatchTest, ServerSentListGivesWayToTheOwnListAndHonoursAdminLink) {
  Rms::saveRMSInt("svselect", 1);
  const auto serverList = [](int8_t adminLink) {
    return msg(-29, [=](myWriter& w) {
      w.writeByte(2);
      // A server that is not in kList, so a connect to it would show that the received list had
      // been used.
      w.writeUTF("Evil:6.6.6.6:666:0,0,0");
      w.writeByte(1);
      w.writeByte(adminLink);
    });
  };
  deliver(serverList(1));
  auto& s = ServerListScreen::S();
  EXPECT_EQ(s.linkDefault, kList);
  ASSERT_EQ(s.address.size(), 3u);
  EXPECT_EQ(Rms::loadRMSInt("AdminLink"), 1);
  ASSERT_EQ(main1_.connects.size(), 1u);
  EXPECT_EQ(main1_.connects[0], (std::pair<std::string, int>{"10.0.0.2", 2002}));
  // With "AdminLink" stored as 1 later lists are ignored.
  s.address.clear();
  // Sends 0 on purpose: had this message been processed, it would have replaced the stored 1.
  deliver(serverList(0));
  EXPECT_TRUE(s.address.empty());
  EXPECT_EQ(Rms::loadRMSInt("AdminLink"), 1);
}

TEST_F(DispatchTest, UnhandledCommandsAndSubCommandsReadNothingBeyondTheirCode) {
  struct Case {
    int8_t command;
    int8_t sub;  // written first when the command is sub-dispatched
    int consumed;
  };
  // Unknown, known but not built (main and first layer), and sub-commands of each dispatcher.
  for (const Case c : {Case{99, 0, 0}, Case{-76, 0, 0}, Case{121, 0, 0}, Case{-29, 0, 1},
                       Case{-28, 9, 1}, Case{-28, 99, 1}, Case{-30, 1, 1}, Case{-30, -5, 1}}) {
    SCOPED_TRACE(testing::Message() << int{c.command} << "/" << int{c.sub});
    auto m = msg(c.command, [&](myWriter& w) {
      // The byte is written for every case, even for commands without sub-commands. A consumed
      // count of 0 therefore means that not even this byte was read, and 1 that the dispatcher
      // stopped after it.
      w.writeByte(c.sub);
      w.writeUTF("payload");
    });
    Controller::gI().onMessage(*m);
    EXPECT_EQ(m->reader().posRead, c.consumed);
    EXPECT_EQ(dialogText(), nullptr);
    EXPECT_TRUE(main1_.sent.empty());
  }
  EXPECT_EQ(CanvasState::S().timeLoading, 15);
}

TEST_F(DispatchTest, ATruncatedMessageChangesNothingAndTheNextOneIsHandled) {
  // Holds factories rather than messages, because deliver() uses up the message it is given.
  const std::vector<std::function<std::unique_ptr<Message>()>> truncated = {
      [] { return msg(-110, [](myWriter& w) {  // record of 10 bytes, 3 present
                 w.writeByte(0);
                 w.writeInt(77);
                 w.writeShort(10);
                 w.writeByte(1);
                 w.writeByte(2);
                 w.writeByte(3);
               }); },
      [] { return msg(-110, [](myWriter& w) {  // negative length
                 w.writeByte(0);
                 w.writeInt(77);
                 w.writeShort(-1);
               }); },
      [] { return msg(-29, [](myWriter& w) {  // the two bytes after the list missing
                 w.writeByte(2);
                 // The list text itself is well formed, so only the missing bytes after it can
                 // keep it from being applied.
                 w.writeUTF("A:1.1.1.1:1:0,0,0");
               }); },
      [] { return msg(-26, [](myWriter& w) { w.writeShort(20); }); },
      [] { return msg(-92); },
      [] { return msg(48); },
      [] { return msg(-29); },
  };
  for (const auto& make : truncated) deliver(make());
  EXPECT_FALSE(Rms::loadRMS("77").has_value());
  EXPECT_TRUE(ServerListScreen::S().address.empty());
  // -1 is what loadRMSInt gives for a key that was never stored.
  EXPECT_EQ(Rms::loadRMSInt("AdminLink"), -1);
  EXPECT_EQ(Rms::loadRMSInt("clienttype"), -1);
  EXPECT_FALSE(ServerListScreen::S().waitToLogin);
  EXPECT_EQ(ServerListScreen::S().testConnect, 0);
  EXPECT_EQ(dialogText(), nullptr);
  EXPECT_TRUE(main1_.connects.empty());
  // Shows that the failed reads left the controller able to handle the next message.
  deliver(test::messageOf(smsg::Notice{"next"}));
  ASSERT_NE(dialogText(), nullptr);
  EXPECT_STREQ(dialogText(), "next");
}

TEST(ControllerEvents, EachSessionKeepsItsOwnEvents) {
  test::MadeInstance ci(0);
  // This test has no fixture, so the scope makes ci the instance that gI() and the Sessions calls
  // refer to until it ends.
  InstanceScope scope(ci);
  Controller& c = Controller::gI();
  // Reports of the two sessions within one step: neither hides nor relabels the other.
  c.onDisconnected(true);
  // The argument names the session: true is the main one, false the second.
  c.onConnectionFail(false);
  c.onConnectOK(false);
  const SessionEvents& main = Sessions::mainEvents();
  const SessionEvents& second = Sessions::secondEvents();
  EXPECT_TRUE(main.disconnected.load());
  EXPECT_FALSE(main.connectionFail.load());
  EXPECT_FALSE(main.connectOK.load());
  EXPECT_TRUE(second.connectionFail.load());
  EXPECT_TRUE(second.connectOK.load());
  EXPECT_FALSE(second.disconnected.load());
}

// ---- the server list --------------------------------------------------------

TEST(ServerListParse, AcceptsValidListsAndRefusesBrokenOnes) {
  // The fields after ok matter for accepted lists only; refused cases leave them at their
  // defaults.
  struct Case {
    const char* text;
    bool ok;
    size_t servers = 0;
    int16_t firstPort = 0;
    int8_t priority = 0;
    std::array<int, 3> perLanguage{};
  };
  // Commas separate servers and also the two closing values, so a list of n servers has n + 2
  // parts. The last of them, the priority, is a server index or -1. Ports go up to 65535 but are
  // kept in 16 signed bits: 40601 becomes 40601 - 65536 = -24935.
  const Case cases[] = {
      {"Local:127.0.0.1:14445:0,0,0", true, 1, 14445, 0, {1, 0, 0}},
      {"  A : host.a :  80 : 1 ,B:h:81:2 , 0 , -1 \n", true, 2, 80, -1, {0, 1, 1}},
      {"A:h:32767:0,0,0", true, 1, 32767, 0, {1, 0, 0}},
      {"A:h:-5:0,0,0", true, 1, -5, 0, {1, 0, 0}},
      {"A:h:40601:0,0,0", true, 1, -24935, 0, {1, 0, 0}},  // wraps in the signed field
      {"A:h:65535:0,0,0", true, 1, -1, 0, {1, 0, 0}},
      {"A:h:65536:0,0,0", false},
      {"A:h:-32769:0,0,0", false},
      {"A:h:80:3,0,0", false},       // language out of range
      {"A:h:80:-1,0,0", false},
      {"A:h:80:0,3,0", false},       // interface language out of range
      {"A:h:80:0,0,1", false},       // priority names no server
      {"A:h:80:0,0,-2", false},
      {"A:h:80:0,0", false},         // too few parts
      {"A:h:80:0", false},
      {"", false},
      {"A:h:80,0,0", false},         // three fields
      {"A:h:80:0:x,0,0", false},     // five fields
      {"A:h:eighty:0,0,0", false},
      {"A:h:80:0,zero,0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto list = ServerListScreen::parse(c.text);
    // Fatal on purpose: when the outcome differs from the expected one, there may be no list to
    // read below.
    ASSERT_EQ(list.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(list->address.size(), c.servers);
    EXPECT_EQ(list->port[0], c.firstPort);
    EXPECT_EQ(list->serverPriority, c.priority);
    // Counts servers by language 0, 1 and 2. In the second case A has language 1 and B language 2,
    // which gives {0, 1, 1}.
    EXPECT_EQ(list->lengthServer, c.perLanguage);
  }
  const auto trimmed = ServerListScreen::parse("  A : host.a :  80 : 1 ,B:h:81:2 , 0 , -1 ");
  EXPECT_EQ(trimmed->nameServer[0], "A");
  EXPECT_EQ(trimmed->address[0], "host.a");
  EXPECT_EQ(trimmed->language[1], 2);
}

TEST_F(DispatchTest, ARefusedListKeepsTheOldOne) {
  ASSERT_TRUE(ServerListScreen::GetServerList(kList));
  auto& s = ServerListScreen::S();
  EXPECT_EQ(s.serverPriority, 1);
  // One and Two have language 0 and Three has language 1.
  EXPECT_EQ(s.lengthServer, (std::array<int, 3>{2, 1, 0}));
  // Drops the connect made by the accepted list, so the final check covers the refused ones alone.
  main1_.connects.clear();
  EXPECT_FALSE(ServerListScreen::GetServerList("X:h:1:0,0"));
  EXPECT_FALSE(ServerListScreen::GetServerList(""));
  EXPECT_EQ(s.address, (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
  EXPECT_EQ(s.serverPriority, 1);
  EXPECT_TRUE(main1_.connects.empty());
}

TEST_F(DispatchTest, TheLaunchListReplacesTheBuiltInOne) {
  EXPECT_EQ(ServerListScreen::S().ListIP, kList);
  EXPECT_EQ(ServerListScreen::S().linkDefault, kList);
  // A second instance made without launch settings falls back to the built-in list, which must
  // itself pass the parser.
  test::MadeInstance other(1);
  InstanceScope s(other);
  EXPECT_EQ(ServerListScreen::S().linkDefault, ServerListSettings::kDefaultServerList);
  EXPECT_TRUE(ServerListScreen::parse(ServerListScreen::S().linkDefault).has_value());
}

TEST_F(DispatchTest, SaveIPKeepsAScrambledCopyUnderTheSettingKey) {
  // Consistent with combining each character with the key by exclusive or and writing it as hex:
  // 'A' is 41 and 'k' is 6B, giving 2A, and 'B' is 42, giving 29.
  EXPECT_EQ(ServerListScreen::scramble("AB", "k"), "2A-29");
  EXPECT_EQ(ServerListScreen::scramble("", "k"), "");
  // Has to be set before LoadIP, which writes the copy with the key in force at that moment.
  ServerListSettings::S().linkKey = "other";
  ServerListScreen::LoadIP();
  EXPECT_EQ(Rms::loadRMSString("TVlink2"), ServerListScreen::scramble(kList, "other"));
  // Without this, the check above could not tell the changed key from the default one.
  EXPECT_NE(ServerListScreen::scramble(kList, "other"),
            ServerListScreen::scramble(kList, ServerListSettings::kDefaultLinkKey));
}

TEST_F(DispatchTest, LoadIPPicksTheStoredServerOrThePriority) {
  struct Case {
    int stored;  // -1: nothing stored
    const char* list;
    int expected;
  };
  const Case cases[] = {
      {0, kList, 0},
      {2, kList, 2},
      {3, kList, 1},   // beyond the list: the priority
      {-7, kList, 1},  // a negative byte is no server either
      {-1, kList, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    main1_.connects.clear();
    // Each load stores the server it picked, so the choice of the round before has to go first.
    Rms::DeleteStorage("svselect");
    if (c.stored != -1) Rms::saveRMSInt("svselect", c.stored);
    ASSERT_TRUE(ServerListScreen::GetServerList(c.list));
    auto& s = ServerListScreen::S();
    EXPECT_EQ(s.ipSelect, c.expected);
    // The index is written back even when it came from the fallback: a stored 3 is replaced by the
    // priority, 1.
    EXPECT_EQ(Rms::loadRMSInt("svselect"), c.expected);
    EXPECT_EQ(Sessions::S().IP, s.address[c.expected]);
    EXPECT_EQ(Sessions::S().PORT, 2001 + c.expected);
    EXPECT_EQ(mResources::S().language, s.language[c.expected]);
    ASSERT_EQ(main1_.connects.size(), 1u);
    EXPECT_EQ(main1_.connects[0].first, s.address[c.expected]);
  }
}

TEST_F(DispatchTest, APortAboveTheSignedRangeIsConnectedAsGiven) {
  Rms::saveRMSInt("svselect", 0);
  ASSERT_TRUE(ServerListScreen::GetServerList("Local:127.0.0.1:40601:0,0,0"));
  EXPECT_EQ(ServerListScreen::S().port[0], -24935);
  // The signed field is widened back to an unsigned port before connecting: -24935 + 65536 =
  // 40601.
  EXPECT_EQ(Sessions::S().PORT, 40601);
  ASSERT_EQ(main1_.connects.size(), 1u);
  EXPECT_EQ(main1_.connects[0].second, 40601);
}

TEST_F(DispatchTest, PriorityMinusOnePicksAServerOfTheInterfaceLanguage) {
  // Interface language 1: the servers of language 1 are indices 2 and 3.
  const std::string list = "A:a:1:0,B:b:2:0,C:c:3:1,D:d:4:1,E:e:5:2,1,-1";
  std::set<int> picked;
  // The pick varies between loads. If both servers are equally likely, the chance that 40 rounds
  // miss one of them is 2 in 2 to the power 40.
  for (int i = 0; i < 40; ++i) {
    // Otherwise the first pick would be found in storage and simply repeated.
    Rms::DeleteStorage("svselect");
    ASSERT_TRUE(ServerListScreen::GetServerList(list));
    picked.insert(ServerListScreen::S().ipSelect);
    EXPECT_EQ(Rms::loadRMSInt("svselect"), ServerListScreen::S().ipSelect);
  }
  EXPECT_EQ(picked, (std::set<int>{2, 3}));
  // A stored index beyond the list also falls back to a server of that language.
  Rms::saveRMSInt("svselect", 9);
  ASSERT_TRUE(ServerListScreen::GetServerList(list));
  EXPECT_TRUE(ServerListScreen::S().ipSelect == 2 || ServerListScreen::S().ipSelect == 3);
}

TEST_F(DispatchTest, SplashConnectsTheStoredServerOnlyWhenOneIsStored) {
  auto& splash = SplashScr::S();
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored);
    main1_.connects.clear();
    // Emptied so that the size check below proves this round's step loaded the entries.
    ServerListScreen::S().address.clear();
    Rms::DeleteStorage("svselect");
    if (stored) Rms::saveRMSInt("svselect", 2);
    // The splash screen is shared by both rounds, so the flag and the step are put back for the
    // single update to read the settings again.
    splash.settingsRead = false;
    splash.splashScrStat = SplashScr::kReadSettingsStep;
    SplashScr::instance().update();
    // Either way the entries are there; only a stored choice connects.
    EXPECT_EQ(ServerListScreen::S().address.size(), 3u);
    if (stored) {
      ASSERT_EQ(main1_.connects.size(), 1u);
      EXPECT_EQ(main1_.connects[0], (std::pair<std::string, int>{"10.0.0.3", 2003}));
    } else {
      EXPECT_TRUE(main1_.connects.empty());
      // With nothing stored, the step must not record a choice on the player's behalf either.
      EXPECT_EQ(Rms::loadRMSInt("svselect"), -1);
    }
  }
}

}  // namespace
}  // namespace rs
