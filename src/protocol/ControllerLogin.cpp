#include "protocol/ControllerLogin.h"

#include <span>
#include <string>
#include <utility>

#include "store/Rms.h"
#include "base/mSystem.h"
#include "wire/CharacterMessages.h"
#include "wire/LoginMessages.h"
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
#include "ui/ClientDescription.h"

namespace rs {

namespace {

// The bytes of the message after what has been read (a template part after its sub-command).
std::span<const int8_t> rest(Message& msg) {
  const myReader& r = msg.reader();
  return msg.payload().subspan(static_cast<size_t>(r.posRead));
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

// 0: the account's characters.
void LoginRoad::characterList(Message& msg) {
  smsg::CharacterList decoded = smsg::CharacterList::decode(msg.reader());
  const int n = static_cast<int>(decoded.characters.size());
  std::vector<PlayerData> list;
  list.reserve(decoded.characters.size());
  for (auto& c : decoded.characters) list.emplace_back(c.playerID, std::move(c.name), c.head, c.body, c.leg, c.ppoint);
  ChooseCharScr::S().playerData = std::move(list);
  // The list answers a login or a creation: their wait dialog is over.
  Dialogs::endDlg();
  ChooseCharScr& screen = ChooseCharScr::gI();
  screen.switchToMe();
  screen.updateChooseCharacter(n);
}

// 1: the registration result; a refusal shows its reason and leaves nothing remembered.
void LoginRoad::registrationResult(Message& msg) {
  const smsg::RegistrationResult result = smsg::RegistrationResult::decode(msg.reader());
  if (!result.ok) {
    PendingRegistration::forget();
    Dialogs::startOKDlg(result.reason);
    return;
  }
  PendingRegistration::remember();
  LoginScr::S().isLogin2 = false;
  Rms::DeleteStorage(LoginRecordNames::current().userAo);
  Dialogs::endDlg();
  LoginScr::getOrCreate().doLogin();
}

// 2: no payload; the account has no character yet.
void LoginRoad::createOrder(Message&) {
  Char::isLoadingMap() = false;
  LoginScr::S().isLoggingIn = false;
  // The play screen holds no map yet, so there is always a selection to prepare.
  ChooseCharScr::prepareSelection();
  // Hook: the decoration pictures of the maps (the background-item cache) clear here once
  // the map model keeps them; nothing caches them before it.
  Dialogs::endDlg();
  CreateCharScr::S().isCreateChar = true;
  CreateCharScr::gI().switchToMe();
}

// -28/4: the server's versions and the power per level. Read whole before anything changes.
void LoginRoad::dataVersions(Message& msg) {
  smsg::DataVersions v = smsg::DataVersions::decode(msg.reader());

  ensureVersions();
  LoginScr::Statics& l = LoginScr::S();
  if (LoginScr* screen = LoginScr::get()) screen->savePass();
  l.isUpdateAll = l.isUpdateData = l.isUpdateMap = l.isUpdateSkill = l.isUpdateItem = true;

  Templates::Statics& t = Templates::S();
  t.vsData = v.data;
  t.vsMap = v.map;
  t.vsSkill = v.skill;
  t.vsItem = v.item;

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

  S().exps = std::move(v.powerPerLevel);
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

// 122: the seconds to wait before the next login.
void LoginRoad::waitBeforeLogin(Message& msg) {
  const smsg::LoginWait wait = smsg::LoginWait::decode(msg.reader());
  LoginScr::Statics& l = LoginScr::S();
  l.timeLogin = wait.seconds;
  l.lastTimeLogin = mSystem::currentTimeMillis();
  Dialogs::endDlg();
}

// -101: the quick-play account's name; log in with it.
void LoginRoad::quickPlayAccount(Message& msg) {
  const std::string name = smsg::QuickPlayAccount::decode(msg.reader()).name;
  LoginScr::S().isLogin2 = true;
  Sessions::connect();
  Rms::saveRMSString(LoginRecordNames::current().userAo, name);
  Service::setClientType(describeClient(false));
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

// -30/0: the player's own character in full, decoded completely before anything changes.
void LoginRoad::ownCharacter(Message& msg) {
  const Templates::Statics& t = Templates::S();
  smsg::OwnCharacter w = smsg::OwnCharacter::decode(msg.reader(), t.readOptions);
  Char c;
  c.charID = w.charID;
  c.ctaskId = w.ctaskId;
  c.cgender = w.cgender;
  c.head = w.head;
  c.cName = std::move(w.cName);
  c.cPk = w.cPk;
  c.cTypePk = w.cTypePk;
  c.cPower = w.cPower;
  c.eff5BuffHp = w.eff5BuffHp;
  c.eff5BuffMp = w.eff5BuffMp;
  c.classId = w.classId;
  if (c.classId >= 0 && static_cast<size_t>(c.classId) < t.skills.nClasss.size())
    c.nClass = t.skills.nClasss[static_cast<size_t>(c.classId)];
  // Every id is kept; the ones the skill tables know become skills, the first in use.
  c.skillIds = w.skillIds;
  for (const int16_t id : w.skillIds) {
    const auto found = t.skills.skills.find(id);
    if (found == t.skills.skills.end()) continue;
    c.vSkill.push_back(found->second);
    if (!c.myskill) c.myskill = found->second;
  }
  c.xu = w.xu;
  c.luongKhoa = w.luongKhoa;
  c.luong = w.luong;
  c.arrItemBody = itemsOf(w.arrItemBody);
  c.arrItemBag = itemsOf(w.arrItemBag);
  c.arrItemBox = itemsOf(w.arrItemBox);
  c.infoMeCharId = w.infoMeCharId;
  c.isNhapThe = w.isNhapThe != 0;
  c.deltaTime = w.deltaTime;
  c.isNewMember = w.isNewMember;
  c.isTichXanh = w.isNewMember == 1;
  c.idAuraEff = w.idAuraEff;
  c.idEff_Set_Item = w.idEff_Set_Item;
  c.idHat = w.idHat;

  Char& me = Char::myCharz();
  me = std::move(c);
  Char::Statics& s = Char::S();
  s.idHead.clear();
  s.idAvatar.clear();
  for (const auto& h : w.heads) {
    s.idHead.push_back(h.head);
    s.idAvatar.push_back(h.avatar);
  }
  Service::gI().updateCaption(me.cgender);
  Service::androidPack();
}

}  // namespace rs
