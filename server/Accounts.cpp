/*
 * Keeps accounts and characters in the database and derives and checks their password hashes.
 * Registration and quick-play binding each go in two steps: a check that reads only, then a write
 * that takes a ready hash, so the caller can hash in between. Since the state may change between
 * the steps, the write judges the name again and turns a unique violation into NameTaken. Logins
 * fetch the stored hash here and compare it with verifyPassword.
 */
#include "Accounts.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

#include "content/Races.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"

namespace rs::world {

namespace {

using rules::AccountForm;
using rules::Verdict;

// The hair style (0..2) of a race's hair value, or -1.
int hairStyle(int gender, int hair) {
  if (gender < 0 || gender >= content::kRaces) return -1;
  const auto& values = content::hairIDOld[static_cast<size_t>(gender)];
  const auto it = std::find(values.begin(), values.end(), hair);
  return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

// Clamps instead of refusing, so the look tables can be indexed with any number: -4 becomes 0, and
// anything too large becomes the last race.
size_t race(int gender) { return static_cast<size_t>(std::clamp(gender, 0, content::kRaces - 1)); }

void tell(Verdict* why, Verdict v) {
  if (why) *why = v;
}

std::vector<uint8_t> pbkdf2(std::string_view password, std::span<const uint8_t> salt, int iterations) {
  std::vector<uint8_t> out(kHashSize);
  // The iteration count is tested first, so a count below 1 throws without calling OpenSSL.
  // Throwing on failure keeps the still zero-filled buffer from being returned as a hash.
  if (iterations < 1 ||
      PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return out;
}

// Whole seconds, the unit of the created_at columns.
int64_t unixNow() { return plat::nowMillis() / 1000; }

// Expects salt, hash and iterations in three neighbouring columns, in that order; storedLogin
// selects them from column 3 on.
PasswordHash storedHash(const Statement& s, int firstColumn) {
  return {s.getBlob(firstColumn), s.getBlob(firstColumn + 1), static_cast<int>(s.getInt(firstColumn + 2))};
}

// Reads by position, so the indexes must follow the column order in kCharacterColumns; change both
// together.
Character readCharacter(const Statement& s) {
  Character c;
  c.id = s.getInt(0);
  c.accountId = s.getInt(1);
  c.name = s.getText(2);
  c.gender = static_cast<int>(s.getInt(3));
  c.hair = static_cast<int>(s.getInt(4));
  c.power = s.getInt(5);
  c.gold = s.getInt(6);
  c.gems = static_cast<int32_t>(s.getInt(7));
  c.lockedGems = static_cast<int32_t>(s.getInt(8));
  return c;
}

// The trailing space matters: callers append their WHERE clause directly.
constexpr std::string_view kCharacterColumns =
    "SELECT id, account_id, name, gender, hair, power, gold, gems, locked_gems FROM characters ";

}  // namespace

PasswordHash hashPassword(std::string_view password, int iterations) {
  PasswordHash h;
  // The salt must be filled in before the derivation below reads it.
  h.salt = plat::randomBytes(kSaltSize);
  h.iterations = iterations;
  h.hash = pbkdf2(password, h.salt, iterations);
  return h;
}

bool verifyPassword(std::string_view password, const PasswordHash& stored) {
  // A count below 1 would make pbkdf2 throw, so such a record simply fails to match, as does a
  // hash of another length.
  if (stored.iterations < 1 || stored.hash.size() != kHashSize) return false;
  return plat::constantTimeEqual(pbkdf2(password, stored.salt, stored.iterations), stored.hash);
}

bool validAccountName(std::string_view name) { return rules::serverAccountName(name, AccountForm::Login).ok(); }

bool validPassword(std::string_view password) {
  return rules::serverPassword(password, AccountForm::Login) == Verdict::Ok;
}

bool validCharacterName(std::string_view name) { return rules::serverCharacterName(name).ok(); }

bool validLook(int gender, int hair) { return hairStyle(gender, hair) >= 0; }

int headOf(int gender, int hair) {
  // An unknown hair gives style -1, which is raised to 0 below, so the answer is then the first
  // head of the clamped race and never an index out of range.
  const int style = hairStyle(gender, hair);
  return content::hairID[race(gender)][static_cast<size_t>(std::max(style, 0))];
}
int defaultBody(int gender) { return content::defaultBody[race(gender)]; }
int defaultLeg(int gender) { return content::defaultLeg[race(gender)]; }

// The answer holds only for the moment of the query. Another connection can take the key
// afterwards, so the writes still handle the unique violation themselves.
bool AccountStore::nameTaken(const std::string& key) {
  auto s = db_.prepare("SELECT 1 FROM accounts WHERE name_key = ?1");
  s.bind(1, key);
  return s.step();
}

// The rules run before the query, so a malformed name or password never reaches the database.
// `why` is written only for BadName and BadPassword; with NameTaken or Ok it keeps what the caller
// put there.
RegisterResult AccountStore::checkNewAccount(std::string_view rawName, std::string_view password, AccountForm form,
                                             Verdict* why) {
  const rules::Checked name = rules::serverAccountName(rawName, form);
  if (!name.ok()) {
    tell(why, name.verdict);
    return RegisterResult::BadName;
  }
  if (const Verdict v = rules::serverPassword(password, form); v != Verdict::Ok) {
    tell(why, v);
    return RegisterResult::BadPassword;
  }
  return nameTaken(name.key) ? RegisterResult::NameTaken : RegisterResult::Ok;
}

RegisterResult AccountStore::insertAccount(std::string_view rawName, const PasswordHash& h, AccountForm form) {
  // Use the same `form` as in checkNewAccount, or a name that passed there may be judged by other
  // rules here. The password itself can no longer be checked, as only its hash arrives.
  const rules::Checked name = rules::serverAccountName(rawName, form);
  if (!name.ok()) return RegisterResult::BadName;
  try {
    auto s = db_.prepare("INSERT INTO accounts (name, name_key, salt, hash, iterations, quick_play, created_at) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6)");
    s.bind(1, name.text).bind(2, name.key).bind(3, h.salt).bind(4, h.hash).bind(5, int64_t{h.iterations});
    s.bind(6, unixNow()).step();
  } catch (const DbError& e) {
    // Taken meanwhile by another connection.
    if (e.uniqueViolation()) return RegisterResult::NameTaken;
    throw;
  }
  return RegisterResult::Ok;
}

// Judges the new name and password first, then the quick-play side, and last whether the new name
// is free. BadQuickPlay covers three cases alike: a malformed quick-play name, a wrong quick-play
// password, and no account of that name still marked quick_play. `why` is not set for any of them.
RegisterResult AccountStore::checkBinding(std::string_view quickName, std::string_view quickPassword,
                                          std::string_view expectedQuickPassword, std::string_view rawName,
                                          std::string_view password, Verdict* why) {
  const rules::Checked name = rules::serverAccountName(rawName, AccountForm::InScreen);
  if (!name.ok()) {
    tell(why, name.verdict);
    return RegisterResult::BadName;
  }
  if (const Verdict v = rules::serverPassword(password, AccountForm::InScreen); v != Verdict::Ok) {
    tell(why, v);
    return RegisterResult::BadPassword;
  }
  const rules::Checked quick = rules::serverAccountName(quickName, AccountForm::Login);
  if (!quick.ok()) return RegisterResult::BadQuickPlay;
  const auto* a = reinterpret_cast<const uint8_t*>(quickPassword.data());
  const auto* b = reinterpret_cast<const uint8_t*>(expectedQuickPassword.data());
  if (!plat::constantTimeEqual({a, quickPassword.size()}, {b, expectedQuickPassword.size()}))
    return RegisterResult::BadQuickPlay;
  auto s = db_.prepare("SELECT 1 FROM accounts WHERE name_key = ?1 AND quick_play = 1");
  s.bind(1, quick.key);
  if (!s.step()) return RegisterResult::BadQuickPlay;
  return nameTaken(name.key) ? RegisterResult::NameTaken : RegisterResult::Ok;
}

RegisterResult AccountStore::bindQuickPlay(std::string_view quickName, std::string_view rawName,
                                           const PasswordHash& h) {
  const rules::Checked name = rules::serverAccountName(rawName, AccountForm::InScreen);
  const rules::Checked quick = rules::serverAccountName(quickName, AccountForm::Login);
  if (!name.ok()) return RegisterResult::BadName;
  if (!quick.ok()) return RegisterResult::BadQuickPlay;
  try {
    // Updating the row in place keeps its id, so characters that point to it by account_id stay
    // with the account. Clearing quick_play in the same statement means a second binding of the
    // old name finds no row.
    auto s = db_.prepare(
        "UPDATE accounts SET name = ?1, name_key = ?2, salt = ?3, hash = ?4, iterations = ?5, quick_play = 0 "
        "WHERE name_key = ?6 AND quick_play = 1");
    s.bind(1, name.text).bind(2, name.key).bind(3, h.salt).bind(4, h.hash).bind(5, int64_t{h.iterations});
    s.bind(6, quick.key).step();
  } catch (const DbError& e) {
    if (e.uniqueViolation()) return RegisterResult::NameTaken;
    throw;
  }
  // No changed row means the quick-play account is gone or was bound since checkBinding.
  return db_.changes() == 1 ? RegisterResult::Ok : RegisterResult::BadQuickPlay;
}

Account AccountStore::insertQuickPlay(const PasswordHash& h) {
  // The name is all a quick-play player holds (the password is shared by every such
  // account), so it carries enough secure randomness not to be guessed: 15 of 36 symbols.
  static constexpr char kSymbols[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // Only a name collision leads to another try; any other database error is passed on at once.
  // After eight collisions the function throws.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name(kQuickPlayPrefix);
    // The 36 counts the letters and digits without the array's closing NUL, so that byte can't get
    // into a name. For example, byte 40 gives index 4, the letter e.
    for (uint8_t b : plat::randomBytes(15)) name += kSymbols[b % 36];
    try {
      // The name is made of small letters and digits: it is its own key.
      auto s = db_.prepare("INSERT INTO accounts (name, name_key, salt, hash, iterations, quick_play, created_at) "
                           "VALUES (?1, ?1, ?2, ?3, ?4, 1, ?5)");
      s.bind(1, name).bind(2, h.salt).bind(3, h.hash).bind(4, int64_t{h.iterations}).bind(5, unixNow()).step();
      return {db_.lastInsertId(), name, true};
    } catch (const DbError& e) {
      if (!e.uniqueViolation()) throw;
    }
  }
  throw std::runtime_error("no free quick-play name");
}

// A name that breaks the rules and a name without an account both give nullopt, so the caller
// handles them as one case.
std::optional<AccountStore::StoredLogin> AccountStore::storedLogin(std::string_view rawName) {
  const rules::Checked name = rules::serverAccountName(rawName, AccountForm::Login);
  if (!name.ok()) return std::nullopt;
  auto s = db_.prepare("SELECT id, name, quick_play, salt, hash, iterations FROM accounts WHERE name_key = ?1");
  s.bind(1, name.key);
  if (!s.step()) return std::nullopt;
  return StoredLogin{Account{s.getInt(0), s.getText(1), s.getInt(2) != 0}, storedHash(s, 3)};
}

// The hash has the length verifyPassword demands, so the check doesn't stop early but runs the
// derivation with this store's iteration count.
PasswordHash AccountStore::absentHash() const {
  return {std::vector<uint8_t>(kSaltSize), std::vector<uint8_t>(kHashSize), iterations_};
}

std::vector<Character> AccountStore::characters(int64_t accountId) {
  auto s = db_.prepare(std::string(kCharacterColumns) + "WHERE account_id = ?1 ORDER BY id");
  s.bind(1, accountId);
  std::vector<Character> out;
  while (s.step()) out.push_back(readCharacter(s));
  return out;
}

std::optional<Character> AccountStore::character(int64_t accountId, int64_t characterId) {
  // Both ids are in the condition, so a character of another account looks the same as one that
  // doesn't exist.
  auto s = db_.prepare(std::string(kCharacterColumns) + "WHERE id = ?1 AND account_id = ?2");
  s.bind(1, characterId).bind(2, accountId);
  if (!s.step()) return std::nullopt;
  return readCharacter(s);
}

CreateResult AccountStore::createCharacter(int64_t accountId, std::string_view rawName, int gender, int hair,
                                           Character* created, Verdict* why) {
  const rules::Checked name = rules::serverCharacterName(rawName);
  if (!name.ok()) {
    tell(why, name.verdict);
    return CreateResult::BadName;
  }
  if (!validLook(gender, hair)) return CreateResult::BadLook;
  // Count and insert in one transaction, so two connections of one account cannot both
  // take the last free slot.
  Database::Transaction t(db_);
  {
    auto count = db_.prepare("SELECT COUNT(*) FROM characters WHERE account_id = ?1");
    count.bind(1, accountId);
    // With a limit of 2, counts of 0 and 1 go on and 2 is refused. This return and those of the
    // insert below leave the transaction without a commit.
    if (count.step() && count.getInt(0) >= kMaxCharactersPerAccount) return CreateResult::TooMany;
  }
  try {
    auto s = db_.prepare("INSERT INTO characters (account_id, name, name_key, gender, hair, created_at) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    s.bind(1, accountId).bind(2, name.text).bind(3, name.key).bind(4, int64_t{gender}).bind(5, int64_t{hair});
    s.bind(6, unixNow()).step();
  } catch (const DbError& e) {
    if (e.uniqueViolation()) return CreateResult::NameTaken;
    throw;
  }
  // Must be read before another insert on this connection replaces the id.
  const int64_t id = db_.lastInsertId();
  t.commit();
  // Reads the row back because the insert names no power, gold or gem columns; their starting
  // values come from the table. `created` is touched only on success.
  if (created) *created = character(accountId, id).value_or(Character{});
  return CreateResult::Ok;
}

}  // namespace rs::world
