#include "LoginRoad.h"

#include <stdexcept>

#include "DataVersions.h"
#include "wire/myWriter.h"
#include "platform/Log.h"
#include "protocol/ControllerItems.h"
#include "wire/ServerMessages.h"

namespace rs::world {

namespace {

constexpr const char* kWrongLogin = "Tài khoản hoặc mật khẩu không đúng";
constexpr const char* kNotLoggedIn = "Bạn chưa đăng nhập";
constexpr const char* kServerBusy = "Máy chủ đang bận, vui lòng thử lại sau";
constexpr const char* kNoSuchCharacter = "Nhân vật không tồn tại";



// Names are logged only when they follow the account rule, so no typed-in password or
// control character reaches the log through the name field.
// A quick-play name is the account's only credential, so the log keeps just enough of it to
// tell accounts apart.
std::string loggable(const std::string& name) {
  if (!validAccountName(name)) return "(invalid name)";
  if (name.rfind(kQuickPlayPrefix, 0) == 0 && name.size() > kQuickPlayPrefix.size() + 3)
    return name.substr(0, kQuickPlayPrefix.size() + 3) + "...";
  return name;
}

const char* registerText(RegisterResult r) {
  switch (r) {
    case RegisterResult::Ok: return "";
    case RegisterResult::NameTaken: return "Tài khoản đã tồn tại";
    case RegisterResult::BadName:
      return "Tên tài khoản phải dài 4-20 kí tự, chỉ gồm chữ cái, chữ số và dấu gạch dưới";
    case RegisterResult::BadPassword: return "Mật khẩu phải dài 1-64 kí tự";
    case RegisterResult::BadQuickPlay: return "Tài khoản chơi ngay không hợp lệ";
  }
  return "";
}

// Why a character was not created: for the log and for the player.
struct Refusal {
  const char* log;
  const char* text;
};

Refusal createRefusal(CreateResult r) {
  switch (r) {
    case CreateResult::Ok: return {"", ""};
    case CreateResult::NameTaken: return {"name taken", "Tên nhân vật đã tồn tại"};
    case CreateResult::BadName:
      return {"invalid name", "Tên nhân vật phải dài 5-15 kí tự, chỉ gồm chữ cái và chữ số"};
    case CreateResult::BadLook: return {"invalid race or hair", "Lựa chọn không hợp lệ"};
    case CreateResult::TooMany: return {"account full", "Tài khoản đã có đủ nhân vật"};
  }
  return {"", ""};
}

const char* registerLog(RegisterResult r) {
  switch (r) {
    case RegisterResult::Ok: return "registered";
    case RegisterResult::NameTaken: return "refused: name taken";
    case RegisterResult::BadName: return "refused: invalid name";
    case RegisterResult::BadPassword: return "refused: invalid password";
    case RegisterResult::BadQuickPlay: return "refused: quick-play account not bound";
  }
  return "";
}

std::vector<int8_t> withSub(int8_t sub, std::vector<int8_t> body) {
  body.insert(body.begin(), sub);
  return body;
}

}  // namespace

ServedData ServedData::from(const content::Content& c) {
  ServedData d;
  d.versions = withSub(4, content::encodeVersions(c.versions, kPowerPerLevel));
  d.gameData = content::encodeGameData(c);
  d.maps = withSub(6, content::encodeMapTemplates(c));
  d.skills = withSub(7, content::encodeSkills(c));
  for (auto& part : content::encodeItemParts(c)) d.items.push_back(withSub(8, std::move(part)));
  return d;
}

void LoginRoad::handle(Connection& c, const req::UpdateData&, int64_t) { c.send(kGameDataCommand, data_.gameData); }
void LoginRoad::handle(Connection& c, const req::UpdateMap&, int64_t) { c.send(kDataVersionsCommand, data_.maps); }
void LoginRoad::handle(Connection& c, const req::UpdateSkill&, int64_t) {
  c.send(kDataVersionsCommand, data_.skills);
}
void LoginRoad::handle(Connection& c, const req::UpdateItem&, int64_t) {
  // Part by part; the last one stores the version on the client.
  for (const auto& part : data_.items) c.send(kDataVersionsCommand, part);
}

std::vector<int8_t> encodeCharacterList(const std::vector<Character>& characters) {
  myWriter w;
  w.writeByte(static_cast<int>(characters.size()));
  for (const Character& c : characters) {
    w.writeInt(static_cast<int32_t>(c.id));
    w.writeUTF(c.name);
    w.writeShort(c.hair);
    w.writeShort(defaultBody(c.gender));
    w.writeShort(defaultLeg(c.gender));
    w.writeLong(c.power);
  }
  return w.bytes();
}

std::vector<int8_t> encodeOwnCharacter(const Character& c) {
  myWriter w;
  w.writeByte(0);  // sub-command
  // identity
  w.writeInt(static_cast<int32_t>(c.id));
  w.writeByte(0);  // task
  w.writeByte(c.gender);
  w.writeShort(c.hair);
  w.writeUTF(c.name);
  w.writeByte(0);  // PK state
  w.writeByte(0);  // PK type
  w.writeLong(c.power);
  // buffs
  w.writeShort(0);
  w.writeShort(0);
  // class: one per race
  w.writeByte(c.gender);
  // skills
  w.writeByte(0);
  // money
  w.writeLong(c.gold);
  w.writeInt(c.lockedGems);
  w.writeInt(c.gems);
  // equipment, bag, box: empty
  w.writeUnsignedByte(0);
  w.writeByte(0);
  w.writeByte(0);
  // head table: none
  w.writeShort(0);
  // information bar avatar: head, body, leg
  w.writeShort(c.hair);
  w.writeShort(defaultBody(c.gender));
  w.writeShort(defaultLeg(c.gender));
  // state
  w.writeByte(0);  // isNhapThe
  w.writeInt(0);   // deltaTime
  w.writeByte(0);  // isNewMember
  // effects: none
  w.writeShort(-1);
  w.writeByte(-1);
  w.writeShort(-1);
  return w.bytes();
}

std::vector<int8_t> encodeRegistrationResult(bool ok, const std::string& why) {
  myWriter w;
  w.writeBoolean(ok);
  if (!ok) w.writeUTF(why);
  return w.bytes();
}

template <class Q, class Fn>
void LoginRoad::guarded(Connection& c, const Q&, Fn&& fn) {
  Session& s = sessions_[c.id()];
  try {
    fn(s);
  } catch (const std::exception& e) {
    plat::logError("#", c.id(), " ", req::rowOf<Q>().name, " failed: ", e.what());
    notice(c, kServerBusy);
  }
}

void LoginRoad::handle(Connection& c, const req::Login& q, int64_t nowMs) {
  guarded(c, q, [&](Session& s) { login(c, s, q, nowMs); });
}
void LoginRoad::handle(Connection& c, const req::Login2& q, int64_t) {
  guarded(c, q, [&](Session& s) { quickPlay(c, s); });
}
void LoginRoad::handle(Connection& c, const req::RequestRegister& q, int64_t) {
  guarded(c, q, [&](Session&) { registerAccount(c, q.username, q.pass, q.usernameAo, q.passAo, std::nullopt); });
}
void LoginRoad::handle(Connection& c, const req::RequestAccountRegistration& q, int64_t) {
  guarded(c, q, [&](Session&) { registerAccount(c, q.username, q.password, {}, {}, q.acceptedTerms); });
}
void LoginRoad::handle(Connection& c, const req::ClientOk& q, int64_t) {
  guarded(c, q, [&](Session& s) { clientOk(c, s); });
}
void LoginRoad::handle(Connection& c, const req::CreateChar& q, int64_t) {
  guarded(c, q, [&](Session& s) { createCharacter(c, s, q); });
}
void LoginRoad::handle(Connection& c, const req::FinishUpdatePlayer& q, int64_t) {
  guarded(c, q, [&](Session& s) { chooseCharacter(c, s, q.playerID); });
}

void LoginRoad::notice(Connection& c, const std::string& text) { c.send(smsg::kNotice, smsg::encodeNotice(text)); }

void LoginRoad::login(Connection& c, Session& s, const req::Login& q, int64_t nowMs) {
  const std::string& name = q.username;
  std::string password = q.pass;
  const bool quick = q.type == 1;
  // The client logs a quick-play account in with an empty password or with the placeholder.
  if (quick && password.empty()) password = quickPlayPassword_;
  if (const int wait = throttle_.waitSeconds(name, nowMs); wait > 0) {
    plat::logInfo("#", c.id(), " login ", loggable(name), ": refused, wait ", wait, " s");
    myWriter w;
    w.writeShort(wait);
    c.send(kLoginWait, w.view());
    return;
  }
  const auto account = validAccountName(name) && validPassword(password)
                           ? store_.authenticate(name, password, quick)
                           : std::nullopt;
  if (!account) {
    throttle_.recordFailure(name, nowMs);
    plat::logInfo("#", c.id(), " login ", loggable(name), ": refused, wrong account or password");
    notice(c, kWrongLogin);
    return;
  }
  throttle_.clear(name);
  const bool created = s.quickPlayCreated;
  s = Session{};
  s.quickPlayCreated = created;
  s.accountId = account->id;
  s.account = account->name;
  s.quickPlay = account->quickPlay;
  plat::logInfo("#", c.id(), " login ", loggable(account->name), quick ? " (quick play)" : "", ": ok");
  c.send(kDataVersionsCommand, data_.versions);
}

void LoginRoad::quickPlay(Connection& c, Session& s) {
  // One quick-play account per connection: a client cannot fill the database by repeating it.
  if (s.quickPlayCreated) {
    plat::logInfo("#", c.id(), " quick play: refused, already created on this connection");
    notice(c, kServerBusy);
    return;
  }
  const Account a = store_.createQuickPlay(quickPlayPassword_);
  s.quickPlayCreated = true;
  plat::logInfo("#", c.id(), " quick play: created ", loggable(a.name));
  myWriter w;
  w.writeUTF(a.name);
  c.send(kQuickPlayAccount, w.view());
}

void LoginRoad::registerAccount(Connection& c, const std::string& name, const std::string& password,
                                const std::string& quickName, const std::string& quickPassword,
                                std::optional<bool> acceptedTerms) {
  RegisterResult r;
  if (acceptedTerms && !*acceptedTerms) {
    plat::logInfo("#", c.id(), " register ", loggable(name), ": refused, terms not accepted");
    c.send(kRegistrationResult, encodeRegistrationResult(false, "Bạn cần đồng ý với điều khoản sử dụng"));
    return;
  }
  if (!quickName.empty())
    r = store_.bindQuickPlay(quickName, quickPassword, quickPlayPassword_, name, password);
  else
    r = store_.registerAccount(name, password);
  plat::logInfo("#", c.id(), " register ", loggable(name), quickName.empty() ? "" : " from quick play", ": ",
                registerLog(r));
  c.send(kRegistrationResult, encodeRegistrationResult(r == RegisterResult::Ok, registerText(r)));
}

void LoginRoad::clientOk(Connection& c, Session& s) {
  if (!s.accountId) {
    notice(c, kNotLoggedIn);
    return;
  }
  const auto list = store_.characters(s.accountId);
  plat::logInfo("#", c.id(), " ", loggable(s.account), ": ", list.size(), " character(s)");
  if (list.empty())
    c.send(kCreateCharacter, {});
  else
    c.send(kCharacterList, encodeCharacterList(list));
}

bool LoginRoad::mayPickCharacter(Connection& c, const Session& s) {
  if (!s.accountId) {
    notice(c, kNotLoggedIn);
    return false;
  }
  if (s.characterId) {
    notice(c, "Bạn đang ở trong trò chơi");
    return false;
  }
  return true;
}

void LoginRoad::createCharacter(Connection& c, Session& s, const req::CreateChar& q) {
  if (!mayPickCharacter(c, s)) return;
  Character ch;
  const auto r = store_.createCharacter(s.accountId, q.name, q.gender, q.hair, &ch);
  if (r != CreateResult::Ok) {
    const Refusal why = createRefusal(r);
    plat::logInfo("#", c.id(), " ", loggable(s.account), ": character refused, ", why.log);
    notice(c, why.text);
    return;
  }
  // Back to the choice screen with the new character listed; choosing it enters.
  plat::logInfo("#", c.id(), " ", loggable(s.account), ": created character ", ch.name, " (", ch.id, ")");
  c.send(kCharacterList, encodeCharacterList(store_.characters(s.accountId)));
}

void LoginRoad::chooseCharacter(Connection& c, Session& s, int64_t characterId) {
  if (!mayPickCharacter(c, s)) return;
  const auto ch = store_.character(s.accountId, characterId);
  if (!ch) {
    plat::logWarn("#", c.id(), " ", loggable(s.account), ": refused character ", characterId,
                  " (not of this account)");
    notice(c, kNoSuchCharacter);
    return;
  }
  enter(c, s, *ch);
}

void LoginRoad::enter(Connection& c, Session& s, const Character& ch) {
  s.characterId = ch.id;
  plat::logInfo("#", c.id(), " ", loggable(s.account), ": playing ", ch.name, " (", ch.id, ")");
  c.send(kOwnCharacterCommand, encodeOwnCharacter(ch));
  // Then the bag and the worn items; a new character gets its starting kit first.
  if (items_.giveStartingKit(ch.id, ch.gender)) plat::logInfo("#", c.id(), " ", ch.name, ": starting kit given");
  const CharacterItems held = items_.load(ch.id);
  auto filled = [](const items::WireSlots& slots) {
    size_t n = 0;
    for (const auto& s : slots) n += s ? 1 : 0;
    return n;
  };
  c.send(items::kBagCommand, items::encodeBag(held.bag));
  plat::logInfo("#", c.id(), " ", ch.name, ": sent bag (-36/0): ", filled(held.bag), " of ", held.bag.size(),
                " slots");
  c.send(items::kBodyCommand, items::encodeBody(static_cast<int16_t>(ch.hair), held.body));
  plat::logInfo("#", c.id(), " ", ch.name, ": sent body (-37/0): ", filled(held.body), " of ", held.body.size(),
                " slots");
}

}  // namespace rs::world
