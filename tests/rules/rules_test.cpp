// The name and password rules both sides share, and the composed form under them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/FontTable.h"
#include "wire/Rules.h"
#include "wire/Utf8.h"

namespace rs::rules {
namespace {

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The order of marks follows their Unicode combining class: dot below is 220 and circumflex 230,
// so e with the two in either order ends as ệ. The joining is narrower than full NFC, which would
// also turn e with U+0304 into ē.
TEST(Composed, EverySpellingOfAVietnameseLetterComposesToOne) {
  const struct {
    std::string typed, composed;
  } cases[] = {
      {"Hie\u0323\u0302p Si\u0303", "Hiệp Sĩ"},  // marks in canonical order
      {"Hie\u0302\u0323p Si\u0303", "Hiệp Sĩ"},  // the other order: dot below sorts first
      {"Hi\u1EB9\u0302p S\u0129", "Hiệp Sĩ"},    // half composed
      {"Nguye\u0302\u0303n Va\u0306n Hu\u0300ng", "Nguyễn Văn Hùng"},
      {"u\u031B\u0301", "ứ"},
      {"O\u031B\u0323", "Ợ"},
      {"Hiệp Sĩ", "Hiệp Sĩ"},
      // Two marks of one class keep their order: "á" then a circumflex does not become "ấ".
      {"a\u0301\u0302", "\u00E1\u0302"},
      {"\u0301a", "\u0301a"},  // a mark with nothing before it stays
      {"e\u0304", "e\u0304"},  // a mark of another alphabet is left alone
  };
  for (const auto& c : cases) EXPECT_EQ(composed(c.typed), c.composed) << c.typed;
}

TEST(Composed, TheFontsLettersAreAlreadyComposedAndFoldInPairs) {
  const std::u32string letters = utf8::decode(fonts::kTextChars);
  // Each letter is tried alone, so a failure names it and no neighbour can combine with it.
  for (char32_t c : letters) {
    const std::string one = utf8::encode(std::u32string(1, c));
    EXPECT_EQ(composed(one), one) << one;
  }
  // Every capital row of the tone table folds onto its small row, letter by letter.
  for (size_t row = 0; row < 12; ++row)
    for (int t = 0; t < fonts::kTones; ++t) {
      // The rows hold code points, so substr(t, 1) is one whole letter. Small rows are 0 to 11,
      // and the capitals of a row stand 12 rows further on at the same tone.
      const auto small = utf8::encode(fonts::kToneRows[row].substr(static_cast<size_t>(t), 1));
      const auto capital = utf8::encode(fonts::kToneRows[row + 12].substr(static_cast<size_t>(t), 1));
      EXPECT_EQ(folded(capital), small) << capital;
    }
  EXPECT_EQ(folded("ĐẠT Hùng ABC"), "đạt hùng abc");
}

TEST(TextCharacters, AreWhatTheTextFontDraws) {
  std::set<char32_t> font;
  for (char32_t c : utf8::decode(fonts::kTextChars)) font.insert(c);
  // Equality works in both directions: a font letter that is refused fails, and so does an
  // accepted character the font cannot draw. The sweep ends at U+1FFF, past ỹ at U+1EF9.
  for (char32_t c = 0; c < 0x2000; ++c) EXPECT_EQ(isTextCharacter(c), font.count(c) == 1) << std::hex << static_cast<uint32_t>(c);
  EXPECT_FALSE(isTextCharacter(U'\u1EF9' + 1));
  EXPECT_TRUE(isTextCharacter(U'ỹ'));
}

// Both ends of each range are tried: 4 and 20 letters pass for an account where 3 and 21 fail, and
// 6 and 100 pass for a password where 5 and 101 fail. Account and password are judged apart, each
// with its own verdict.
TEST(ClientRules, RegistrationScreenLengths) {
  const struct {
    std::string account, password;
    Verdict account_v, password_v;
  } cases[] = {
      {"abc", "12345", Verdict::AccountLength, Verdict::PasswordLength},
      {"abcd", "123456", Verdict::Ok, Verdict::Ok},
      {repeat("n", 20), repeat("p", 100), Verdict::Ok, Verdict::Ok},
      {repeat("n", 21), repeat("p", 101), Verdict::AccountLength, Verdict::PasswordLength},
      // Letters, not bytes: 20 Vietnamese letters take 60 bytes.
      {repeat("ệ", 20), repeat("ệ", 100), Verdict::Ok, Verdict::Ok},
      {"hiep@mail.vn", "mật khẩu", Verdict::Ok, Verdict::Ok},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(registrationAccount(c.account), c.account_v) << c.account;
    EXPECT_EQ(registrationPassword(c.password), c.password_v) << c.password;
  }
}

// The same digits get different answers by language: 0912345678 is a phone number under 0 and a
// bad e-mail under 2. Under 0, digits that are too few fail as BadPhone, while a@b fails as
// BadEmail.
TEST(ClientRules, InScreenAccountIsAnEmailOrAPhoneNumber) {
  const struct {
    std::string account;
    int language;
    Verdict v;
  } cases[] = {
      {"0912345678", 0, Verdict::Ok},    {"84918765432", 0, Verdict::Ok}, {"12345", 0, Verdict::BadPhone},
      {"0912", 0, Verdict::BadPhone},    {"a@b", 0, Verdict::BadEmail},   {"hiep@mail.vn", 0, Verdict::Ok},
      {"0912345678", 2, Verdict::BadEmail}, {"hiep@mail.vn", 2, Verdict::Ok}, {"", 0, Verdict::Empty},
  };
  for (const auto& c : cases) EXPECT_EQ(inScreenAccount(c.account, c.language), c.v) << c.account;
}

TEST(ClientRules, CharacterNameLengthInLetters) {
  EXPECT_EQ(characterNameLength(""), Verdict::Empty);
  EXPECT_EQ(characterNameLength("abcd"), Verdict::NameShort);
  EXPECT_EQ(characterNameLength("abcde"), Verdict::Ok);
  EXPECT_EQ(characterNameLength("Nguyễn Văn Hùng"), Verdict::Ok);  // 15 letters, 21 bytes
  EXPECT_EQ(characterNameLength(repeat("ệ", 15)), Verdict::Ok);
  EXPECT_EQ(characterNameLength(repeat("a", 16)), Verdict::NameLong);
  // Decomposed letters count once.
  EXPECT_EQ(characterNameLength(repeat("e\u0323\u0302", 15)), Verdict::Ok);
}

// Refusals of content fall into two groups: cut UTF-8, the tab and the zero-width space are
// BadText, while readable characters outside the name alphabet are BadCharacters. The byte limit
// is met before the letter limit: 21 times ệ is 63 bytes and gives TooManyBytes, though 16 ASCII
// letters give NameLong.
TEST(ServerRules, CharacterNames) {
  const struct {
    std::string name;
    Verdict v;
  } cases[] = {
      {"Hiệp Sĩ", Verdict::Ok},
      {"Hùng Nguyen", Verdict::Ok},
      {"Hero12345678901", Verdict::Ok},
      {"Hiệp  Sĩ", Verdict::BadSpaces},
      {" Hiệp Sĩ", Verdict::BadSpaces},
      {"Hiệp Sĩ ", Verdict::BadSpaces},
      {"abcd", Verdict::NameShort},
      {"abcdefghijklmnop", Verdict::NameLong},
      {"Hi\u200Bệp Sĩ", Verdict::BadText},     // zero-width space
      {"Hiệp\tSĩ", Verdict::BadText},
      {"Hiệp\u00A0Sĩ", Verdict::BadCharacters},  // a space that is not one
      {"Hiệp★Sĩ", Verdict::BadCharacters},
      {"x'); DROP TABLE characters;--", Verdict::BadCharacters},
      {"Hiệp_Sĩ", Verdict::BadCharacters},
      {"Hi\xC3p Si", Verdict::BadText},  // cut UTF-8
      {repeat("ệ", 21), Verdict::TooManyBytes},
      {"", Verdict::Empty},
  };
  for (const auto& c : cases) EXPECT_EQ(serverCharacterName(c.name).verdict, c.v) << c.name;
}

TEST(ServerRules, OneNamePerSpellingAndCase) {
  const Checked a = serverCharacterName("Hiệp Sĩ");
  const Checked b = serverCharacterName("HIE\u0323\u0302P SI\u0303");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a.text, "Hiệp Sĩ");
  EXPECT_EQ(b.text, "HIỆP SĨ");
  // text is composed but keeps the typed case; key is folded as well, so two spellings of one name
  // meet in key. Comparing text would let both names stand side by side.
  EXPECT_EQ(a.key, b.key);
  EXPECT_EQ(a.key, "hiệp sĩ");
  const Checked e = serverAccountName("Hie\u0302\u0323p@Mail.VN", AccountForm::Registration);
  ASSERT_TRUE(e.ok());
  EXPECT_EQ(e.text, "Hiệp@Mail.VN");
  EXPECT_EQ(e.key, "hiệp@mail.vn");
}

// The form decides which rule applies. tester7 passes Registration and fails InScreen, the
// 40-letter address passes InScreen though Registration stops at 20, and Login takes an 18-letter
// name that is neither address nor number. Login still has a byte limit, which 65 bytes exceed.
TEST(ServerRules, AccountNamesByForm) {
  const struct {
    std::string name;
    AccountForm form;
    Verdict v;
  } cases[] = {
      {"hiep@mail.vn", AccountForm::Registration, Verdict::Ok},
      {"tester7", AccountForm::Registration, Verdict::Ok},
      {"0912345678", AccountForm::Registration, Verdict::Ok},
      {"abc", AccountForm::Registration, Verdict::AccountLength},
      {repeat("n", 21), AccountForm::Registration, Verdict::AccountLength},
      {"hiep@mail.vn", AccountForm::InScreen, Verdict::Ok},
      {"0912345678", AccountForm::InScreen, Verdict::Ok},
      {"a_very_long_name_at@some-mail.example.vn", AccountForm::InScreen, Verdict::Ok},
      {"tester7", AccountForm::InScreen, Verdict::NotEmailOrPhone},
      {"12345", AccountForm::InScreen, Verdict::NotEmailOrPhone},
      {"qp_abcdefghijklmno", AccountForm::Login, Verdict::Ok},
      {"hiep\nmail", AccountForm::Login, Verdict::BadText},
      {"hiep~mail", AccountForm::Login, Verdict::BadCharacters},
      {repeat("n", 65), AccountForm::Login, Verdict::TooManyBytes},
      {"", AccountForm::Login, Verdict::Empty},
  };
  for (const auto& c : cases) EXPECT_EQ(serverAccountName(c.name, c.form).verdict, c.v) << c.name;
}

// The six-letter minimum belongs to Registration: one letter passes for Login and two for
// InScreen. The byte limit lies at 400, since 401 ASCII bytes fail and 100 letters of four bytes
// each pass, which is also the most letters a registration may have.
TEST(ServerRules, Passwords) {
  EXPECT_EQ(serverPassword("secret77", AccountForm::Registration), Verdict::Ok);
  EXPECT_EQ(serverPassword("short", AccountForm::Registration), Verdict::PasswordLength);
  EXPECT_EQ(serverPassword("a", AccountForm::Login), Verdict::Ok);  // the quick-play placeholder
  EXPECT_EQ(serverPassword("pw", AccountForm::InScreen), Verdict::Ok);
  EXPECT_EQ(serverPassword("", AccountForm::Login), Verdict::Empty);
  EXPECT_EQ(serverPassword("bad\x01pw", AccountForm::Login), Verdict::BadText);
  EXPECT_EQ(serverPassword(repeat("p", 401), AccountForm::Login), Verdict::TooManyBytes);
  EXPECT_EQ(serverPassword(repeat("𝄞", 100), AccountForm::Registration), Verdict::Ok);  // 400 bytes
}

}  // namespace
}  // namespace rs::rules
