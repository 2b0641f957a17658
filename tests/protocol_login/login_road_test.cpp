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
#include "wire/CharacterMessages.h"
#include "wire/LoginMessages.h"
#include "wire/Message.h"
#include "wire/TemplateMessages.h"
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
using test::messageOf;
using test::msg;
using test::RecordingSession;

// "cmd" or "cmd/sub" for each message sent, in order.
std::vector<std::string> namesOf(const RecordingSession& session) {
  std::vector<std::string> out;
  for (const test::Sent& s : session.sent) {
    std::string n = std::to_string(s.command);
    // These three commands carry a sub-command in their first payload byte, so a -28 message whose
    // data starts with 0x0D is listed as "-28/13". The emptiness test is needed because data[0]
    // may be read only when there is a payload; without one the message is listed by its command
    // number alone.
    if ((s.command == -28 || s.command == -29 || s.command == -30) && !s.data.empty())
      n += "/" + std::to_string(static_cast<int8_t>(s.data[0]));
    out.push_back(n);
  }
  return out;
}

// ---- the template sets, as the server builds them ----
smsg::GameData gameData(int8_t version) { return {version, std::vector<std::vector<int8_t>>(6)}; }
smsg::MapTemplateSet maps(int8_t version) { return {version, {"Làng"}, {}, {}}; }
smsg::SkillTemplateSet skills(int8_t version) { return {version, {}, {{"Lớp A", {}}}}; }
smsg::ItemTemplatePart itemPart(int8_t version, int8_t kind) {
  smsg::ItemTemplatePart p;
  p.version = version;
  p.part = kind;
  return p;
}
smsg::ItemTemplatePart itemOptions(int8_t version) {
  smsg::ItemTemplatePart p = itemPart(version, smsg::ItemTemplatePart::kOptions);
  p.options = {{"Tấn công +#", 0}, {"Phòng thủ +#", 0}};
  return p;
}
smsg::ItemTemplatePart::Template itemTemplate(const std::string& name) {
  return {0, 1, name, "mô tả", 3, 1, 77, -1, true};
}
smsg::ItemTemplatePart itemTemplates(int8_t version) {
  smsg::ItemTemplatePart p = itemPart(version, smsg::ItemTemplatePart::kAll);
  p.templates = {itemTemplate("Áo"), itemTemplate("Quần")};
  return p;
}
smsg::ItemTemplatePart itemRange(int8_t version) {
  smsg::ItemTemplatePart p = itemPart(version, smsg::ItemTemplatePart::kRange);
  // The range begins right after the two templates of itemTemplates, so the table ends with three
  // entries, ids 0 to 2, and "Đậu" has id 2.
  p.start = 2;
  p.templates = {itemTemplate("Đậu")};
  return p;
}

// -28/4 with the four server versions and two exps.
smsg::DataVersions versionsOf(int8_t d, int8_t m, int8_t s, int8_t i) {
  return {d, m, s, i, {1000, 50'000'000'000}};
}
std::unique_ptr<Message> versions(int8_t d, int8_t m, int8_t s, int8_t i) { return messageOf(versionsOf(d, m, s, i)); }

// The message of `m` without its last `cut` bytes.
template <class M>
std::unique_ptr<Message> cutShort(const M& m, size_t cut) {
  Bytes b = smsg::payloadOf(m);
  // `cut` must not exceed the payload size, since the unsigned subtraction would wrap to a huge
  // length. A cut of 0 keeps the whole payload, which ownCharacter relies on for its complete
  // message.
  b.resize(b.size() - cut);
  return std::make_unique<Message>(code(M::kCommand), std::move(b));
}

// Fixture for a client whose network is two recorders. Tests hand a server message to deliver(),
// then check what session_ recorded, the stored records, the singletons and the current screen.
// Parts kept from an earlier run are imitated by storeAllParts(), which a test calls before
// announcing versions.
class LoginRoadTest : public test::RunningClientTest {
 protected:
  // With the second session down, the update requests travel on the main one, so session_ alone
  // shows the whole exchange.
  LoginRoadTest() : RunningClientTest("rs_login") { session_.connected = second_.connected = false; }
  LaunchSettings launch() override {
    LaunchSettings l;
    l.serverList = "One:10.0.0.1:2001:0,Two:10.0.0.2:2002:0,0,1";
    return l;
  }
  void SetUp() override {
    // A fatal failure in the base SetUp merely returns from that function; the macro ends this one
    // too, so no session is installed on a client that did not start.
    ASSERT_NO_FATAL_FAILURE(RunningClientTest::SetUp());
    Sessions::S().install(session_, second_);
    Dialogs::endDlg();
  }

  // The handler runs inside this call, so its effects can be checked on the next line. The message
  // is destroyed when deliver returns.
  static void deliver(std::unique_ptr<Message> m) { Controller::gI().onMessage(*m); }
  // Stores all four parts as a previous run would have: data 6, maps 8, skills 7, items 9.
  static void storeAllParts() {
    // The ASSERT macros here leave this helper alone, not the test that called it; that test goes
    // on with the failure already recorded.
    ASSERT_TRUE(Templates::applyGameData(gameData(6).encode()).versionStored);
    ASSERT_TRUE(Templates::applyMapTemplates(maps(8).encode()).versionStored);
    ASSERT_TRUE(Templates::applySkills(skills(7).encode()).versionStored);
    // The item part arrives in three messages. The first two are checked for being stored, and the
    // range part, applied last, is the one checked for storing the version.
    ASSERT_TRUE(Templates::applyItemPart(itemOptions(9).encode()).stored);
    ASSERT_TRUE(Templates::applyItemPart(itemTemplates(9).encode()).stored);
    ASSERT_TRUE(Templates::applyItemPart(itemRange(9).encode()).versionStored);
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
  // The arguments run data, map, skill, item and match the versions in storeAllParts, so nothing
  // needs downloading and -28/13, the clientOk request, goes out at once.
  deliver(versions(6, 8, 7, 9));
  EXPECT_EQ(namesOf(session_), (Names{"-28/13"}));
  const auto& t = Templates::S();
  EXPECT_EQ(t.maps.mapNames, (std::vector<std::string>{"Làng"}));
  ASSERT_EQ(t.skills.nClasss.size(), 1u);
  // Two templates from the full list plus one from the range: the stored item records are joined
  // again on loading.
  EXPECT_EQ(t.itemTemplates.size(), 3u);
  EXPECT_EQ(LoginRoad::S().exps, (std::vector<int64_t>{1000, 50'000'000'000}));
  const auto& l = LoginScr::S();
  EXPECT_FALSE(l.isUpdateAll || l.isUpdateData || l.isUpdateMap || l.isUpdateSkill || l.isUpdateItem);
}

// Item version 10 against a stored 9 is the sole difference. The request -28/8 asks for items, and
// the answer comes as three messages, of which the range part ends the download and lets clientOk
// go.
TEST_F(LoginRoadTest, OnlyTheItemPartDiffersSoOnlyItemsAreAskedForAndClientOkFollowsThem) {
  storeAllParts();
  deliver(versions(6, 8, 7, 10));
  EXPECT_EQ(namesOf(session_), (Names{"-28/8"}));
  EXPECT_TRUE(LoginScr::S().isUpdateItem);
  session_.sent.clear();

  deliver(messageOf(itemOptions(10)));
  deliver(messageOf(itemTemplates(10)));
  EXPECT_TRUE(session_.sent.empty());  // the range part closes the download
  deliver(messageOf(itemRange(10)));
  EXPECT_EQ(namesOf(session_), (Names{"-28/13"}));
  EXPECT_EQ(Rms::loadRMSInt("TVitemVersion"), 10);
  EXPECT_TRUE(Rms::loadRMS("TVitem2"));
  EXPECT_FALSE(LoginScr::S().isUpdateItem);
}

// The server announced 10 but delivers 11. Taking that as finished would leave the versions
// unequal, and asking again could repeat for ever, so the road stops with a dialog and the item
// flag stays set.
TEST_F(LoginRoadTest, ItemsOfAnotherVersionThanAnnouncedStopWithAnErrorInsteadOfLooping) {
  storeAllParts();
  deliver(versions(6, 8, 7, 10));
  session_.sent.clear();
  deliver(messageOf(itemRange(11)));
  EXPECT_TRUE(session_.sent.empty());  // neither clientOk nor a new request
  EXPECT_NE(CanvasState::S().currentDialog, nullptr);
  EXPECT_TRUE(LoginScr::S().isUpdateItem);
}

TEST_F(LoginRoadTest, EveryPartDownloadedInTurnEndsInOneClientOk) {
  deliver(versions(1, 2, 3, 4));  // nothing stored yet
  // -87 asks for the game data and has no sub-command; 6, 7 and 8 under -28 ask for maps, skills
  // and items.
  EXPECT_EQ(namesOf(session_), (Names{"-87", "-28/6", "-28/7", "-28/8"}));
  session_.sent.clear();
  deliver(messageOf(maps(2)));
  deliver(messageOf(skills(3)));
  deliver(messageOf(itemRange(4)));
  EXPECT_TRUE(session_.sent.empty());
  // The game data was asked for first and arrives last: clientOk waits for the last outstanding
  // part, not for the last one requested.
  deliver(messageOf(gameData(1)));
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
  // Version 12 loses its last three bytes. The stored version must stay at 8, because saving 12
  // for a part that was not read whole would make the next check treat it as current.
  deliver(cutShort(maps(12), 3));
  EXPECT_TRUE(session_.sent.empty());
  EXPECT_EQ(Rms::loadRMSInt("TVmapVersion"), 8);
  deliver(versions(6, 12, 7, 9));
  EXPECT_EQ(namesOf(session_), (Names{"-28/6"}));
}

TEST_F(LoginRoadTest, ACurrentPartWhoseRecordIsGoneIsAskedForAndHoldsClientOkBack) {
  storeAllParts();
  // The version record still says 7, equal to the server's, so comparing versions alone would find
  // the part current. The missing data record is what causes the request.
  Rms::DeleteStorage("TVskill");
  deliver(versions(6, 8, 7, 9));
  EXPECT_EQ(namesOf(session_), (Names{"-28/7"}));
  session_.sent.clear();
  deliver(messageOf(skills(7)));
  EXPECT_EQ(namesOf(session_), (Names{"-28/13"}));
  EXPECT_TRUE(Rms::loadRMS("TVskill"));
}

TEST_F(LoginRoadTest, TheLoginKindDecidesWhichAccountRecordsAreCleared) {
  ServerListScreen::S().ipSelect = 1;
  // The record names depend on the selected server, so ipSelect has to be set first; with 1 the
  // quick-play record is called userAo1.
  const LoginRecordNames names = LoginRecordNames::current();
  for (const bool quickPlay : {true, false}) {
    SCOPED_TRACE(quickPlay ? "quick-play login" : "ordinary login");
    Rms::saveRMSString(names.acc, "tai");
    Rms::saveRMSString(names.pass, "secret");
    Rms::saveRMSString(names.userAo, "ao123");
    Rms::saveRMSString("userAo0", "other server");
    LoginScr::S().isLogin2 = quickPlay;
    deliver(versions(1, 1, 1, 1));
    // A quick-play login drops the ordinary account name and password and keeps its own record; an
    // ordinary login does the reverse. The record of server 0 survives both.
    EXPECT_EQ(Rms::loadRMSString(names.acc).has_value(), !quickPlay);
    EXPECT_EQ(Rms::loadRMSString(names.pass).has_value(), !quickPlay);
    EXPECT_EQ(Rms::loadRMSString(names.userAo).has_value(), quickPlay);
    EXPECT_TRUE(Rms::loadRMSString("userAo0"));
  }
}

TEST_F(LoginRoadTest, ATruncatedVersionMessageChangesNothing) {
  storeAllParts();
  smsg::DataVersions three = versionsOf(6, 8, 7, 9);
  three.powerPerLevel = {1, 2, 3};
  deliver(cutShort(three, 16));  // three exps announced, one there
  EXPECT_TRUE(session_.sent.empty());
  // The one exp that did arrive is not kept either: the message is applied as a whole or not at
  // all.
  EXPECT_TRUE(LoginRoad::S().exps.empty());
}

// ---- to the character ----

TEST_F(LoginRoadTest, CharacterListFillsTheChoiceScreenEvenWhenEmpty) {
  deliver(messageOf(smsg::CharacterList{}));
  EXPECT_STREQ(screen(), "ChooseCharScr");
  EXPECT_TRUE(ChooseCharScr::S().playerData.empty());

  deliver(messageOf(smsg::CharacterList{{{100, "An", 1, 2, 3, 9'000'000'000}, {101, "Bảo", 1, 2, 3, 9'000'000'001}}}));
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
  // Both flags are raised beforehand so that finding them false proves the handler cleared them.
  CanvasState::S().isLoadingMap = true;
  LoginScr::S().isLoggingIn = true;
  deliver(messageOf(smsg::CreateCharacter{}));
  EXPECT_STREQ(screen(), "CreateCharScr");
  EXPECT_TRUE(CreateCharScr::S().isCreateChar);
  EXPECT_FALSE(CanvasState::S().isLoadingMap);
  EXPECT_FALSE(LoginScr::S().isLoggingIn);
}

TEST_F(LoginRoadTest, WaitSetsTheCountdown) {
  const int64_t before = mSystem::currentTimeMillis();
  deliver(messageOf(smsg::LoginWait{30}));
  EXPECT_EQ(LoginScr::S().timeLogin, 30);
  EXPECT_GE(LoginScr::S().lastTimeLogin, before);
}

TEST_F(LoginRoadTest, QuickPlayAccountIsStoredAndLoggedInWith) {
  ServerListScreen::S().ipSelect = 1;
  deliver(messageOf(smsg::QuickPlayAccount{"ao777"}));
  EXPECT_TRUE(LoginScr::S().isLogin2);
  EXPECT_EQ(Rms::loadRMSString(LoginRecordNames::current().userAo), "ao777");
  EXPECT_EQ(LoginRecordNames::current().userAo, "userAo1");
  // The client description, -29/2, goes out ahead of the login, -29/0. The ASSERT guards the use
  // of sent[1] below.
  ASSERT_EQ(namesOf(session_), (Names{"-29/2", "-29/0"}));
  myWriter login;
  login.writeByte(0);
  login.writeUTF("ao777");
  login.writeUTF("");
  login.writeUTF(mSystem::S().VERSION);
  // The last byte is the login type: 1 for a quick-play login, against 0 in the login with a
  // remembered account.
  login.writeByte(1);
  EXPECT_EQ(session_.sent[1].signedData(), bytesOf(login));
}

TEST_F(LoginRoadTest, LoginAgainUsesTheRememberedAccount) {
  Rms::saveRMSString(LoginRecordNames::current().acc, "tai");
  Rms::saveRMSString(LoginRecordNames::current().pass, "pw");
  LoginScr::S().isLogin2 = true;
  // A value of 0 leaves the client idle; 1 makes it log in again, and clearing isLogin2 turns that
  // into an ordinary login.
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

TEST_F(LoginRoadTest, RegistrationResultRemembersTheAccountOnlyOnSuccess) {
  ServerListScreen::S().ipSelect = 1;
  const LoginRecordNames names = LoginRecordNames::current();
  Rms::saveRMSString(names.userAo, "ao1");
  Rms::saveRMSString(names.acc, "truoc");
  // A refusal: its text shows, the asked-for account is forgotten, the old one stays.
  PendingRegistration::S() = {"taken@mail.vn", "secret77", true};
  deliver(messageOf(smsg::RegistrationResult{false, "Tài khoản đã tồn tại"}));
  ASSERT_NE(CanvasState::S().msgdlg, nullptr);
  EXPECT_EQ(CanvasState::S().currentDialog, CanvasState::S().msgdlg);
  EXPECT_EQ(CanvasState::S().msgdlg->text, "Tài khoản đã tồn tại");
  EXPECT_EQ(Rms::loadRMSString(names.acc).value_or(""), "truoc");
  EXPECT_FALSE(Rms::loadRMSString(names.pass));
  EXPECT_FALSE(PendingRegistration::S().active);
  EXPECT_TRUE(Rms::loadRMSString(names.userAo));
  EXPECT_TRUE(session_.sent.empty());

  // A success remembers the account and logs in with it at once.
  PendingRegistration::S() = {"moi@mail.vn", "secret77", true};
  // isLogin2 is set first to show that success switches from the quick-play kind to an ordinary
  // login, which also removes the quick-play record.
  LoginScr::S().isLogin2 = true;
  deliver(messageOf(smsg::RegistrationResult{true, ""}));
  EXPECT_FALSE(LoginScr::S().isLogin2);
  EXPECT_FALSE(Rms::loadRMSString(names.userAo));
  EXPECT_EQ(CanvasState::S().currentDialog, nullptr);
  EXPECT_EQ(Rms::loadRMSString(names.acc).value_or(""), "moi@mail.vn");
  EXPECT_EQ(Rms::loadRMSString(names.pass).value_or(""), "secret77");
  const auto logins = session_.sentWith(-29);
  ASSERT_EQ(logins.size(), 1u);
  const auto login = logins[0].as<req::Login>();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->username, "moi@mail.vn");
  EXPECT_EQ(login->pass, "secret77");
}

TEST_F(LoginRoadTest, IdentityFormOpensTheRegistrationForm) {
  MsgDlg::S().isContinueToLogin = true;
  deliver(msg(42, [](myWriter& w) { w.writeByte(0); }));
  EXPECT_STREQ(screen(), "RegisterScreen");
  EXPECT_EQ(CanvasState::S().registerScr, CanvasState::S().currentScreen);
  EXPECT_FALSE(MsgDlg::S().isContinueToLogin);
}

// The own character with every group filled; `cut` drops that many bytes at the end.
std::unique_ptr<Message> ownCharacter(const std::string& name, int64_t gold, size_t cut = 0) {
  // Neighbouring values differ, so a decoder that swaps two of them is caught. cPower needs more
  // than 32 bits, and gold is a parameter so that each test can pick its own amount.
  smsg::OwnCharacter c;
  c.charID = 4242;
  c.ctaskId = 3;
  c.cgender = 1;
  c.head = 64;
  c.cName = name;
  c.cTypePk = 5;
  c.cPower = 123'456'789'012;
  c.eff5BuffHp = 10;
  c.eff5BuffMp = 20;
  c.skillIds = {0, 14};
  c.xu = gold;
  c.luongKhoa = 77;
  c.luong = 88;
  // equipment: one item with an option, one empty slot; the bag: one item; the box: empty
  c.arrItemBody = {smsg::ItemRecord{0, 1, "info", "content", {{1, 25}}}, std::nullopt};
  c.arrItemBag = {smsg::ItemRecord{2, 99, "", "", {}}};
  c.heads = {{30, 300}, {31, 301}};
  c.infoMeCharId = {1, 2, 3};
  c.isNhapThe = 1;
  c.deltaTime = 500;
  c.isNewMember = 1;
  c.idAuraEff = 7;
  c.idEff_Set_Item = -1;
  c.idHat = 9;
  return cutShort(c, cut);
}

TEST_F(LoginRoadTest, OwnCharacterDecodesEveryGroupAndAnswersWithTheCaption) {
  storeAllParts();
  // storeAllParts empties the tables in memory, so the templates must be loaded again before
  // delivery: the items carry template ids, and id 0 has to resolve to "Áo" below.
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
  // The pairs {30, 300} and {31, 301} are split into two parallel lists, where the same index
  // belongs to the same pair.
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
  // Drops the caption answer to the complete character, so the final check sees just what the
  // shortened ones caused.
  session_.sent.clear();
  // The cuts reach from the very last byte back into earlier groups. A handler that assigned
  // fields while reading would already have changed the name or the gold by then.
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
