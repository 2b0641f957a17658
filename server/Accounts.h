// Accounts and characters of the world server: password hashing, the name rules and the
// store over the database.
#pragma once

#include <cstdint>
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
// leaves half a change behind. Throws DbError on a database failure. Nothing here hashes:
// the callers make and check hashes off the loop (hashPassword, verifyPassword) between
// the steps.
class AccountStore {
 public:
  AccountStore(Database& db, int iterations) : db_(db), iterations_(iterations) {}
  int iterations() const { return iterations_; }

  // A registration: the checks (a taken name costs no hash), then the row with its hash.
  // `form` names the rules the name and password follow; `why` (when given) receives the
  // rule a refused name or password broke.
  RegisterResult checkNewAccount(std::string_view name, std::string_view password,
                                 rules::AccountForm form = rules::AccountForm::Registration,
                                 rules::Verdict* why = nullptr);
  RegisterResult insertAccount(std::string_view name, const PasswordHash& hash,
                               rules::AccountForm form = rules::AccountForm::Registration);
  // Turning the quick-play account `quickName` (its characters with it) into the ordinary
  // account `name` (the in-screen form's rules): `quickPassword` must be the quick-play
  // password; then the new name and hash.
  RegisterResult checkBinding(std::string_view quickName, std::string_view quickPassword,
                              std::string_view expectedQuickPassword, std::string_view name,
                              std::string_view password, rules::Verdict* why = nullptr);
  RegisterResult bindQuickPlay(std::string_view quickName, std::string_view name, const PasswordHash& hash);
  // A new quick-play account with a random name; `hash` is of the quick-play password.
  Account insertQuickPlay(const PasswordHash& hash);

  // What a login is checked against; nullopt when there is no such account.
  struct StoredLogin {
    Account account;
    PasswordHash hash;
  };
  std::optional<StoredLogin> storedLogin(std::string_view name);
  // Checked in place of a missing account: the same work, so the answer time does not tell
  // which names exist.
  PasswordHash absentHash() const;

  std::vector<Character> characters(int64_t accountId);
  // Only a character of `accountId`.
  std::optional<Character> character(int64_t accountId, int64_t characterId);
  CreateResult createCharacter(int64_t accountId, std::string_view name, int gender, int hair, Character* created,
                               rules::Verdict* why = nullptr);

 private:
  // By the name's folded key: neither case nor spelling makes a second account.
  bool nameTaken(const std::string& key);

  Database& db_;
  int iterations_;
};

}  // namespace rs::world
