// Desktop keys to the client's key codes (phone numbering plus a few desktop codes).
#pragma once

#include <cstdint>

#include "platform/Input.h"

namespace rs {

class MyKeyMap {
 public:
  // The client key code of a physical key; 0 for keys the client does not use.
  static int map(plat::Key k);
  // map() with the Shift rules of the input sampling: Shift+'-' types '_', Shift+'2' types '@'.
  static int mapWithModifiers(plat::Key k, uint16_t mod);
  // Ctrl+V or Cmd+V.
  static bool isPasteChord(plat::Key k, uint16_t mod);
};

}  // namespace rs
