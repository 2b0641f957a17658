// Desktop keys to the client's key codes (phone numbering plus a few desktop codes).
#pragma once

#include <SDL.h>

#include <cstdint>

namespace rs {

class MyKeyMap {
 public:
  // The client key code of a physical key; 0 for keys the client does not use.
  static int map(SDL_Keycode k);
  // map() with the Shift rules of the input sampling: Shift+'-' types '_', Shift+'2' types '@'.
  static int mapWithModifiers(SDL_Keycode k, uint16_t mod);
  // Ctrl+V or Cmd+V.
  static bool isPasteChord(SDL_Keycode k, uint16_t mod);
};

}  // namespace rs
