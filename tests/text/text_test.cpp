/*
 * Checks the text table, key mapping, text fields and on-screen keyboard of the client, mostly
 * inside a fresh client instance made for each test. The static state of these classes belongs to
 * the current instance, so a test picks whose state it sees by opening an InstanceScope. Field
 * tests feed key codes or whole strings and compare text, caret and mask, with a hand-driven clock
 * where timing decides the letter. Keyboard tests put a fake backend under ipKeyboard, change its
 * status by hand and call update() once per frame to see whether the text is delivered.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/ModFunc.h"
#include "base/ClientInstance.h"
#include "base/mSystem.h"
#include "platform/Clock.h"
#include "platform/TextInput.h"
#include "platform/backend.h"
#include "ui/MyKeyMap.h"
#include "ui/TField.h"
#include "ui/ipKeyboard.h"
#include "ui/mResources.h"
#include "ui/CanvasState.h"
#include "../support/MadeInstance.h"

namespace rs {
namespace {

// The order of the members matters: the scope refers to the instance, so the instance must be
// built before it and destroyed after it. A new instance per test is also why the table starts out
// empty in each one.
struct InstanceTest : ::testing::Test {
  test::MadeInstance instance{0};
  InstanceScope scope{instance};
};

// ---------------------------------------------------------------- mResources

using TextTable = InstanceTest;

TEST_F(TextTable, TellingEntriesHaveTheirExactTexts) {
  mResources::loadLanguague(0);
  const mResources::Statics& r = mResources::S();
  const std::pair<const std::string*, const char*> cases[] = {
      {&r.OK, "OK"}, {&r.YES, "Có"}, {&r.NO, "Không"}, {&r.ACCEPT, "Đồng ý"},
      {&r.CANCEL, "Hủy"}, {&r.CLOSE, "Đóng"}, {&r.BACK, "Đóng"}, {&r.SELECT, "Chọn"},
      {&r.USE, "Sử dụng"}, {&r.DELETE, "Xóa"}, {&r.EXIT, "Thoát"}, {&r.CONTINUE, "Tiếp tục"},
      {&r.NEXTSTEP, "Tiếp theo"}, {&r.retry, "Thử lại"}, {&r.MENU, "Menu"}, {&r.CHAT, "Chat"},
      {&r.ON, "Bật"}, {&r.OFF, "Tắt"}, {&r.WAIT, "Chờ"}, {&r.PLEASEWAIT, "Xin chờ"},
      {&r.CONNECTING, "Đang kết nối"}, {&r.LOGGING, "Đang đăng nhập"},
      {&r.LOADING, "Đang tải... "}, {&r.lost_connection, "Mất kết nối với máy chủ "},
      {&r.maychutathoacmatsong, "Máy chủ tắt hoặc mất sóng"}, {&r.billion, "Tỉ"},
      {&r.million, "Tr"}, {&r.XU, "vàng"}, {&r.LUONG, "ngọc"}, {&r.RUBY, "hồng ngọc"},
      {&r.saying, "Nói chuyện"}, {&r.do_accept, "Nhấn # để đồng ý ("},
      {&r.do_accept_qwerty, "Nhấn Y để đồng ý ("}, {&r.request_pea, "Xin đậu"},
      {&r.request_join_clan, "Xin vào"}, {&r.ago, "trước"},
      {&r.pls_restart_game_error, "Có lỗi xảy ra, xin vui lòng khởi động lại game."},
      {&r.char_name, "Tên nhân vật"},
  };
  for (const auto& [field, expected] : cases) EXPECT_EQ(*field, expected);
  EXPECT_EQ(r.MENUME, (std::vector<std::string>{"Hành trang", "Kỹ năng", "Tiềm năng",
                                                "Thông tin", "Trang bị"}));
}

// Walks the field list of the table itself, so a newly declared entry is checked without being
// added here. The number of fields visited must also agree with kFieldCount.
TEST_F(TextTable, EveryEntryIsDeclaredAndFilledAfterLoad) {
  // quayso takes its text from hubCaption during the load, so without this line it would be
  // reported as empty.
  mResources::S().hubCaption = "Chức năng";
  mResources::loadLanguague(0);
  const mResources::Statics& r = mResources::S();
  int count = 0;
  std::vector<std::string> empty;
#define CHECK_S(name)  \
  ++count;             \
  if (r.name.empty()) empty.push_back(#name);
// A list passes only if it has elements and none of them is blank; a blank element is recorded
// under the list's name with a suffix.
#define CHECK_A(name)                                        \
  ++count;                                                   \
  if (r.name.empty()) empty.push_back(#name);                \
  for (const auto& s : r.name)                               \
    if (s.empty()) empty.push_back(#name " (element)");
#define CHECK_AA(name)                                       \
  ++count;                                                   \
  if (r.name.empty()) empty.push_back(#name);                \
  for (const auto& row : r.name) {                           \
    if (row.empty()) empty.push_back(#name " (row)");        \
    for (const auto& s : row)                                \
      if (s.empty()) empty.push_back(#name " (element)");    \
  }
// Fields of this kind are counted but not tested for emptiness, so that the total still matches.
#define CHECK_B(name) ++count;
  RS_MRESOURCES_FIELDS(CHECK_S, CHECK_A, CHECK_AA, CHECK_B)
#undef CHECK_S
#undef CHECK_A
#undef CHECK_AA
#undef CHECK_B
  EXPECT_EQ(count, mResources::kFieldCount);
  // Names are collected and printed together, so one run shows all the empty entries and not just
  // the first.
  EXPECT_TRUE(empty.empty()) << "empty: " << ::testing::PrintToString(empty);
}

TEST_F(TextTable, StartsEmptyAndLoadSetsLanguageAndCanvasFlag) {
  EXPECT_TRUE(mResources::S().OK.empty());
  // Forced to false first, so that finding it true afterwards proves that the load set it.
  CanvasState::S().isLoadRes = false;
  mResources::loadLanguague(2);
  EXPECT_EQ(mResources::S().language, 2);
  EXPECT_TRUE(CanvasState::S().isLoadRes);
}

TEST_F(TextTable, RaceNamesFollowClientType) {
  mSystem::S().clientType = 4;
  mResources::loadLanguague(0);
  EXPECT_EQ(mResources::S().MENUGENDER, (std::vector<std::string>{"Trái đất", "Velun", "Korat"}));
  // This is a copy, not a reference. The second load overwrites the table, and a reference would
  // then compare the new names with themselves.
  const auto normalHair = mResources::S().hairStyleName;
  mSystem::S().clientType = 7;
  mResources::loadLanguague(0);
  EXPECT_EQ(mResources::S().MENUGENDER,
            (std::vector<std::string>{"Rồng đất", "Rồng xanh", "Rồng đỏ"}));
  EXPECT_NE(mResources::S().hairStyleName, normalHair);
  EXPECT_EQ(mResources::S().hairStyleName.size(), 3u);
}

// The composed texts are built during the load from the three values set beforehand. Changing one
// of them later has no effect until the table is loaded again, which is why linkweb is cleared and
// the load repeated; the brackets then disappear along with the link.
TEST_F(TextTable, ComposedEntries) {
  mResources::S().hubCaption = "Tiện ích";
  mResources::S().passwordContact = "Liên hệ hỗ trợ";
  mResources::S().linkweb = "http://example.test";
  mResources::loadLanguague(0);
  EXPECT_EQ(mResources::S().quayso, "Tiện ích");
  EXPECT_EQ(mResources::S().goToWebForPassword, "Liên hệ hỗ trợ (http://example.test)");
  mResources::S().linkweb.clear();
  mResources::loadLanguague(0);
  EXPECT_EQ(mResources::S().goToWebForPassword, "Liên hệ hỗ trợ");
}

// The load runs while a is current. When b becomes current its language is still 0 and its texts
// are empty, so nothing leaked from one instance to the other.
TEST(TextTableInstances, LanguageIsPerInstance) {
  test::MadeInstance a(0), b(1);
  {
    InstanceScope s(a);
    mResources::loadLanguague(1);
  }
  InstanceScope s(b);
  EXPECT_EQ(mResources::S().language, 0);
  EXPECT_TRUE(mResources::S().CANCEL.empty());
}

// ---------------------------------------------------------------- MyKeyMap

TEST(KeyMap, Table) {
  // Printable keys map to their character codes, editing and function keys to negative codes, and
  // keys the client does not use to 0. Return and the keypad Enter share -5, so screens cannot
  // tell them apart.
  const std::pair<plat::Key, int> cases[] = {
      {plat::charKey('a'), 97},       {plat::charKey('z'), 122},      {plat::charKey('m'), 109},     {plat::charKey('0'), 48},
      {plat::charKey('9'), 57},       {plat::Key::Space, 32},   {plat::Key::Minus, 45},  {plat::Key::Period, 46},
      {plat::Key::Comma, 44},   {plat::Key::At, 64},      {plat::Key::Backspace, -8}, {plat::Key::Return, -5},
      {plat::Key::KpEnter, -5}, {plat::Key::Up, -1},     {plat::Key::Down, -2},   {plat::Key::Left, -3},
      {plat::Key::Right, -4},   {plat::Key::F1, -21},     {plat::Key::F2, -22},    {plat::Key::F3, -23},
      {plat::Key::Equals, -25}, {plat::Key::Tab, -26},
      // not the client's keys
      {plat::Key::F4, 0},       {plat::Key::Escape, 0},   {plat::Key::LShift, 0},  {plat::Key::Slash, 0},
      {plat::Key::Kp1, 0},     {plat::Key::Unknown, 0},
  };
  for (const auto& [key, code] : cases) EXPECT_EQ(MyKeyMap::map(key), code) << plat::code(key);
}

// Shift changes just two of the keys tried here: 2 becomes 64 ('@') and minus becomes 95 ('_').
// Shift with 3 still gives 51, and Ctrl leaves minus at 45. The paste chord is V with Ctrl or Gui,
// not with Shift.
TEST(KeyMap, ShiftRulesAndPasteChord) {
  EXPECT_EQ(MyKeyMap::mapWithModifiers(plat::charKey('2'), plat::mod::LShift), 64);
  EXPECT_EQ(MyKeyMap::mapWithModifiers(plat::Key::Minus, plat::mod::RShift), 95);
  EXPECT_EQ(MyKeyMap::mapWithModifiers(plat::charKey('2'), plat::mod::None), 50);
  EXPECT_EQ(MyKeyMap::mapWithModifiers(plat::Key::Minus, plat::mod::LCtrl), 45);
  EXPECT_EQ(MyKeyMap::mapWithModifiers(plat::charKey('3'), plat::mod::LShift), 51);
  EXPECT_EQ(MyKeyMap::mapWithModifiers(plat::Key::F4, plat::mod::LShift), 0);
  EXPECT_TRUE(MyKeyMap::isPasteChord(plat::charKey('v'), plat::mod::LCtrl));
  EXPECT_TRUE(MyKeyMap::isPasteChord(plat::charKey('v'), plat::mod::RGui));
  EXPECT_FALSE(MyKeyMap::isPasteChord(plat::charKey('v'), plat::mod::LShift));
  EXPECT_FALSE(MyKeyMap::isPasteChord(plat::charKey('c'), plat::mod::LCtrl));
}

// ---------------------------------------------------------------- TField

struct Keypad : InstanceTest {
  plat::ManualClock clock;
  TField f{0, 0, 100, 20};
  Keypad() { TField::S().isQwerty = false; }
  // Moves the clock by 100 after each press, a gap short enough that repeated taps of one key keep
  // cycling the same letter.
  void tap(char key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      f.keyPressed(key);
      clock.advance(100);
    }
  }
  // Goes one past the confirm limit and then runs update(), after which the next tap of the same
  // key starts a new letter.
  void pause() {
    clock.advance(TField::MAX_TIME_TO_CONFIRM_KEY + 1);
    f.update();
  }
};

// The cycle for key 2 has 22 places: a, b, c, the digit, then the accented letters, with the digit
// again at place 22. Tap 23 wraps round to "a".
TEST_F(Keypad, CyclesWithinTheConfirmTime) {
  const std::pair<int, const char*> cases[] = {
      {1, "a"}, {2, "b"}, {3, "c"}, {4, "2"}, {5, "á"}, {22, "2"}, {23, "a"}};
  for (const auto& [taps, expected] : cases) {
    f.clearAll();
    // Clearing the text is not relied on to end the cycle. Letting the time run out makes the
    // first tap of each row start at "a" again.
    pause();
    tap('2', taps);
    EXPECT_EQ(f.text, expected) << taps << " taps";
  }
}

TEST_F(Keypad, TimeOrAnotherKeyConfirms) {
  tap('2');
  pause();
  tap('2');
  EXPECT_EQ(f.text, "aa");
  // A different key confirms the pending letter at once, with no pause: two taps of 3 give "e",
  // and three taps of 6 then give "o" after it.
  tap('3', 2);
  EXPECT_EQ(f.text, "aae");
  tap('6', 3);
  EXPECT_EQ(f.text, "aaeo");
  EXPECT_EQ(f.caretPos, 4);
}

// Each '#' moves one step through abc, Abc, ABC, 123 and back to abc. Abc also falls back to abc
// by itself after one letter, and that letter stays a capital while it is being cycled, so two
// taps of 2 give "B".
TEST_F(Keypad, CaseModesSwitchedByHash) {
  EXPECT_EQ(f.mode, TField::MODE_abc);
  tap('#');  // Abc: one capital, then lower case
  tap('2', 2);
  pause();
  tap('2');
  EXPECT_EQ(f.text, "Ba");
  EXPECT_EQ(f.mode, TField::MODE_abc);
  tap('#');
  tap('#');  // ABC
  pause();
  tap('3', 5);
  EXPECT_EQ(f.text, "BaĐ");
  tap('#');  // 123
  // In digit mode a key does not cycle, so two quick taps enter two digits.
  tap('4', 2);
  EXPECT_EQ(f.text, "BaĐ44");
  tap('#');
  EXPECT_EQ(f.mode, TField::MODE_abc);
}

// At the limit of 2, a tap that would start a third letter is dropped. After one letter is
// cleared, three taps of 2 add "a" and cycle it to "c": cycling replaces the last letter, so the
// full length does not block it.
TEST_F(Keypad, MaxLengthStopsNewLettersButNotCycling) {
  f.setMaxTextLenght(2);
  tap('2');
  pause();
  tap('2');
  pause();
  tap('2');
  EXPECT_EQ(f.text, "aa");
  f.clear();
  tap('2', 3);
  EXPECT_EQ(f.text, "ac");
}

TEST_F(Keypad, InputTypesFilterTheTables) {
  f.setIputType(TField::INPUT_ALPHA_NUMBER_ONLY);
  tap('2', 5);  // a b c 2 2: the accented letters are skipped
  EXPECT_EQ(f.text, "2");
  tap('2');
  EXPECT_EQ(f.text, "a");
  f.clearAll();
  f.setIputType(TField::INPUT_TYPE_NUMERIC);
  tap('2', 2);
  EXPECT_EQ(f.text, "22");
}

using Field = InstanceTest;

// The caret counts characters, not bytes. The text has 7 of them, two moves left put the caret at
// 5, and backspace removes the 'h' before it and leaves the caret at 4, where 'x' then goes in.
// With the caret at 0 there is nothing before it, so clear() changes nothing.
TEST_F(Field, PasswordIsMaskedAndBackspaceWorksAtTheCaret) {
  TField f;
  f.setIputType(TField::INPUT_TYPE_PASSWORD);
  f.typeText("mậtkhẩu");
  EXPECT_EQ(f.text, "mậtkhẩu");
  EXPECT_EQ(f.passwordText, "*******");
  f.keyPressed(-3);
  f.keyPressed(-3);
  f.keyPressed(-8);  // removes the 'h'
  EXPECT_EQ(f.text, "mậtkẩu");
  EXPECT_EQ(f.caretPos, 4);
  EXPECT_EQ(f.passwordText, "******");
  f.keyPressedAscii('x');
  EXPECT_EQ(f.text, "mậtkxẩu");
  f.caretPos = 0;
  f.clear();
  EXPECT_EQ(f.text, "mậtkxẩu");
}

TEST_F(Field, FullKeyboardRejectsControlsAndRespectsType) {
  TField f;
  EXPECT_FALSE(f.keyPressedAscii('\n'));
  EXPECT_FALSE(f.keyPressedAscii(0x7F));
  EXPECT_TRUE(f.keyPressed('a'));
  EXPECT_FALSE(f.keyPressed(-5));
  // The new type filters only what is typed from now on; the "a" entered earlier stays, which
  // gives "a7".
  f.setIputType(TField::INPUT_TYPE_NUMERIC);
  EXPECT_FALSE(f.keyPressedAscii('b'));
  EXPECT_TRUE(f.keyPressedAscii('7'));
  EXPECT_EQ(f.text, "a7");
}

TEST_F(Field, PasteGoesIntoTheFocusedFieldOfThisInstance) {
  // Keeps the test off the real system clipboard.
  plat::useMemoryClipboard(true);
  TField a, b;
  plat::setClipboardText("xin chào\nbạn");
  EXPECT_FALSE(TField::pasteCurrentClipboard());  // nothing focused
  a.setText("ab");
  a.caretPos = 1;
  a.setFocus(true);
  EXPECT_TRUE(TField::pasteCurrentClipboard());
  // The line break is pasted as a space. The 12 pasted characters go in at caret 1, between "a"
  // and "b", and the caret ends at 1 + 12 = 13.
  EXPECT_EQ(a.text, "axin chào bạnb");
  EXPECT_EQ(a.caretPos, 13);
  b.setMaxTextLenght(3);
  // Focusing b takes the focus away from a, so the next paste goes to b and is cut to its limit of
  // 3.
  b.setFocus(true);
  EXPECT_FALSE(a.isFocus);
  EXPECT_TRUE(TField::pasteCurrentClipboard());
  EXPECT_EQ(b.text, "xin");
  b.setIputType(TField::INPUT_TYPE_NUMERIC);
  b.clearAll();
  EXPECT_FALSE(TField::pasteCurrentClipboard());  // no digits in it
  plat::setClipboardText("");
  EXPECT_FALSE(TField::pasteCurrentClipboard());
  {
    // The clipboard is shared but focus is kept per instance. The paste fails while the other
    // instance is current, yet the "12" set there reaches b once the first instance is current
    // again.
    test::MadeInstance other(1);
    InstanceScope s(other);
    plat::setClipboardText("12");
    EXPECT_FALSE(TField::pasteCurrentClipboard());  // b belongs to the first instance
  }
  EXPECT_TRUE(TField::pasteCurrentClipboard());
  EXPECT_EQ(b.text, "12");
}

// The instance keeps a plain pointer to the focused field. The field has to clear it when
// destroyed, or the paste that follows would write into freed memory.
TEST_F(Field, DestroyedFocusedFieldIsForgotten) {
  {
    TField f;
    f.setFocus(true);
    EXPECT_EQ(TField::S().currentTField, &f);
  }
  EXPECT_EQ(TField::S().currentTField, nullptr);
  EXPECT_FALSE(TField::pasteCurrentClipboard());
}

// Tone placement: a vowel of âăêôơư wins; else, in two-vowel clusters without a final
// consonant, the second vowel for oa/oe/uy ("hoà") and the first otherwise ("mùa"); with a
// final consonant the last vowel ("toán"); "qu"/"gi" count as consonants.
TEST_F(Field, Telex) {
  // Some rows cover keys that meet an earlier mark: in "asf" the later tone replaces the first, in
  // "ass" the repeated key is typed as a letter, and in "asw" the tone survives the change of
  // vowel. A digit or a space cuts the tone key off from the vowel before it, so "hoc5j" and "ban
  // j" stay as typed.
  const std::pair<const char*, const char*> cases[] = {
      {"aw", "ă"},         {"aa", "â"},        {"dd", "đ"},       {"ow", "ơ"},
      {"oo", "ô"},         {"ee", "ê"},        {"uw", "ư"},       {"w", "ư"},
      {"AW", "Ă"},         {"Dd", "Đ"},        {"tieengs", "tiếng"}, {"Vieetj", "Việt"},
      {"hoaf", "hoà"},     {"muaf", "mùa"},    {"toans", "toán"}, {"quas", "quá"},
      {"gif", "gì"},       {"cuar", "của"},    {"khoais", "khoái"}, {"nguwowif", "người"},
      {"asf", "à"},        {"ass", "ás"},      {"asw", "ắ"},      {"Aas", "Ấ"},
      {"s", "s"},          {"bx", "bx"},       {"hoc5j", "hoc5j"}, {"ban j", "ban j"},
  };
  for (const auto& [typed, expected] : cases) {
    TField f;
    f.isTelex = true;
    f.typeText(typed);
    EXPECT_EQ(f.text, expected) << typed;
    EXPECT_EQ(f.caretPos, f.length()) << typed;
  }
  TField plain;  // Telex is off unless asked for: account names stay as typed
  plain.typeText("baanh");
  EXPECT_EQ(plain.text, "baanh");
  // Password fields ignore Telex even when it is switched on; otherwise the stored password would
  // differ from the keys pressed.
  TField pass;
  pass.isTelex = true;
  pass.setIputType(TField::INPUT_TYPE_PASSWORD);
  pass.typeText("aas");
  EXPECT_EQ(pass.text, "aas");
}

// ---------------------------------------------------------------- ipKeyboard

class FakeKeyboard : public plat::TextInputBackend {
 public:
  // Starts with the text of the request as if already typed, so a test that changes nothing gets
  // "chào" back.
  void open(const plat::TextInputRequest& r) override {
    request = r;
    typed = r.text;
    state = plat::TextInputStatus::Visible;
    ++opens;
  }
  void close() override { state = plat::TextInputStatus::Closed; }
  bool active() const override { return state == plat::TextInputStatus::Visible; }
  plat::TextInputStatus status() const override { return state; }
  std::string text() const override { return typed; }

  plat::TextInputRequest request;
  std::string typed;
  plat::TextInputStatus state = plat::TextInputStatus::Closed;
  int opens = 0;
};

struct Keyboard : InstanceTest {
  FakeKeyboard kb;
  std::vector<std::string> delivered;
  Keyboard() { plat::setTextInputBackend(&kb); }
  // Unregisters the backend before the kb member is destroyed, so the platform layer is not left
  // with a pointer to a dead object.
  ~Keyboard() override { plat::setTextInputBackend(nullptr); }
  void open(int type = ipKeyboard::TEXT) {
    ipKeyboard::openKeyBoard("Chat", type, "chào",
                             [this](const std::string& s) { delivered.push_back(s); });
  }
};

TEST_F(Keyboard, OpensWithTheRequest) {
  open(ipKeyboard::NUMBERIC);
  EXPECT_TRUE(ipKeyboard::isOpen());
  EXPECT_EQ(kb.request.placeholder, "Chat");
  EXPECT_EQ(kb.request.text, "chào");
  EXPECT_EQ(kb.request.kind, plat::TextInputKind::Number);
  open(ipKeyboard::PASS);
  EXPECT_EQ(kb.request.kind, plat::TextInputKind::Password);
  EXPECT_EQ(ipKeyboard::getText(), "chào");
}

// A loss of focus in the second frame is held back and delivered in the third. The fourth update
// shows that the text is not handed over twice.
TEST_F(Keyboard, LostFocusDeliversOnceButNotInTheFirstFrames) {
  open();
  ipKeyboard::update();  // frame 1: visible
  kb.typed = "xin chào";
  kb.state = plat::TextInputStatus::LostFocus;
  ipKeyboard::update();  // frame 2
  EXPECT_TRUE(delivered.empty());
  ipKeyboard::update();  // frame 3
  EXPECT_EQ(delivered, std::vector<std::string>{"xin chào"});
  EXPECT_FALSE(ipKeyboard::isOpen());
  ipKeyboard::update();
  EXPECT_EQ(delivered.size(), 1u);
}

// Here focus is lost before the first update, so no update ever saw the keyboard visible, and the
// text is not delivered however many frames pass.
TEST_F(Keyboard, NeverActiveDeliversNothing) {
  open();
  kb.state = plat::TextInputStatus::LostFocus;
  for (int i = 0; i < 5; ++i) ipKeyboard::update();
  EXPECT_TRUE(delivered.empty());
}

// Done needs no earlier frames: the first update delivers. After the cancelled second round the
// count is still 1, which is the delivery from the first round.
TEST_F(Keyboard, DoneDeliversAtOnceCancelDeliversNothing) {
  open();
  kb.state = plat::TextInputStatus::Done;
  ipKeyboard::update();
  EXPECT_EQ(delivered, std::vector<std::string>{"chào"});

  open();
  ipKeyboard::update();
  kb.state = plat::TextInputStatus::Cancelled;
  for (int i = 0; i < 5; ++i) ipKeyboard::update();
  EXPECT_EQ(delivered.size(), 1u);
  EXPECT_FALSE(ipKeyboard::isOpen());
}

// Closing hands the text to the caller and drops the action, so a Done status arriving later finds
// nothing to run.
TEST_F(Keyboard, CloseReturnsTextWithoutDelivering) {
  open();
  kb.typed = "abc";
  EXPECT_EQ(ipKeyboard::close(), "abc");
  kb.state = plat::TextInputStatus::Done;
  ipKeyboard::update();
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(ipKeyboard::getText(), "");
}

// The exception must not escape update(), and the keyboard must still count as closed afterwards.
TEST_F(Keyboard, ThrowingActionIsSwallowed) {
  ipKeyboard::openKeyBoard("", ipKeyboard::TEXT, "",
                           [](const std::string&) { throw std::runtime_error("boom"); });
  kb.state = plat::TextInputStatus::Done;
  EXPECT_NO_THROW(ipKeyboard::update());
  EXPECT_FALSE(ipKeyboard::isOpen());
}

// Both instances share a single backend. Once the other one opens it, the Done status no longer
// belongs to this instance, whose action is dropped and whose keyboard counts as closed.
TEST_F(Keyboard, TheOtherInstanceTakingTheKeyboardSilencesThisOne) {
  open();
  ipKeyboard::update();
  test::MadeInstance other(1);
  {
    InstanceScope s(other);
    ipKeyboard::openKeyBoard("", ipKeyboard::TEXT, "", [](const std::string&) {});
  }
  kb.state = plat::TextInputStatus::Done;
  ipKeyboard::update();
  EXPECT_TRUE(delivered.empty());
  EXPECT_FALSE(ipKeyboard::isOpen());
}

TEST_F(Keyboard, FieldWithKeyboardTakesTheTypedText) {
  TField f;
  f.inputType = TField::INPUT_TYPE_PASSWORD;
  f.setFocusWithKb(true);
  EXPECT_EQ(kb.request.kind, plat::TextInputKind::Password);
  kb.typed = "bímật";
  kb.state = plat::TextInputStatus::Done;
  ipKeyboard::update();
  EXPECT_EQ(f.text, "bímật");
  EXPECT_EQ(f.passwordText, "*****");
}

// The keyboard's action writes into the field, so the field must cancel it on destruction; a later
// Done would otherwise reach a field that no longer exists.
TEST_F(Keyboard, DestroyedFieldWithdrawsItsKeyboard) {
  {
    TField f;
    f.setFocusWithKb(true);
    EXPECT_TRUE(ipKeyboard::isOpen());
  }
  EXPECT_FALSE(ipKeyboard::isOpen());
  kb.state = plat::TextInputStatus::Done;
  ipKeyboard::update();  // nothing left to write into
}

// ---------------------------------------------------------------- the desktop keyboard

TEST(DesktopTextInput, InputDrivesTheState) {
  plat::DesktopTextInput in;
  auto text = [](const std::string& t) {
    plat::InputEvent e;
    e.kind = plat::InputEvent::Kind::Text;
    e.text = t;
    return e;
  };
  auto key = [](plat::Key k) {
    plat::InputEvent e;
    e.key = k;
    return e;
  };
  // The return value says whether the event was consumed. A closed keyboard refuses text, leaving
  // it for others to handle.
  EXPECT_FALSE(in.handleEvent(text("xà")));  // closed: not ours
  in.open({"ab", "", plat::TextInputKind::Text});
  EXPECT_TRUE(in.active());
  EXPECT_TRUE(in.handleEvent(text("xà")));
  EXPECT_EQ(in.text(), "abxà");
  // Removes the whole "à", although it takes more than one byte in UTF-8.
  EXPECT_TRUE(in.handleEvent(key(plat::Key::Backspace)));
  EXPECT_EQ(in.text(), "abx");
  EXPECT_FALSE(in.handleEvent(key(plat::Key::Up)));  // not an editing key
  EXPECT_TRUE(in.handleEvent(key(plat::Key::Return)));
  EXPECT_EQ(in.status(), plat::TextInputStatus::Done);
  EXPECT_FALSE(in.active());

  in.open({"", "", plat::TextInputKind::Number});
  // A chunk holding any non-digit is dropped whole: the 1 in "a1" is lost as well, so the result
  // is "42" and not "142".
  in.handleEvent(text("a1"));
  in.handleEvent(text("42"));
  EXPECT_EQ(in.text(), "42");
  in.handleEvent(key(plat::Key::Escape));
  EXPECT_EQ(in.status(), plat::TextInputStatus::Cancelled);

  in.open({"", "", plat::TextInputKind::Text});
  in.focusLost();
  EXPECT_EQ(in.status(), plat::TextInputStatus::LostFocus);
}

}  // namespace
}  // namespace rs
