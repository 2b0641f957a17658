#include "ui/MyKeyMap.h"

namespace rs {

int MyKeyMap::map(SDL_Keycode k) {
  // SDL keycodes of letters, digits and these signs are their lower-case characters.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<int>(k);
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<int>(k);
  switch (k) {
    case SDLK_SPACE: return 32;
    case SDLK_MINUS: return 45;
    case SDLK_PERIOD: return 46;
    case SDLK_COMMA: return 44;
    case SDLK_AT: return 64;
    case SDLK_BACKSPACE: return -8;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return -5;
    case SDLK_UP: return -1;
    case SDLK_DOWN: return -2;
    case SDLK_LEFT: return -3;
    case SDLK_RIGHT: return -4;
    case SDLK_F1: return -21;
    case SDLK_F2: return -22;
    case SDLK_F3: return -23;
    case SDLK_EQUALS: return -25;
    case SDLK_TAB: return -26;
    default: return 0;
  }
}

int MyKeyMap::mapWithModifiers(SDL_Keycode k, uint16_t mod) {
  const int code = map(k);
  if ((mod & KMOD_SHIFT) == 0) return code;
  if (code == 45) return 95;
  if (code == 50) return 64;
  return code;
}

bool MyKeyMap::isPasteChord(SDL_Keycode k, uint16_t mod) {
  return k == SDLK_v && (mod & (KMOD_CTRL | KMOD_GUI)) != 0;
}

}  // namespace rs
