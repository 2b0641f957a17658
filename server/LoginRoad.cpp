#include "LoginRoad.h"

#include <stdexcept>

#include "DataVersions.h"
#include "World.h"
#include "platform/Log.h"
#include "wire/ItemMessages.h"
#include "wire/LoginMessages.h"
#include "wire/TemplateMessages.h"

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

// One message of the wire layer on its way to the client.
template <class M>
void send(Connection& c, const M& m) {
  c.send(code(M::kCommand), smsg::payloadOf(m));
}

}  // namespace

ServedData ServedData::from(const content::Content& c) {
  ServedData d;
  d.versions = smsg::payloadOf(content::dataVersions(c.versions, kPowerPerLevel));
  d.gameData = smsg::payloadOf(content::gameData(c));
  d.maps = smsg::payloadOf(content::mapTemplateSet(c));
  d.skills = smsg::payloadOf(content::skillTemplateSet(c));
  for (const auto& part : content::itemParts(c)) d.items.push_back(smsg::payloadOf(part));
  return d;
}

void LoginRoad::handle(Connection& c, const req::UpdateData&, int64_t) {
  c.send(code(smsg::GameData::kCommand), data_.gameData);
}
void LoginRoad::handle(Connection& c, const req::UpdateMap&, int64_t) {
  c.send(code(smsg::MapTemplateSet::kCommand), data_.maps);
}
void LoginRoad::handle(Connection& c, const req::UpdateSkill&, int64_t) {
  c.send(code(smsg::SkillTemplateSet::kCommand), data_.skills);
}
void LoginRoad::handle(Connection& c, const req::UpdateItem&, int64_t) {
  // Part by part; the last one stores the version on the client.
  for (const auto& part : data_.items) c.send(code(smsg::ItemTemplatePart::kCommand), part);
}

smsg::CharacterList characterListOf(const std::vector<Character>& characters) {
  smsg::CharacterList m;
  for (const Character& c : characters)
    m.characters.push_back({static_cast<int32_t>(c.id), c.name, static_cast<int16_t>(c.hair),
                            static_cast<int16_t>(defaultBody(c.gender)), static_cast<int16_t>(defaultLeg(c.gender)),
                            c.power});
  return m;
}

smsg::OwnCharacter ownCharacterOf(const Character& c) {
  smsg::OwnCharacter m;
  m.charID = static_cast<int32_t>(c.id);
  m.cgender = static_cast<int8_t>(c.gender);
  m.head = static_cast<int16_t>(c.hair);
  m.cName = c.name;
  m.cPower = c.power;
  m.classId = static_cast<int8_t>(c.gender);  // one class per race
  m.xu = c.gold;
  m.luongKhoa = c.lockedGems;
  m.luong = c.gems;
  // The items follow as their own messages; no head table. The information bar shows the
  // character's own look.
  m.infoMeCharId = {static_cast<int16_t>(c.hair), static_cast<int16_t>(defaultBody(c.gender)),
                    static_cast<int16_t>(defaultLeg(c.gender))};
  return m;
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

void LoginRoad::notice(Connection& c, const std::string& text) { send(c, smsg::Notice{text}); }

void LoginRoad::login(Connection& c, Session& s, const req::Login& q, int64_t nowMs) {
  const std::string& name = q.username;
  std::string password = q.pass;
  const bool quick = q.type == 1;
  // The client logs a quick-play account in with an empty password or with the placeholder.
  if (quick && password.empty()) password = quickPlayPassword_;
  if (const int wait = throttle_.waitSeconds(name, nowMs); wait > 0) {
    plat::logInfo("#", c.id(), " login ", loggable(name), ": refused, wait ", wait, " s");
    send(c, smsg::LoginWait{static_cast<int16_t>(wait)});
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
  c.send(code(smsg::DataVersions::kCommand), data_.versions);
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
  send(c, smsg::QuickPlayAccount{a.name});
}

void LoginRoad::registerAccount(Connection& c, const std::string& name, const std::string& password,
                                const std::string& quickName, const std::string& quickPassword,
                                std::optional<bool> acceptedTerms) {
  RegisterResult r;
  if (acceptedTerms && !*acceptedTerms) {
    plat::logInfo("#", c.id(), " register ", loggable(name), ": refused, terms not accepted");
    send(c, smsg::RegistrationResult{false, "Bạn cần đồng ý với điều khoản sử dụng"});
    return;
  }
  if (!quickName.empty())
    r = store_.bindQuickPlay(quickName, quickPassword, quickPlayPassword_, name, password);
  else
    r = store_.registerAccount(name, password);
  plat::logInfo("#", c.id(), " register ", loggable(name), quickName.empty() ? "" : " from quick play", ": ",
                registerLog(r));
  send(c, smsg::RegistrationResult{r == RegisterResult::Ok, registerText(r)});
}

void LoginRoad::clientOk(Connection& c, Session& s) {
  if (!s.accountId) {
    notice(c, kNotLoggedIn);
    return;
  }
  const auto list = store_.characters(s.accountId);
  plat::logInfo("#", c.id(), " ", loggable(s.account), ": ", list.size(), " character(s)");
  if (list.empty())
    send(c, smsg::CreateCharacter{});
  else
    send(c, characterListOf(list));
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
  send(c, characterListOf(store_.characters(s.accountId)));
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
  send(c, ownCharacterOf(ch));
  // Then the bag and the worn items; a new character gets its starting kit first.
  if (items_.giveStartingKit(ch.id, ch.gender)) plat::logInfo("#", c.id(), " ", ch.name, ": starting kit given");
  const CharacterItems held = items_.load(ch.id);
  auto filled = [](const smsg::ItemSlots& slots) {
    size_t n = 0;
    for (const auto& s : slots) n += s ? 1 : 0;
    return n;
  };
  send(c, smsg::Bag::whole(held.bag));
  plat::logInfo("#", c.id(), " ", ch.name, ": sent bag (-36/0): ", filled(held.bag), " of ", held.bag.size(),
                " slots");
  send(c, smsg::Body{0, static_cast<int16_t>(ch.hair), held.body});
  plat::logInfo("#", c.id(), " ", ch.name, ": sent body (-37/0): ", filled(held.body), " of ", held.body.size(),
                " slots");
  // Then the map it stands on.
  if (world_) world_->enter(c, ch);
}

}  // namespace rs::world
