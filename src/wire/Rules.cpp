/*
 * Decides whether a name or password is acceptable and brings names to one spelling, with no state
 * beyond constant tables. The server's name checks run in a fixed order: empty, byte limit, clean
 * UTF-8, composition, allowed characters, spaces, then a length or form rule shared with the
 * client. The first failure decides the verdict, and the folded key is made only after the last
 * check. Composition first takes letters fully apart, so the same letter typed in different ways
 * ends as the same code point. Passwords take a shorter path and are never rewritten.
 */
#include "wire/Rules.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "wire/Utf8.h"

namespace rs::rules {

namespace {

// Canonical decompositions of the Vietnamese letters: precomposed = base + mark. Bases may
// be precomposed themselves ("ệ" = "ẹ" + circumflex); sorted by the precomposed letter.
struct Pair {
  char32_t composed, base, mark;
};
// decompositionOf searches this table by halves, so a new row must go in at its sorted place. Its
// mark also needs a class in combiningClass, or composed() would treat it as a starter and never
// join it.
constexpr Pair kPairs[] = {
    {0x00C0, 0x0041, 0x0300}, {0x00C1, 0x0041, 0x0301}, {0x00C2, 0x0041, 0x0302}, {0x00C3, 0x0041, 0x0303},
    {0x00C8, 0x0045, 0x0300}, {0x00C9, 0x0045, 0x0301}, {0x00CA, 0x0045, 0x0302}, {0x00CC, 0x0049, 0x0300},
    {0x00CD, 0x0049, 0x0301}, {0x00D2, 0x004F, 0x0300}, {0x00D3, 0x004F, 0x0301}, {0x00D4, 0x004F, 0x0302},
    {0x00D5, 0x004F, 0x0303}, {0x00D9, 0x0055, 0x0300}, {0x00DA, 0x0055, 0x0301}, {0x00DD, 0x0059, 0x0301},
    {0x00E0, 0x0061, 0x0300}, {0x00E1, 0x0061, 0x0301}, {0x00E2, 0x0061, 0x0302}, {0x00E3, 0x0061, 0x0303},
    {0x00E8, 0x0065, 0x0300}, {0x00E9, 0x0065, 0x0301}, {0x00EA, 0x0065, 0x0302}, {0x00EC, 0x0069, 0x0300},
    {0x00ED, 0x0069, 0x0301}, {0x00F2, 0x006F, 0x0300}, {0x00F3, 0x006F, 0x0301}, {0x00F4, 0x006F, 0x0302},
    {0x00F5, 0x006F, 0x0303}, {0x00F9, 0x0075, 0x0300}, {0x00FA, 0x0075, 0x0301}, {0x00FD, 0x0079, 0x0301},
    {0x0102, 0x0041, 0x0306}, {0x0103, 0x0061, 0x0306}, {0x0128, 0x0049, 0x0303}, {0x0129, 0x0069, 0x0303},
    {0x0168, 0x0055, 0x0303}, {0x0169, 0x0075, 0x0303}, {0x01A0, 0x004F, 0x031B}, {0x01A1, 0x006F, 0x031B},
    {0x01AF, 0x0055, 0x031B}, {0x01B0, 0x0075, 0x031B}, {0x1EA0, 0x0041, 0x0323}, {0x1EA1, 0x0061, 0x0323},
    {0x1EA2, 0x0041, 0x0309}, {0x1EA3, 0x0061, 0x0309}, {0x1EA4, 0x00C2, 0x0301}, {0x1EA5, 0x00E2, 0x0301},
    {0x1EA6, 0x00C2, 0x0300}, {0x1EA7, 0x00E2, 0x0300}, {0x1EA8, 0x00C2, 0x0309}, {0x1EA9, 0x00E2, 0x0309},
    {0x1EAA, 0x00C2, 0x0303}, {0x1EAB, 0x00E2, 0x0303}, {0x1EAC, 0x1EA0, 0x0302}, {0x1EAD, 0x1EA1, 0x0302},
    {0x1EAE, 0x0102, 0x0301}, {0x1EAF, 0x0103, 0x0301}, {0x1EB0, 0x0102, 0x0300}, {0x1EB1, 0x0103, 0x0300},
    {0x1EB2, 0x0102, 0x0309}, {0x1EB3, 0x0103, 0x0309}, {0x1EB4, 0x0102, 0x0303}, {0x1EB5, 0x0103, 0x0303},
    {0x1EB6, 0x1EA0, 0x0306}, {0x1EB7, 0x1EA1, 0x0306}, {0x1EB8, 0x0045, 0x0323}, {0x1EB9, 0x0065, 0x0323},
    {0x1EBA, 0x0045, 0x0309}, {0x1EBB, 0x0065, 0x0309}, {0x1EBC, 0x0045, 0x0303}, {0x1EBD, 0x0065, 0x0303},
    {0x1EBE, 0x00CA, 0x0301}, {0x1EBF, 0x00EA, 0x0301}, {0x1EC0, 0x00CA, 0x0300}, {0x1EC1, 0x00EA, 0x0300},
    {0x1EC2, 0x00CA, 0x0309}, {0x1EC3, 0x00EA, 0x0309}, {0x1EC4, 0x00CA, 0x0303}, {0x1EC5, 0x00EA, 0x0303},
    {0x1EC6, 0x1EB8, 0x0302}, {0x1EC7, 0x1EB9, 0x0302}, {0x1EC8, 0x0049, 0x0309}, {0x1EC9, 0x0069, 0x0309},
    {0x1ECA, 0x0049, 0x0323}, {0x1ECB, 0x0069, 0x0323}, {0x1ECC, 0x004F, 0x0323}, {0x1ECD, 0x006F, 0x0323},
    {0x1ECE, 0x004F, 0x0309}, {0x1ECF, 0x006F, 0x0309}, {0x1ED0, 0x00D4, 0x0301}, {0x1ED1, 0x00F4, 0x0301},
    {0x1ED2, 0x00D4, 0x0300}, {0x1ED3, 0x00F4, 0x0300}, {0x1ED4, 0x00D4, 0x0309}, {0x1ED5, 0x00F4, 0x0309},
    {0x1ED6, 0x00D4, 0x0303}, {0x1ED7, 0x00F4, 0x0303}, {0x1ED8, 0x1ECC, 0x0302}, {0x1ED9, 0x1ECD, 0x0302},
    {0x1EDA, 0x01A0, 0x0301}, {0x1EDB, 0x01A1, 0x0301}, {0x1EDC, 0x01A0, 0x0300}, {0x1EDD, 0x01A1, 0x0300},
    {0x1EDE, 0x01A0, 0x0309}, {0x1EDF, 0x01A1, 0x0309}, {0x1EE0, 0x01A0, 0x0303}, {0x1EE1, 0x01A1, 0x0303},
    {0x1EE2, 0x01A0, 0x0323}, {0x1EE3, 0x01A1, 0x0323}, {0x1EE4, 0x0055, 0x0323}, {0x1EE5, 0x0075, 0x0323},
    {0x1EE6, 0x0055, 0x0309}, {0x1EE7, 0x0075, 0x0309}, {0x1EE8, 0x01AF, 0x0301}, {0x1EE9, 0x01B0, 0x0301},
    {0x1EEA, 0x01AF, 0x0300}, {0x1EEB, 0x01B0, 0x0300}, {0x1EEC, 0x01AF, 0x0309}, {0x1EED, 0x01B0, 0x0309},
    {0x1EEE, 0x01AF, 0x0303}, {0x1EEF, 0x01B0, 0x0303}, {0x1EF0, 0x01AF, 0x0323}, {0x1EF1, 0x01B0, 0x0323},
    {0x1EF2, 0x0059, 0x0300}, {0x1EF3, 0x0079, 0x0300}, {0x1EF4, 0x0059, 0x0323}, {0x1EF5, 0x0079, 0x0323},
    {0x1EF6, 0x0059, 0x0309}, {0x1EF7, 0x0079, 0x0309}, {0x1EF8, 0x0059, 0x0303}, {0x1EF9, 0x0079, 0x0303},
};

// The Vietnamese small letters beyond ASCII and their capitals, position by position.
constexpr std::u32string_view kSmall = U"áàảãạăắằẳẵặâấầẩẫậéèẻẽẹêếềểễệíìỉĩịóòỏõọôốồổỗộơớờởỡợúùủũụưứừửữựýỳỷỹỵđ";
constexpr std::u32string_view kCapital = U"ÁÀẢÃẠĂẮẰẲẴẶÂẤẦẨẪẬÉÈẺẼẸÊẾỀỂỄỆÍÌỈĨỊÓÒỎÕỌÔỐỒỔỖỘƠỚỜỞỠỢÚÙỦŨỤƯỨỪỬỮỰÝỲỶỸỴĐ";
// folded() maps by index, so a letter added to one list must be added at the same position in the
// other. The assert compares only the lengths, not the pairing.
static_assert(kSmall.size() == kCapital.size());

// The punctuation of the text font.
constexpr std::string_view kPunctuation = "+-*='_?.,<>/[]{}!@#$%^&():";

// Canonical combining class of the marks above (0: a starter).
int combiningClass(char32_t c) {
  switch (c) {
    case 0x031B: return 216;  // horn
    case 0x0323: return 220;  // dot below
    case 0x0300: case 0x0301: case 0x0302: case 0x0303: case 0x0306: case 0x0309: return 230;
    // A combining mark that is not listed counts as a starter too: it ends a run of marks, is not
    // reordered and joins nothing.
    default: return 0;
  }
}

const Pair* decompositionOf(char32_t c) {
  const auto* end = std::end(kPairs);
  const auto* it = std::lower_bound(std::begin(kPairs), end, c,
                                    [](const Pair& p, char32_t v) { return p.composed < v; });
  // lower_bound yields the first row not below c, which may be a different letter or the end,
  // hence both tests.
  return it != end && it->composed == c ? it : nullptr;
}

// A linear scan, because the table is sorted by the composed letter and not by base and mark. Zero
// means that no such letter exists, which is unambiguous as no row composes to 0.
char32_t compositionOf(char32_t base, char32_t mark) {
  for (const Pair& p : kPairs)
    if (p.base == base && p.mark == mark) return p.composed;
  return 0;
}

void decomposeInto(char32_t c, std::u32string& out) {
  if (const Pair* p = decompositionOf(c)) {
    // The base goes first because it may itself split, and marks must follow their letter. U+1EC7
    // (ệ) gives U+1EB9 and U+0302, and U+1EB9 gives U+0065 and U+0323, so the output is 0065 0323
    // 0302.
    decomposeInto(p->base, out);
    out.push_back(p->mark);
  } else {
    out.push_back(c);
  }
}

bool isMark(char32_t c) { return combiningClass(c) != 0; }

// Control, format and other invisible characters: a name holding one could look like
// another, and a log line could be made to look like two.
bool isInvisible(char32_t c) {
  // U+FFFD is included, so a text carrying the replacement character is refused even when it is
  // valid UTF-8. The plain space, 0x20, is just outside the first range.
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB) || c == 0xFFFD || c == 0x034F || (c >= 0x180B && c <= 0x180E) ||
         (c >= 0xFE00 && c <= 0xFE0F);
}

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

// A valid UTF-8 text without control or invisible characters.
bool cleanText(std::string_view s) {
  if (!utf8::valid(s)) return false;
  for (char32_t c : utf8::decode(s))
    if (isInvisible(c)) return false;
  return true;
}

// No space at either end, no two in a row.
bool spacesInside(std::u32string_view t) {
  // Only U+0020 is looked at; both callers have already refused other kinds of space as characters
  // not allowed. An empty text passes.
  if (!t.empty() && (t.front() == U' ' || t.back() == U' ')) return false;
  return t.find(U"  ") == std::u32string_view::npos;
}

// Both bounds are inclusive, and the same verdict serves for too short and too long.
Verdict lengthIn(int n, int lo, int hi, Verdict outside) { return n < lo || n > hi ? outside : Verdict::Ok; }

bool isWholeNumber(std::string_view s) {
  size_t i = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  // Refuses an empty text, a lone sign and more than 18 digits; the sign is not counted among the
  // digits.
  if (i == s.size() || s.size() - i > 18) return false;
  return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(i), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool emailLike(std::string_view s) {
  return s.find('@') != std::string_view::npos && s.find('.') != std::string_view::npos;
}

}  // namespace

// ---- text tools ----

std::u32string composed(std::u32string_view text) {
  // Decompose fully, order each run of marks by class (stable), then compose every mark
  // with the starter before it unless a mark of the same or no class stands between.
  std::u32string d;
  d.reserve(text.size() + 8);
  for (char32_t c : text) decomposeInto(c, d);
  for (size_t i = 0; i < d.size();) {
    if (!isMark(d[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < d.size() && isMark(d[j])) ++j;
    // Sorting makes the typing order of marks of different classes irrelevant: ê followed by a dot
    // below becomes 0065 0302 0323, then 0065 0323 0302, the same as a decomposed ệ. Stability
    // matters for marks of equal class, whose order carries meaning: o, U+0302, U+0301 composes to
    // ố, while o, U+0301, U+0302 stops at ó with a loose circumflex.
    std::stable_sort(d.begin() + static_cast<std::ptrdiff_t>(i), d.begin() + static_cast<std::ptrdiff_t>(j),
                     [](char32_t a, char32_t b) { return combiningClass(a) < combiningClass(b); });
    i = j;
  }
  std::u32string out;
  out.reserve(d.size());
  size_t starter = std::u32string::npos;  // position in out of the last starter
  int lastClass = -1;                     // class of the last mark kept after it
  for (char32_t c : d) {
    const int cc = combiningClass(c);
    // A mark at the very start has no starter and is kept as it is. A kept mark blocks later ones
    // of its class: i, U+0302, U+0301 stays three code points, since i has no circumflex row and
    // 230 < 230 fails.
    if (starter != std::u32string::npos && cc != 0 && lastClass < cc) {
      if (const char32_t comp = compositionOf(out[starter], c)) {
        // lastClass stays untouched because the mark was absorbed, so the next mark can join the
        // new letter: e with U+0323 becomes ẹ, which with U+0302 becomes ệ.
        out[starter] = comp;
        continue;
      }
    }
    if (cc == 0) {
      starter = out.size();
      lastClass = -1;
    } else {
      lastClass = cc;
    }
    out.push_back(c);
  }
  return out;
}

std::string composed(std::string_view utf8Text) { return utf8::encode(composed(utf8::decode(utf8Text))); }

// Works on single code points, so capitals should be composed beforehand for the list lookup to
// find them; the server checks pass composed text. "HIỆP" becomes "hiệp".
std::string folded(std::string_view utf8Text) {
  std::u32string t = utf8::decode(utf8Text);
  for (char32_t& c : t) {
    if (c >= 'A' && c <= 'Z') {
      c = c - 'A' + 'a';
    } else if (c >= 0xC0) {
      // The lists begin at U+00C0, so lower code points skip the search. A character that is not a
      // listed capital keeps its value.
      if (const size_t at = kCapital.find(c); at != std::u32string_view::npos) c = kSmall[at];
    }
  }
  return utf8::encode(t);
}

int letterCount(std::string_view utf8Text) {
  return static_cast<int>(composed(utf8::decode(utf8Text)).size());
}

bool isAlphabetLetter(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return c >= 0xC0 && (kSmall.find(c) != std::u32string_view::npos || kCapital.find(c) != std::u32string_view::npos);
}

bool isTextCharacter(char32_t c) {
  if (c == ' ' || isDigit(c) || isAlphabetLetter(c)) return true;
  // The range test must precede the cast: U+012B would otherwise narrow to 0x2B and pass as "+".
  return c < 0x80 && kPunctuation.find(static_cast<char>(c)) != std::string_view::npos;
}

// ---- the client's checks ----

Verdict registrationAccount(std::string_view account) {
  return lengthIn(letterCount(account), kAccountMin, kAccountMax, Verdict::AccountLength);
}

// An "e" followed by U+0301 counts as two here, whereas letterCount would give one.
Verdict registrationPassword(std::string_view password) {
  // Passwords are never composed: count what was typed.
  const int n = static_cast<int>(utf8::decode(password).size());
  return lengthIn(n, kPasswordMin, kPasswordMax, Verdict::PasswordLength);
}

Verdict inScreenAccount(std::string_view account, int language) {
  if (account.empty()) return Verdict::Empty;
  // A text with a sign and up to 18 digits still counts as a number, so "+84912" goes on to the
  // phone rule and fails its prefix test. Longer digit strings are judged as e-mails.
  if (language == 2 || !isWholeNumber(account)) return emailLike(account) ? Verdict::Ok : Verdict::BadEmail;
  const bool prefix = account.rfind("0", 0) == 0 || account.rfind("84", 0) == 0;
  // The text is all digits here, so its bytes are its digits: "0912" is refused and "09123"
  // passes.
  return prefix && account.size() > 4 ? Verdict::Ok : Verdict::BadPhone;
}

Verdict characterNameLength(std::string_view name) {
  if (name.empty()) return Verdict::Empty;
  const int n = letterCount(name);
  if (n < kCharNameMin) return Verdict::NameShort;
  if (n > kCharNameMax) return Verdict::NameLong;
  return Verdict::Ok;
}

// ---- the server's checks ----

Checked serverAccountName(std::string_view name, AccountForm form) {
  Checked r;
  // Clears text and key so that a refused result never carries a usable name, even when the form
  // rule fails after text was filled in.
  auto refuse = [&r](Verdict v) {
    r.verdict = v;
    r.text.clear();
    r.key.clear();
    return r;
  };
  if (name.empty()) return refuse(Verdict::Empty);
  // Stands before any decoding, so the work done on oversized input stays bounded.
  if (name.size() > kMaxAccountBytes) return refuse(Verdict::TooManyBytes);
  if (!cleanText(name)) return refuse(Verdict::BadText);
  const std::u32string t = composed(utf8::decode(name));
  // Needs the composed text: a mark that joined its letter is gone by now, while one left over, as
  // in x followed by U+0301, is refused here.
  if (!std::all_of(t.begin(), t.end(), isTextCharacter)) return refuse(Verdict::BadCharacters);
  if (!spacesInside(t)) return refuse(Verdict::BadSpaces);
  r.text = utf8::encode(t);
  switch (form) {
    case AccountForm::Registration:
      if (const Verdict v = registrationAccount(r.text); v != Verdict::Ok) return refuse(v);
      break;
    case AccountForm::InScreen:
      // Language 0 allows both e-mails and phone numbers; whichever rule failed, the caller sees
      // the one combined verdict.
      if (const Verdict v = inScreenAccount(r.text, 0); v != Verdict::Ok) return refuse(Verdict::NotEmailOrPhone);
      break;
    case AccountForm::Login:
      break;
  }
  r.key = folded(r.text);
  return r;
}

Verdict serverPassword(std::string_view password, AccountForm form) {
  if (password.empty()) return Verdict::Empty;
  if (password.size() > kMaxPasswordBytes) return Verdict::TooManyBytes;
  if (!cleanText(password)) return Verdict::BadText;
  // The length rule depends on the form: 150 ASCII letters pass for a login but give
  // PasswordLength at registration.
  return form == AccountForm::Registration ? registrationPassword(password) : Verdict::Ok;
}

// Follows the order of serverAccountName with a narrower alphabet, without punctuation: "Hiệp Sĩ"
// passes with 7 letters, "Hiep_Si" gives BadCharacters.
Checked serverCharacterName(std::string_view name) {
  Checked r;
  auto refuse = [&r](Verdict v) {
    r.verdict = v;
    // key needs no clearing, as it is filled only after the last check.
    r.text.clear();
    return r;
  };
  if (name.empty()) return refuse(Verdict::Empty);
  if (name.size() > kMaxCharNameBytes) return refuse(Verdict::TooManyBytes);
  if (!cleanText(name)) return refuse(Verdict::BadText);
  const std::u32string t = composed(utf8::decode(name));
  const auto allowed = [](char32_t c) { return c == U' ' || isDigit(c) || isAlphabetLetter(c); };
  if (!std::all_of(t.begin(), t.end(), allowed)) return refuse(Verdict::BadCharacters);
  if (!spacesInside(t)) return refuse(Verdict::BadSpaces);
  r.text = utf8::encode(t);
  if (const Verdict v = characterNameLength(r.text); v != Verdict::Ok) return refuse(v);
  r.key = folded(r.text);
  return r;
}

// The limits in these texts are written out, so changing a constant such as kAccountMax means
// changing its sentence too. characterName matters only for verdicts that names of both sorts can
// get. The result points to a string literal, so the caller must not free it.
const char* refusalText(Verdict v, bool characterName) {
  switch (v) {
    case Verdict::Ok: return "";
    case Verdict::Empty: return characterName ? "Bạn chưa nhập tên nhân vật" : "Bạn chưa nhập tên tài khoản";
    case Verdict::AccountLength: return "Tài khoản phải dài từ 4 đến 20 ký tự.";
    case Verdict::PasswordLength: return "Mật khẩu phải dài từ 6 đến 100 ký tự.";
    case Verdict::NotEmailOrPhone:
    case Verdict::BadEmail:
    case Verdict::BadPhone: return "Tài khoản phải là email hoặc số di động";
    case Verdict::NameShort: return "Tên nhân vật quá ngắn";
    case Verdict::NameLong: return "Tên nhân vật không được quá 15 kí tự";
    case Verdict::TooManyBytes: return characterName ? "Tên nhân vật quá dài" : "Tài khoản hoặc mật khẩu quá dài";
    case Verdict::BadText: return "Có ký tự không hợp lệ";
    case Verdict::BadCharacters:
      return characterName ? "Tên nhân vật chỉ gồm chữ cái, chữ số và dấu cách" : "Tài khoản có ký tự không hợp lệ";
    case Verdict::BadSpaces:
      return characterName ? "Tên nhân vật không được bắt đầu, kết thúc bằng dấu cách hay có hai dấu cách liền nhau"
                           : "Tài khoản không được bắt đầu, kết thúc bằng dấu cách hay có hai dấu cách liền nhau";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "";
}

}  // namespace rs::rules
