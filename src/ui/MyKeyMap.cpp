/*
 * Translates platform keys into the integer codes of the client: printable keys give their
 * character code, and control keys give negative numbers, which keeps the two groups apart.
 */
#include "ui/MyKeyMap.h"

namespace rs {

int MyKeyMap::map(plat::Key k) {
  using K = plat::Key;
  // Keys of letters, digits and these signs are their lower-case characters.
  const int32_t c = plat::code(k);
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return c;
  switch (k) {
    case K::Space: return 32;
    case K::Minus: return 45;
    case K::Period: return 46;
    case K::Comma: return 44;
    case K::At: return 64;
    case K::Backspace: return -8;
    case K::Return:
    case K::KpEnter: return -5;
    case K::Up: return -1;
    case K::Down: return -2;
    case K::Left: return -3;
    case K::Right: return -4;
    case K::F1: return -21;
    case K::F2: return -22;
    case K::F3: return -23;
    case K::Equals: return -25;
    case K::Tab: return -26;
    default: return 0;
  }
}

// Shift alters only two codes, 45 to 95 and 50 to 64. Letters keep their lower-case code, and an
// unused key still gives 0.
int MyKeyMap::mapWithModifiers(plat::Key k, uint16_t mod) {
  const int code = map(k);
  if ((mod & plat::mod::Shift) == 0) return code;
  if (code == 45) return 95;
  if (code == 50) return 64;
  return code;
}

bool MyKeyMap::isPasteChord(plat::Key k, uint16_t mod) {
  // Either modifier is enough, and further ones such as Shift do not prevent a match.
  return k == plat::charKey('v') && (mod & (plat::mod::Ctrl | plat::mod::Gui)) != 0;
}

}  // namespace rs
