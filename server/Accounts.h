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

// 4..20 of [A-Za-z0-9_]; uniqueness ignores case.
bool validAccountName(std::string_view name);
// 1..64 bytes.
bool validPassword(std::string_view password);
// 5..15 of [A-Za-z0-9] (the creation screen refuses 4 or fewer and 16 or more).
bool validCharacterName(std::string_view name);
// Race 0..2 and one of that race's three hair values.
bool validLook(int gender, int hair);
// The preview parts of a race: body and leg.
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

  RegisterResult registerAccount(std::string_view name, std::string_view password);
  // Turns the quick-play account `quickName` (its characters with it) into the ordinary
  // account `name`; `quickPassword` must be the quick-play password.
  RegisterResult bindQuickPlay(std::string_view quickName, std::string_view quickPassword,
                               std::string_view expectedQuickPassword, std::string_view name,
                               std::string_view password);
  // A new quick-play account with a random name; its password is the quick-play password.
  Account createQuickPlay(std::string_view quickPlayPassword);
  // The account when the name exists, is of the requested kind and the password matches.
  std::optional<Account> authenticate(std::string_view name, std::string_view password, bool quickPlay);

  std::vector<Character> characters(int64_t accountId);
  // Only a character of `accountId`.
  std::optional<Character> character(int64_t accountId, int64_t characterId);
  CreateResult createCharacter(int64_t accountId, std::string_view name, int gender, int hair, Character* created);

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
