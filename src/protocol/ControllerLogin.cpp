#include "protocol/ControllerLogin.h"

#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "store/Rms.h"
#include "base/mSystem.h"
#include "wire/Message.h"
#include "platform/Log.h"
#include "requests/Service.h"
#include "screens/ChooseCharScr.h"
#include "screens/CreateCharScr.h"
#include "screens/LoginScr.h"
#include "screens/RegisterScr.h"
#include "ui/MsgDlg.h"
#include "ui/mFont.h"
#include "world/Char.h"
#include "world/Templates.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "net/Sessions.h"

namespace rs {

namespace {

// The bytes of the message after what has been read (a template part after its sub-command).
std::span<const int8_t> rest(Message& msg) {
  const myReader& r = msg.reader();
  return msg.payload().subspan(static_cast<size_t>(r.posRead));
}

int boundedCount(const myReader& r, int n, int minBytes) {
  if (n < 0) return 0;
  if (static_cast<int64_t>(n) * minBytes > r.available())
    throw std::runtime_error("count " + std::to_string(n) + " exceeds the payload");
  return n;
}

// Skill descriptions are split at the width of the font the skill panel shows them in.
LineSplitter skillSplitter() {
  const mFont* font = mFont::S().tahoma_7_green2;
  if (!font) return {};
  const CanvasState::Statics& c = CanvasState::S();
  const int width = skillDescriptionWidth(c.w, c.h);
  return [font, width](const std::string& text) { return font->splitFontArray(text, width); };
}

// The login under way is over (the loading overlay goes down).
void endLoginWait() {
  MsgDlg::S().isContinueToLogin = false;
  MsgDlg::S().isContinueToLogin = false;
  Char::isLoadingMap() = false;
}

}  // namespace

void LoginRoad::ensureVersions() {
  Statics& s = S();
  if (s.versionsLoaded) return;
  Templates::loadVersions();
  s.versionsLoaded = true;
}

void LoginRoad::finishDataCheck() {
  const LoginScr::Statics& l = LoginScr::S();
  // A current part whose records could not be loaded is requested again: its flag keeps
  // clientOk back until it has arrived, although its version already matches.
  if (l.isUpdateData || l.isUpdateMap || l.isUpdateSkill || l.isUpdateItem) return;
  if (!Templates::allCurrent()) return;
  Templates::readAnimationTables();
  Service::gI().clientOk();
}

// 0: int8 n, then n × (int32 id, UTF name, int16 head, int16 body, int16 leg, int64 power).
void LoginRoad::characterList(Message& msg) {
  myReader& r = msg.reader();
  const int n = boundedCount(r, r.readSByte(), 20);
  std::vector<PlayerData> list;
  list.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int32_t id = r.readInt();
    std::string name = r.readUTF();
    const int16_t head = r.readShort();
    const int16_t body = r.readShort();
    const int16_t leg = r.readShort();
    const int64_t power = r.readLong();
    list.emplace_back(id, std::move(name), head, body, leg, power);
  }
  ChooseCharScr::S().playerData = std::move(list);
  // The list answers a login or a creation: their wait dialog is over.
  Dialogs::endDlg();
  ChooseCharScr& screen = ChooseCharScr::gI();
  screen.switchToMe();
  screen.updateChooseCharacter(n);
}

// 1: bool ok; false is followed by the reason (UTF).
void LoginRoad::registrationResult(Message& msg) {
  myReader& r = msg.reader();
  if (!r.readBool()) {
    Dialogs::startOKDlg(r.readUTF());
    return;
  }
  LoginScr::S().isLogin2 = false;
  Rms::DeleteStorage(LoginRecordNames::current().userAo);
  Dialogs::endDlg();
  LoginScr::getOrCreate().doLogin();
}

// 2: no payload; the account has no character yet.
void LoginRoad::createOrder(Message&) {
  Char::isLoadingMap() = false;
  LoginScr::S().isLoggingIn = false;
  // Preparing the play screen for the selection and clearing its background-item cache come
  // with the play screen.
  Dialogs::endDlg();
  CreateCharScr::S().isCreateChar = true;
  CreateCharScr::gI().switchToMe();
}

// -28/4: int8 vsData, vsMap, vsSkill, vsItem; a byte; int8 n, n × int64 exps. Read whole
// before anything changes.
void LoginRoad::dataVersions(Message& msg) {
  myReader& r = msg.reader();
  const int8_t vsData = r.readSByte();
  const int8_t vsMap = r.readSByte();
  const int8_t vsSkill = r.readSByte();
  const int8_t vsItem = r.readSByte();
  r.readSByte();
  const int nExp = boundedCount(r, r.readSByte(), 8);
  std::vector<int64_t> exps;
  exps.reserve(static_cast<size_t>(nExp));
  for (int i = 0; i < nExp; ++i) exps.push_back(r.readLong());

  ensureVersions();
  LoginScr::Statics& l = LoginScr::S();
  if (LoginScr* screen = LoginScr::get()) screen->savePass();
  l.isUpdateAll = l.isUpdateData = l.isUpdateMap = l.isUpdateSkill = l.isUpdateItem = true;

  Templates::Statics& t = Templates::S();
  t.vsData = vsData;
  t.vsMap = vsMap;
  t.vsSkill = vsSkill;
  t.vsItem = vsItem;

  const LoginRecordNames names = LoginRecordNames::current();
  if (l.isLogin2) {
    Rms::DeleteStorage(names.acc);
    Rms::DeleteStorage(names.pass);
  } else {
    Rms::DeleteStorage(names.userAo);
  }

  Service& sv = Service::gI();
  if (t.vcData != t.vsData) sv.updateData();
  else l.isUpdateData = false;
  if (t.vcMap != t.vsMap || !Templates::loadStoredMapTemplates()) sv.updateMap();
  else l.isUpdateMap = false;
  if (t.vcSkill != t.vsSkill || !Templates::loadStoredSkills(skillSplitter())) sv.updateSkill();
  else l.isUpdateSkill = false;
  if (t.vcItem != t.vsItem || !Templates::loadStoredItems()) sv.updateItem();
  else l.isUpdateItem = false;
  l.isUpdateAll = l.isUpdateData || l.isUpdateMap || l.isUpdateSkill || l.isUpdateItem;

  S().exps = std::move(exps);
  finishDataCheck();
}

// -87: the game data tables.
void LoginRoad::gameData(Message& msg) {
  ensureVersions();
  if (!Templates::applyGameData(rest(msg), true).applied) return;
  LoginScr::S().isUpdateData = false;
  finishDataCheck();
}

// -28/6: map names, NPC and monster templates.
void LoginRoad::mapTemplates(Message& msg) {
  ensureVersions();
  if (!Templates::applyMapTemplates(rest(msg)).applied) return;
  LoginScr::S().isUpdateMap = false;
  finishDataCheck();
}

// -28/7: classes and skills.
void LoginRoad::skillTemplates(Message& msg) {
  ensureVersions();
  if (!Templates::applySkills(rest(msg), skillSplitter()).applied) return;
  LoginScr::S().isUpdateSkill = false;
  finishDataCheck();
}

// -28/8: one item part (int8 version, int8 part, ...); part 2 closes the download.
void LoginRoad::itemTemplates(Message& msg) {
  ensureVersions();
  const std::span<const int8_t> payload = rest(msg);
  if (!Templates::applyItemPart(payload).applied || payload.size() < 2 || payload[1] != 2) return;
  const Templates::Statics& t = Templates::S();
  if (t.vcItem != t.vsItem) {
    // Asking again would bring the same data: stop here and tell the player.
    plat::logWarn("item data version ", static_cast<int>(t.vcItem), " after the download, server has ",
                  static_cast<int>(t.vsItem));
    Dialogs::startOKDlg("Dữ liệu vật phẩm không cập nhật được. Vui lòng đăng nhập lại.");
    return;
  }
  LoginScr::S().isUpdateItem = false;
  finishDataCheck();
}

// 122: int16 seconds to wait before the next login.
void LoginRoad::waitBeforeLogin(Message& msg) {
  const int16_t seconds = msg.reader().readShort();
  LoginScr::Statics& l = LoginScr::S();
  l.timeLogin = seconds;
  l.lastTimeLogin = mSystem::currentTimeMillis();
  Dialogs::endDlg();
}

// -101: UTF quick-play account name; log in with it.
void LoginRoad::quickPlayAccount(Message& msg) {
  const std::string name = msg.reader().readUTF();
  LoginScr::S().isLogin2 = true;
  Sessions::connect();
  Rms::saveRMSString(LoginRecordNames::current().userAo, name);
  Service::setClientType();
  Service::gI().login(name, "", mSystem::S().VERSION, 1);
}

// -102: byte; 1 logs in again with the remembered account.
void LoginRoad::loginAgain(Message& msg) {
  if (msg.reader().readSByte() != 1) return;
  LoginScr::Statics& l = LoginScr::S();
  l.isLogin2 = false;
  const LoginRecordNames names = LoginRecordNames::current();
  const std::string acc = Rms::loadRMSString(names.acc).value_or("");
  const std::string pass = Rms::loadRMSString(names.pass).value_or("");
  Service::gI().login(acc, pass, mSystem::S().VERSION, 0);
  l.isLoggingIn = true;
}

// 42: a byte (unused); open the identity form.
void LoginRoad::identityForm(Message& msg) {
  msg.reader().readSByte();
  Dialogs::endDlg();
  endLoginWait();
  RegisterScreen::getOrCreate().switchToMe();
}

// -30/0: the player's own character in full (world/Char.h has the layout).
void LoginRoad::ownCharacter(Message& msg) {
  OwnCharacter decoded = decodeOwnCharacter(msg.reader());
  Char& me = Char::myCharz();
  me = std::move(decoded.me);
  Char::Statics& c = Char::S();
  c.idHead = std::move(decoded.idHead);
  c.idAvatar = std::move(decoded.idAvatar);
  Service::gI().updateCaption(me.cgender);
  Service::androidPack();
}

}  // namespace rs
