// One-line text field: phone-keypad multi-tap, full keyboard characters, clipboard paste,
// the clear key and optional Telex typing of Vietnamese. Text is UTF-8; the caret counts
// code points.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Input.h"

namespace rs {

class ClientInstance;
class Command;
class Dialog;
class mScreen;
class mGraphics;

class TField {
 public:
  static constexpr int INPUT_TYPE_ANY = 0, INPUT_TYPE_NUMERIC = 1, INPUT_TYPE_PASSWORD = 2,
                       INPUT_ALPHA_NUMBER_ONLY = 3;
  // A multi-tap letter is confirmed when its key is not tapped again within this time.
  static constexpr int64_t MAX_TIME_TO_CONFIRM_KEY = 700;
  static constexpr int CARET_BLINK_MS = 500;
  // Case modes of the keypad, cycled by key 11 ('#').
  static constexpr int MODE_abc = 0, MODE_Abc = 1, MODE_ABC = 2, MODE_123 = 3;
  static constexpr const char* modeNames[4] = {"abc", "Abc", "ABC", "123"};

  struct Statics {
    TField* currentTField = nullptr;  // the focused field
    bool isQwerty = true;             // a full keyboard: printable codes are characters
    // While committed text travels the key path: its code points are characters even on a
    // keypad, and `composed` (it held non-ASCII text) keeps Telex off it.
    bool committing = false;
    bool composed = false;
  };
  static Statics& S();

  TField() = default;
  TField(int x, int y, int width, int height);
  ~TField();
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  // --- text ---
  const std::string& getText() const { return text; }
  void setText(const std::string& t);  // clipped to maxTextLenght, caret to the end
  void clearAll();
  void setMaxTextLenght(int n);
  void setIputType(int type);
  int length() const;

  // --- focus ---
  // The screen or dialog the field sits on: its focus counts only while that one is shown,
  // so a field left focused on a screen switched away from stops taking the keys.
  void setShownWith(const mScreen* screen) { shownWith_ = screen; }
  void setShownWith(const Dialog* dialog) { shownWith_ = dialog; }
  bool isFocused() const { return isFocus; }
  void setFocus(bool focus);
  // Focus and open the device keyboard; what it delivers replaces the text.
  void setFocusWithKb(bool focus);

  // --- input ---
  // A key code from the canvas (phone keys, desktop codes, printable characters). True when used.
  bool keyPressed(int keyCode);
  // One typed character (a code point) from a full keyboard.
  bool keyPressedAscii(int codePoint);
  // Committed text (UTF-8) into this field: all-ASCII text counts as letters typed one by one
  // (Telex applies); text with anything else is inserted as the input method composed it.
  // Malformed bytes become U+FFFD, control characters are dropped.
  bool typeText(const std::string& utf8);

  // A focused field of the current instance takes committed text; text input runs then.
  static bool hasFocusedField();
  // Starts or stops the platform's text input to match; once per input sampling.
  static void syncTextInput();
  // One entry of the sampled key list, before it becomes key codes. While a field has focus,
  // committed text goes down the key path (`press`: dialog, screen, its field) code point by
  // code point, and character keys are dropped since their characters come as text; without
  // one, text is dropped. True when the entry was handled here.
  static bool takeTyped(const plat::KeyEvent& e, const std::function<void(int)>& press);
  static void commitText(std::string_view utf8, const std::function<void(int)>& press);
  // The clear key: delete the character before the caret.
  void clear();
  // Paste the clipboard into the focused field of the current instance.
  static bool pasteCurrentClipboard();
  // Apply the Telex rules to the letters just typed before the caret. True when it changed.
  bool processTelex();

  // Per frame: confirms a pending multi-tap letter after MAX_TIME_TO_CONFIRM_KEY.
  void update();
  void paint(mGraphics& g);

  // --- fields ---
  int x = 0, y = 0, width = 0, height = 0;
  std::string text;          // UTF-8; use setText to change it from outside
  std::string passwordText;  // the masked form shown for INPUT_TYPE_PASSWORD
  int caretPos = 0;          // in code points
  int maxTextLenght = 500;
  int inputType = INPUT_TYPE_ANY;
  int mode = MODE_abc;
  Command* cmdClear = nullptr;  // not owned
  Command* cmdDone = nullptr;   // not owned
  std::string title;            // label above or beside the box
  std::string hint;             // shown inside while empty
  bool isFocus = false;
  bool isTelex = false;  // Vietnamese Telex on this field (only for INPUT_TYPE_ANY)

 private:
  const void* shownWith_ = nullptr;  // nullptr: counts wherever it is
  void changed(const std::u32string& cps);
  bool insert(char32_t c);
  bool accepts(char32_t c) const;
  void confirmPending();

  int lastKey_ = -1;        // multi-tap key being cycled, -1 when none
  int indexOfKey_ = 0;      // position in that key's table
  int64_t lastKeyTime_ = 0;
  ClientInstance* owner_ = nullptr;  // instance whose currentTField may point here
};

}  // namespace rs
