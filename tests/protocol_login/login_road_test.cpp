// The login road against a recording session: the data check and its downloads, the record
// clearing of the two account kinds, the character list and creation order, the quick-play
// login, the login wait and the player's own character.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "base/LaunchSettings.h"
#include "store/Rms.h"
#include "host/StateLog.h"
#include "ui/mScreen.h"
#include "base/mSystem.h"
#include "wire/Message.h"
#include "wire/myWriter.h"
#include "protocol/Controller.h"
#include "protocol/ControllerLogin.h"
#include "screens/ChooseCharScr.h"
#include "screens/CreateCharScr.h"
#include "screens/LoginScr.h"
#include "screens/RegisterScr.h"
#include "screens/ServerListScreen.h"
#include "world/Char.h"
#include "ui/MsgDlg.h"
#include "world/Templates.h"
#include "../support/Bytes.h"
#include "../support/HeadlessClient.h"
#include "../support/RecordingSession.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "net/Sessions.h"
#include "../support/MadeInstance.h"

namespace rs {
namespace {

using Bytes = std::vector<int8_t>;
using test::bytesOf;
using test::msg;
using test::RecordingSession;

// "cmd" or "cmd/sub" for each message sent, in order.
std::vector<std::string> namesOf(const RecordingSession& session) {
  std::vector<std::string> out;
  for (const test::Sent& s : session.sent) {
    std::string n = std::to_string(s.command);
    if ((s.command == -28 || s.command == -29 || s.command == -30) && !s.data.empty())
      n += "/" + std::to_string(static_cast<int8_t>(s.data[0]));
    out.push_back(n);
  }
  return out;
}

// ---- template payloads (after the sub-command byte) ----
Bytes dataPayload(int8_t version) {
  myWriter w;
  w.writeByte(version);
  for (int i = 0; i < 6; ++i) w.writeInt(0);
  return bytesOf(w);
}
Bytes mapPayload(int8_t version) {
  myWriter w;
  w.writeByte(version);
  w.writeByte(1);
  w.writeUTF("Làng");
  w.writeByte(0);  // NPCs
  w.writeByte(0);  // monsters
  return bytesOf(w);
}
Bytes skillPayload(int8_t version) {
  myWriter w;
  w.writeByte(version);
  w.writeByte(0);  // option templates
  w.writeByte(1);  // classes
  w.writeUTF("Lớp A");
  w.writeByte(0);  // skill templates
  return bytesOf(w);
}
Bytes itemOptions(int8_t version) {
  myWriter w;
  w.writeByte(version);
  w.writeByte(0);
  w.writeByte(2);
  w.writeUTF("Tấn công +#");
  w.writeByte(0);
  w.writeUTF("Phòng thủ +#");
  w.writeByte(0);
  return bytesOf(w);
}
void writeItemTemplate(myWriter& w, const std::string& name) {
  w.writeByte(0);  // type
  w.writeByte(1);  // gender
  w.writeUTF(name);
  w.writeUTF("mô tả");
  w.writeByte(3);
  w.writeInt(1);
  w.writeShort(77);
  w.writeShort(-1);
  w.writeBoolean(true);
}
Bytes itemTemplates(int8_t version) {
  myWriter w;
  w.writeByte(version);
  w.writeByte(1);
  w.writeShort(2);
  writeItemTemplate(w, "Áo");
  writeItemTemplate(w, "Quần");
  return bytesOf(w);
}
Bytes itemRange(int8_t version) {
  myWriter w;
  w.writeByte(version);
  w.writeByte(2);
  w.writeShort(2);
  w.writeShort(3);
  writeItemTemplate(w, "Đậu");
  return bytesOf(w);
}

std::unique_ptr<Message> sub(int8_t command, int8_t subCommand, const Bytes& body) {
  return msg(command, [&](myWriter& w) {
    w.writeByte(subCommand);
    w.write(body);
  });
}
// -28/4 with the four server versions and two exps.
std::unique_ptr<Message> versions(int8_t d, int8_t m, int8_t s, int8_t i) {
  return msg(-28, [=](myWriter& w) {
    w.writeByte(4);
    for (int8_t v : {d, m, s, i}) w.writeByte(v);
    w.writeByte(0);
    w.writeByte(2);
    w.writeLong(1000);
    w.writeLong(50'000'000'000);
  });
}

class LoginRoadTest : public test::RunningClientTest {
 protected:
  LoginRoadTest() : RunningClientTest("rs_login") { session_.connected = second_.connected = false; }
  LaunchSettings launch() override {
    LaunchSettings l;
    l.serverList = "One:10.0.0.1:2001:0,Two:10.0.0.2:2002:0,0,1";
    return l;
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RunningClientTest::SetUp());
    Sessions::S().install(session_, second_);
    Dialogs::endDlg();
  }

  static void deliver(std::unique_ptr<Message> m) { Controller::gI().onMessage(*m); }
  // Stores all four parts as a previous run would have: data 6, maps 8, skills 7, items 9.
  static void storeAllParts() {
    ASSERT_TRUE(Templates::applyGameData(dataPayload(6)).versionStored);
    ASSERT_TRUE(Templates::applyMapTemplates(mapPayload(8)).versionStored);
    ASSERT_TRUE(Templates::applySkills(skillPayload(7)).versionStored);
    ASSERT_TRUE(Templates::applyItemPart(itemOptions(9)).stored);
    ASSERT_TRUE(Templates::applyItemPart(itemTemplates(9)).stored);
    ASSERT_TRUE(Templates::applyItemPart(itemRange(9)).versionStored);
    // The tables start empty again as on a fresh start; the records stay.
    Templates::S().maps = {};
    Templates::S().skills = {};
    Templates::S().itemTemplates.clear();
  }
  const char* screen() const {
    mScreen* s = CanvasState::S().currentScreen;
    return s ? s->className() : "";
  }

  RecordingSession session_, second_;
};

using Names = std::vector<std::string>;

// ---- the data check ----

TEST_F(LoginRoadTest, AllPartsCurrentLoadsThemAndSendsClientOkAtOnce) {
  storeAllParts();
  deliver(versions(6, 8, 7, 9));
  EXPECT_EQ(namesOf(session_), (Names{"-28/13"}));
  const auto& t = Templates::S();
  EXPECT_EQ(t.maps.mapNames, (std::vector<std::string>{"Làng"}));
  ASSERT_EQ(t.skills.nClasss.size(), 1u);
  EXPECT_EQ(t.itemTemplates.size(), 3u);
  EXPECT_EQ(LoginRoad::S().exps, (std::vector<int64_t>{1000, 50'000'000'000}));
  const auto& l = LoginScr::S();
  EXPECT_FALSE(l.isUpdateAll || l.isUpdateData || l.isUpdateMap || l.isUpdateSkill || l.isUpdateItem);
}

TEST_F(LoginRoadTest, OnlyTheItemPartDiffersSoOnlyItemsAreAskedForAndClientOkFollowsThem) {
  storeAllParts();
  deliver(versions(6, 8, 7, 10));
  EXPECT_EQ(namesOf(session_), (Names{"-28/8"}));
  EXPECT_TRUE(LoginScr::S().isUpdateItem);
  session_.sent.clear();

  deliver(sub(-28, 8, itemOptions(10)));
  deliver(sub(-28, 8, itemTemplates(10)));
  EXPECT_TRUE(session_.sent.empty());  // the range part closes the download
  deliver(sub(-28, 8, itemRange(10)));
  EXPECT_EQ(namesOf(session_), (Names{"-28/13"}));
  EXPECT_EQ(Rms::loadRMSInt("TVitemVersion"), 10);
  EXPECT_TRUE(Rms::loadRMS("TVitem2"));
  EXPECT_FALSE(LoginScr::S().isUpdateItem);
}

TEST_F(LoginRoadTest, ItemsOfAnotherVersionThanAnnouncedStopWithAnErrorInsteadOfLooping) {
  storeAllParts();
  deliver(versions(6, 8, 7, 10));
  session_.sent.clear();
  deliver(sub(-28, 8, itemRange(11)));
  EXPECT_TRUE(session_.sent.empty());  // neither clientOk nor a new request
  EXPECT_NE(CanvasState::S().currentDialog, nullptr);
  EXPECT_TRUE(LoginScr::S().isUpdateItem);
}

TEST_F(LoginRoadTest, EveryPartDownloadedInTurnEndsInOneClientOk) {
  deliver(versions(1, 2, 3, 4));  // nothing stored yet
  EXPECT_EQ(namesOf(session_), (Names{"-87", "-28/6", "-28/7", "-28/8"}));
  session_.sent.clear();
  deliver(sub(-28, 6, mapPayload(2)));
  deliver(sub(-28, 7, skillPayload(3)));
  deliver(sub(-28, 8, itemRange(4)));
  EXPECT_TRUE(session_.sent.empty());
  deliver(msg(-87, [](myWriter& w) { w.write(dataPayload(1)); }));
  EXPECT_EQ(namesOf(session_), (Names{"-28/13"}));
  EXPECT_EQ(Rms::loadRMSInt("TVdataVersion"), 1);
  EXPECT_EQ(Rms::loadRMSInt("TVmapVersion"), 2);
  EXPECT_EQ(Rms::loadRMSInt("TVskillVersion"), 3);
}

TEST_F(LoginRoadTest, ATruncatedPartKeepsTheStoredVersionAndIsAskedForAgainNextTime) {
  storeAllParts();
  deliver(versions(6, 12, 7, 9));
  EXPECT_EQ(namesOf(session_), (Names{"-28/6"}));
  session_.sent.clear();
  Bytes cut = mapPayload(12);
  cut.resize(cut.size() - 3);
  deliver(sub(-28, 6, cut));
  EXPECT_TRUE(session_.sent.empty());
  EXPECT_EQ(Rms::loadRMSInt("TVmapVersion"), 8);
  deliver(versions(6, 12, 7, 9));
  EXPECT_EQ(namesOf(session_), (Names{"-28/6"}));
}

TEST_F(LoginRoadTest, ACurrentPartWhoseRecordIsGoneIsAskedForAndHoldsClientOkBack) {
  storeAllParts();
  Rms::DeleteStorage("TVskill");
  deliver(versions(6, 8, 7, 9));
  EXPECT_EQ(namesOf(session_), (Names{"-28/7"}));
  session_.sent.clear();
  deliver(sub(-28, 7, skillPayload(7)));
  EXPECT_EQ(namesOf(session_), (Names{"-28/13"}));
  EXPECT_TRUE(Rms::loadRMS("TVskill"));
}

TEST_F(LoginRoadTest, TheLoginKindDecidesWhichAccountRecordsAreCleared) {
  ServerListScreen::S().ipSelect = 1;
  const LoginRecordNames names = LoginRecordNames::current();
  for (const bool quickPlay : {true, false}) {
    SCOPED_TRACE(quickPlay ? "quick-play login" : "ordinary login");
    Rms::saveRMSString(names.acc, "tai");
    Rms::saveRMSString(names.pass, "secret");
    Rms::saveRMSString(names.userAo, "ao123");
    Rms::saveRMSString("userAo0", "other server");
    LoginScr::S().isLogin2 = quickPlay;
    deliver(versions(1, 1, 1, 1));
    EXPECT_EQ(Rms::loadRMSString(names.acc).has_value(), !quickPlay);
    EXPECT_EQ(Rms::loadRMSString(names.pass).has_value(), !quickPlay);
    EXPECT_EQ(Rms::loadRMSString(names.userAo).has_value(), quickPlay);
    EXPECT_TRUE(Rms::loadRMSString("userAo0"));
  }
}

TEST_F(LoginRoadTest, ATruncatedVersionMessageChangesNothing) {
  storeAllParts();
  deliver(msg(-28, [](myWriter& w) {
    w.writeByte(4);
    for (int v : {6, 8, 7, 9, 0}) w.writeByte(v);
    w.writeByte(3);  // three exps announced, one there
    w.writeLong(1);
  }));
  EXPECT_TRUE(session_.sent.empty());
  EXPECT_TRUE(LoginRoad::S().exps.empty());
}

// ---- to the character ----

TEST_F(LoginRoadTest, CharacterListFillsTheChoiceScreenEvenWhenEmpty) {
  deliver(msg(0, [](myWriter& w) { w.writeByte(0); }));
  EXPECT_STREQ(screen(), "ChooseCharScr");
  EXPECT_TRUE(ChooseCharScr::S().playerData.empty());

  deliver(msg(0, [](myWriter& w) {
    w.writeByte(2);
    for (int i = 0; i < 2; ++i) {
      w.writeInt(100 + i);
      w.writeUTF(i ? "Bảo" : "An");
      w.writeShort(1);
      w.writeShort(2);
      w.writeShort(3);
      w.writeLong(9'000'000'000 + i);
    }
  }));
  const auto& list = ChooseCharScr::S().playerData;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].playerID, 101);
  EXPECT_EQ(list[1].name, "Bảo");
  EXPECT_EQ(list[1].ppoint, 9'000'000'001);

  // A count that the bytes cannot hold is refused before anything is allocated or shown.
  deliver(msg(0, [](myWriter& w) { w.writeByte(120); }));
  EXPECT_EQ(ChooseCharScr::S().playerData.size(), 2u);
}

TEST_F(LoginRoadTest, CreateOrderOpensTheCreationScreen) {
  CanvasState::S().isLoadingMap = true;
  LoginScr::S().isLoggingIn = true;
  deliver(msg(2));
  EXPECT_STREQ(screen(), "CreateCharScr");
  EXPECT_TRUE(CreateCharScr::S().isCreateChar);
  EXPECT_FALSE(CanvasState::S().isLoadingMap);
  EXPECT_FALSE(LoginScr::S().isLoggingIn);
}

TEST_F(LoginRoadTest, WaitSetsTheCountdown) {
  const int64_t before = mSystem::currentTimeMillis();
  deliver(msg(122, [](myWriter& w) { w.writeShort(30); }));
  EXPECT_EQ(LoginScr::S().timeLogin, 30);
  EXPECT_GE(LoginScr::S().lastTimeLogin, before);
}

TEST_F(LoginRoadTest, QuickPlayAccountIsStoredAndLoggedInWith) {
  ServerListScreen::S().ipSelect = 1;
  deliver(msg(-101, [](myWriter& w) { w.writeUTF("ao777"); }));
  EXPECT_TRUE(LoginScr::S().isLogin2);
  EXPECT_EQ(Rms::loadRMSString(LoginRecordNames::current().userAo), "ao777");
  EXPECT_EQ(LoginRecordNames::current().userAo, "userAo1");
  ASSERT_EQ(namesOf(session_), (Names{"-29/2", "-29/0"}));
  myWriter login;
  login.writeByte(0);
  login.writeUTF("ao777");
  login.writeUTF("");
  login.writeUTF(mSystem::S().VERSION);
  login.writeByte(1);
  EXPECT_EQ(session_.sent[1].signedData(), bytesOf(login));
}

TEST_F(LoginRoadTest, LoginAgainUsesTheRememberedAccount) {
  Rms::saveRMSString(LoginRecordNames::current().acc, "tai");
  Rms::saveRMSString(LoginRecordNames::current().pass, "pw");
  LoginScr::S().isLogin2 = true;
  deliver(msg(-102, [](myWriter& w) { w.writeByte(0); }));
  EXPECT_TRUE(session_.sent.empty());
  deliver(msg(-102, [](myWriter& w) { w.writeByte(1); }));
  EXPECT_FALSE(LoginScr::S().isLogin2);
  EXPECT_TRUE(LoginScr::S().isLoggingIn);
  myWriter login;
  login.writeByte(0);
  login.writeUTF("tai");
  login.writeUTF("pw");
  login.writeUTF(mSystem::S().VERSION);
  login.writeByte(0);
  ASSERT_EQ(session_.sent.size(), 1u);
  EXPECT_EQ(session_.sent[0].signedData(), bytesOf(login));
}

TEST_F(LoginRoadTest, RegistrationResult) {
  ServerListScreen::S().ipSelect = 1;
  const LoginRecordNames names = LoginRecordNames::current();
  Rms::saveRMSString(names.userAo, "ao1");
  deliver(msg(1, [](myWriter& w) {
    w.writeBoolean(false);
    w.writeUTF("Tên đã có");
  }));
  ASSERT_NE(CanvasState::S().msgdlg, nullptr);
  EXPECT_EQ(CanvasState::S().currentDialog, CanvasState::S().msgdlg);
  EXPECT_EQ(CanvasState::S().msgdlg->text, "Tên đã có");
  EXPECT_TRUE(Rms::loadRMSString(names.userAo));
  EXPECT_TRUE(session_.sent.empty());

  Rms::saveRMSString(names.acc, "moi");
  Rms::saveRMSString(names.pass, "pw");
  LoginScr::S().isLogin2 = true;
  deliver(msg(1, [](myWriter& w) { w.writeBoolean(true); }));
  EXPECT_FALSE(LoginScr::S().isLogin2);
  EXPECT_FALSE(Rms::loadRMSString(names.userAo));
  EXPECT_EQ(CanvasState::S().currentDialog, nullptr);
  // The new account logs in at once.
  bool loggedIn = false;
  for (const auto& n : namesOf(session_)) loggedIn = loggedIn || n == "-29/0";
  EXPECT_TRUE(loggedIn);
}

TEST_F(LoginRoadTest, IdentityFormOpensTheRegistrationForm) {
  MsgDlg::S().isContinueToLogin = true;
  deliver(msg(42, [](myWriter& w) { w.writeByte(0); }));
  EXPECT_STREQ(screen(), "RegisterScreen");
  EXPECT_EQ(CanvasState::S().registerScr, CanvasState::S().currentScreen);
  EXPECT_FALSE(MsgDlg::S().isContinueToLogin);
}

// The own character, field by field in wire order; `cut` drops that many bytes at the end.
std::unique_ptr<Message> ownCharacter(const std::string& name, int64_t gold, size_t cut = 0) {
  myWriter w;
  w.writeByte(0);  // sub-command
  w.writeInt(4242);
  w.writeByte(3);   // task
  w.writeByte(1);   // gender
  w.writeShort(64);
  w.writeUTF(name);
  w.writeByte(0);
  w.writeByte(5);
  w.writeLong(123'456'789'012);
  w.writeShort(10);
  w.writeShort(20);
  w.writeByte(0);  // class
  w.writeByte(2);  // skills
  w.writeShort(0);
  w.writeShort(14);
  w.writeLong(gold);
  w.writeInt(77);
  w.writeInt(88);
  w.writeByte(2);  // equipment: one item with an option, one empty slot
  w.writeShort(0);
  w.writeInt(1);
  w.writeUTF("info");
  w.writeUTF("content");
  w.writeByte(1);
  w.writeByte(1);
  w.writeInt(25);
  w.writeShort(-1);
  w.writeByte(1);  // bag
  w.writeShort(2);
  w.writeInt(99);
  w.writeUTF("");
  w.writeUTF("");
  w.writeByte(0);
  w.writeByte(0);  // box
  w.writeShort(2);  // head table
  w.writeShort(30);
  w.writeShort(300);
  w.writeShort(31);
  w.writeShort(301);
  w.writeShort(1);  // information bar avatar
  w.writeShort(2);
  w.writeShort(3);
  w.writeByte(1);  // isNhapThe
  w.writeInt(500);
  w.writeByte(1);  // new member
  w.writeShort(7);
  w.writeByte(-1);
  w.writeShort(9);
  Bytes b = bytesOf(w);
  b.resize(b.size() - cut);
  return std::make_unique<Message>(static_cast<int8_t>(-30), std::move(b));
}

TEST_F(LoginRoadTest, OwnCharacterDecodesEveryGroupAndAnswersWithTheCaption) {
  storeAllParts();
  Templates::loadStoredItems();
  deliver(ownCharacter("Kai", 7'000'000'000));
  const Char& me = Char::myCharz();
  EXPECT_EQ(me.charID, 4242);
  EXPECT_EQ(me.cName, "Kai");
  EXPECT_EQ(me.cgender, 1);
  EXPECT_EQ(me.cTypePk, 5);
  EXPECT_EQ(me.cPower, 123'456'789'012);
  EXPECT_EQ(me.skillIds, (std::vector<int16_t>{0, 14}));
  EXPECT_EQ(me.xu, 7'000'000'000);
  EXPECT_EQ(me.luongKhoa, 77);
  EXPECT_EQ(me.luong, 88);
  ASSERT_EQ(me.arrItemBody.size(), 2u);
  ASSERT_TRUE(me.arrItemBody[0]);
  EXPECT_EQ(me.arrItemBody[0]->content, "content");
  ASSERT_TRUE(me.arrItemBody[0]->template_);
  EXPECT_EQ(me.arrItemBody[0]->template_->name, "Áo");
  ASSERT_EQ(me.arrItemBody[0]->itemOption.size(), 1u);
  ASSERT_TRUE(me.arrItemBody[0]->itemOption[0]);
  EXPECT_EQ(me.arrItemBody[0]->itemOption[0]->param, 25);
  EXPECT_FALSE(me.arrItemBody[1]);
  ASSERT_EQ(me.arrItemBag.size(), 1u);
  EXPECT_EQ(me.arrItemBag[0]->quantity, 99);
  EXPECT_TRUE(me.arrItemBox.empty());
  EXPECT_EQ(Char::S().idHead, (std::vector<int16_t>{30, 31}));
  EXPECT_EQ(Char::S().idAvatar, (std::vector<int16_t>{300, 301}));
  EXPECT_EQ(me.infoMeCharId, (std::array<int16_t, 3>{1, 2, 3}));
  EXPECT_TRUE(me.isNhapThe);
  EXPECT_EQ(me.deltaTime, 500);
  EXPECT_TRUE(me.isTichXanh);
  EXPECT_EQ(me.idAuraEff, 7);
  EXPECT_EQ(me.idEff_Set_Item, -1);
  EXPECT_EQ(me.idHat, 9);
  ASSERT_FALSE(session_.sent.empty());
  EXPECT_EQ(session_.sent[0].command, -41);
  EXPECT_EQ(session_.sent[0].signedData(), (Bytes{1}));

  const StateSnapshot s = snapshotOf(*ci_);
  EXPECT_EQ(s.name, "Kai");
  EXPECT_EQ(s.gold, 7'000'000'000);
}

TEST_F(LoginRoadTest, ATruncatedOwnCharacterLeavesThePreviousOne) {
  deliver(ownCharacter("Kai", 5));
  session_.sent.clear();
  for (size_t cut : {1u, 2u, 20u, 60u}) {
    deliver(ownCharacter("Other", 6, cut));
    EXPECT_EQ(Char::myCharz().cName, "Kai") << cut;
    EXPECT_EQ(Char::myCharz().xu, 5) << cut;
  }
  EXPECT_TRUE(session_.sent.empty());
}

TEST(OwnCharacterLog, NoCharacterLeavesNameAndGoldEmpty) {
  test::MadeInstance ci(1);
  InstanceScope scope(ci);
  const StateSnapshot s = snapshotOf(ci);
  EXPECT_EQ(s.name, "");
  EXPECT_EQ(s.gold, 0);
}

}  // namespace
}  // namespace rs
