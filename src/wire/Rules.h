// What a valid account name, password and character name is, once for the client and the
// world server. The client checks what its screens ask for; the server checks the same and
// what only a server can enforce: a byte limit, no control or invisible characters, one
// spelling per name (composed Unicode form) and one name per spelling without regard to case.
//
// Text is UTF-8; lengths count code points of the composed form, so "Hiệp Sĩ" is 7 long
// however its letters were typed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rs::rules {

// The registration screen: an account of 4..20 letters (trimmed), a password of 6..100.
inline constexpr int kAccountMin = 4, kAccountMax = 20;
inline constexpr int kPasswordMin = 6, kPasswordMax = 100;
// The creation screen refuses 4 or fewer letters and 16 or more.
inline constexpr int kCharNameMin = 5, kCharNameMax = 15;
// What the server reads at most, before any decoding: every valid name fits (20 letters of
// at most 3 bytes, an e-mail of the in-screen form), every valid password too (100 of 4).
inline constexpr size_t kMaxAccountBytes = 64, kMaxPasswordBytes = 400, kMaxCharNameBytes = 60;

enum class Verdict {
  Ok,
  Empty,           // nothing typed
  AccountLength,   // not 4..20
  PasswordLength,  // not 6..100
  NotEmailOrPhone, // the in-screen form: neither an e-mail nor a number
  BadEmail,        // has neither "@" nor "."
  BadPhone,        // a number not starting with 0 or 84, or 4 digits or fewer
  NameShort,       // 4 letters or fewer
  NameLong,        // 16 or more
  TooManyBytes,    // past the server's byte limit
  BadText,         // not UTF-8, or a control or invisible character
  BadCharacters,   // a character names may not hold
  BadSpaces,       // a space at either end or two in a row
};

// ---- the client's checks (what the screens ask) ----

// AccountRegisterScreen: the trimmed account and the password as typed.
Verdict registrationAccount(std::string_view trimmedAccount);
Verdict registrationPassword(std::string_view password);
// LoginScr's in-screen registration: an e-mail ("@" and ".") or a phone number (a whole
// number starting with 0 or 84, longer than 4). With interface language 2 only e-mails.
Verdict inScreenAccount(std::string_view trimmedAccount, int language);
// CreateCharScr: the name as typed.
Verdict characterNameLength(std::string_view name);

// ---- the server's checks: the client's, and the server's own ----

enum class AccountForm {
  Registration,  // the registration screen (request 42)
  InScreen,      // the login screen's form (-29/1)
  Login,         // any name an account may have
};
struct Checked {
  Verdict verdict = Verdict::Ok;
  std::string text;  // the composed form, stored and shown (valid only when Ok)
  std::string key;   // the composed form folded to small letters: one account per key
  bool ok() const { return verdict == Verdict::Ok; }
};
Checked serverAccountName(std::string_view name, AccountForm form);
// Registration: the registration screen's length (6..100); the in-screen form and a login
// ask for one letter or more. Passwords are kept as typed: never composed or folded.
Verdict serverPassword(std::string_view password, AccountForm form);
// Letters (the game's alphabet: a..z with the Vietnamese letters and marks, both cases),
// digits and single spaces inside.
Checked serverCharacterName(std::string_view name);

// The player-facing reason of a refusal (Vietnamese); empty for Ok.
const char* refusalText(Verdict v, bool characterName = false);

// ---- the text tools under the checks ----

// The composed (NFC) form of the Vietnamese alphabet: a letter typed as its base and
// combining marks becomes the one precomposed letter. Exact for text made of ASCII, the
// Vietnamese letters and their eight combining marks; other characters pass unchanged (and
// no name may hold them). Malformed UTF-8 becomes U+FFFD.
std::string composed(std::string_view utf8);
std::u32string composed(std::u32string_view text);
// Small letters for ASCII and the Vietnamese capitals; everything else unchanged.
std::string folded(std::string_view utf8);
// Code points of the composed form.
int letterCount(std::string_view utf8);
// A letter of the game's alphabet (ASCII letters, the Vietnamese letters, both cases).
bool isAlphabetLetter(char32_t c);
// A character the game's text font draws (its letters, digits, space and punctuation).
bool isTextCharacter(char32_t c);

}  // namespace rs::rules
