// The login road on the server side: registration, login, quick play, the data versions,
// the character list, character creation and the choice of a character. One session per
// connection; every database change is a single statement or transaction.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Accounts.h"
#include "Connection.h"
#include "Items.h"
#include "content/Content.h"
#include "wire/CharacterMessages.h"
#include "wire/RequestTable.h"

namespace rs::world {

class World;

// The template sets of the data check, encoded once at start-up: each what follows the
// command byte (smsg::payloadOf), the sub-command byte included.
struct ServedData {
  std::vector<int8_t> versions;  // -28/4
  std::vector<int8_t> gameData;  // -87
  std::vector<int8_t> maps;      // -28/6
  std::vector<int8_t> skills;    // -28/7
  std::vector<std::vector<int8_t>> items;  // -28/8, one message per part
  static ServedData from(const content::Content& c);
};
// The account's characters as the client lists them, and one of them as the player's own.
smsg::CharacterList characterListOf(const std::vector<Character>& characters);
smsg::OwnCharacter ownCharacterOf(const Character& c);

class LoginRoad {
 public:
  LoginRoad(AccountStore& store, ItemStore& items, std::string quickPlayPassword, ServedData data)
      : store_(store), items_(items), quickPlayPassword_(std::move(quickPlayPassword)), data_(std::move(data)) {}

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
  // secondary connection carries no account).
  void handle(Connection& c, const req::UpdateData& q, int64_t nowMs);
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
  void login(Connection& c, Session& s, const req::Login& q, int64_t nowMs);
  void quickPlay(Connection& c, Session& s);
  // The form carries the terms (acceptedTerms); the quick-play binding names its account.
  void registerAccount(Connection& c, const std::string& name, const std::string& password,
                       const std::string& quickName, const std::string& quickPassword,
                       std::optional<bool> acceptedTerms);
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
  ServedData data_;
  LoginThrottle throttle_;
  std::map<int, Session> sessions_;  // by connection id
  World* world_ = nullptr;
};

}  // namespace rs::world
