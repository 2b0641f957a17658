// Raw input as the platform delivers it, between two samplings by the active client
// instance. The window's event pump (or the test driver) fills it; the host's input sampling
// drains it once per GUI event. Coordinates are device pixels with y downwards.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rs::plat {

struct KeyEvent {
  bool down = true;
  SDL_Keycode key = SDLK_UNKNOWN;  // layout-dependent key
  uint16_t mod = KMOD_NONE;        // modifiers held at the time (KMOD_SHIFT, KMOD_CTRL, KMOD_GUI)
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

}  // namespace rs::plat
