// Every request of the catalogue, byte for byte, sent through Service into recording sessions
// and decoded back through the request table as the world server does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "store/Rms.h"
#include "base/mSystem.h"
#include "net/ISession.h"
#include "wire/Message.h"
#include "platform/Paths.h"
#include "platform/Thread.h"
#include "wire/RequestTable.h"
#include "requests/Service.h"
#include "ui/TField.h"
#include "ui/mGraphics.h"
#include "../support/RecordingSession.h"
#include "../support/TempDataDir.h"
#include "ui/CanvasState.h"
#include "net/Sessions.h"
#include "../support/MadeInstance.h"
#include "ui/ClientDescription.h"

namespace rs {
namespace {

using test::Bytes;
using test::RecordingSession;
using test::Sent;

// Reads hex digits in either case, two to a byte, and skips other characters, so "0002 6162" and
// "00 02 61 62" both give 00 02 61 62. A single digit left at the end yields no byte.
Bytes hex(std::string_view text) {
  Bytes out;
  int nibbles = 0, acc = 0;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    // acc gathers the high digit and then the low one: for "2C" it goes from 2 to 2 * 16 + 12 =
    // 44. Both counters return to 0 after each pair.
    acc = acc * 16 + v;
    if (++nibbles == 2) {
      out.push_back(static_cast<uint8_t>(acc));
      nibbles = acc = 0;
    }
  }
  return out;
}

// Upper case, with one space between bytes. The tests compare payloads in this form, so a mismatch
// is printed as readable bytes, and passing the expected text through hex() first evens out its
// spacing.
std::string toHex(const Bytes& b) {
  static constexpr char d[] = "0123456789ABCDEF";
  std::string s;
  for (uint8_t x : b) {
    if (!s.empty()) s += ' ';
    s += d[x >> 4];
    s += d[x & 15];
  }
  return s;
}

// Forty different bytes, A0 up to C7, so a token that is shifted, reordered or cut cannot pass for
// the right one.
Bytes token() {
  Bytes t(40);
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>(0xA0 + i);
  return t;
}
// Three characters for each byte but the last, which MalformedPayloadsFailCleanly uses to cut the
// token: 30 characters are its first ten bytes.
std::string tokenHex() { return toHex(token()); }

// The typed access, checked where it matters, by the compiler: a request has its own fields,
// each of its own type, and nothing else.
template <class Q> concept HasUsername = requires(const Q& q) { q.username; };
// The misspelling is deliberate. Inside a requires expression on a template parameter, a member
// that does not exist makes the concept false instead of stopping the build, so the absence of a
// field can be asserted.
template <class Q> concept HasUsernme = requires(const Q& q) { q.usernme; };
template <class Q> concept HasAcceptedTerms = requires(const Q& q) { q.acceptedTerms; };
static_assert(HasUsername<req::Login> && HasUsername<req::RequestAccountRegistration>);
static_assert(!HasUsernme<req::Login>);                                   // a wrong name
static_assert(!HasUsername<req::Chat> && !HasAcceptedTerms<req::Login>);  // another request's field
static_assert(std::is_same_v<decltype(req::Login::username), std::string> &&
              !std::is_convertible_v<decltype(req::Login::username), int>);  // a wrong type
// type, acceptedTerms and y must have exactly these types. The optional y lets a move without a
// vertical change differ from one to y = 0.
static_assert(std::is_same_v<decltype(req::Login::type), int> &&
              std::is_same_v<decltype(req::RequestAccountRegistration::acceptedTerms), bool> &&
              std::is_same_v<decltype(req::CharMove::y), std::optional<int>>);

// Fixture for the sending tests: a client instance in a temporary data directory, with a recorder
// in the place of each session and fixed values for what the client says about itself. The main
// session is up and the secondary down by default, so requests land in main_ unless a test
// connects second_.
class RequestsTest : public test::DataDirTest {
 protected:
  RequestsTest() : DataDirTest("rs-requests", "data") {}
  void SetUp() override {
    DataDirTest::SetUp();
    std::filesystem::create_directories(dir_ / "assets" / "res");
    plat::setAssetDir(dir_ / "assets");
    Sessions::S().install(main_, second_);
    main_.connected = true;
    second_.connected = false;
    // Fixed so that the client description has known bytes: type 04, zoom 02, then after one flag
    // byte the width 00000320 for 800, the height 000001E0 for 480, 01 for qwerty and 00 for
    // touch.
    mSystem::S().typeClient = 4;
    mGraphics::S().zoomLevel = 2;
    CanvasState::S().w = 800;
    CanvasState::S().h = 480;
    CanvasState::S().isTouch = false;
    TField::S().isQwerty = true;
  }

  // scope_ follows instance_ because it is built from it; members are destroyed in reverse order,
  // so the scope ends while the instance still exists.
  test::MadeInstance instance_{0};
  InstanceScope scope_{instance_};
  RecordingSession main_, second_;
};

// One request with both of its expected forms: the bytes on the wire and the typed body those
// bytes decode to. A label may occur more than once, where an argument changes the layout or the
// message.
struct Case {
  std::string label;
  std::function<void(Service&)> call;
  int8_t command;
  std::string payload;  // hex, after the command byte (sub-command byte first when wrapped)
  req::Body decoded;    // what the server decodes it to: the typed request and its fields
};

// The id of a decoded body (none before a decode).
std::optional<req::Id> idOf(const req::Body& body) {
  // A body that is still undecoded holds an alternative without kId, so the branch must be `if
  // constexpr`: an ordinary if would fail to compile for that type.
  return std::visit(
      [](const auto& q) -> std::optional<req::Id> {
        if constexpr (req::Request<std::decay_t<decltype(q)>>) return q.kId;
        else return std::nullopt;
      },
      body);
}
std::string nameOf(const req::Body& body) {
  const auto id = idOf(body);
  return id ? std::string(req::row(*id).name) + " #" + std::to_string(req::index(*id)) : "(none)";
}

std::vector<Case> catalogue() {
  using namespace req;
  // The resource payloads begin with these forty bytes and no length before them; the action byte
  // follows directly, as in T + " 01".
  const std::string T = tokenHex();
  using S = Service;
  // The cases run from top to bottom on one fixture, with nothing reset in between but the
  // recorded messages, so a setting made inside a case stays for the later ones. Where the action
  // decides the layout, the forms have cases of their own: giaodich 0 and 1 send the player id, 2
  // sends index and number, 4 the index, and 3 the action byte alone.
  return {
      {"gotoPlayer", [](S& s) { s.gotoPlayer(7); }, 18, "00000007", GotoPlayer{.id = 7}},
      {"androidPack",
       [](S&) {
         // The name has to be set before the call, since androidPack sends nothing without one.
         // The payload is the two-byte length 0002 and the letters 61 62.
         mSystem::S().android_pack = "ab";
         Service::androidPack();
       },
       126, "0002 6162", AndroidPack{.android_pack = "ab"}},
      {"androidPack2",
       [](S&) {
         // androidPack2 writes the same bytes as androidPack, so they decode as AndroidPack. It
         // prefers the secondary session and reaches main_ here because that one is down.
         mSystem::S().android_pack = "ab";
         Service::androidPack2();
       },
       126, "0002 6162", AndroidPack{.android_pack = "ab"}},
      {"charInfo", [](S& s) { s.charInfo("1", "2", "3", "a", "b", "c", "d", "e", "f"); }, 42,
       "0001 31 0001 32 0001 33 0001 61 0001 62 0001 63 0001 64 0001 65 0001 66",
       CharInfo{.day = "1", .month = "2", .year = "3", .address = "a", .cmnd = "b", .dayCmnd = "c",
                .noiCapCmnd = "d", .sdt = "e", .name = "f"}},
      {"combine", [](S& s) { s.combine(1, {3, 4}); }, -81, "01 02 03 04", Combine{.action = 1, .indexUI = {3, 4}}},
      {"combine", [](S& s) { s.combine(0, {3}); }, -81, "00", Combine{.action = 0}},
      {"giaodich", [](S& s) { s.giaodich(0, 99, 5, 6); }, -86, "00 00000063", Giaodich{.action = 0, .playerID = 99}},
      {"giaodich", [](S& s) { s.giaodich(1, 99, 5, 6); }, -86, "01 00000063", Giaodich{.action = 1, .playerID = 99}},
      {"giaodich", [](S& s) { s.giaodich(2, 99, 5, 6); }, -86, "02 05 00000006",
       Giaodich{.action = 2, .index = 5, .num = 6}},
      {"giaodich", [](S& s) { s.giaodich(3, 99, 5, 6); }, -86, "03", Giaodich{.action = 3}},
      {"giaodich", [](S& s) { s.giaodich(4, 99, 5, 6); }, -86, "04 05", Giaodich{.action = 4, .index = 5}},
      {"sendClientInput", [](S& s) { s.sendClientInput({"ab", "c"}); }, -125, "02 0002 6162 0001 63",
       SendClientInput{.texts = {"ab", "c"}}},
      {"speacialSkill", [](S& s) { s.speacialSkill(3); }, 112, "03", SpeacialSkill{.index = 3}},
      {"mobCapcha", [](S& s) { s.mobCapcha(u'A'); }, -85, "00 41", MobCapcha{.ch = 0x41}},
      {"friend", [](S& s) { s.friend_(1, 258); }, -80, "01 00000102", Friend{.action = 1, .playerId = 258}},
      {"getArchivemnt", [](S& s) { s.getArchivemnt(2); }, -76, "02", GetArchivemnt{.index = 2}},
      {"getPlayerMenu", [](S& s) { s.getPlayerMenu(5); }, -79, "00000005", GetPlayerMenu{.playerID = 5}},
      {"clanImage", [](S& s) { s.clanImage(9); }, -62, "09", ClanImage{.id = 9}},
      // 20 alone is still skill_not_focus: the one-byte length decides, not the value.
      {"skill_not_focus", [](S& s) { s.skill_not_focus(20); }, -45, "14", SkillNotFocus{.status = 20}},
      {"new_skill_not_focus", [](S& s) { s.new_skill_not_focus(7, 1, 300, 400, 100, 200); }, -45,
       "14 07 0064 00C8 01 012C 0190",
       NewSkillNotFocus{.idTemplateSkill = 7, .myX = 100, .myY = 200, .dir = 1, .x = 300, .y = 400}},
      {"clanDonate", [](S& s) { s.clanDonate(1); }, -54, "00000001", ClanDonate{.id = 1}},
      {"clanMessage", [](S& s) { s.clanMessage(2, "hi", 77); }, -51, "02 0000004D 0002 6869",
       ClanMessage{.type = 2, .clanID = 77, .text = "hi"}},
      {"useItem", [](S& s) { s.useItem(0, 1, 2, 300, 0); }, -43, "00 01 02 012C",
       UseItem{.type = 0, .where = 1, .index = 2, .tmpl = 300}},
      {"joinClan", [](S& s) { s.joinClan(5, 1); }, -49, "00000005 01", JoinClan{.id = 5, .action = 1}},
      {"clanMember", [](S& s) { s.clanMember(5); }, -50, "00000005", ClanMember{.id = 5}},
      {"searchClan", [](S& s) { s.searchClan("x"); }, -47, "0001 78", SearchClan{.text = "x"}},
      {"clanRemote", [](S& s) { s.clanRemote(5, 2); }, -56, "00000005 02", ClanRemote{.id = 5, .role = 2}},
      {"leaveClan", [](S& s) { s.leaveClan(); }, -55, "", LeaveClan{}},
      {"clanInvite", [](S& s) { s.clanInvite(0, 9, 3, 4); }, -57, "00 00000009", ClanInvite{.action = 0, .playerID = 9}},
      {"clanInvite", [](S& s) { s.clanInvite(2, 9, 3, 4); }, -57, "02 00000003 00000004",
       ClanInvite{.action = 2, .clanID = 3, .code = 4}},
      {"getClan", [](S& s) { s.getClan(1, 2, "a"); }, -46, "01 02 0001 61", GetClan{.action = 1, .id = 2, .text = "a"}},
      {"updateCaption", [](S& s) { s.updateCaption(1); }, -41, "01", UpdateCaption{.gender = 1}},
      {"getItem", [](S& s) { s.getItem(1, 2); }, -40, "01 02", GetItem{.type = 1, .id = 2}},
      {"setClientType2",
       [](S&) {
         // describeClient(true) takes its type from clientType, giving 06, while the next case,
         // with describeClient(false), still sends the typeClient 04 set by the fixture. The two
         // sources have to stay separate.
         mSystem::S().clientType = 6;
         Service::setClientType2(describeClient(true));
       },
       -29, "02 06 02 00 00000320 000001E0 01 00 0008 50437C322E342E30",
       SetClientType{.typeClient = 6, .zoomLevel = 2, .w = 800, .h = 480, .isQwerty = true, .platform = "PC|2.4.0"}},
      {"setClientType", [](S&) { Service::setClientType(describeClient(false)); }, -29,
       "02 04 02 00 00000320 000001E0 01 00 0008 50437C322E342E30",
       SetClientType{.typeClient = 4, .zoomLevel = 2, .flag = false, .w = 800, .h = 480, .isQwerty = true,
                     .isTouch = false, .platform = "PC|2.4.0"}},
      {"sendCheckController", [](S& s) { s.sendCheckController(); }, -120, "", SendCheckController{}},
      {"sendCheckMap", [](S& s) { s.sendCheckMap(); }, -121, "", SendCheckMap{}},
      {"login", [](S& s) { s.login("u", "p", "2.4.0", 0); }, -29, "00 0001 75 0001 70 0005 322E342E30 00",
       Login{.username = "u", .pass = "p", .version = "2.4.0", .type = 0}},
      {"requestRegister", [](S& s) { s.requestRegister("u", "p", "ao", "ignored", "v"); }, -29,
       "01 0001 75 0001 70 0002 616F 0001 61",
       RequestRegister{.username = "u", .pass = "p", .usernameAo = "ao", .passAo = "a"}},
      {"requestRegister", [](S& s) { s.requestRegister("u", "p", "", "ignored", "v"); }, -29, "01 0001 75 0001 70",
       RequestRegister{.username = "u", .pass = "p"}},
      {"requestAccountRegistration", [](S& s) { s.requestAccountRegistration("u", "p", true); }, 42,
       "0001 75 0001 70 01", RequestAccountRegistration{.username = "u", .password = "p", .acceptedTerms = true}},
      {"requestChangeMap", [](S& s) { s.requestChangeMap(); }, -23, "", RequestChangeMap{}},
      {"magicTree", [](S& s) { s.magicTree(1); }, -34, "01", MagicTree{.type = 1}},
      {"getMagicTree", [](S& s) { s.getMagicTree(2); }, -34, "02", MagicTree{.type = 2}},
      {"requestChangeZone", [](S& s) { s.requestChangeZone(5, 2); }, 21, "05", RequestChangeZone{.zoneId = 5}},
      {"checkMMove", [](S& s) { s.checkMMove(60); }, -78, "0000003C", CheckMMove{.second = 60}},
      {"charMove",
       [](S& s) {
         Service::MoveState st;
         // x moves from 290 to 300 and y equals its last sent value, so the state byte is 0 and x
         // alone follows: 012C is 300.
         st.cx = 300, st.cxSend = 290, st.cy = st.cySend = 40;
         s.charMove(st);
       },
       -7, "00 012C", CharMove{.state = 0, .x = 300}},
      {"createChar", [](S& s) { s.createChar("n", 1, 2); }, -28, "02 0001 6E 01 02",
       CreateChar{.name = "n", .gender = 1, .hair = 2}},
      {"requestModTemplate", [](S& s) { s.requestModTemplate(3); }, 11, "03", RequestModTemplate{.modTemplateId = 3}},
      {"saleItem", [](S& s) { s.saleItem(1, 2, 300); }, 7, "01 02 012C", SaleItem{.action = 1, .type = 2, .id = 300}},
      {"buyItem", [](S& s) { s.buyItem(1, 300, 1); }, 6, "01 012C", BuyItem{.type = 1, .id = 300}},
      {"buyItem", [](S& s) { s.buyItem(1, 300, 5); }, 6, "01 012C 0005", BuyItem{.type = 1, .id = 300, .quantity = 5}},
      {"selectSkill", [](S& s) { s.selectSkill(300); }, 34, "012C", SelectSkill{.skillTemplateId = 300}},
      {"getEffData", [](S& s) { s.getEffData(5); }, -66, "0005", GetEffData{.id = 5}},
      {"openUIZone", [](S& s) { s.openUIZone(); }, 29, "", OpenUIZone{}},
      {"confirmMenu", [](S& s) { s.confirmMenu(5, 1); }, 32, "0005 01", ConfirmMenu{.npcID = 5, .select = 1}},
      {"openMenu", [](S& s) { s.openMenu(5); }, 33, "0005", OpenMenu{.npcId = 5}},
      {"menu", [](S& s) { s.menu(1, 2, 3); }, 22, "01 02 03", req::Menu{.npcId = 1, .menuId = 2, .optionId = 3}},
      {"menuId", [](S& s) { s.menuId(7); }, 27, "0007", MenuId{.menuId = 7}},
      {"textBoxId", [](S& s) { s.textBoxId(7, "a"); }, 88, "0007 0001 61", TextBoxId{.menuId = 7, .str = "a"}},
      {"crystalCollectLock", [](S& s) { s.crystalCollectLock({1, 2}); }, 13, "01 02",
       CrystalCollectLock{.indexUI = {1, 2}}},
      {"acceptInviteTrade", [](S& s) { s.acceptInviteTrade(5); }, 37, "00000005", AcceptInviteTrade{.playerMapId = 5}},
      {"cancelInviteTrade", [](S& s) { s.cancelInviteTrade(); }, 50, "", CancelInviteTrade{}},
      {"sendPlayerAttack", [](S& s) { s.sendPlayerAttack({{3, false}, {70000, true}}, {}, 1, -1); }, 54,
       "03 FF 00011170 FF", SendPlayerAttackMobs{.mobId = {3, 70000}, .summoned = {0, 1}, .cdir = -1}},
      {"sendPlayerAttack", [](S& s) { s.sendPlayerAttack({}, {7, std::nullopt}, 2, 1); }, -60,
       "00000007 FFFFFFFF 01", SendPlayerAttackChars{.charID = {7, -1}, .cdir = 1}},
      {"sendPlayerAttack", [](S& s) { s.sendPlayerAttack({{3, false}}, {7}, 1, 1); }, -4, "01 03 00000007 01",
       SendPlayerAttackBoth1{.mobId = {3}, .charID = {7}, .cdir = 1}},
      {"sendPlayerAttack", [](S& s) { s.sendPlayerAttack({{3, false}}, {7}, 2, 1); }, 67, "01 03 00000007 01",
       SendPlayerAttackBoth2{.mobId = {3}, .charID = {7}, .cdir = 1}},
      {"pickItem", [](S& s) { s.pickItem(5); }, -20, "0005", PickItem{.itemMapId = 5}},
      {"returnTownFromDead", [](S& s) { s.returnTownFromDead(); }, -15, "", ReturnTownFromDead{}},
      {"wakeUpFromDead", [](S& s) { s.wakeUpFromDead(); }, -16, "", WakeUpFromDead{}},
      {"chat", [](S& s) { s.chat("a"); }, 44, "0001 61", Chat{.text = "a"}},
      {"updateData", [](S& s) { s.updateData(); }, -87, "", UpdateData{}},
      {"updateMap", [](S& s) { s.updateMap(); }, -28, "06", UpdateMap{}},
      {"updateSkill", [](S& s) { s.updateSkill(); }, -28, "07", UpdateSkill{}},
      {"updateItem", [](S& s) { s.updateItem(); }, -28, "08", UpdateItem{}},
      {"clientOk", [](S& s) { s.clientOk(); }, -28, "0D", ClientOk{}},
      {"addFriend", [](S& s) { s.addFriend("a"); }, 53, "0001 61", AddFriend{.name = "a"}},
      {"addPartyAccept", [](S& s) { s.addPartyAccept(5); }, 76, "00000005", AddPartyAccept{.charId = 5}},
      {"addPartyCancel", [](S& s) { s.addPartyCancel(5); }, 77, "00000005", AddPartyCancel{.charId = 5}},
      {"player_vs_player", [](S& s) { s.player_vs_player(1, 2, 5); }, -59, "01 02 00000005",
       PlayerVsPlayer{.action = 1, .type = 2, .playerId = 5}},
      {"requestMaptemplate", [](S& s) { s.requestMaptemplate(3); }, -28, "0A 03", RequestMaptemplate{.maptemplateId = 3}},
      {"acceptPleaseParty", [](S& s) { s.acceptPleaseParty("a"); }, 17, "0001 61", AcceptPleaseParty{.str = "a"}},
      {"chatPlayer", [](S& s) { s.chatPlayer("a", 5); }, -72, "00000005 0001 61", ChatPlayer{.id = 5, .text = "a"}},
      {"chatGlobal", [](S& s) { s.chatGlobal("a"); }, -71, "0001 61", ChatGlobal{.text = "a"}},
      {"sendCardInfo", [](S& s) { s.sendCardInfo("1", "2"); }, -28, "10 0001 31 0001 32",
       SendCardInfo{.NAP = "1", .PIN = "2"}},
      {"changeName", [](S& s) { s.changeName("a", 5); }, -28, "12 00000005 0001 61", ChangeName{.id = 5, .name = "a"}},
      {"requestIcon", [](S& s) { s.requestIcon(5); }, -67, "00000005", RequestIcon{.id = 5}},
      {"activeAccProtect", [](S& s) { s.activeAccProtect(1234); }, -28, "25 000004D2", ActiveAccProtect{.pass = 1234}},
      {"clearAccProtect", [](S& s) { s.clearAccProtect(1234); }, -28, "29 000004D2", ClearAccProtect{.pass = 1234}},
      {"openLockAccProtect", [](S& s) { s.openLockAccProtect(1234); }, -28, "27 000004D2",
       OpenLockAccProtect{.pass2 = 1234}},
      {"getBgTemplate", [](S& s) { s.getBgTemplate(5); }, -32, "0005", GetBgTemplate{.id = 5}},
      {"getMapOffline", [](S& s) { s.getMapOffline(); }, -33, "", GetMapOffline{}},
      {"finishUpdate", [](S& s) { s.finishUpdate(); }, -38, "", FinishUpdate{}},
      {"finishUpdate(playerID)", [](S& s) { s.finishUpdate(5); }, -38, "00000005", FinishUpdatePlayer{.playerID = 5}},
      {"finishLoadMap", [](S& s) { s.finishLoadMap(); }, -39, "", FinishLoadMap{}},
      {"requestBagImage", [](S& s) { s.requestBagImage(3); }, -63, "03", RequestBagImage{.ID = 3}},
      {"login2", [](S& s) { s.login2("u"); }, -101, "0001 75 01", Login2{.user = "u"}},
      {"upPotential", [](S& s) { s.upPotential(false, 1, 10); }, -30, "10 01 000A",
       UpPotential{.typePotential = 1, .num = 10}},
      {"upPotential", [](S& s) { s.upPotential(true, 1, 10); }, -30, "12 01 000A",
       UpPotentialPet{.typePotential = 1, .num = 10}},
      {"reportResourceProgress", [](S& s) { s.reportResourceProgress(token(), 7); }, -74, T + " 04 00000007",
       ReportResourceProgress{.token = token(), .savedFiles = 7}},
      {"getResource", [](S& s) { s.getResource(token(), 1, nullptr); }, -74, T + " 01",
       GetResource{.token = token(), .action = 1}},
      {"getResource",
       [](S& s) {
         // The list holds indices as text; they go out as a count and then 16-bit numbers: 0002
         // 0003 0004. It needs to live just for the call, which writes the message before
         // returning.
         const std::vector<std::string> list{"3", "4"};
         s.getResource(token(), 2, &list);
       },
       -74, T + " 02 0002 0003 0004", GetResource{.token = token(), .action = 2, .vResourceIndex = Ints{3, 4}}},
      {"getResource", [](S& s) { s.getResource(token(), 3, nullptr); }, -74, T + " 03",
       GetResource{.token = token(), .action = 3}},
      {"requestMapSelect", [](S& s) { s.requestMapSelect(1); }, -91, "01", RequestMapSelect{.selected = 1}},
      {"loadMocTamBao", [](S& s) { s.loadMocTamBao(); }, 106, "", LoadMocTamBao{}},
      {"NhanQuaTamBao", [](S& s) { s.NhanQuaTamBao(5); }, 107, "00 00000005", NhanQuaTamBao{.id = 5}},
      {"QuayTamBaoMoi", [](S& s) { s.QuayTamBaoMoi(10); }, 107, "01 0000000A", QuayTamBaoMoi{.soLan = 10}},
      {"LoadTopTamBao", [](S& s) { s.LoadTopTamBao(); }, 107, "02", LoadTopTamBao{}},
      {"ResetTopTamBao", [](S& s) { s.ResetTopTamBao(); }, 107, "03", ResetTopTamBao{}},
      {"loadPhucLoi", [](S& s) { s.loadPhucLoi(); }, 103, "", LoadPhucLoi{}},
      {"ActivePhucLoi", [](S& s) { s.ActivePhucLoi(5); }, 105, "00000005", ActivePhucLoi{.id = 5}},
      {"LoadBossAlive", [](S& s) { s.LoadBossAlive(); }, 108, "", LoadBossAlive{}},
      {"petInfo", [](S& s) { s.petInfo(); }, -107, "", PetInfo{}},
      {"PetInfo2", [](S& s) { s.PetInfo2(); }, 3, "00", PetInfo2{}},
      {"pet2Status", [](S& s) { s.pet2Status(2); }, 3, "01 02", Pet2Status{.status = 2}},
      {"petStatus", [](S& s) { s.petStatus(1); }, -108, "01", PetStatus{.status = 1}},
      {"sendTop", [](S& s) { s.sendTop("a", 1); }, -96, "0001 61 01", SendTop{.topName = "a", .selected = 1}},
      {"enemy", [](S& s) { s.enemy(1, 5); }, -99, "01 00000005", Enemy{.b = 1, .charID = 5}},
      {"kigui", [](S& s) { s.kigui(0, 300, 1, 1000, 2); }, -100, "00 012C 01 000003E8 00000002",
       Kigui{.action = 0, .itemId = 300, .moneyType = 1, .money = 1000, .quaintly = 2}},
      {"kigui", [](S& s) { s.kigui(1, 300, 1, 1000, 2); }, -100, "01 012C", Kigui{.action = 1, .itemId = 300}},
      {"kigui", [](S& s) { s.kigui(2, 300, 1, 1000, 2); }, -100, "02 012C", Kigui{.action = 2, .itemId = 300}},
      {"kigui", [](S& s) { s.kigui(3, 300, 1, 1000, 2); }, -100, "03 012C 01 000003E8",
       Kigui{.action = 3, .itemId = 300, .moneyType = 1, .money = 1000}},
      {"kigui", [](S& s) { s.kigui(4, 300, 2, 3, 2); }, -100, "04 02 03", Kigui{.action = 4, .moneyType = 2, .money = 3}},
      {"kigui", [](S& s) { s.kigui(5, 300, 1, 1000, 2); }, -100, "05 012C", Kigui{.action = 5, .itemId = 300}},
      {"getFlag", [](S& s) { s.getFlag(1, 2); }, -103, "01 02", GetFlag{.action = 1, .flagType = 2}},
      {"setLockInventory", [](S& s) { s.setLockInventory(1234); }, -104, "000004D2", SetLockInventory{.pass = 1234}},
      {"transportNow", [](S& s) { s.transportNow(); }, -105, "", TransportNow{}},
      {"funsion", [](S& s) { s.funsion(1); }, 125, "01", Funsion{.type = 1}},
      {"imageSource", [](S& s) { s.imageSource({"a", "bc"}); }, -111, "0002 0001 61 0002 6263",
       ImageSource{.vID = {"a", "bc"}}},
      {"sendServerData", [](S& s) { s.sendServerData(1, 5, {1, 2}); }, -110, "01 00000005 0002 0102",
       SendServerData{.action = 1, .id = 5, .data = {1, 2}}},
      {"sendServerData", [](S& s) { s.sendServerData(0, 5, {1, 2}); }, -110, "00", SendServerData{.action = 0}},
      {"changeOnKeyScr", [](S& s) { s.changeOnKeyScr({1, -1, 3}); }, -113, "01 FF 03",
       ChangeOnKeyScr{.slots = {1, -1, 3}}},
      {"requestPean", [](S& s) { s.requestPean(); }, -114, "", RequestPean{}},
      {"sendThachDau", [](S& s) { s.sendThachDau(5); }, -118, "00000005", SendThachDau{.id = 5}},
      {"messagePlayerMenu", [](S& s) { s.messagePlayerMenu(5); }, -30, "3F 00000005", MessagePlayerMenu{.charId = 5}},
      {"playerMenuAction", [](S& s) { s.playerMenuAction(5, 2); }, -30, "40 00000005 0002",
       PlayerMenuAction{.charId = 5, .select = 2}},
      {"getImgByName", [](S& s) { s.getImgByName("a"); }, 66, "0001 61", GetImgByName{.nameImg = "a"}},
      {"SendCrackBall", [](S& s) { s.SendCrackBall(1, 0); }, -127, "01", SendCrackBall{.type = 1}},
      {"SendCrackBall", [](S& s) { s.SendCrackBall(1, 3); }, -127, "01 03", SendCrackBall{.type = 1, .soluong = 3}},
      {"SendRada", [](S& s) { s.SendRada(1, 300); }, 127, "01 012C", SendRada{.i = 1, .id = 300}},
      {"SendAuraVisibility", [](S& s) { s.SendAuraVisibility(true, false); }, 127, "05 01 00",
       SendAuraVisibility{.hidePowerAura = 1, .hideCollectionAura = 0}},
      {"sendDelAcc", [](S& s) { s.sendDelAcc(); }, 69, "", SendDelAcc{}},
  };
}

// Sends each case, compares the exact bytes, then decodes what was actually recorded, so the
// writing side and the reading side are each held to the expectation written in the catalogue.
TEST_F(RequestsTest, EveryRequestSendsItsBytesAndDecodesBackToItsRow) {
  for (const Case& c : catalogue()) {
    SCOPED_TRACE(c.label + " -> " + c.payload);
    main_.sent.clear();
    c.call(Service::gI());
    // A failed ASSERT ends the whole test here, which keeps sent[0] from being read when nothing
    // was sent.
    ASSERT_EQ(main_.sent.size(), 1u);
    EXPECT_TRUE(second_.sent.empty());
    const Sent& m = main_.sent[0];
    EXPECT_EQ(m.command, c.command);
    EXPECT_EQ(toHex(m.data), toHex(hex(c.payload)));

    const auto d = req::decode(m.command, m.data);
    ASSERT_TRUE(d.ok()) << d.error;
    // Comparing the names first shows which request was taken for which; the next check covers the
    // fields as well.
    EXPECT_EQ(nameOf(d.request->body), nameOf(c.decoded));
    EXPECT_TRUE(d.request->body == c.decoded) << "fields differ";
  }
}

// Ties the catalogue to the table: a row added to the table fails here until a case sends bytes
// that decode to it.
TEST_F(RequestsTest, EveryRowOfTheTableIsCoveredByTheCatalogue) {
  // Ids are taken from the decoded message and not from the case's label, so a row counts as
  // covered when its bytes really lead to it.
  std::vector<req::Id> seen;
  for (const Case& c : catalogue()) {
    main_.sent.clear();
    c.call(Service::gI());
    ASSERT_EQ(main_.sent.size(), 1u) << c.label;
    const auto d = req::decode(main_.sent[0].command, main_.sent[0].data);
    ASSERT_TRUE(d.ok()) << c.label;
    seen.push_back(d.request->id());
  }
  // Rows whose bytes equal an earlier row's are sent, but decode as that row.
  const std::vector<req::Id> aliases{req::Id::AndroidPack2, req::Id::SetClientType2, req::Id::GetMagicTree};
  for (const req::Row& r : req::rows()) {
    // The aliases do not turn up in seen, since the earlier row with the same bytes takes the
    // match: getMagicTree(2) sends 02 under -34 and decodes as MagicTree.
    if (std::find(aliases.begin(), aliases.end(), r.id) != aliases.end()) continue;
    // The cast to int makes the command print as a number and not as a character.
    EXPECT_NE(std::find(seen.begin(), seen.end(), r.id), seen.end()) << r.name << " " << int(r.command);
  }
}

TEST_F(RequestsTest, RequestsThatSendNothing) {
  Service& s = Service::gI();
  Service::MoveState still;
  still.cx = still.cxSend = 10;
  still.cy = still.cySend = 20;
  // Copied from still and then moved in x, so isTeleport is the sole reason for sending nothing.
  Service::MoveState teleport = still;
  teleport.cx = 50;
  teleport.isTeleport = true;

  // In getResource a single bad index, "x4", drops the whole request although "3" is usable. The
  // text of 40000 letters exceeds 32767, the largest length a signed 16-bit count can hold.
  const std::vector<std::pair<std::string, std::function<void()>>> cases{
      {"attack of type 0", [&] { s.sendPlayerAttack({{3, false}}, {7}, 0, 1); }},
      {"attack on nobody", [&] { s.sendPlayerAttack({}, {}, 1, 1); }},
      {"attack on both, type 3", [&] { s.sendPlayerAttack({{3, false}}, {7}, 3, 1); }},
      {"useItem while statusMe is 14", [&] { s.useItem(0, 1, 2, 300, 14); }},
      {"androidPack without a package name", [] { Service::androidPack(); }},
      {"androidPack2 without a package name", [] { Service::androidPack2(); }},
      {"charMove without a change", [&] { EXPECT_FALSE(s.charMove(still)); }},
      {"charMove while teleporting", [&] { EXPECT_FALSE(s.charMove(teleport)); }},
      {"SendRemoteAddress", [&] { s.SendRemoteAddress(); }},
      {"getResource with an index that is not a number",
       [&] {
         const std::vector<std::string> list{"3", "x4"};
         s.getResource(token(), 2, &list);
       }},
      {"a text the peer cannot read back", [&] { s.chat(std::string(40000, 'a')); }},
  };
  for (const auto& [label, call] : cases) {
    // The recorders are not cleared between cases, because they must stay empty throughout; once
    // one case sends something, the labels after it fail as well, and the first label reported is
    // the culprit.
    call();
    EXPECT_TRUE(main_.sent.empty()) << label;
    EXPECT_TRUE(second_.sent.empty()) << label;
  }
  // The skipped move must not count as sent: cxSend stays at 10 although cx is 50, so the
  // difference is still there for a later call.
  EXPECT_EQ(teleport.cxSend, 10);
}

TEST_F(RequestsTest, CharMoveCarriesYOnlyWhenItChangedAndChargesKiInTheAir) {
  Service& s = Service::gI();
  Service::MoveState st;
  st.cx = 100, st.cy = 50, st.cxSend = 90, st.cySend = 50, st.cdir = -1, st.statusMe = 2;
  st.cMP = 1000, st.cMPGoc = 1000;
  ASSERT_TRUE(s.charMove(st));
  EXPECT_EQ(main_.sent.back().command, -7);
  // State 0 says that no y follows; 0064 is x = 100.
  EXPECT_EQ(toHex(main_.sent.back().data), "00 00 64");
  // A successful call copies position, direction and status into the matching Send fields, and the
  // next call measures its change from the sent position.
  EXPECT_EQ(st.cxSend, 100);
  EXPECT_EQ(st.cdirSend, -1);
  EXPECT_EQ(st.statusMeSend, 2);
  EXPECT_EQ(st.cMP, 1000);  // on the ground: free

  // y changes from 50 to 40 off solid ground and without a mount. x did not change but is sent all
  // the same: 01, 0064, 0028. The charge is 1 % of cMPGoc, 1000 / 100 = 10, so cMP falls from 1000
  // to 990.
  st.cy = 40, st.onSolidTile = false, st.flyingWithoutMount = true;
  ASSERT_TRUE(s.charMove(st));
  EXPECT_EQ(toHex(main_.sent.back().data), "01 00 64 00 28");
  EXPECT_EQ(st.cySend, 40);
  EXPECT_EQ(st.cMP, 990);  // 1 % of the base ki

  const auto d = req::decode(-7, main_.sent.back().data);
  ASSERT_TRUE(d.ok());
  const auto* move = d.request->as<req::CharMove>();
  ASSERT_TRUE(move);
  EXPECT_EQ(*move, (req::CharMove{.state = 1, .x = 100, .y = 40}));

  // With isMonkey set the charge doubles to 20, and 990 becomes 970. The other settings carry over
  // from the step before, so the character is still in the air.
  st.cx = 120, st.isMonkey = 1;
  ASSERT_TRUE(s.charMove(st));
  EXPECT_EQ(st.cMP, 970);  // 2 % while transformed

  // 5 is less than the charge of 20, so the result is held at 0 instead of going to -15.
  st.cx = 130, st.cMP = 5;
  ASSERT_TRUE(s.charMove(st));
  EXPECT_EQ(st.cMP, 0);  // never below 0

  // onSolidTile is still false and isMonkey still 1; clearing flyingWithoutMount is what makes
  // this move free.
  st.cx = 140, st.cMP = 500, st.flyingWithoutMount = false;  // in the air on a mount
  ASSERT_TRUE(s.charMove(st));
  EXPECT_EQ(st.cMP, 500);
}

TEST_F(RequestsTest, SessionChoice) {
  Service& s = Service::gI();
  // One call under one state of the secondary session; toSecond names the recorder that must hold
  // the message.
  struct Route {
    std::string label;
    bool secondConnected, secondConnecting;
    std::function<void()> call;
    bool toSecond;
  };
  // Without a package name the androidPack cases would send nothing and the counts below would be
  // wrong.
  mSystem::S().android_pack = "com.rs";
  // The update requests use the secondary session when it is connected and not still connecting;
  // otherwise they fall back to the main one. The androidPack, getResource, reportResourceProgress
  // and chat requests stay on the main session even when the secondary is ready.
  const std::vector<Route> routes{
      {"update, secondary ready", true, false, [&] { s.updateData(); }, true},
      {"update, secondary connecting", true, true, [&] { s.updateMap(); }, false},
      {"update, secondary down", false, false, [&] { s.updateSkill(); }, false},
      {"updateItem, secondary ready", true, false, [&] { s.updateItem(); }, true},
      {"getBgTemplate, secondary ready", true, false, [&] { s.getBgTemplate(1); }, true},
      {"requestIcon, secondary ready", true, false, [&] { s.requestIcon(1); }, true},
      {"setClientType2, secondary ready", true, false, [] { Service::setClientType2(describeClient(true)); }, true},
      {"androidPack2, secondary ready", true, false, [] { Service::androidPack2(); }, true},
      {"androidPack2, secondary down", false, false, [] { Service::androidPack2(); }, false},
      {"androidPack always main", true, false, [] { Service::androidPack(); }, false},
      {"getResource always main", true, false, [&] { s.getResource(token(), 1, nullptr); }, false},
      {"reportResourceProgress always main", true, false, [&] { s.reportResourceProgress(token(), 1); }, false},
      {"chat goes to the main session", true, false, [&] { s.chat("a"); }, false},
  };
  for (const Route& r : routes) {
    main_.sent.clear();
    second_.sent.clear();
    // Both flags are set for each route, so no route inherits the state of the one before.
    second_.connected = r.secondConnected;
    second_.connecting = r.secondConnecting;
    r.call();
    EXPECT_EQ(second_.sent.size(), r.toSecond ? 1u : 0u) << r.label;
    EXPECT_EQ(main_.sent.size(), r.toSecond ? 0u : 1u) << r.label;
  }
}

TEST_F(RequestsTest, ImageSourceAndGetResourceRecordWhichSessionCarriedThem) {
  Service& s = Service::gI();
  second_.connected = true;
  // imageSource takes the ready secondary session and clears reciveFromMainSession; getResource
  // goes to the main session and sets it. The flag therefore describes the latest of these calls,
  // and a later one overwrites it.
  s.imageSource({"a"});
  EXPECT_FALSE(s.reciveFromMainSession);
  EXPECT_EQ(second_.sent.size(), 1u);
  s.getResource(token(), 1, nullptr);
  EXPECT_TRUE(s.reciveFromMainSession);
  second_.connected = false;
  s.imageSource({"a"});
  EXPECT_TRUE(s.reciveFromMainSession);
}

TEST_F(RequestsTest, PackageNameWhenSet) {
  mSystem::S().android_pack = "com.x";
  Service::androidPack();
  ASSERT_EQ(main_.sent.size(), 1u);
  EXPECT_EQ(main_.sent[0].command, 126);
  // 0005 is the byte length of "com.x", and the letters follow without a terminator.
  EXPECT_EQ(toHex(main_.sent[0].data), "00 05 63 6F 6D 2E 78");
}

TEST_F(RequestsTest, ClientDescriptionUsesStoredTypeSystemTypeAndInfoBlob) {
  // The stored value wins over the 4 set by the fixture and is also copied into typeClient, as
  // checked below.
  Rms::saveRMSInt("clienttype", 7);
  {
    // The inner block closes the stream, so the three bytes are in the file before describeClient
    // looks for them.
    std::ofstream info(dir_ / "assets" / "res" / "info", std::ios::binary);
    info << "\x01\x02\x03";
  }
  Service::setClientType(describeClient(false));
  ASSERT_EQ(main_.sent.size(), 1u);
  // The same layout as in the catalogue but with type 07 and with the blob at the end: 0003 for
  // its length and then 01 02 03. Without an info file that last group is absent.
  EXPECT_EQ(toHex(main_.sent[0].data), "02 07 02 00 00 00 03 20 00 00 01 E0 01 00 00 08 50 43 7C 32 2E 34 2E 30 00 03 01 02 03");
  EXPECT_EQ(mSystem::S().typeClient, 7);
  const auto d = req::decode(-29, main_.sent[0].data);
  ASSERT_TRUE(d.ok()) << d.error;
  const auto* description = d.request->as<req::SetClientType>();
  ASSERT_TRUE(description);
  EXPECT_EQ(description->info, (req::Bytes{1, 2, 3}));

  // describeClient(true) follows clientType, so the stored 7 does not apply; data[1] is the type,
  // after the sub-command byte.
  mSystem::S().clientType = 5;
  second_.connected = true;
  Service::setClientType2(describeClient(true));
  ASSERT_EQ(second_.sent.size(), 1u);
  EXPECT_EQ(second_.sent[0].data[1], 5);
}

TEST_F(RequestsTest, QuickPlayPasswordComesFromTheSetting) {
  // The setting supplies the last text, 7A for "z". The argument "a" has no effect, just as
  // "ignored" has none in the catalogue.
  Service::S().quickPlayPassword = "z";
  Service::gI().requestRegister("u", "p", "ao", "a", "v");
  ASSERT_EQ(main_.sent.size(), 1u);
  EXPECT_EQ(toHex(main_.sent[0].data), "01 00 01 75 00 01 70 00 02 61 6F 00 01 7A");
}

TEST_F(RequestsTest, RequestIconAsksTheMainSessionToConnectFirst) {
  // With both sessions down the icon request starts a connection on the main one and is still
  // handed to it, so the recorder sees one connect and one message.
  main_.connected = false;
  Service::gI().requestIcon(3);
  EXPECT_EQ(main_.connects.size(), 1u);
  EXPECT_EQ(main_.sent.size(), 1u);
}

TEST_F(RequestsTest, CheckRequestsRecordTheirSendTime) {
  Service& s = Service::gI();
  // Read before the calls, so each recorded time must be this one or later; equality is allowed
  // because both can fall in the same millisecond.
  const int64_t before = mSystem::currentTimeMillis();
  s.sendCheckController();
  s.sendCheckMap();
  EXPECT_GE(s.curCheckController, before);
  EXPECT_GE(s.curCheckMap, before);
}

TEST_F(RequestsTest, WrappersWriteTheSubCommandFirst) {
  // The three wrappers are static, so their addresses are plain function pointers and one loop can
  // call them alike. The value 9 has no meaning of its own; it just has to come back as the sole
  // payload byte.
  for (auto [make, cmd] : {std::pair{&Service::messageNotLogin, int8_t(-29)}, std::pair{&Service::messageNotMap, int8_t(-28)},
                           std::pair{&Service::messageSubCommand, int8_t(-30)}}) {
    auto m = make(9);
    EXPECT_EQ(m->command, cmd);
    ASSERT_TRUE(m->getData());
    EXPECT_EQ(*m->getData(), std::vector<int8_t>{9});
  }
}

// ---- the server-side decoder on bad input ----

TEST(RequestDecode, MalformedPayloadsFailCleanly) {
  const std::string T = tokenHex();
  // Each payload is wrong in the way its own note gives, and the decoder has to reject it whole.
  // "06 00" starts as a complete updateMap but has a byte too many. "14 07 0064" begins like
  // new_skill_not_focus, which needs 11 bytes, while 14 alone would be a valid skill_not_focus.
  // "8000" is -32768 as a signed count.
  const std::vector<std::pair<int8_t, std::string>> bad{
      {18, "000000"},                      // int32 cut short
      {44, "0005 6162"},                   // string count beyond the data
      {44, "8000"},                        // negative string count
      {-29, ""},                           // no sub-command
      {-29, "63"},                         // unknown sub-command
      {-28, "06 00"},                      // trailing byte
      {-74, T.substr(0, 30)},              // token cut short
      {-74, T + " 04 0000"},               // progress count cut short
      {-74, T + " 02 0003 0001"},          // list shorter than its count
      {-45, "14 07 0064"},                 // new skill cut short
      {107, "07"},                         // no such selector
      {107, "00 0000"},                    // id cut short
      {54, "FF 0001"},                     // summoned id cut short
      {54, ""},                            // no direction
      {-60, "00000007"},                   // no direction
      {-4, "05 01 02"},                    // fewer monsters than counted
      {-125, "03 0001 61"},                // fewer texts than counted
      {-110, "01 00000005 0010 01"},       // data shorter than its length
      {-101, "0001 75 02"},                // wrong fixed byte
      {-29, "02 04 02 00 00000320"},       // client description cut short
      {-29, "02 04 02 00 00000320 000001E0 01 00 0000 0005 01"},  // info blob cut short
      {100, ""},                           // no such request
  };
  for (const auto& [cmd, payload] : bad) {
    const auto d = req::decode(cmd, hex(payload));
    EXPECT_FALSE(d.ok()) << int(cmd) << " " << payload;
    EXPECT_FALSE(d.error.empty());
  }
}

TEST(RequestDecode, SurvivesRandomAndTruncatedBytes) {
  // The fixed seed makes mt19937 give the same sequence on each run, so a failing input can be met
  // again.
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    Bytes b(rng() % 64);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    const auto d = req::decode(static_cast<int8_t>(rng()), b);
    // Random bytes may happen to form a valid request, so success is allowed; a failure without a
    // text is not. Reaching the end of the loop without a crash is the other half of the test.
    EXPECT_TRUE(d.ok() || !d.error.empty());
  }
}

TEST(RequestDecode, LookupPicksTheGroupOfTheCommand) {
  for (const req::Row& r : req::rows()) {
    const auto group = req::candidates(r.command, r.sub);
    // The search compares addresses, so candidates() must return pointers to the same row objects
    // that rows() lists, not to copies.
    EXPECT_NE(std::find(group.begin(), group.end(), &r), group.end()) << r.name;
    // The reverse check: a group must not hold a row of another command or sub-command, which
    // could let bytes decode as the wrong request.
    for (const req::Row* other : group) {
      EXPECT_EQ(other->command, r.command);
      EXPECT_EQ(other->sub, r.sub);
    }
  }
}

}  // namespace
}  // namespace rs
