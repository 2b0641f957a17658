#include "requests/Service.h"

#include <charconv>

#include "base/Cout.h"
#include "store/Rms.h"
#include "base/mSystem.h"
#include "net/ISession.h"
#include "wire/Message.h"
#include "store/MyStream.h"
#include "ui/TField.h"
#include "ui/mGraphics.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "net/Sessions.h"

namespace rs {

namespace {

using req::Value;

Value I(int64_t v) { return Value{v}; }
Value Str(const std::string& s) { return Value{s}; }

std::unique_ptr<Message> wrapped(int8_t wrapper, int8_t command) {
  auto m = std::make_unique<Message>(wrapper);
  m->writer().writeByte(command);
  return m;
}

}  // namespace

std::unique_ptr<Message> Service::messageNotLogin(int8_t command) { return wrapped(-29, command); }
std::unique_ptr<Message> Service::messageNotMap(int8_t command) { return wrapped(-28, command); }
std::unique_ptr<Message> Service::messageSubCommand(int8_t command) { return wrapped(-30, command); }

ISession& Service::pick(Route route, bool* isMain) {
  ISession& second = Sessions::second();
  if (route == Route::PreferSecond && second.isConnected() && !second.isConnecting()) {
    *isMain = false;
    return second;
  }
  if (route == Route::Current && session != nullptr) {
    *isMain = session == &Sessions::main();
    return *session;
  }
  *isMain = true;
  return Sessions::main();
}

bool Service::sendArgs(const req::Row& row, std::span<const Value> args, Route route) {
  const auto payload = req::encode(row, args);
  if (!payload) {
    // Only the operation is named: payloads may carry account secrets.
    Cout::LogError("request dropped, cannot encode: " + std::string(row.name));
    return false;
  }
  std::unique_ptr<Message> m;
  if (row.hasSub()) {
    m = wrapped(row.command, static_cast<int8_t>(row.sub));
  } else {
    m = std::make_unique<Message>(row.command);
  }
  auto& w = m->writer();
  for (uint8_t b : *payload) w.writeByte(b);
  bool isMain = true;
  ISession& s = pick(route, &isMain);
  s.sendMessage(std::move(m));
  if (route == Route::PreferSecond || route == Route::Main) lastRouteMain_ = isMain;
  return true;
}

bool Service::send(const req::Row& row, std::initializer_list<Value> args, Route route) {
  return sendArgs(row, std::span<const Value>(args.begin(), args.size()), route);
}

bool Service::send(std::string_view name, std::initializer_list<Value> args, Route route) {
  const req::Row* row = req::find(name);
  if (!row) {
    Cout::LogError("request dropped, no layout: " + std::string(name));
    return false;
  }
  return send(*row, args, route);
}

// ---- the client description ----

Service::ClientDescription Service::describeClient(bool useSystemClientType) {
  ClientDescription d;
  if (useSystemClientType) {
    d.typeClient = mSystem::S().clientType;
  } else {
    const int stored = Rms::loadRMSInt("clienttype");
    if (stored != -1) mSystem::S().typeClient = stored;
    d.typeClient = mSystem::S().typeClient;
  }
  d.zoomLevel = mGraphics::S().zoomLevel;
  d.w = CanvasState::S().w;
  d.h = CanvasState::S().h;
  d.isQwerty = TField::S().isQwerty;
  d.isTouch = CanvasState::S().isTouch;
  d.platformAndVersion = mSystem::S().platformName + "|" + mSystem::S().VERSION;
  if (auto in = MyStream::readFile("/info")) {
    std::vector<int8_t> buf(static_cast<std::size_t>(std::max(0, in->available())));
    const int n = buf.empty() ? 0 : in->read(buf);
    if (n >= 0) d.info = req::Bytes(buf.begin(), buf.begin() + std::min<std::ptrdiff_t>(n, std::ssize(buf)));
  }
  return d;
}

namespace {
std::vector<Value> descriptionArgs(const Service::ClientDescription& d) {
  std::vector<Value> a{I(d.typeClient), I(d.zoomLevel), I(0),        I(d.w), I(d.h), I(d.isQwerty ? 1 : 0),
                       I(d.isTouch ? 1 : 0), Str(d.platformAndVersion)};
  if (d.info) a.emplace_back(*d.info);
  return a;
}
}  // namespace

void Service::setClientType() {
  const auto args = descriptionArgs(describeClient(false));
  gI().sendArgs(*req::find("setClientType"), args, Route::Current);
}

void Service::setClientType2() {
  const auto args = descriptionArgs(describeClient(true));
  gI().sendArgs(*req::find("setClientType2"), args, Route::PreferSecond);
}

void Service::androidPack() {
  const std::string& pack = mSystem::S().android_pack;
  if (pack.empty()) return;
  gI().send("androidPack", {Str(pack)});
}

void Service::androidPack2() {
  const std::string& pack = mSystem::S().android_pack;
  if (pack.empty()) return;
  gI().send("androidPack2", {Str(pack)}, Route::PreferSecond);
}

// ---- requests ----

void Service::gotoPlayer(int id) { send("gotoPlayer", {I(id)}); }

void Service::charInfo(const std::string& day, const std::string& month, const std::string& year,
                       const std::string& address, const std::string& cmnd, const std::string& dayCmnd,
                       const std::string& noiCapCmnd, const std::string& sdt, const std::string& name) {
  send("charInfo", {Str(day), Str(month), Str(year), Str(address), Str(cmnd), Str(dayCmnd), Str(noiCapCmnd),
                    Str(sdt), Str(name)});
}

void Service::combine(int action, const std::vector<int>& indexUI) {
  send("combine", {I(action), Value{std::vector<int64_t>(indexUI.begin(), indexUI.end())}});
}

void Service::giaodich(int action, int playerID, int index, int num) {
  send("giaodich", {I(action), I(playerID), I(index), I(num)});
}

void Service::sendClientInput(const std::vector<std::string>& texts) { send("sendClientInput", {Value{texts}}); }
void Service::speacialSkill(int index) { send("speacialSkill", {I(index)}); }
void Service::mobCapcha(char16_t ch) { send("mobCapcha", {I(ch)}); }
void Service::friend_(int action, int playerId) { send("friend", {I(action), I(playerId)}); }
void Service::getArchivemnt(int index) { send("getArchivemnt", {I(index)}); }
void Service::getPlayerMenu(int playerID) { send("getPlayerMenu", {I(playerID)}); }
void Service::clanImage(int id) { send("clanImage", {I(id)}); }
void Service::skill_not_focus(int status) { send("skill_not_focus", {I(status)}); }

void Service::new_skill_not_focus(int idTemplateSkill, int dir, int x, int y, int myX, int myY) {
  send("new_skill_not_focus", {I(idTemplateSkill), I(myX), I(myY), I(dir), I(x), I(y)});
}

void Service::clanDonate(int id) { send("clanDonate", {I(id)}); }
void Service::clanMessage(int type, const std::string& text, int clanID) {
  send("clanMessage", {I(type), I(clanID), Str(text)});
}

void Service::useItem(int type, int where, int index, int tmpl, int statusMe) {
  if (statusMe == 14) return;
  send("useItem", {I(type), I(where), I(index), I(tmpl)});
}

void Service::joinClan(int id, int action) { send("joinClan", {I(id), I(action)}); }
void Service::clanMember(int id) { send("clanMember", {I(id)}); }
void Service::searchClan(const std::string& text) { send("searchClan", {Str(text)}); }
void Service::clanRemote(int id, int role) { send("clanRemote", {I(id), I(role)}); }
void Service::leaveClan() { send("leaveClan", {}); }
void Service::clanInvite(int action, int playerID, int clanID, int code) {
  send("clanInvite", {I(action), I(playerID), I(clanID), I(code)});
}
void Service::getClan(int action, int id, const std::string& text) { send("getClan", {I(action), I(id), Str(text)}); }
void Service::updateCaption(int gender) { send("updateCaption", {I(gender)}); }
void Service::getItem(int type, int id) { send("getItem", {I(type), I(id)}); }

void Service::sendCheckController() {
  if (send("sendCheckController", {})) curCheckController = mSystem::currentTimeMillis();
}
void Service::sendCheckMap() {
  if (send("sendCheckMap", {})) curCheckMap = mSystem::currentTimeMillis();
}

void Service::login(const std::string& username, const std::string& pass, const std::string& version, int type) {
  send("login", {Str(username), Str(pass), Str(version), I(type)});
}

void Service::requestRegister(const std::string& username, const std::string& pass, const std::string& usernameAo,
                              const std::string& /*passAo*/, const std::string& /*version*/) {
  send("requestRegister", {Str(username), Str(pass), Str(usernameAo), Str(S().quickPlayPassword)});
}

void Service::requestAccountRegistration(const std::string& username, const std::string& password,
                                         bool acceptedTerms) {
  send("requestAccountRegistration", {Str(username), Str(password), I(acceptedTerms ? 1 : 0)});
}

void Service::requestChangeMap() { send("requestChangeMap", {}); }
void Service::magicTree(int type) { send("magicTree", {I(type)}); }
void Service::getMagicTree(int action) { send("getMagicTree", {I(action)}); }
void Service::requestChangeZone(int zoneId, int /*indexUI*/) { send("requestChangeZone", {I(zoneId)}); }
void Service::checkMMove(int second) { send("checkMMove", {I(second)}); }

bool Service::charMove(MoveState& s) {
  if ((s.cx == s.cxSend && s.cy == s.cySend) || s.isTeleport) return false;
  const int state = s.onSolidTile ? 0 : 1;
  bool sent;
  if (s.cy != s.cySend)
    sent = send("charMove", {I(state), I(s.cx), I(s.cy)});
  else
    sent = send("charMove", {I(state), I(s.cx)});
  if (!sent) return false;
  if (state == 1 && s.flyingWithoutMount) {
    const int64_t cost = s.cMPGoc * (s.isMonkey == 1 ? 2 : 1) / 100;
    s.cMP = std::max<int64_t>(0, s.cMP - cost);
  }
  s.cxSend = s.cx;
  s.cySend = s.cy;
  s.cdirSend = s.cdir;
  s.statusMeSend = s.statusMe;
  return true;
}

void Service::createChar(const std::string& name, int gender, int hair) {
  send("createChar", {Str(name), I(gender), I(hair)});
}
void Service::requestModTemplate(int modTemplateId) { send("requestModTemplate", {I(modTemplateId)}); }
void Service::saleItem(int action, int type, int id) { send("saleItem", {I(action), I(type), I(id)}); }
void Service::buyItem(int type, int id, int quantity) { send("buyItem", {I(type), I(id), I(quantity)}); }
void Service::selectSkill(int skillTemplateId) { send("selectSkill", {I(skillTemplateId)}); }
void Service::getEffData(int id) { send("getEffData", {I(id)}); }
void Service::openUIZone() { send("openUIZone", {}); }
void Service::confirmMenu(int npcID, int select) { send("confirmMenu", {I(npcID), I(select)}); }
void Service::openMenu(int npcId) { send("openMenu", {I(npcId)}); }
void Service::menu(int npcId, int menuId, int optionId) { send("menu", {I(npcId), I(menuId), I(optionId)}); }
void Service::menuId(int menuId) { send("menuId", {I(menuId)}); }
void Service::textBoxId(int menuId, const std::string& str) { send("textBoxId", {I(menuId), Str(str)}); }

void Service::crystalCollectLock(const std::vector<int>& indexUI) {
  Dialogs::startWaitDlg();
  send("crystalCollectLock", {Value{std::vector<int64_t>(indexUI.begin(), indexUI.end())}});
}

void Service::acceptInviteTrade(int playerMapId) { send("acceptInviteTrade", {I(playerMapId)}); }
void Service::cancelInviteTrade() { send("cancelInviteTrade", {}); }

void Service::sendPlayerAttack(const std::vector<AttackMob>& vMob, const std::vector<AttackChar>& vChar, int type,
                               int cdir) {
  if (type == 0 || (vMob.empty() && vChar.empty())) return;
  std::vector<int64_t> mobIds, summoned, charIds;
  for (const AttackMob& m : vMob) {
    mobIds.push_back(m.mobId);
    summoned.push_back(m.isSummoned ? 1 : 0);
  }
  for (const AttackChar& c : vChar) charIds.push_back(c.value_or(-1));
  if (vChar.empty()) {
    send(*req::find("sendPlayerAttack", 54), {Value{mobIds}, Value{summoned}, I(cdir)});
  } else if (vMob.empty()) {
    send(*req::find("sendPlayerAttack", -60), {Value{charIds}, I(cdir)});
  } else if (type == 1 || type == 2) {
    send(*req::find("sendPlayerAttack", type == 1 ? -4 : 67), {Value{mobIds}, Value{charIds}, I(cdir)});
  }
}

void Service::pickItem(int itemMapId) { send("pickItem", {I(itemMapId)}); }
void Service::returnTownFromDead() { send("returnTownFromDead", {}); }
void Service::wakeUpFromDead() { send("wakeUpFromDead", {}); }
void Service::chat(const std::string& text) { send("chat", {Str(text)}); }
void Service::updateData() { send("updateData", {}, Route::PreferSecond); }
void Service::updateMap() { send("updateMap", {}, Route::PreferSecond); }
void Service::updateSkill() { send("updateSkill", {}, Route::PreferSecond); }
void Service::updateItem() { send("updateItem", {}, Route::PreferSecond); }
void Service::clientOk() { send("clientOk", {}); }
void Service::addFriend(const std::string& name) { send("addFriend", {Str(name)}); }
void Service::addPartyAccept(int charId) { send("addPartyAccept", {I(charId)}); }
void Service::addPartyCancel(int charId) { send("addPartyCancel", {I(charId)}); }
void Service::player_vs_player(int action, int type, int playerId) {
  send("player_vs_player", {I(action), I(type), I(playerId)});
}
void Service::requestMaptemplate(int maptemplateId) { send("requestMaptemplate", {I(maptemplateId)}); }
void Service::acceptPleaseParty(const std::string& str) { send("acceptPleaseParty", {Str(str)}); }
void Service::chatPlayer(const std::string& text, int id) { send("chatPlayer", {I(id), Str(text)}); }
void Service::chatGlobal(const std::string& text) { send("chatGlobal", {Str(text)}); }
void Service::sendCardInfo(const std::string& NAP, const std::string& PIN) { send("sendCardInfo", {Str(NAP), Str(PIN)}); }
void Service::changeName(const std::string& name, int id) { send("changeName", {I(id), Str(name)}); }

void Service::requestIcon(int id) {
  Sessions::connect();
  send("requestIcon", {I(id)}, Route::PreferSecond);
}

void Service::activeAccProtect(int pass) { send("activeAccProtect", {I(pass)}); }
void Service::clearAccProtect(int pass) { send("clearAccProtect", {I(pass)}); }
void Service::openLockAccProtect(int pass2) { send("openLockAccProtect", {I(pass2)}); }
void Service::getBgTemplate(int id) { send("getBgTemplate", {I(id)}, Route::PreferSecond); }
void Service::getMapOffline() { send("getMapOffline", {}); }
void Service::finishUpdate() { send("finishUpdate", {}); }
void Service::finishUpdate(int playerID) { send("finishUpdate(playerID)", {I(playerID)}); }
void Service::finishLoadMap() { send("finishLoadMap", {}); }
void Service::requestBagImage(int ID) { send("requestBagImage", {I(ID)}); }
void Service::login2(const std::string& user) { send("login2", {Str(user)}); }

void Service::upPotential(bool forPet, int typePotential, int num) {
  send(*req::find("upPotential", -30, forPet ? 18 : 16), {I(typePotential), I(num)});
}

void Service::reportResourceProgress(std::span<const uint8_t> token, int savedFiles) {
  send("reportResourceProgress", {Value{req::Bytes(token.begin(), token.end())}, I(savedFiles)}, Route::Main);
}

void Service::getResource(std::span<const uint8_t> token, int action, const std::vector<std::string>* vResourceIndex) {
  Cout::println("request resource action= " + std::to_string(action));
  reciveFromMainSession = true;
  Value tok{req::Bytes(token.begin(), token.end())};
  if (vResourceIndex == nullptr) {
    send("getResource", {tok, I(action)}, Route::Main);
    return;
  }
  std::vector<int64_t> list;
  for (const std::string& text : *vResourceIndex) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) {
      Cout::LogError("request resource dropped: bad index");
      return;
    }
    list.push_back(v);
  }
  send("getResource", {tok, I(action), Value{list}}, Route::Main);
}

void Service::requestMapSelect(int selected) { send("requestMapSelect", {I(selected)}); }
void Service::loadMocTamBao() { send("loadMocTamBao", {}); }
void Service::NhanQuaTamBao(int id) { send("NhanQuaTamBao", {I(id)}); }
void Service::QuayTamBaoMoi(int soLan) { send("QuayTamBaoMoi", {I(soLan)}); }
void Service::LoadTopTamBao() { send("LoadTopTamBao", {}); }
void Service::ResetTopTamBao() { send("ResetTopTamBao", {}); }
void Service::loadPhucLoi() { send("loadPhucLoi", {}); }
void Service::ActivePhucLoi(int id) { send("ActivePhucLoi", {I(id)}); }
void Service::LoadBossAlive() { send("LoadBossAlive", {}); }
void Service::petInfo() { send("petInfo", {}); }
void Service::PetInfo2() { send("PetInfo2", {}); }
void Service::pet2Status(int status) { send("pet2Status", {I(status)}); }
void Service::petStatus(int status) { send("petStatus", {I(status)}); }
void Service::sendTop(const std::string& topName, int selected) { send("sendTop", {Str(topName), I(selected)}); }
void Service::enemy(int b, int charID) { send("enemy", {I(b), I(charID)}); }
void Service::kigui(int action, int itemId, int moneyType, int money, int quaintly) {
  send("kigui", {I(action), I(itemId), I(moneyType), I(money), I(quaintly)});
}
void Service::getFlag(int action, int flagType) { send("getFlag", {I(action), I(flagType)}); }
void Service::setLockInventory(int pass) { send("setLockInventory", {I(pass)}); }
void Service::transportNow() { send("transportNow", {}); }
void Service::funsion(int type) { send("funsion", {I(type)}); }

void Service::imageSource(const std::vector<std::string>& vID) {
  if (send("imageSource", {Value{vID}}, Route::PreferSecond)) reciveFromMainSession = lastRouteMain_;
}

void Service::sendServerData(int action, int id, const req::Bytes& data) {
  send("sendServerData", {I(action), I(id), Value{data}});
}

void Service::changeOnKeyScr(const std::vector<int>& slots) {
  send("changeOnKeyScr", {Value{std::vector<int64_t>(slots.begin(), slots.end())}});
}

void Service::requestPean() { send("requestPean", {}); }
void Service::sendThachDau(int id) { send("sendThachDau", {I(id)}); }
void Service::messagePlayerMenu(int charId) { send("messagePlayerMenu", {I(charId)}); }
void Service::playerMenuAction(int charId, int select) { send("playerMenuAction", {I(charId), I(select)}); }
void Service::getImgByName(const std::string& nameImg) { send("getImgByName", {Str(nameImg)}); }
void Service::SendCrackBall(int type, int soluong) { send("SendCrackBall", {I(type), I(soluong)}); }
void Service::SendRada(int i, int id) { send("SendRada", {I(i), I(id)}); }
void Service::SendAuraVisibility(bool hidePowerAura, bool hideCollectionAura) {
  send("SendAuraVisibility", {I(hidePowerAura ? 1 : 0), I(hideCollectionAura ? 1 : 0)});
}
void Service::sendDelAcc() { send("sendDelAcc", {}); }

}  // namespace rs
