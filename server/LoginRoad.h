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
#include "wire/RequestTable.h"

namespace rs::world {

// Commands of the answers.
inline constexpr int8_t kCharacterList = 0;
inline constexpr int8_t kRegistrationResult = 1;
inline constexpr int8_t kCreateCharacter = 2;
inline constexpr int8_t kLoginWait = 122;
inline constexpr int8_t kQuickPlayAccount = -101;
inline constexpr int8_t kDataVersionsCommand = -28;  // sub-command 4; also 6, 7 and 8
inline constexpr int8_t kGameDataCommand = -87;
inline constexpr int8_t kOwnCharacterCommand = -30;  // sub-command 0

// The template sets of the data check, encoded once at start-up: each a whole payload,
// the sub-command byte included where the command has one.
struct ServedData {
  std::vector<int8_t> versions;  // -28/4
  std::vector<int8_t> gameData;  // -87
  std::vector<int8_t> maps;      // -28/6
  std::vector<int8_t> skills;    // -28/7
  std::vector<std::vector<int8_t>> items;  // -28/8, one message per part
  static ServedData from(const content::Content& c);
};
std::vector<int8_t> encodeCharacterList(const std::vector<Character>& characters);
std::vector<int8_t> encodeOwnCharacter(const Character& c);
std::vector<int8_t> encodeRegistrationResult(bool ok, const std::string& why);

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
};

}  // namespace rs::world
