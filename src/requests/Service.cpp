/*
 * Turns calls from the rest of the client into messages and hands them to a network session. A
 * request method fills a typed struct and gives it to send, which finds the command row, encodes
 * the fields, picks a session and passes the message on. Two flags link requests to sessions:
 * lastRouteMain_ keeps the outcome of the latest explicitly routed send, and reciveFromMainSession
 * is set by the resource and image requests. Timestamps and sent positions are updated only after
 * send returns true.
 */
#include "requests/Service.h"

#include <charconv>

#include "base/Cout.h"
#include "store/Rms.h"
#include "base/mSystem.h"
#include "net/ISession.h"
#include "wire/Message.h"
#include "store/MyStream.h"
#include "net/Sessions.h"

namespace rs {

namespace {

// Builds a message whose command is the wrapper and whose first payload byte is the real command.
// For example, wrapped(-28, 4) gives a message with command -28 that starts with the byte 4.
// Fields written afterwards follow that byte.
std::unique_ptr<Message> wrapped(int8_t wrapper, int8_t command) {
  auto m = std::make_unique<Message>(wrapper);
  m->writer().writeByte(command);
  return m;
}

}  // namespace

// These three builders only start a message under wrapper -29, -28 or -30. The caller owns the
// result and still has to write the fields and send it.
std::unique_ptr<Message> Service::messageNotLogin(int8_t command) { return wrapped(-29, command); }
std::unique_ptr<Message> Service::messageNotMap(int8_t command) { return wrapped(-28, command); }
std::unique_ptr<Message> Service::messageSubCommand(int8_t command) { return wrapped(-30, command); }

// Chooses the session for one message and reports through isMain whether it is the main one. The
// choice is made anew on each call, so two requests with the same route can use different sessions
// if the second one connects in between. The main session is the fallback for every route and is
// returned without testing its connection.
ISession& Service::pick(Route route, bool* isMain) {
  ISession& second = Sessions::second();
  // A session that is still connecting does not qualify, even if it reports itself connected; the
  // request then goes over the main session.
  if (route == Route::PreferSecond && second.isConnected() && !second.isConnecting()) {
    *isMain = false;
    return second;
  }
  // With no current session set, this test fails and the main session is used, so the pointer is
  // never followed when null.
  if (route == Route::Current && session != nullptr) {
    *isMain = session == &Sessions::main();
    return *session;
  }
  *isMain = true;
  return Sessions::main();
}

// Common path of the typed requests. The result is false only when encoding fails, in which case
// no session is touched and lastRouteMain_ keeps its value. True means the message was handed to a
// session, not that the server received or answered it. Callers that record what was sent depend
// on this result.
template <req::Request Q>
bool Service::send(const Q& request, Route route) {
  const req::Row& row = req::rowOf<Q>();
  // A row with a sub command needs the wrapped form, so that the sub byte stands before the
  // encoded fields. Other rows use their command directly.
  auto m = row.hasSub() ? wrapped(row.command, static_cast<int8_t>(row.sub)) : std::make_unique<Message>(row.command);
  // Encoding comes before the session is picked, so a request that fails partway is discarded with
  // its message and no partial payload goes out.
  if (!req::encode(request, m->writer())) {
    // Only the operation is named: payloads may carry account secrets.
    Cout::LogError("request dropped, cannot encode: " + std::string(row.name));
    return false;
  }
  bool isMain = true;
  ISession& s = pick(route, &isMain);
  s.sendMessage(std::move(m));
  // Route::Current leaves the flag alone, so ordinary requests sent in between do not overwrite
  // the result of the last Main or PreferSecond send.
  if (route == Route::PreferSecond || route == Route::Main) lastRouteMain_ = isMain;
  return true;
}

// ---- the client description ----

namespace {
// Fills either of the two client type requests from one description. Both structs must declare
// these fields with these names and in this order, since designated initialisers follow
// declaration order. The field flag is always sent as false.
template <class Q>
Q description(const Service::ClientDescription& d) {
  return Q{.typeClient = d.typeClient,
           .zoomLevel = d.zoomLevel,
           .flag = false,
           .w = d.w,
           .h = d.h,
           .isQwerty = d.isQwerty,
           .isTouch = d.isTouch,
           .platform = d.platformAndVersion,
           .info = d.info};
}
}  // namespace

void Service::setClientType(const ClientDescription& d) { gI().send(description<req::SetClientType>(d)); }

// Sends the same description as setClientType under its own request type, preferring the second
// session and falling back to main if that one is not ready.
void Service::setClientType2(const ClientDescription& d) {
  gI().send(description<req::SetClientType2>(d), Route::PreferSecond);
}

// An empty pack name means there is nothing to report, so no message is sent. The same rule holds
// for androidPack2, which differs in its request type and route.
void Service::androidPack() {
  const std::string& pack = mSystem::S().android_pack;
  if (pack.empty()) return;
  gI().send(req::AndroidPack{.android_pack = pack});
}

void Service::androidPack2() {
  const std::string& pack = mSystem::S().android_pack;
  if (pack.empty()) return;
  gI().send(req::AndroidPack2{.android_pack = pack}, Route::PreferSecond);
}

// ---- requests ----

void Service::gotoPlayer(int id) { send(req::GotoPlayer{.id = id}); }

void Service::charInfo(const std::string& day, const std::string& month, const std::string& year,
                       const std::string& address, const std::string& cmnd, const std::string& dayCmnd,
                       const std::string& noiCapCmnd, const std::string& sdt, const std::string& name) {
  send(req::CharInfo{.day = day,
                     .month = month,
                     .year = year,
                     .address = address,
                     .cmnd = cmnd,
                     .dayCmnd = dayCmnd,
                     .noiCapCmnd = noiCapCmnd,
                     .sdt = sdt,
                     .name = name});
}

void Service::combine(int action, const std::vector<int>& indexUI) {
  send(req::Combine{.action = action, .indexUI = indexUI});
}

void Service::giaodich(int action, int playerID, int index, int num) {
  send(req::Giaodich{.action = action, .playerID = playerID, .index = index, .num = num});
}

void Service::sendClientInput(const std::vector<std::string>& texts) { send(req::SendClientInput{.texts = texts}); }
void Service::speacialSkill(int index) { send(req::SpeacialSkill{.index = index}); }
void Service::mobCapcha(char16_t ch) { send(req::MobCapcha{.ch = ch}); }
void Service::friend_(int action, int playerId) { send(req::Friend{.action = action, .playerId = playerId}); }
void Service::getArchivemnt(int index) { send(req::GetArchivemnt{.index = index}); }
void Service::getPlayerMenu(int playerID) { send(req::GetPlayerMenu{.playerID = playerID}); }
void Service::clanImage(int id) { send(req::ClanImage{.id = id}); }
void Service::skill_not_focus(int status) { send(req::SkillNotFocus{.status = status}); }

// The parameters come in a different order from the request's fields: the caller gives dir, x, y
// and then myX, myY, while the struct starts with myX, myY. Both groups are plain ints, so a
// swapped pair would still compile; the field names keep them apart.
void Service::new_skill_not_focus(int idTemplateSkill, int dir, int x, int y, int myX, int myY) {
  send(req::NewSkillNotFocus{
      .idTemplateSkill = idTemplateSkill, .myX = myX, .myY = myY, .dir = dir, .x = x, .y = y});
}

void Service::clanDonate(int id) { send(req::ClanDonate{.id = id}); }
void Service::clanMessage(int type, const std::string& text, int clanID) {
  send(req::ClanMessage{.type = type, .clanID = clanID, .text = text});
}

// Nothing is sent while statusMe is 14, and the caller gets no sign of it.
void Service::useItem(int type, int where, int index, int tmpl, int statusMe) {
  if (statusMe == 14) return;
  send(req::UseItem{.type = type, .where = where, .index = index, .tmpl = tmpl});
}

void Service::joinClan(int id, int action) { send(req::JoinClan{.id = id, .action = action}); }
void Service::clanMember(int id) { send(req::ClanMember{.id = id}); }
void Service::searchClan(const std::string& text) { send(req::SearchClan{.text = text}); }
void Service::clanRemote(int id, int role) { send(req::ClanRemote{.id = id, .role = role}); }
void Service::leaveClan() { send(req::LeaveClan{}); }
void Service::clanInvite(int action, int playerID, int clanID, int code) {
  send(req::ClanInvite{.action = action, .playerID = playerID, .clanID = clanID, .code = code});
}
void Service::getClan(int action, int id, const std::string& text) {
  send(req::GetClan{.action = action, .id = id, .text = text});
}
void Service::updateCaption(int gender) { send(req::UpdateCaption{.gender = gender}); }
void Service::getItem(int type, int id) { send(req::GetItem{.type = type, .id = id}); }

// The time is stored only if the request was encoded and handed over, so a dropped check does not
// count as one made. sendCheckMap follows the same rule with its own timestamp.
void Service::sendCheckController() {
  if (send(req::SendCheckController{})) curCheckController = mSystem::currentTimeMillis();
}
void Service::sendCheckMap() {
  if (send(req::SendCheckMap{})) curCheckMap = mSystem::currentTimeMillis();
}

void Service::login(const std::string& username, const std::string& pass, const std::string& version, int type) {
  send(req::Login{.username = username, .pass = pass, .version = version, .type = type});
}

// The last two parameters are ignored. The passAo field is filled from the stored
// quickPlayPassword, which therefore has to be set before this call.
void Service::requestRegister(const std::string& username, const std::string& pass, const std::string& usernameAo,
                              const std::string& /*passAo*/, const std::string& /*version*/) {
  send(req::RequestRegister{
      .username = username, .pass = pass, .usernameAo = usernameAo, .passAo = S().quickPlayPassword});
}

void Service::requestAccountRegistration(const std::string& username, const std::string& password,
                                         bool acceptedTerms) {
  send(req::RequestAccountRegistration{.username = username, .password = password, .acceptedTerms = acceptedTerms});
}

void Service::requestChangeMap() { send(req::RequestChangeMap{}); }
void Service::magicTree(int type) { send(req::MagicTree{.type = type}); }
void Service::getMagicTree(int action) { send(req::GetMagicTree{.action = action}); }
// Only the zone id is sent; the second argument has no effect.
void Service::requestChangeZone(int zoneId, int /*indexUI*/) { send(req::RequestChangeZone{.zoneId = zoneId}); }
void Service::checkMMove(int second) { send(req::CheckMMove{.second = second}); }

// Reports the character's position if it differs from the last one sent, and returns whether a
// message went out. It changes the caller's MoveState: the Send fields record what was reported,
// and cMP may fall. An unchanged position or a teleport returns false and leaves everything as it
// was.
bool Service::charMove(MoveState& s) {
  if ((s.cx == s.cxSend && s.cy == s.cySend) || s.isTeleport) return false;
  // State 0 means standing on a solid tile and 1 means not; only state 1 can cost cMP below.
  const int state = s.onSolidTile ? 0 : 1;
  req::CharMove move{.state = state, .x = s.cx};
  // x is always sent, but y only when it changed. Moving from (100, 50) to (110, 50) sends x 110
  // and no y.
  if (s.cy != s.cySend) move.y = s.cy;
  // Leaving here keeps the old cxSend and cySend, so the next call sees the same difference and
  // tries again; no cMP is taken for the failed attempt.
  if (!send(move)) return false;
  if (state == 1 && s.flyingWithoutMount) {
    // The cost is one percent of cMPGoc, or two percent when isMonkey is 1, with the fraction cut
    // off. With cMPGoc at 250 it is 2, or 5 when doubled; below 100 an undoubled move is free. The
    // result stops at zero, so cMP 3 with cost 5 becomes 0.
    const int64_t cost = s.cMPGoc * (s.isMonkey == 1 ? 2 : 1) / 100;
    s.cMP = std::max<int64_t>(0, s.cMP - cost);
  }
  // From here the current values count as reported. Without this, the next call would send the
  // same position again and could charge cMP twice.
  s.cxSend = s.cx;
  s.cySend = s.cy;
  s.cdirSend = s.cdir;
  s.statusMeSend = s.statusMe;
  return true;
}

void Service::createChar(const std::string& name, int gender, int hair) {
  send(req::CreateChar{.name = name, .gender = gender, .hair = hair});
}
void Service::requestModTemplate(int modTemplateId) { send(req::RequestModTemplate{.modTemplateId = modTemplateId}); }
void Service::saleItem(int action, int type, int id) { send(req::SaleItem{.action = action, .type = type, .id = id}); }
void Service::buyItem(int type, int id, int quantity) {
  send(req::BuyItem{.type = type, .id = id, .quantity = quantity});
}
void Service::selectSkill(int skillTemplateId) { send(req::SelectSkill{.skillTemplateId = skillTemplateId}); }
void Service::getEffData(int id) { send(req::GetEffData{.id = id}); }
void Service::openUIZone() { send(req::OpenUIZone{}); }
void Service::confirmMenu(int npcID, int select) { send(req::ConfirmMenu{.npcID = npcID, .select = select}); }
void Service::openMenu(int npcId) { send(req::OpenMenu{.npcId = npcId}); }
void Service::menu(int npcId, int menuId, int optionId) {
  send(req::Menu{.npcId = npcId, .menuId = menuId, .optionId = optionId});
}
void Service::menuId(int menuId) { send(req::MenuId{.menuId = menuId}); }
void Service::textBoxId(int menuId, const std::string& str) { send(req::TextBoxId{.menuId = menuId, .str = str}); }

void Service::crystalCollectLock(const std::vector<int>& indexUI) {
  send(req::CrystalCollectLock{.indexUI = indexUI});
}

void Service::acceptInviteTrade(int playerMapId) { send(req::AcceptInviteTrade{.playerMapId = playerMapId}); }
void Service::cancelInviteTrade() { send(req::CancelInviteTrade{}); }

// Picks one of four request layouts by which target lists are filled. With only mobs or only
// characters, any type other than 0 gives the same request; type matters only when both lists are
// filled, where 1 and 2 select different layouts and any other value sends nothing.
void Service::sendPlayerAttack(const std::vector<AttackMob>& vMob, const std::vector<AttackChar>& vChar, int type,
                               int cdir) {
  if (type == 0 || (vMob.empty() && vChar.empty())) return;
  req::Ints mobIds, summoned, charIds;
  // The two lists run in parallel: entry i of summoned describes entry i of mobIds. Mobs 5 and 9,
  // the second summoned, give {5, 9} and {0, 1}. Only the layout for mobs alone carries the
  // summoned list.
  for (const AttackMob& m : vMob) {
    mobIds.push_back(m.mobId);
    summoned.push_back(m.isSummoned ? 1 : 0);
  }
  // A target without a value becomes -1 instead of being skipped, so the list keeps its length and
  // order.
  for (const AttackChar& c : vChar) charIds.push_back(c.value_or(-1));
  if (vChar.empty()) {
    send(req::SendPlayerAttackMobs{.mobId = mobIds, .summoned = summoned, .cdir = cdir});
  } else if (vMob.empty()) {
    send(req::SendPlayerAttackChars{.charID = charIds, .cdir = cdir});
  } else if (type == 1) {
    send(req::SendPlayerAttackBoth1{.mobId = mobIds, .charID = charIds, .cdir = cdir});
  } else if (type == 2) {
    send(req::SendPlayerAttackBoth2{.mobId = mobIds, .charID = charIds, .cdir = cdir});
  }
}

void Service::pickItem(int itemMapId) { send(req::PickItem{.itemMapId = itemMapId}); }
void Service::returnTownFromDead() { send(req::ReturnTownFromDead{}); }
void Service::wakeUpFromDead() { send(req::WakeUpFromDead{}); }
void Service::chat(const std::string& text) { send(req::Chat{.text = text}); }
// These four update requests prefer the second session, and because they name a route, each
// successful one also updates lastRouteMain_.
void Service::updateData() { send(req::UpdateData{}, Route::PreferSecond); }
void Service::updateMap() { send(req::UpdateMap{}, Route::PreferSecond); }
void Service::updateSkill() { send(req::UpdateSkill{}, Route::PreferSecond); }
void Service::updateItem() { send(req::UpdateItem{}, Route::PreferSecond); }
void Service::clientOk() { send(req::ClientOk{}); }
void Service::addFriend(const std::string& name) { send(req::AddFriend{.name = name}); }
void Service::addPartyAccept(int charId) { send(req::AddPartyAccept{.charId = charId}); }
void Service::addPartyCancel(int charId) { send(req::AddPartyCancel{.charId = charId}); }
void Service::player_vs_player(int action, int type, int playerId) {
  send(req::PlayerVsPlayer{.action = action, .type = type, .playerId = playerId});
}
void Service::requestMaptemplate(int maptemplateId) { send(req::RequestMaptemplate{.maptemplateId = maptemplateId}); }
void Service::acceptPleaseParty(const std::string& str) { send(req::AcceptPleaseParty{.str = str}); }
void Service::chatPlayer(const std::string& text, int id) { send(req::ChatPlayer{.id = id, .text = text}); }
void Service::chatGlobal(const std::string& text) { send(req::ChatGlobal{.text = text}); }
void Service::sendCardInfo(const std::string& NAP, const std::string& PIN) {
  send(req::SendCardInfo{.NAP = NAP, .PIN = PIN});
}
void Service::changeName(const std::string& name, int id) { send(req::ChangeName{.id = id, .name = name}); }

// connect is called before sending, so that pick looks at the sessions afterwards. If the second
// session is not ready by then, the request goes over main rather than waiting.
void Service::requestIcon(int id) {
  Sessions::connect();
  send(req::RequestIcon{.id = id}, Route::PreferSecond);
}

void Service::activeAccProtect(int pass) { send(req::ActiveAccProtect{.pass = pass}); }
void Service::clearAccProtect(int pass) { send(req::ClearAccProtect{.pass = pass}); }
void Service::openLockAccProtect(int pass2) { send(req::OpenLockAccProtect{.pass2 = pass2}); }
void Service::getBgTemplate(int id) { send(req::GetBgTemplate{.id = id}, Route::PreferSecond); }
void Service::getMapOffline() { send(req::GetMapOffline{}); }
void Service::finishUpdate() { send(req::FinishUpdate{}); }
// This overload uses a different request type that carries the player id, so it is not
// interchangeable with the call without arguments.
void Service::finishUpdate(int playerID) { send(req::FinishUpdatePlayer{.playerID = playerID}); }
void Service::finishLoadMap() { send(req::FinishLoadMap{}); }
void Service::requestBagImage(int ID) { send(req::RequestBagImage{.ID = ID}); }
void Service::login2(const std::string& user) { send(req::Login2{.user = user}); }

// The pet and the player have separate request types with the same fields; forPet selects the type
// and is not sent as a field itself.
void Service::upPotential(bool forPet, int typePotential, int num) {
  if (forPet)
    send(req::UpPotentialPet{.typePotential = typePotential, .num = num});
  else
    send(req::UpPotential{.typePotential = typePotential, .num = num});
}

// The token is copied into the request, so the caller's buffer need only live for the duration of
// the call. The main session is used even when the second is connected.
void Service::reportResourceProgress(std::span<const uint8_t> token, int savedFiles) {
  send(req::ReportResourceProgress{.token = req::Bytes(token.begin(), token.end()), .savedFiles = savedFiles},
       Route::Main);
}

// Asks for resources over the main session, optionally limited to a list of indexes given as
// decimal texts. One bad entry drops the whole request, so a shortened list is never sent.
void Service::getResource(std::span<const uint8_t> token, int action, const std::vector<std::string>* vResourceIndex) {
  Cout::println("request resource action= " + std::to_string(action));
  reciveFromMainSession = true;
  req::GetResource request{.token = req::Bytes(token.begin(), token.end()), .action = action};
  // A null pointer leaves the request's index field at its default, while an empty vector assigns
  // an empty list; the two cases are kept apart.
  if (vResourceIndex != nullptr) {
    req::Ints list;
    for (const std::string& text : *vResourceIndex) {
      int v = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // Both tests are needed. "12a" parses as 12 without an error but stops before the a, so the
      // end check rejects it; an empty text or a number too large for int is caught by the error
      // code.
      if (ec != std::errc{} || end != text.data() + text.size()) {
        Cout::LogError("request resource dropped: bad index");
        return;
      }
      list.push_back(v);
    }
    request.vResourceIndex = std::move(list);
  }
  send(request, Route::Main);
}

void Service::requestMapSelect(int selected) { send(req::RequestMapSelect{.selected = selected}); }
void Service::loadMocTamBao() { send(req::LoadMocTamBao{}); }
void Service::NhanQuaTamBao(int id) { send(req::NhanQuaTamBao{.id = id}); }
void Service::QuayTamBaoMoi(int soLan) { send(req::QuayTamBaoMoi{.soLan = soLan}); }
void Service::LoadTopTamBao() { send(req::LoadTopTamBao{}); }
void Service::ResetTopTamBao() { send(req::ResetTopTamBao{}); }
void Service::loadPhucLoi() { send(req::LoadPhucLoi{}); }
void Service::ActivePhucLoi(int id) { send(req::ActivePhucLoi{.id = id}); }
void Service::LoadBossAlive() { send(req::LoadBossAlive{}); }
void Service::petInfo() { send(req::PetInfo{}); }
void Service::PetInfo2() { send(req::PetInfo2{}); }
void Service::pet2Status(int status) { send(req::Pet2Status{.status = status}); }
void Service::petStatus(int status) { send(req::PetStatus{.status = status}); }
void Service::sendTop(const std::string& topName, int selected) {
  send(req::SendTop{.topName = topName, .selected = selected});
}
void Service::enemy(int b, int charID) { send(req::Enemy{.b = b, .charID = charID}); }
void Service::kigui(int action, int itemId, int moneyType, int money, int quaintly) {
  send(req::Kigui{.action = action, .itemId = itemId, .moneyType = moneyType, .money = money, .quaintly = quaintly});
}
void Service::getFlag(int action, int flagType) { send(req::GetFlag{.action = action, .flagType = flagType}); }
void Service::setLockInventory(int pass) { send(req::SetLockInventory{.pass = pass}); }
void Service::transportNow() { send(req::TransportNow{}); }
void Service::funsion(int type) { send(req::Funsion{.type = type}); }

// The reply is expected on the session that carried the request. As the route is PreferSecond,
// send has just refreshed lastRouteMain_, so it must be read straight after the call and only on
// success; after a failure it would describe an older request.
void Service::imageSource(const std::vector<std::string>& vID) {
  if (send(req::ImageSource{.vID = vID}, Route::PreferSecond)) reciveFromMainSession = lastRouteMain_;
}

void Service::sendServerData(int action, int id, const req::Bytes& data) {
  send(req::SendServerData{.action = action, .id = id, .data = data});
}

void Service::changeOnKeyScr(const std::vector<int>& slots) { send(req::ChangeOnKeyScr{.slots = slots}); }

void Service::requestPean() { send(req::RequestPean{}); }
void Service::sendThachDau(int id) { send(req::SendThachDau{.id = id}); }
void Service::messagePlayerMenu(int charId) { send(req::MessagePlayerMenu{.charId = charId}); }
void Service::playerMenuAction(int charId, int select) {
  send(req::PlayerMenuAction{.charId = charId, .select = select});
}
void Service::getImgByName(const std::string& nameImg) { send(req::GetImgByName{.nameImg = nameImg}); }
void Service::SendCrackBall(int type, int soluong) { send(req::SendCrackBall{.type = type, .soluong = soluong}); }
void Service::SendRada(int i, int id) { send(req::SendRada{.i = i, .id = id}); }
// The request holds numbers, so each flag is sent as 1 for hidden and 0 for visible.
void Service::SendAuraVisibility(bool hidePowerAura, bool hideCollectionAura) {
  send(req::SendAuraVisibility{.hidePowerAura = hidePowerAura ? 1 : 0, .hideCollectionAura = hideCollectionAura ? 1 : 0});
}
void Service::sendDelAcc() { send(req::SendDelAcc{}); }

}  // namespace rs
