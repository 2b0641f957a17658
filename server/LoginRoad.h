// The login road on the server side: registration, login, quick play, the data versions,
// the character list, character creation and the choice of a character. One session per
// connection; every database change is a single statement or transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Accounts.h"
#include "Connection.h"
#include "Items.h"
#include "LogLimit.h"
#include "Options.h"
#include "Throttle.h"
#include "WorkerPool.h"
#include "content/Content.h"
#include "wire/CharacterMessages.h"
#include "wire/RequestTable.h"

namespace rs::world {

class World;

// The template sets of the data check, encoded once at start-up: each what follows the
// command byte (smsg::payloadOf), the sub-command byte included.
struct ServedData {
  std::vector<int8_t> versions;  // -28/4
  std::vector<int8_t> maps;      // -28/6
  std::vector<int8_t> skills;    // -28/7
  std::vector<std::vector<int8_t>> items;  // -28/8, one message per part
  std::map<int, std::vector<int16_t>> startingSkills;  // by class: what every character knows
  static ServedData from(const content::Content& c);
};
// The account's characters as the client lists them, and one of them as the player's own
// with the skills it knows.
smsg::CharacterList characterListOf(const std::vector<Character>& characters);
smsg::OwnCharacter ownCharacterOf(const Character& c, std::vector<int16_t> skillIds = {}, int8_t cTypePk = 0);

// How the login road reaches the loop's connections from a continuation: by id, null once
// the connection is closed.
using FindConnection = std::function<Connection*(int connectionId)>;

class LoginRoad {
 public:
  // Passwords are hashed and checked on `workers`; the connection waiting for one takes no
  // other request meanwhile.
  LoginRoad(AccountStore& store, ItemStore& items, const Options& options, ServedData data, WorkerPool& workers,
            FindConnection find, LogLimiter& log);

  // The login road's requests, one typed handler each (the server's dispatch table sends
  // them here from the main connection only). A store failure is answered with a busy notice.
  void handle(Connection& c, const req::Login& q, int64_t nowMs);
  void handle(Connection& c, const req::Login2& q, int64_t nowMs);
  void handle(Connection& c, const req::RequestRegister& q, int64_t nowMs);
  void handle(Connection& c, const req::RequestAccountRegistration& q, int64_t nowMs);
  void handle(Connection& c, const req::ClientOk& q, int64_t nowMs);
  void handle(Connection& c, const req::CreateChar& q, int64_t nowMs);
  void handle(Connection& c, const req::FinishUpdatePlayer& q, int64_t nowMs);
  // The template sets, answered on the connection they came on. They are public game data,
  // the same for everyone: they are served on either connection and before a login (the
  // secondary connection carries no account). The game data depends on the client's zoom:
  // the server answers it (WorldServer).
  void handle(Connection& c, const req::UpdateMap& q, int64_t nowMs);
  void handle(Connection& c, const req::UpdateSkill& q, int64_t nowMs);
  void handle(Connection& c, const req::UpdateItem& q, int64_t nowMs);
  void forget(int connectionId) { sessions_.erase(connectionId); }
  // Where a chosen character enters.
  void setWorld(World* world) { world_ = world; }

 private:
  struct Session {
    int64_t accountId = 0;  // 0: not logged in
    std::string account;
    bool quickPlay = false;
    bool quickPlayCreated = false;
    int64_t characterId = 0;  // the character in play, 0 before the choice
  };

  // Runs a login road request with the connection's session; a failure becomes a busy notice.
  template <class Q, class Fn>
  void guarded(Connection& c, const Q& q, Fn&& fn);
  // Runs `work` on a worker and then `then` on the loop thread with the connection, held
  // until then; when the connection closed meanwhile, `abandoned` runs instead (if given). A
  // failure of `then` becomes a busy notice.
  void offload(Connection& c, const char* what, std::function<void()> work,
               std::function<void(Connection&, Session&, int64_t)> then,
               std::function<void(int64_t)> abandoned = nullptr);
  void login(Connection& c, Session& s, const req::Login& q, int64_t nowMs);
  void finishLogin(Connection& c, Session& s, const std::string& canonical, bool quick, LoginThrottle::Check check,
                   const std::optional<Account>& account, int64_t nowMs);
  void quickPlay(Connection& c, Session& s, int64_t nowMs);
  // The form carries the terms (acceptedTerms); the quick-play binding names its account.
  void registerAccount(Connection& c, const std::string& name, const std::string& password,
                       const std::string& quickName, const std::string& quickPassword,
                       std::optional<bool> acceptedTerms, int64_t nowMs);
  void clientOk(Connection& c, Session& s);
  // Creating and choosing need a login and no character in play yet; refused with a notice.
  bool mayPickCharacter(Connection& c, const Session& s);
  void createCharacter(Connection& c, Session& s, const req::CreateChar& q);
  void chooseCharacter(Connection& c, Session& s, int64_t characterId);
  void enter(Connection& c, Session& s, const Character& ch);
  void notice(Connection& c, const std::string& text);

  AccountStore& store_;
  ItemStore& items_;
  std::string quickPlayPassword_;
  int8_t fightMode_ = 0;
  ServedData data_;
  WorkerPool& workers_;
  FindConnection find_;
  LogLimiter& log_;
  LoginThrottle throttle_;
  AccountRate accountRate_;
  std::map<int, Session> sessions_;  // by connection id
  World* world_ = nullptr;
};

}  // namespace rs::world
