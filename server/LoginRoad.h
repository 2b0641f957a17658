// The login road on the server side: registration, login, quick play, the data versions,
// the character list, character creation and the choice of a character. One session per
// connection; every database change is a single statement or transaction.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Accounts.h"
#include "Connection.h"
#include "protocol/RequestTable.h"

namespace rs::world {

// Commands of the answers.
inline constexpr int8_t kCharacterList = 0;
inline constexpr int8_t kRegistrationResult = 1;
inline constexpr int8_t kCreateCharacter = 2;
inline constexpr int8_t kLoginWait = 122;
inline constexpr int8_t kQuickPlayAccount = -101;
inline constexpr int8_t kDataVersionsCommand = -28;  // sub-command 4
inline constexpr int8_t kOwnCharacterCommand = -30;  // sub-command 0

std::vector<int8_t> encodeDataVersions();
std::vector<int8_t> encodeCharacterList(const std::vector<Character>& characters);
std::vector<int8_t> encodeOwnCharacter(const Character& c);
std::vector<int8_t> encodeRegistrationResult(bool ok, const std::string& why);

class LoginRoad {
 public:
  LoginRoad(AccountStore& store, std::string quickPlayPassword)
      : store_(store), quickPlayPassword_(std::move(quickPlayPassword)) {}

  // True when the request belongs to the login road (answered or refused here).
  bool handle(Connection& c, const req::DecodedRequest& q, int64_t nowMs);
  void forget(int connectionId) { sessions_.erase(connectionId); }

 private:
  struct Session {
    int64_t accountId = 0;  // 0: not logged in
    std::string account;
    bool quickPlay = false;
    bool quickPlayCreated = false;
    int64_t characterId = 0;  // the character in play, 0 before the choice
  };

  void login(Connection& c, Session& s, const req::DecodedRequest& q, int64_t nowMs);
  void quickPlay(Connection& c, Session& s);
  void registerAccount(Connection& c, const req::DecodedRequest& q, bool fromForm);
  void clientOk(Connection& c, Session& s);
  void createCharacter(Connection& c, Session& s, const req::DecodedRequest& q);
  void chooseCharacter(Connection& c, Session& s, int64_t characterId);
  void enter(Connection& c, Session& s, const Character& ch);
  void notice(Connection& c, const std::string& text);

  AccountStore& store_;
  std::string quickPlayPassword_;
  LoginThrottle throttle_;
  std::map<int, Session> sessions_;  // by connection id
};

}  // namespace rs::world
