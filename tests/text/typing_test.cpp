// Committed text from the platform's text input into text fields, and the UTF-8 decoder under
// it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "ui/mScreen.h"
#include "platform/backend.h"
#include "platform/Input.h"
#include "platform/TextInput.h"
#include "ui/InputDlg.h"
#include "ui/TField.h"
#include "wire/Utf8.h"
#include "ui/CanvasState.h"
#include "../support/MadeInstance.h"

namespace rs {
namespace {

struct Typing : ::testing::Test {
  test::MadeInstance instance{0};
  InstanceScope scope{instance};
  TField f{0, 0, 100, 20};
  std::vector<int> pressed;  // what travelled the key path

  Typing() { f.setFocus(true); }
  // The key path as a screen forwards it to its field.
  void commit(const std::string& text) {
    TField::commitText(text, [this](int code) {
      pressed.push_back(code);
      f.keyPressed(code);
    });
  }
};

constexpr int kBackspace = -8, kLeft = -3;

// One step of a case: committed text, or a key code when `text` is null.
struct Step {
  const char* text;
  int key = 0;
};

struct FieldCase {
  const char* name;
  int type;
  int maxLen;
  bool telex;
  std::vector<Step> steps;
  const char* text;
  int caret;
};

TEST_F(Typing, CommittedTextIntoFields) {
  const int any = TField::INPUT_TYPE_ANY, num = TField::INPUT_TYPE_NUMERIC, pass = TField::INPUT_TYPE_PASSWORD;
  const FieldCase cases[] = {
      {"vietnamese whole", any, 500, false, {{"Hiệp sĩ Đạt"}}, "Hiệp sĩ Đạt", 11},
      {"numeric takes digits only", num, 500, false, {{"12ab"}, {"ệ3"}}, "123", 3},
      {"max length in code points", any, 5, false, {{"Hiệp sĩ"}}, "Hiệp ", 5},
      {"max length reached", any, 3, false, {{"Đạt"}, {"x"}}, "Đạt", 3},
      {"backspace over ệ", any, 500, false, {{"Hiệ"}, {nullptr, kBackspace}}, "Hi", 2},
      {"caret by code points", any, 500, false, {{"Đạt"}, {nullptr, kLeft}, {nullptr, kLeft}, {"x"}}, "Đxạt", 2},
      {"backspace mid text", any, 500, false, {{"Việt"}, {nullptr, kLeft}, {nullptr, kBackspace}}, "Vit", 2},
      // Telex works on letters typed one by one; what an input method composed stays as it came.
      {"telex letters one by one", any, 500, true, {{"t"}, {"i"}, {"e"}, {"e"}, {"s"}, {"n"}, {"g"}}, "tiếng", 5},
      {"telex ascii chunk", any, 500, true, {{"Vieetj"}}, "Việt", 4},
      {"telex off", any, 500, false, {{"Vieetj"}}, "Vieetj", 6},
      {"telex skips composed text", any, 500, true, {{"Đas"}}, "Đas", 3},
      {"telex after composed text", any, 500, true, {{"Đ"}, {"a"}, {"s"}}, "Đá", 2},
      {"telex not in passwords", pass, 500, true, {{"aas"}}, "aas", 3},
      // A keyboard layout sending marks as combining characters.
      {"combining tone", any, 500, false, {{"A\u0301"}}, "Á", 1},
      {"combining dot and hat", any, 500, false, {{"Vie\u0323\u0302t"}}, "Việt", 4},
      {"combining horn keeps tone", any, 500, false, {{"ó\u031B"}}, "ớ", 1},
      {"stray combining mark", any, 500, false, {{"\u0301b"}}, "\u0301b", 2},
      {"combining at max length", any, 1, false, {{"e"}, {"\u0302"}}, "ê", 1},
      // Bytes the platform should not have sent: replaced, never inserted raw.
      {"invalid byte", any, 500, false, {{"a\xFF" "b"}}, "a\uFFFD" "b", 3},
      {"cut sequence", any, 500, false, {{"x\xE1\xBB"}}, "x\uFFFD\uFFFD", 3},
      {"surrogate", any, 500, false, {{"\xED\xA0\x80"}}, "\uFFFD", 1},
      {"invalid into numeric", num, 500, false, {{"1\xFF" "2"}}, "12", 2},
      {"control characters dropped", any, 500, false, {{"a\nb\tc\x7F"}}, "abc", 3},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    f.clearAll();
    f.setIputType(c.type);
    f.setMaxTextLenght(c.maxLen);
    f.isTelex = c.telex;
    for (const Step& s : c.steps) {
      if (s.text) commit(s.text);
      else f.keyPressed(s.key);
    }
    EXPECT_EQ(f.text, c.text);
    EXPECT_EQ(f.caretPos, c.caret);
    EXPECT_EQ(f.passwordText, std::string(static_cast<size_t>(f.length()), '*'));
  }
  EXPECT_FALSE(TField::S().committing);  // the commit marks do not outlive the text
}

TEST_F(Typing, ControlCharactersNeverTravelTheKeyPath) {
  commit("a\rb\n");  // 10 and 13 would be Enter to a dialog
  EXPECT_EQ(pressed, (std::vector<int>{'a', 'b'}));
}

TEST_F(Typing, KeypadFieldStillTakesCommittedLetters) {
  TField::S().isQwerty = false;
  commit("Đạt");
  EXPECT_EQ(f.text, "Đạt");
  f.keyPressed('a');  // a keypad key outside committed text is not a letter
  EXPECT_EQ(f.text, "Đạt");
}

TEST_F(Typing, PasswordMasksEveryCodePoint) {
  f.setIputType(TField::INPUT_TYPE_PASSWORD);
  commit("mật khẩu");
  EXPECT_EQ(f.passwordText, "********");
  f.keyPressed(kBackspace);
  EXPECT_EQ(f.text, "mật khẩ");
  EXPECT_EQ(f.passwordText, "*******");
}

TEST_F(Typing, PasteReplacesInvalidBytesAndComposesMarks) {
  plat::useMemoryClipboard(true);
  plat::setClipboardText("Hiệp\xC3 Vie\u0302\u0323t");
  EXPECT_TRUE(TField::pasteCurrentClipboard());
  EXPECT_EQ(f.text, "Hiệp\uFFFD Việt");
  EXPECT_EQ(f.caretPos, 10);
  plat::useMemoryClipboard(false);
}

// The input dialog takes committed text the way the canvas hands keys to the open dialog.
TEST_F(Typing, InputDialogTakesCommittedText) {
  InputDlg dlg;
  dlg.show("Tên nhân vật", nullptr, TField::INPUT_TYPE_ANY);
  EXPECT_TRUE(TField::hasFocusedField());
  EXPECT_FALSE(f.isFocus);
  TField::commitText("Hiệp sĩ", [&](int code) { dlg.keyPress(code); });
  dlg.keyPress(kBackspace);
  EXPECT_EQ(dlg.tfInput.text, "Hiệp s");
  dlg.show("Số lượng", nullptr, TField::INPUT_TYPE_NUMERIC);
  TField::commitText("12 cái", [&](int code) { dlg.keyPress(code); });
  EXPECT_EQ(dlg.tfInput.text, "12");
}

// One entry of the sampled key list, with and without a focused field.
TEST_F(Typing, CharacterKeysGiveWayToCommittedTextWhileAFieldHasFocus) {
  const auto press = [this](int code) { pressed.push_back(code); };
  auto key = [](bool down, plat::Key k, uint16_t mod = plat::mod::None) { return plat::KeyEvent{down, k, mod}; };
  plat::KeyEvent text;
  text.text = "ệ";

  EXPECT_TRUE(TField::takeTyped(key(true, plat::charKey('a')), press));             // its text follows
  EXPECT_TRUE(TField::takeTyped(key(true, plat::charKey('2'), plat::mod::LShift), press));  // '@' follows as text
  EXPECT_FALSE(TField::takeTyped(key(false, plat::charKey('a')), press));           // releases stay keys
  EXPECT_FALSE(TField::takeTyped(key(true, plat::Key::Backspace), press));
  EXPECT_FALSE(TField::takeTyped(key(true, plat::Key::Return), press));
  EXPECT_FALSE(TField::takeTyped(key(true, plat::charKey('v'), plat::mod::LCtrl), press));  // paste
  EXPECT_TRUE(pressed.empty());
  EXPECT_TRUE(TField::takeTyped(text, press));
  EXPECT_EQ(pressed, std::vector<int>{0x1EC7});

  f.setFocus(false);
  pressed.clear();
  EXPECT_FALSE(TField::takeTyped(key(true, plat::charKey('a')), press));  // no field: screens see the key
  EXPECT_TRUE(TField::takeTyped(text, press));                // and no text is typed anywhere
  EXPECT_TRUE(pressed.empty());
}

// A field left focused on a screen that was switched away from no longer holds the keys.
TEST_F(Typing, FocusCountsOnlyWhileTheFieldsScreenOrDialogIsShown) {
  mScreen login, next;
  f.setShownWith(&login);
  auto& c = CanvasState::S();
  c.currentScreen = &login;
  EXPECT_TRUE(TField::hasFocusedField());
  c.currentScreen = &next;
  EXPECT_FALSE(TField::hasFocusedField());
  TField::syncTextInput();
  EXPECT_FALSE(plat::platformTextInputRunning());
  c.currentScreen = &login;
  EXPECT_TRUE(TField::hasFocusedField());
  c.currentScreen = nullptr;
}

TEST_F(Typing, TextInputRunsWhileAFieldHasFocusOrTheKeyboardIsOpen) {
  TField::syncTextInput();
  EXPECT_TRUE(plat::fieldTextInput());
  EXPECT_TRUE(plat::platformTextInputRunning());
  f.setFocus(false);
  TField::syncTextInput();
  EXPECT_FALSE(plat::platformTextInputRunning());

  const uint64_t kb = plat::openTextInput({"", "", plat::TextInputKind::Text});
  EXPECT_TRUE(plat::platformTextInputRunning());
  plat::setFieldTextInput(true);
  plat::closeTextInput(kb);
  EXPECT_TRUE(plat::platformTextInputRunning());  // the field still wants it
  plat::setFieldTextInput(false);
  EXPECT_FALSE(plat::platformTextInputRunning());
}

// Text and keys keep their order through the event pump, so "a", Backspace, "b" is "b".
TEST_F(Typing, PumpKeepsTextAndKeysInOrder) {
  plat::InputState& in = plat::input();
  in.consume();
  auto text = [](const std::string& t) {
    plat::InputEvent e;
    e.kind = plat::InputEvent::Kind::Text;
    e.text = t;
    plat::injectInput(e);
  };
  text("ạ");
  plat::InputEvent back;
  back.key = plat::Key::Backspace;
  plat::injectInput(back);
  text("b");
  ASSERT_EQ(in.keys.size(), 3u);
  EXPECT_EQ(in.keys[0].text, "ạ");
  EXPECT_EQ(in.keys[1].key, plat::Key::Backspace);
  EXPECT_EQ(in.keys[2].text, "b");
  EXPECT_EQ(in.text, "ạb");

  for (const plat::KeyEvent& e : in.keys) {
    if (TField::takeTyped(e, [this](int code) { f.keyPressed(code); })) continue;
    if (e.down && e.key == plat::Key::Backspace) f.keyPressed(kBackspace);
  }
  EXPECT_EQ(f.text, "b");
  in.consume();
}

TEST(Utf8, DecodeReplacesWhatUtf8CannotCarry) {
  const std::pair<std::string, std::u32string> cases[] = {
      {"Hiệp sĩ Đạt 🙂", U"Hiệp sĩ Đạt 🙂"},
      {"\xC0\x80", U"\uFFFD"},                // overlong NUL: one bad character
      {"\xE0\x80\xAF", U"\uFFFD"},            // overlong '/'
      {"\xF0\x82\x82\xAC", U"\uFFFD"},        // overlong euro sign
      {"\xED\xA0\x80", U"\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD"},        // above U+10FFFF
      {"a\xE1\xBB", U"a\uFFFD\uFFFD"},        // cut off: byte by byte
      {"\xE1\xBB" "a", U"\uFFFD\uFFFD" "a"},  // a lead without its continuation
      {"\x80\xBF", U"\uFFFD\uFFFD"},          // stray continuation bytes
      {"\xFF", U"\uFFFD"},
  };
  for (const auto& [bytes, cps] : cases) EXPECT_EQ(utf8::decode(bytes), cps) << bytes;
  EXPECT_EQ(utf8::encode(std::u32string{U'a', char32_t{0xD800}, U'b'}), "a\uFFFD" "b");
  EXPECT_EQ(utf8::encode(std::u32string(1, char32_t{0x110000})), "\uFFFD");
  EXPECT_EQ(utf8::encode(utf8::decode("Đạt")), "Đạt");
}

// The same bytes under the three rule sets: the wire and the UI (standard), the state log
// (every bad byte shows) and string records (modified forms accepted).
TEST(Utf8, RuleSets) {
  struct Case {
    std::string bytes;
    std::string standard, perByte, record;
  };
  const std::string R = "\uFFFD";
  const Case cases[] = {
      {"Đạt 🙂", "Đạt 🙂", "Đạt 🙂", "Đạt 🙂"},
      {std::string("\xC0\x80", 2), R, R + R, std::string(1, '\0')},
      {"\xC0\xAF", R, R + R, R + R},
      {"\xED\xA0\xB4\xED\xB4\x9E", R + R, R + R + R + R + R + R, "\xF0\x9D\x84\x9E"},  // a pair
      {"\xED\xA0\xB4" "a", R + "a", R + R + R + "a", R + R + R + "a"},                       // lone
      {"\xF4\x90\x80\x80", R, R + R + R + R, R + R + R + R},
      {"\xE0\xC3\xA9", R + "é", R + "é", R + "é"},  // a cut lead, then a good character
      {"a\xE1\xBB", "a" + R + R, "a" + R + R, "a" + R + R},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(utf8::sanitize(c.bytes), c.standard);
    EXPECT_EQ(utf8::encode(utf8::decode(c.bytes)), c.standard);
    EXPECT_EQ(utf8::sanitize(c.bytes, utf8::kPerByte), c.perByte);
    EXPECT_EQ(utf8::sanitize(c.bytes, utf8::kRecord), c.record);
    EXPECT_EQ(utf8::valid(c.bytes), c.standard == c.bytes);
  }
}

}  // namespace
}  // namespace rs
