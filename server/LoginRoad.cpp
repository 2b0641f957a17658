#include "LoginRoad.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "DataVersions.h"
#include "SkillBook.h"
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
constexpr const char* kTooManyAccounts = "Bạn đã tạo quá nhiều tài khoản, vui lòng thử lại sau";

// The form the throttle knows an account by: the name's folded key, so every spelling of a
// name counts against the one account.
std::string canonicalName(std::string_view name) {
  const rules::Checked checked = rules::serverAccountName(name, rules::AccountForm::Login);
  return checked.ok() ? checked.key : std::string(name.substr(0, rules::kMaxAccountBytes));
}

// The wait a 122 carries: whole seconds, rounded up.
int16_t waitSeconds(int64_t ms) { return static_cast<int16_t>(std::clamp<int64_t>((ms + 999) / 1000, 1, 32767)); }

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

// What the player reads of a refused registration: the rule the name or password broke.
std::string registerText(RegisterResult r, rules::Verdict why) {
  switch (r) {
    case RegisterResult::Ok: return "";
    case RegisterResult::NameTaken: return "Tài khoản đã tồn tại";
    case RegisterResult::BadName:
    case RegisterResult::BadPassword: return rules::refusalText(why);
    case RegisterResult::BadQuickPlay: return "Tài khoản chơi ngay không hợp lệ";
  }
  return "";
}

// Why a character was not created: for the log and for the player.
struct Refusal {
  const char* log;
  const char* text;
};

Refusal createRefusal(CreateResult r, rules::Verdict why) {
  switch (r) {
    case CreateResult::Ok: return {"", ""};
    case CreateResult::NameTaken: return {"name taken", "Tên nhân vật đã tồn tại"};
    case CreateResult::BadName: return {"invalid name", rules::refusalText(why, true)};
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

LoginRoad::LoginRoad(AccountStore& store, ItemStore& items, const Options& options, ServedData data,
                     WorkerPool& workers, FindConnection find, LogLimiter& log)
    : store_(store),
      items_(items),
      quickPlayPassword_(options.quickPlayPassword),
      fightMode_(static_cast<int8_t>(options.fightMode)),
      data_(std::move(data)),
      workers_(workers),
      find_(std::move(find)),
      log_(log),
      throttle_(options.limits),
      accountRate_(static_cast<size_t>(options.limits.throttleEntries), options.limits.accountsPerHour) {}

ServedData ServedData::from(const content::Content& c) {
  ServedData d;
  d.versions = smsg::payloadOf(content::dataVersions(c.versions, kPowerPerLevel));
  d.maps = smsg::payloadOf(content::mapTemplateSet(c));
  d.skills = smsg::payloadOf(content::skillTemplateSet(c));
  for (const auto& part : content::itemParts(c)) d.items.push_back(smsg::payloadOf(part));
  for (const content::CharClass& k : c.classes)
    d.startingSkills[k.id] = combat::SkillBook::starting(c, k.id).skillIds();
  return d;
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
    m.characters.push_back({static_cast<int32_t>(c.id), c.name, static_cast<int16_t>(headOf(c.gender, c.hair)),
                            static_cast<int16_t>(defaultBody(c.gender)), static_cast<int16_t>(defaultLeg(c.gender)),
                            c.power});
  return m;
}

smsg::OwnCharacter ownCharacterOf(const Character& c, std::vector<int16_t> skillIds, int8_t cTypePk) {
  smsg::OwnCharacter m;
  m.charID = static_cast<int32_t>(c.id);
  m.cgender = static_cast<int8_t>(c.gender);
  m.head = static_cast<int16_t>(headOf(c.gender, c.hair));
  m.cName = c.name;
  m.cPower = c.power;
  m.classId = static_cast<int8_t>(c.gender);  // one class per race
  m.skillIds = std::move(skillIds);
  m.cTypePk = cTypePk;
  m.xu = c.gold;
  m.luongKhoa = c.lockedGems;
  m.luong = c.gems;
  // The items follow as their own messages; no head table. The information bar shows the
  // character's own look.
  m.infoMeCharId = {static_cast<int16_t>(headOf(c.gender, c.hair)), static_cast<int16_t>(defaultBody(c.gender)),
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

void LoginRoad::offload(Connection& c, const char* what, std::function<void()> work,
                        std::function<void(Connection&, Session&, int64_t)> then,
                        std::function<void(int64_t)> abandoned) {
  c.hold();
  const int id = c.id();
  workers_.submit(std::move(work), [this, id, what, then = std::move(then), abandoned = std::move(abandoned)] {
    Connection* conn = find_(id);
    if (!conn) {  // closed while its password was being hashed
      if (abandoned) abandoned(plat::monotonicMillis());
      return;
    }
    conn->release();
    Session& s = sessions_[id];
    try {
      then(*conn, s, plat::monotonicMillis());
    } catch (const std::exception& e) {
      plat::logError("#", id, " ", what, " failed: ", e.what());
      notice(*conn, kServerBusy);
    }
  });
}

void LoginRoad::handle(Connection& c, const req::Login& q, int64_t nowMs) {
  guarded(c, q, [&](Session& s) { login(c, s, q, nowMs); });
}
void LoginRoad::handle(Connection& c, const req::Login2& q, int64_t nowMs) {
  guarded(c, q, [&](Session& s) { quickPlay(c, s, nowMs); });
}
void LoginRoad::handle(Connection& c, const req::RequestRegister& q, int64_t nowMs) {
  guarded(c, q, [&](Session&) {
    registerAccount(c, q.username, q.pass, q.usernameAo, q.passAo, std::nullopt, nowMs);
  });
}
void LoginRoad::handle(Connection& c, const req::RequestAccountRegistration& q, int64_t nowMs) {
  guarded(c, q, [&](Session&) { registerAccount(c, q.username, q.password, {}, {}, q.acceptedTerms, nowMs); });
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
  // A name or password no account can have (names can come 32 KB long) is refused before
  // anything is looked up, and nothing of it is kept: only the address is charged.
  const bool plausible = validAccountName(name) && validPassword(password);
  const std::string canonical = plausible ? canonicalName(name) : std::string();
  const int64_t wait =
      plausible ? throttle_.waitMs(canonical, c.address(), nowMs) : throttle_.waitMs({}, c.address(), nowMs);
  if (wait > 0) {
    log_.info(LogKind::Account, "#", c.id(), " login ", loggable(name), ": refused, wait ", waitSeconds(wait), " s");
    send(c, smsg::LoginWait{waitSeconds(wait)});
    return;
  }
  if (!plausible) {
    throttle_.failedWithoutAccount(c.address(), nowMs);
    log_.info(LogKind::Account, "#", c.id(), " login ", loggable(name), ": refused, wrong account or password");
    notice(c, kWrongLogin);
    return;
  }
  auto stored = store_.storedLogin(name);
  const LoginThrottle::Check check = throttle_.begin(canonical, c.address(), nowMs);
  // The check runs on a worker; a missing account costs the same work as a real one.
  auto ok = std::make_shared<bool>(false);
  PasswordHash hash = stored ? stored->hash : store_.absentHash();
  std::optional<Account> account;
  if (stored && stored->account.quickPlay == quick) account = stored->account;
  const uint32_t address = c.address();
  offload(
      c, "login", [ok, password, hash = std::move(hash)] { *ok = verifyPassword(password, hash); },
      [this, ok, canonical, quick, check, account](Connection& c, Session& s, int64_t now) {
        finishLogin(c, s, canonical, quick, check, *ok ? account : std::nullopt, now);
      },
      // Hanging up during the check does not take a guess back.
      [this, ok, canonical, check, address, right = account.has_value()](int64_t now) {
        if (*ok && right)
          throttle_.succeeded(canonical, address, check, now);
        else
          throttle_.failed(canonical, address, check, now);
      });
}

void LoginRoad::finishLogin(Connection& c, Session& s, const std::string& canonical, bool quick,
                            LoginThrottle::Check check, const std::optional<Account>& account, int64_t nowMs) {
  if (!account) {
    throttle_.failed(canonical, c.address(), check, nowMs);
    log_.info(LogKind::Account, "#", c.id(), " login ", loggable(canonical), ": refused, wrong account or password");
    notice(c, kWrongLogin);
    return;
  }
  throttle_.succeeded(canonical, c.address(), check, nowMs);
  const bool created = s.quickPlayCreated;
  s = Session{};
  s.quickPlayCreated = created;
  s.accountId = account->id;
  s.account = account->name;
  s.quickPlay = account->quickPlay;
  c.setLoggedIn();
  log_.info(LogKind::Account, "#", c.id(), " login ", loggable(account->name), quick ? " (quick play)" : "", ": ok");
  c.send(code(smsg::DataVersions::kCommand), data_.versions);
}

void LoginRoad::quickPlay(Connection& c, Session& s, int64_t nowMs) {
  // One quick-play account per connection, and a few per address and hour: a client cannot
  // fill the database by repeating it or by reconnecting.
  if (s.quickPlayCreated) {
    log_.info(LogKind::Account, "#", c.id(), " quick play: refused, already created on this connection");
    notice(c, kServerBusy);
    return;
  }
  if (!accountRate_.take(c.address(), nowMs)) {
    log_.info(LogKind::Account, "#", c.id(), " quick play: refused, too many new accounts from ", c.peer());
    notice(c, kTooManyAccounts);
    return;
  }
  auto hash = std::make_shared<PasswordHash>();
  offload(
      c, "quick play",
      [hash, password = quickPlayPassword_, iterations = store_.iterations()] {
        *hash = hashPassword(password, iterations);
      },
      [this, hash](Connection& c, Session& s, int64_t) {
        if (hash->hash.empty()) throw std::runtime_error("no hash made");
        const Account a = store_.insertQuickPlay(*hash);
        s.quickPlayCreated = true;
        log_.info(LogKind::Account, "#", c.id(), " quick play: created ", loggable(a.name));
        send(c, smsg::QuickPlayAccount{a.name});
      });
}

void LoginRoad::registerAccount(Connection& c, const std::string& name, const std::string& password,
                                const std::string& quickName, const std::string& quickPassword,
                                std::optional<bool> acceptedTerms, int64_t nowMs) {
  rules::Verdict why = rules::Verdict::Ok;
  if (acceptedTerms && !*acceptedTerms) {
    log_.info(LogKind::Account, "#", c.id(), " register ", loggable(name), ": refused, terms not accepted");
    send(c, smsg::RegistrationResult{false, "Bạn cần đồng ý với điều khoản sử dụng"});
    return;
  }
  // The registration screen's form carries the terms; the login screen's form asks for an
  // e-mail address or a phone number.
  const rules::AccountForm form = acceptedTerms ? rules::AccountForm::Registration : rules::AccountForm::InScreen;
  const bool binding = !quickName.empty();
  const char* from = binding ? " from quick play" : "";
  const RegisterResult checked =
      binding ? store_.checkBinding(quickName, quickPassword, quickPlayPassword_, name, password, &why)
              : store_.checkNewAccount(name, password, form, &why);
  if (checked != RegisterResult::Ok) {
    log_.info(LogKind::Account, "#", c.id(), " register ", loggable(name), from, ": ", registerLog(checked));
    send(c, smsg::RegistrationResult{false, registerText(checked, why)});
    return;
  }
  if (!binding && !accountRate_.take(c.address(), nowMs)) {
    log_.info(LogKind::Account, "#", c.id(), " register ", loggable(name), ": refused, too many new accounts from ",
              c.peer());
    send(c, smsg::RegistrationResult{false, kTooManyAccounts});
    return;
  }
  auto hash = std::make_shared<PasswordHash>();
  offload(
      c, "register",
      [hash, password, iterations = store_.iterations()] { *hash = hashPassword(password, iterations); },
      [this, hash, name, quickName, from, form](Connection& c, Session&, int64_t now) {
        if (hash->hash.empty()) throw std::runtime_error("no hash made");
        const RegisterResult r = quickName.empty() ? store_.insertAccount(name, *hash, form)
                                                   : store_.bindQuickPlay(quickName, name, *hash);
        // The one who chose the password is the owner: their address is not held up by
        // others' failed guesses.
        if (r == RegisterResult::Ok) throttle_.trust(canonicalName(name), c.address(), now);
        log_.info(LogKind::Account, "#", c.id(), " register ", loggable(name), from, ": ", registerLog(r));
        send(c, smsg::RegistrationResult{r == RegisterResult::Ok, registerText(r, rules::Verdict::Ok)});
      });
}

void LoginRoad::clientOk(Connection& c, Session& s) {
  if (!s.accountId) {
    notice(c, kNotLoggedIn);
    return;
  }
  const auto list = store_.characters(s.accountId);
  log_.info(LogKind::Play, "#", c.id(), " ", loggable(s.account), ": ", list.size(), " character(s)");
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
  rules::Verdict rule = rules::Verdict::Ok;
  const auto r = store_.createCharacter(s.accountId, q.name, q.gender, q.hair, &ch, &rule);
  if (r != CreateResult::Ok) {
    const Refusal why = createRefusal(r, rule);
    log_.info(LogKind::Play, "#", c.id(), " ", loggable(s.account), ": character refused, ", why.log);
    notice(c, why.text);
    return;
  }
  // Back to the choice screen with the new character listed; choosing it enters.
  log_.info(LogKind::Play, "#", c.id(), " ", loggable(s.account), ": created character ", ch.name, " (", ch.id,
            ", race ", ch.gender, ", head ", headOf(ch.gender, ch.hair), ")");
  send(c, characterListOf(store_.characters(s.accountId)));
}

void LoginRoad::chooseCharacter(Connection& c, Session& s, int64_t characterId) {
  if (!mayPickCharacter(c, s)) return;
  const auto ch = store_.character(s.accountId, characterId);
  if (!ch) {
    log_.warn(LogKind::Play, "#", c.id(), " ", loggable(s.account), ": refused character ", characterId,
              " (not of this account)");
    notice(c, kNoSuchCharacter);
    return;
  }
  enter(c, s, *ch);
}

void LoginRoad::enter(Connection& c, Session& s, const Character& ch) {
  s.characterId = ch.id;
  log_.info(LogKind::Play, "#", c.id(), " ", loggable(s.account), ": playing ", ch.name, " (", ch.id, ")");
  // No skill is learned yet: every character knows its class's starting skills.
  const auto skills = data_.startingSkills.find(ch.gender);
  send(c, ownCharacterOf(ch, skills == data_.startingSkills.end() ? std::vector<int16_t>{} : skills->second,
                          fightMode_));
  // Then the bag and the worn items; a new character gets its starting kit first.
  if (items_.giveStartingKit(ch.id, ch.gender))
    log_.info(LogKind::Play, "#", c.id(), " ", ch.name, ": starting kit given");
  const CharacterItems held = items_.load(ch.id);
  auto filled = [](const smsg::ItemSlots& slots) {
    size_t n = 0;
    for (const auto& s : slots) n += s ? 1 : 0;
    return n;
  };
  send(c, smsg::Bag::whole(held.bag));
  log_.info(LogKind::Play, "#", c.id(), " ", ch.name, ": sent bag (-36/0): ", filled(held.bag), " of ",
            held.bag.size(), " slots");
  send(c, smsg::Body{0, static_cast<int16_t>(headOf(ch.gender, ch.hair)), held.body});
  log_.info(LogKind::Play, "#", c.id(), " ", ch.name, ": sent body (-37/0): ", filled(held.body), " of ",
            held.body.size(), " slots");
  // Then the map it stands on.
  if (world_) world_->enter(c, ch);
}

}  // namespace rs::world
