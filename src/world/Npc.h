// An NPC of the current map (GameScr's vNpc): a character with the fields the map arrival
// fills. Its dialogue, menus and drawing are the NPC model's.
#pragma once

#include <cstdint>

#include "world/Char.h"

namespace rs {

class Npc : public Char {
 public:
  int npcId = 0;  // its index in the arrival's list
  int templateId = 0;
  int8_t status = 0;
  int16_t avatar = 0;
  bool isHide = false, isFocus = false;
};

}  // namespace rs
