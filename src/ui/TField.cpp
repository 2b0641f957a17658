/*
 * Edits one line of text from three kinds of input: multi-tap on a phone keypad, single characters
 * with Telex composition, and committed or pasted text. Typed characters pass through insert,
 * which filters them, joins combining marks and keeps the length limit; edits end in changed,
 * which keeps text, passwordText and caretPos in step. Positions count code points, so each edit
 * decodes the UTF-8 text, alters it and encodes it again. The per-instance Statics hold the
 * focused field and the flags that tell keyPressed to take codes as literal characters. update has
 * to run regularly to end a multi-tap letter whose time is over.
 */
#include "ui/TField.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/ClientInstance.h"
#include "platform/backend.h"
#include "platform/Clock.h"
#include "platform/TextInput.h"
#include "ui/MyKeyMap.h"
#include "wire/Utf8.h"
#include "ui/ipKeyboard.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/CanvasState.h"

namespace rs {

namespace {

// Multi-tap tables, keys 0..9. Keys 2..9 are the Vietnamese phone layout; 0 and 1 carry the
// space and the common signs.
constexpr std::array<std::u32string_view, 10> kKeypad = {
    U" 0",
    U".,?!@_-1",
    U"abc2áàảãạâấầẩẫậăắằẳẵặ2",
    U"def3đéèẻẽẹêếềểễệ3",
    U"ghi4íìỉĩị4",
    U"jkl5",
    U"mno6óòỏõọôốồổỗộơớờởỡợ6",
    U"pqrs7",
    U"tuv8úùủũụưứừửữự8",
    U"wxyz9ýỳỷỹỵ9",
};

// Each base vowel with its toned forms: plain, s (acute), f (grave), r (hook), x (tilde),
// j (dot below).
constexpr std::array<std::u32string_view, 12> kVowelLower = {
    U"aáàảãạ", U"ăắằẳẵặ", U"âấầẩẫậ", U"eéèẻẽẹ", U"êếềểễệ", U"iíìỉĩị",
    U"oóòỏõọ", U"ôốồổỗộ", U"ơớờởỡợ", U"uúùủũụ", U"ưứừửữự", U"yýỳỷỹỵ",
};
// Rows and columns must match kVowelLower exactly, since a change of case keeps row and tone and
// only swaps the table.
constexpr std::array<std::u32string_view, 12> kVowelUpper = {
    U"AÁÀẢÃẠ", U"ĂẮẰẲẴẶ", U"ÂẤẦẨẪẬ", U"EÉÈẺẼẸ", U"ÊẾỀỂỄỆ", U"IÍÌỈĨỊ",
    U"OÓÒỎÕỌ", U"ÔỐỒỔỖỘ", U"ƠỚỜỞỠỢ", U"UÚÙỦŨỤ", U"ƯỨỪỬỮỰ", U"YÝỲỶỸỴ",
};
// The position plus one is the tone column of the vowel tables: s gives 1, j gives 5.
constexpr std::u32string_view kToneKeys = U"sfrxj";
constexpr std::u32string_view kPreferredVowels = U"âăêôơư";

struct TelexRule {
  std::u32string_view from;
  char32_t to;
};
// The first match wins, so the bare "w" must come last. Placed earlier, it would turn "aw" into
// "aư" instead of "ă".
constexpr std::array<TelexRule, 8> kTelexRules = {{
    {U"aw", U'ă'}, {U"aa", U'â'}, {U"dd", U'đ'}, {U"ow", U'ơ'},
    {U"oo", U'ô'}, {U"ee", U'ê'}, {U"uw", U'ư'}, {U"w", U'ư'},
}};

struct Vowel {
  int row = -1;  // index into the vowel tables, -1: not a vowel
  // Column in the vowel tables: 0 is plain, 1 to 5 follow kToneKeys.
  int tone = 0;
  bool upper = false;
};

// Splits a vowel into shape, tone and case, so that one can change while the others stay. For
// example, ấ gives row 2, tone 1, lower case.
Vowel findVowel(char32_t c) {
  for (int r = 0; r < static_cast<int>(kVowelLower.size()); ++r) {
    if (auto i = kVowelLower[r].find(c); i != std::u32string_view::npos)
      return {r, static_cast<int>(i), false};
    if (auto i = kVowelUpper[r].find(c); i != std::u32string_view::npos)
      return {r, static_cast<int>(i), true};
  }
  return {};
}

// Does no range check: row must come from a successful findVowel, and tone must be 0 to 5.
char32_t vowelChar(int row, int tone, bool upper) {
  return (upper ? kVowelUpper : kVowelLower)[row][tone];
}

// Knows ASCII, Đ and the Vietnamese vowels; other characters come back unchanged, so isUpper is
// false for them.
char32_t toLower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c == U'Đ') return U'đ';
  if (Vowel v = findVowel(c); v.row >= 0 && v.upper) return vowelChar(v.row, v.tone, false);
  return c;
}

char32_t toUpper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c == U'đ') return U'Đ';
  if (Vowel v = findVowel(c); v.row >= 0 && !v.upper) return vowelChar(v.row, v.tone, true);
  return c;
}

bool isUpper(char32_t c) { return toLower(c) != c; }

// Lower case, tone removed: what the Telex rules compare.
char32_t baseLetter(char32_t c) {
  // Only the tone goes, the shape stays: Ấ becomes â, not a. The rule "aa" therefore does not
  // match "âa".
  if (Vowel v = findVowel(c); v.row >= 0) return kVowelLower[v.row][0];
  return toLower(c);
}

bool isVowel(char32_t c) { return findVowel(c).row >= 0; }
bool isLetter(char32_t c) {
  const char32_t l = toLower(c);
  return (l >= U'a' && l <= U'z') || l == U'đ' || isVowel(c);
}

// Which vowel of word [begin, end) takes the tone mark, or -1.
//  - "qu" and "gi" before another vowel are consonants ("quá", "già").
//  - In the last run of vowels, one of âăêôơư wins (the last of them: "người").
//  - Three vowels: the middle one ("khoái").
//  - Two vowels: the second when a consonant follows ("toán") or for oa/oe/uy ("hoà", "khoẻ",
//    "thuỳ"); the first otherwise ("mùa", "của", "túi").
int toneTarget(const std::u32string& w, int begin, int end) {
  int start = begin;
  // Needs a third letter, so in "gi" alone the i still counts as a vowel and can take the mark.
  if (end - begin >= 3) {
    const char32_t a = baseLetter(w[begin]), b = baseLetter(w[begin + 1]);
    if (((a == U'q' && b == U'u') || (a == U'g' && b == U'i')) && isVowel(w[begin + 2]))
      start = begin + 2;
  }
  // ve ends up just past the last vowel and vs on the first vowel of that run. For "toan", ve is 3
  // and vs is 1; two vowels with a final consonant give index 2, the a.
  int ve = end;
  while (ve > start && !isVowel(w[ve - 1])) --ve;
  if (ve == start) return -1;
  const bool hasFinal = ve < end;
  int vs = ve - 1;
  while (vs > start && isVowel(w[vs - 1])) --vs;
  // Runs from right to left so that ơ is met before ư in "người".
  for (int i = ve - 1; i >= vs; --i)
    if (kPreferredVowels.find(baseLetter(w[i])) != std::u32string_view::npos) return i;
  const int n = ve - vs;
  if (n >= 3) return vs + 1;
  if (n == 2) {
    if (hasFinal) return ve - 1;
    const char32_t a = baseLetter(w[vs]), b = baseLetter(w[vs + 1]);
    if ((a == U'o' && (b == U'a' || b == U'e')) || (a == U'u' && b == U'y')) return ve - 1;
  }
  return vs;
}

// An input method or keyboard layout may send a vowel and then its marks as combining
// characters; the font and the server know only the precomposed letters. 0 when `mark` does
// not combine with `base`.
char32_t composeMark(char32_t base, char32_t mark) {
  const Vowel v = findVowel(base);
  if (v.row < 0) return 0;
  int tone = -1;
  switch (mark) {
    case 0x0301: tone = 1; break;  // acute (s)
    case 0x0300: tone = 2; break;  // grave (f)
    case 0x0309: tone = 3; break;  // hook above (r)
    case 0x0303: tone = 4; break;  // tilde (x)
    case 0x0323: tone = 5; break;  // dot below (j)
    default: break;
  }
  // A tone mark replaces the old tone and keeps shape and case: ấ with a grave becomes ầ.
  if (tone > 0) return vowelChar(v.row, tone, v.upper);
  const char32_t plain = kVowelLower[v.row][0];
  char32_t shaped = 0;
  if (mark == 0x0302 && (plain == U'a' || plain == U'e' || plain == U'o'))
    shaped = plain == U'a' ? U'â' : plain == U'e' ? U'ê' : U'ô';
  else if (mark == 0x0306 && plain == U'a')
    shaped = U'ă';
  else if (mark == 0x031B && (plain == U'o' || plain == U'u'))
    shaped = plain == U'o' ? U'ơ' : U'ư';
  if (!shaped) return 0;
  // A shape mark keeps the tone, so the marks may come in either order: á with a circumflex
  // becomes ấ.
  return vowelChar(findVowel(shaped).row, v.tone, v.upper);
}

bool isControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

bool hasNonAscii(const std::u32string& cps) {
  for (char32_t c : cps)
    if (c >= 0x80) return true;
  return false;
}

// Marks committed text on the instance for the time it travels the key path.
class CommitScope {
 public:
  // Remembers the earlier flags and puts them back on destruction, so nested scopes and early
  // exits leave the outer state intact.
  CommitScope(TField::Statics& s, bool composed) : s_(s), committing_(s.committing), composed_(s.composed) {
    s.committing = true;
    s.composed = composed;
  }
  ~CommitScope() {
    s_.committing = committing_;
    s_.composed = composed_;
  }
  CommitScope(const CommitScope&) = delete;
  CommitScope& operator=(const CommitScope&) = delete;

 private:
  TField::Statics& s_;
  bool committing_, composed_;
};

}  // namespace

TField::Statics& TField::S() { return per<Statics>(); }

TField::TField(int x_, int y_, int width_, int height_)
    : x(x_), y(y_), width(width_), height(height_) {}

TField::~TField() {
  // owner_ is set on gaining focus, so a field that never had it has nothing to undo.
  if (!owner_) return;
  // Goes through the owner and not S(), because another instance may be current when the field is
  // destroyed.
  Statics& s = owner_->state<Statics>();
  if (s.currentTField == this) s.currentTField = nullptr;
  InstanceScope scope(*owner_);
  ipKeyboard::forget(this);
}

// Counts code points: "quá" is 3 long although it takes 4 bytes.
int TField::length() const { return static_cast<int>(utf8::decode(text).size()); }

void TField::changed(const std::u32string& cps) {
  text = utf8::encode(cps);
  // One star per code point lets caretPos index the masked text as well as the real one.
  passwordText.assign(cps.size(), '*');
  caretPos = std::clamp(caretPos, 0, static_cast<int>(cps.size()));
}

void TField::setText(const std::string& t) {
  std::u32string cps = utf8::decode(t);
  // Cuts between code points, so no letter is split in the middle of its bytes. A negative limit
  // empties the field.
  if (static_cast<int>(cps.size()) > maxTextLenght) cps.resize(std::max(0, maxTextLenght));
  lastKey_ = -1;
  caretPos = static_cast<int>(cps.size());
  changed(cps);
}

void TField::clearAll() { setText(std::string()); }

void TField::setMaxTextLenght(int n) {
  maxTextLenght = n;
  if (length() > n) setText(text);
}

void TField::setIputType(int type) { inputType = type; }

bool TField::accepts(char32_t c) const {
  switch (inputType) {
    case INPUT_TYPE_NUMERIC: return c >= U'0' && c <= U'9';
    case INPUT_ALPHA_NUMBER_ONLY:
      return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    default:
      // One line of printable text: no control characters, nothing UTF-8 cannot carry.
      // Malformed input arrives here already replaced by U+FFFD.
      return !isControl(c) && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
  }
}

bool TField::insert(char32_t c) {
  // The filter comes before composition, so combining marks are refused in the digit and
  // ASCII-only types.
  if (!accepts(c)) return false;
  std::u32string cps = utf8::decode(text);
  caretPos = std::clamp(caretPos, 0, static_cast<int>(cps.size()));
  // Composing adds no character, so it is tried before the length check: a full field ending in
  // "a" still accepts an acute and ends in "á".
  if (caretPos > 0) {
    if (const char32_t composed = composeMark(cps[caretPos - 1], c)) {
      cps[caretPos - 1] = composed;
      changed(cps);
      return true;
    }
  }
  if (static_cast<int>(cps.size()) >= maxTextLenght) return false;
  cps.insert(cps.begin() + caretPos, c);
  ++caretPos;
  changed(cps);
  return true;
}

// Closes the multi-tap letter, so the next press of the same key inserts instead of replacing.
// With nothing pending it returns early and leaves the mode alone.
void TField::confirmPending() {
  if (lastKey_ < 0) return;
  lastKey_ = -1;
  if (mode == MODE_Abc) mode = MODE_abc;  // only the first letter is a capital
}

void TField::setFocus(bool focus) {
  Statics& s = S();
  isFocus = focus;
  if (focus) {
    // The previous field loses its flag here, which keeps a single field focused per instance.
    if (s.currentTField && s.currentTField != this) s.currentTField->isFocus = false;
    s.currentTField = this;
    owner_ = ClientInstance::current();
  } else if (s.currentTField == this) {
    s.currentTField = nullptr;
  }
}

void TField::setFocusWithKb(bool focus) {
  setFocus(focus);
  if (!focus) {
    ipKeyboard::forget(this);
    return;
  }
  const int type = inputType == INPUT_TYPE_NUMERIC    ? ipKeyboard::NUMBERIC
                   : inputType == INPUT_TYPE_PASSWORD ? ipKeyboard::PASS
                                                      : ipKeyboard::TEXT;
  // The callback holds this field's pointer, which is why losing focus here and the destructor
  // both call forget with it.
  ipKeyboard::openKeyBoard(hint.empty() ? title : hint, type, text,
                           [this](const std::string& typed) { setText(typed); }, this);
}

// Handles delete (-8), left (-3) and right (-4) before any character. Both moves confirm first,
// because multi-tap rewrites the character before the caret and would otherwise hit the wrong one.
// The result tells whether the key was used.
bool TField::keyPressed(int keyCode) {
  switch (keyCode) {
    case -8: clear(); return true;
    case -3:
      confirmPending();
      if (caretPos > 0) --caretPos;
      return true;
    case -4:
      confirmPending();
      if (caretPos < length()) ++caretPos;
      return true;
    default: break;
  }
  // Committed text takes this branch even without a qwerty keyboard; otherwise a "2" in it would
  // be read as the keypad key and give a letter.
  if (S().isQwerty || S().committing) return keyCode >= 32 && keyPressedAscii(keyCode);

  if (keyCode == '#') {
    confirmPending();
    mode = (mode + 1) % 4;
    return true;
  }
  if (keyCode < '0' || keyCode > '9') return false;
  const int digit = keyCode - '0';
  if (inputType == INPUT_TYPE_NUMERIC || mode == MODE_123) {
    confirmPending();
    insert(static_cast<char32_t>(keyCode));
    // The key counts as used even if the field is full and nothing was inserted.
    return true;
  }
  std::u32string choices;
  for (char32_t c : kKeypad[digit]) {
    const char32_t cased = mode == MODE_abc ? c : toUpper(c);
    // Filtering here keeps the cycle free of dead steps: in an ASCII-only field, key 2 offers a,
    // b, c and the digit but no accented forms.
    if (accepts(cased)) choices.push_back(cased);
  }
  if (choices.empty()) return true;
  const int64_t now = plat::nowMillis();
  // The same key within the time limit replaces the last letter: three quick presses of 2 give a,
  // b, then c. Nothing is added, so this works in a full field too.
  if (lastKey_ == digit && now - lastKeyTime_ < MAX_TIME_TO_CONFIRM_KEY && caretPos > 0) {
    indexOfKey_ = (indexOfKey_ + 1) % static_cast<int>(choices.size());
    std::u32string cps = utf8::decode(text);
    cps[caretPos - 1] = choices[indexOfKey_];
    lastKeyTime_ = now;
    changed(cps);
    return true;
  }
  confirmPending();
  // The letter becomes pending only if it went in. Otherwise a second press in a full field would
  // overwrite an older character.
  if (insert(choices[0])) {
    lastKey_ = digit;
    indexOfKey_ = 0;
    lastKeyTime_ = now;
  }
  return true;
}

// Takes any code point, not just ASCII. The character is inserted first because processTelex
// expects it just before the caret.
bool TField::keyPressedAscii(int codePoint) {
  confirmPending();
  if (codePoint < 0 || !insert(static_cast<char32_t>(codePoint))) return false;
  // Telex composes plain letters; text an input method already composed stays as it came.
  if (isTelex && inputType == INPUT_TYPE_ANY && !(S().committing && S().composed)) processTelex();
  return true;
}

bool TField::typeText(const std::string& utf8Text) {
  const std::u32string cps = utf8::decode(utf8Text);
  // One non-ASCII character marks the whole text as composed. In a Telex field, "vas" becomes
  // "vá", while "vàs" stays as it is.
  CommitScope scope(S(), hasNonAscii(cps));
  bool any = false;
  for (char32_t c : cps)
    if (!isControl(c)) any |= keyPressedAscii(static_cast<int>(c));
  return any;
}

bool TField::hasFocusedField() {
  const TField* f = S().currentTField;
  if (!f || !f->isFocus) return false;
  // A field tied to no screen counts as focused everywhere; a tied one only while its screen or
  // dialog is the current one.
  if (!f->shownWith_) return true;
  const auto& c = CanvasState::S();
  return f->shownWith_ == static_cast<const void*>(c.currentScreen) ||
         f->shownWith_ == static_cast<const void*>(c.currentDialog);
}

void TField::syncTextInput() { plat::setFieldTextInput(hasFocusedField()); }

// True means the event is used up. A character key is swallowed here so that it is not entered
// twice, while action keys and the paste chord go on to the caller.
bool TField::takeTyped(const plat::KeyEvent& e, const std::function<void(int)>& press) {
  const bool field = hasFocusedField();
  if (e.text.empty()) {
    // A character key while a field has focus: the same character arrives as committed text.
    return field && e.down && MyKeyMap::mapWithModifiers(e.key, e.mod) >= 32 &&
           !MyKeyMap::isPasteChord(e.key, e.mod);
  }
  // Text that arrives with no focused field is dropped, yet still reported as used.
  if (field) commitText(e.text, press);
  return true;
}

void TField::commitText(std::string_view utf8Text, const std::function<void(int)>& press) {
  const std::u32string cps = utf8::decode(utf8Text);
  // The flags hold only during this loop, so press must handle each character before it returns.
  CommitScope scope(S(), hasNonAscii(cps));
  for (char32_t c : cps)
    if (!isControl(c)) press(static_cast<int>(c));
}

void TField::clear() {
  // Resets the pending key without confirmPending, so the mode stays: after deleting a first
  // capital, the next letter is a capital again.
  lastKey_ = -1;
  if (caretPos <= 0) return;
  std::u32string cps = utf8::decode(text);
  if (caretPos > static_cast<int>(cps.size())) caretPos = static_cast<int>(cps.size());
  if (caretPos == 0) return;
  cps.erase(cps.begin() + caretPos - 1);
  --caretPos;
  changed(cps);
}

bool TField::pasteCurrentClipboard() {
  TField* f = S().currentTField;
  if (!f) return false;
  const std::string clip = plat::clipboardText();
  // Ends a pending letter first, or the next key press could replace the last pasted character.
  f->confirmPending();
  bool any = false;
  for (char32_t c : utf8::decode(clip)) {
    if (c == U'\r' || c == U'\n' || c == U'\t') c = U' ';  // one line
    // Skips Telex, so pasted text is not recomposed; the filter and length limit still apply.
    any |= f->insert(c);
  }
  return any;
}

// Looks at the text just before the caret, whose last character is the key just typed. Returns
// true only if it rewrote something; otherwise that key stays as an ordinary letter.
bool TField::processTelex() {
  std::u32string w = utf8::decode(text);
  const int caret = std::clamp(caretPos, 0, static_cast<int>(w.size()));
  if (caret == 0) return false;
  const char32_t last = w[caret - 1];

  if (auto t = kToneKeys.find(toLower(last)); t != std::u32string_view::npos) {
    const int tone = static_cast<int>(t) + 1;
    int begin = caret - 1;
    while (begin > 0 && isLetter(w[begin - 1])) --begin;
    // The tone key itself is left out of the word. For "toans" the word is "toan", the target is
    // the a, and dropping the s gives "toán".
    const int target = toneTarget(w, begin, caret - 1);
    if (target < 0) return false;  // no vowel: the key is a letter
    const Vowel v = findVowel(w[target]);
    // A repeated tone leaves the key as a letter: "á" then s gives "ás", while "á" then f gives
    // "à".
    if (v.tone == tone) return false;
    w[target] = vowelChar(v.row, tone, v.upper);
    w.erase(w.begin() + caret - 1);
    caretPos = caret - 1;
    changed(w);
    return true;
  }

  for (const TelexRule& rule : kTelexRules) {
    const int n = static_cast<int>(rule.from.size());
    if (caret < n) continue;
    bool match = true;
    // Compares without tone or case, so a word that already has its mark still matches.
    for (int i = 0; i < n && match; ++i) match = baseLetter(w[caret - n + i]) == rule.from[i];
    if (!match) continue;
    const char32_t first = w[caret - n];
    char32_t out = rule.to;
    const Vowel target = findVowel(out);
    const Vowel src = findVowel(first);
    const bool upper = isUpper(first);
    // Carries tone and case over from the first letter: "Áa" matches "aa" and becomes "Ấ".
    if (target.row >= 0) out = vowelChar(target.row, src.row >= 0 ? src.tone : 0, upper);
    else if (upper) out = toUpper(out);
    w.erase(w.begin() + caret - n, w.begin() + caret);
    w.insert(w.begin() + caret - n, out);
    // The n matched characters became one: with the caret at 5 and a two-letter rule, it moves to
    // 4.
    caretPos = caret - n + 1;
    changed(w);
    return true;
  }
  return false;
}

void TField::update() {
  // Uses the same limit as the check in keyPressed, so a press either continues the letter or
  // finds it due for closing.
  if (lastKey_ >= 0 && plat::nowMillis() - lastKeyTime_ >= MAX_TIME_TO_CONFIRM_KEY)
    confirmPending();
}

void TField::paint(mGraphics& g) {
  g.setColor(0xffffff);
  g.fillRect(x, y, width, height);
  g.setColor(isFocus ? 0xf0a000 : 0x7a7a7a);
  g.drawRect(x, y, width, height);

  const mFont::Statics& fonts = mFont::S();
  const mFont* font = fonts.tahoma_7 ? fonts.tahoma_7 : fonts.tahoma_7b_dark;
  if (!font) return;
  const int textY = y + (height - font->getHeight()) / 2;

  if (!title.empty()) font->drawString(g, title, x, y - font->getHeight() - 2, mFont::LEFT);

  const std::string& shown = inputType == INPUT_TYPE_PASSWORD ? passwordText : text;
  // The hint shows only in an empty field without focus, so it never sits under the caret.
  if (shown.empty() && !hint.empty() && !isFocus) {
    const mFont* grey = fonts.tahoma_7_grey ? fonts.tahoma_7_grey : font;
    grey->drawString(g, hint, x + 4, textY, mFont::LEFT);
  }

  // Keep the caret inside the box: scroll the text left when it runs past the right edge.
  const std::u32string cps = utf8::decode(shown);
  const int caret = std::clamp(caretPos, 0, static_cast<int>(cps.size()));
  // Measured on the shown text, so in a password field the caret follows the stars and not the
  // hidden letters.
  const int caretW = font->getWidth(utf8::encode(std::u32string_view(cps).substr(0, caret)));
  // The 8 is a margin of 4 on each side. At width 100, inner is 92; a caret at 120 scrolls the
  // text by 28 and is drawn at x + 96.
  const int inner = std::max(0, width - 8);
  const int scroll = std::max(0, caretW - inner);

  // The clip set before, restored after the text: getClipX.. report the camera, not the clip.
  struct SavedClip {
    int x, y, w, h, tx, ty;
    bool on;
  } const saved{g.clipX, g.clipY, g.clipW, g.clipH, g.clipTX, g.clipTY, g.isClip};
  g.setClip(x + 2, y + 1, std::max(0, width - 4), std::max(0, height - 2));
  if (!shown.empty()) font->drawString(g, shown, x + 4 - scroll, textY, mFont::LEFT);
  // The caret is on for one CARET_BLINK_MS interval and off for the next, by the clock and not by
  // frames.
  if (isFocus && (plat::nowMillis() / CARET_BLINK_MS) % 2 == 0) {
    g.setColor(0x000000);
    const int caretX = x + 4 + caretW - scroll;
    g.drawLine(caretX, y + 3, caretX, y + height - 4);
  }
  // Written back field by field so that whatever is painted next is clipped as before, including
  // the case of no clip at all.
  g.clipX = saved.x;
  g.clipY = saved.y;
  g.clipW = saved.w;
  g.clipH = saved.h;
  g.clipTX = saved.tx;
  g.clipTY = saved.ty;
  g.isClip = saved.on;

  // The mode label is shown only where keypad modes matter, so not on a qwerty keyboard or in a
  // numeric field.
  if (isFocus && !S().isQwerty && inputType != INPUT_TYPE_NUMERIC)
    font->drawString(g, modeNames[mode], x + width - 2, y - font->getHeight() - 2, mFont::RIGHT);
}

}  // namespace rs
