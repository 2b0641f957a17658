// Raw input as the platform delivers it, between two samplings by the active client
// instance. The backend's event pump (or injected input) fills it; the host's input sampling
// drains it once per GUI event. Coordinates are device pixels with y downwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rs::plat {

// A key as the layout names it, whatever the backend: a key that types a character is that
// character (lower case, unshifted; Unicode), the others are named below.
enum class Key : int32_t {
  Unknown = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = ' ',
  Hash = '#',
  Comma = ',',
  Minus = '-',
  Period = '.',
  Slash = '/',
  Equals = '=',
  At = '@',
  // Keys that type nothing.
  Named = 1 << 30,
  Up, Down, Left, Right,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  KpEnter, Kp0, Kp1, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9,
  Insert, Delete, Home, End, PageUp, PageDown,
  LShift, RShift, LCtrl, RCtrl, LAlt, RAlt, LGui, RGui, CapsLock,
};

// The key of a character: '0'..'9', 'a'..'z', signs.
constexpr Key charKey(char32_t c) { return static_cast<Key>(static_cast<int32_t>(c)); }
constexpr int32_t code(Key k) { return static_cast<int32_t>(k); }

// Modifier bits held with a key.
namespace mod {
inline constexpr uint16_t None = 0;
inline constexpr uint16_t LShift = 1 << 0, RShift = 1 << 1, Shift = LShift | RShift;
inline constexpr uint16_t LCtrl = 1 << 2, RCtrl = 1 << 3, Ctrl = LCtrl | RCtrl;
inline constexpr uint16_t LAlt = 1 << 4, RAlt = 1 << 5, Alt = LAlt | RAlt;
inline constexpr uint16_t LGui = 1 << 6, RGui = 1 << 7, Gui = LGui | RGui;  // Cmd, Windows
}  // namespace mod

struct KeyEvent {
  bool down = true;
  Key key = Key::Unknown;
  uint16_t mod = mod::None;  // modifiers held at the time
  // Committed text (UTF-8, as the platform gave it) instead of a key: kept in the key list
  // so that typing and editing keys stay in the order they were made.
  std::string text = {};
};

struct InputState {
  // Pointer (mouse or first touch).
  int pointerX = 0, pointerY = 0;
  bool pointerHeld = false;      // button 0 is down now
  bool pointerWentDown = false;  // went down since the last sampling
  bool pointerWentUp = false;    // went up since the last sampling
  bool pointerMoved = false;     // moved while held since the last sampling
  float wheel = 0;               // wheel axis accumulated since the last sampling
  std::vector<KeyEvent> keys;    // in arrival order, committed text included
  std::string text;              // all committed text input (UTF-8) since the last sampling

  // Forget the one-shot parts after a sampling.
  void consume() {
    pointerWentDown = pointerWentUp = pointerMoved = false;
    wheel = 0;
    keys.clear();
    text.clear();
  }
};

// The process's input state; only the frame thread touches it.
InputState& input();

// One input event in device terms, as every backend reports it.
struct InputEvent {
  enum class Kind : uint8_t { KeyDown, KeyUp, Text, PointerDown, PointerUp, PointerMove, Wheel };
  Kind kind = Kind::KeyDown;
  Key key = Key::Unknown;    // KeyDown, KeyUp
  uint16_t mod = mod::None;  // KeyDown, KeyUp
  int x = 0, y = 0;          // pointer events, device pixels
  float wheel = 0;           // Wheel: positive away from the user
  std::string text = {};     // Text: committed UTF-8
};

// The path of every input event once the backend has translated it: an open keyboard takes
// what it edits (typed text, Return, Escape, Backspace), the rest goes into input().
void deliverInput(const InputEvent& event);

}  // namespace rs::plat
