// Accounts and characters of the world server: password hashing, the name rules, the store
// over the database, and the throttle of failed logins.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Database.h"
#include "wire/Rules.h"

namespace rs::world {

inline constexpr size_t kSaltSize = 16;
inline constexpr size_t kHashSize = 32;
inline constexpr int kMaxCharactersPerAccount = 2;  // what the choice screen lays out
inline constexpr std::string_view kQuickPlayPrefix = "qp_";  // every quick-play name starts so

struct PasswordHash {
  std::vector<uint8_t> salt;
  std::vector<uint8_t> hash;
  int iterations = 0;
};

// PBKDF2-HMAC-SHA256 with a fresh random salt.
PasswordHash hashPassword(std::string_view password, int iterations);
// Recomputes with the stored salt and iteration count; compares in constant time.
bool verifyPassword(std::string_view password, const PasswordHash& stored);

// The name rules are the client's and the server's own (wire/Rules.h): names are stored
// in their composed form and are unique by their folded key, so neither case nor the way a
// letter was typed makes a second account or character of one name.
// A name some account may have (what a login may name); a password a login may carry.
bool validAccountName(std::string_view name);
bool validPassword(std::string_view password);
bool validCharacterName(std::string_view name);
// Race 0..2 and one of that race's three hair values.
bool validLook(int gender, int hair);
// The look of a character as the client draws it: the head part of its race and hair value
// (the creation screen's preview), and the race's body and leg.
int headOf(int gender, int hair);
int defaultBody(int gender);
int defaultLeg(int gender);

struct Account {
  int64_t id = 0;
  std::string name;
  bool quickPlay = false;
};

struct Character {
  int64_t id = 0;
  int64_t accountId = 0;
  std::string name;
  int gender = 0;
  int hair = 0;
  int64_t power = 0;
  int64_t gold = 0;
  int32_t gems = 0;
  int32_t lockedGems = 0;
};

enum class RegisterResult { Ok, NameTaken, BadName, BadPassword, BadQuickPlay };
enum class CreateResult { Ok, NameTaken, BadName, BadLook, TooMany };

// Every call is one statement or one transaction: a connection lost between two calls never
// leaves half a change behind. Throws DbError on a database failure.
class AccountStore {
 public:
  AccountStore(Database& db, int iterations) : db_(db), iterations_(iterations) {}

  // `form` names the rules the name and password follow; `why` (when given) receives the
  // rule a refused name or password broke.
  RegisterResult registerAccount(std::string_view name, std::string_view password,
                                 rules::AccountForm form = rules::AccountForm::Registration,
                                 rules::Verdict* why = nullptr);
  // Turns the quick-play account `quickName` (its characters with it) into the ordinary
  // account `name` (the in-screen form's rules); `quickPassword` must be the quick-play password.
  RegisterResult bindQuickPlay(std::string_view quickName, std::string_view quickPassword,
                               std::string_view expectedQuickPassword, std::string_view name,
                               std::string_view password, rules::Verdict* why = nullptr);
  // A new quick-play account with a random name; its password is the quick-play password.
  Account createQuickPlay(std::string_view quickPlayPassword);
  // The account when the name exists, is of the requested kind and the password matches.
  std::optional<Account> authenticate(std::string_view name, std::string_view password, bool quickPlay);

  std::vector<Character> characters(int64_t accountId);
  // Only a character of `accountId`.
  std::optional<Character> character(int64_t accountId, int64_t characterId);
  CreateResult createCharacter(int64_t accountId, std::string_view name, int gender, int hair, Character* created,
                               rules::Verdict* why = nullptr);

 private:
  Database& db_;
  int iterations_;
};

// Failed logins per account name: `maxFailures` within `windowMs` make the next attempts
// wait until the oldest of them leaves the window.
class LoginThrottle {
 public:
  explicit LoginThrottle(int maxFailures = 5, int64_t windowMs = 5 * 60 * 1000)
      : maxFailures_(maxFailures), windowMs_(windowMs) {}
  // Seconds to wait (0: may try now).
  int waitSeconds(std::string_view name, int64_t nowMs);
  void recordFailure(std::string_view name, int64_t nowMs);
  void clear(std::string_view name);

 private:
  static std::string key(std::string_view name);
  void prune(int64_t nowMs);

  int maxFailures_;
  int64_t windowMs_;
  std::map<std::string, std::deque<int64_t>> failures_;
};

}  // namespace rs::world
