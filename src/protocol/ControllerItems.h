// The player's own items and the miscellany command: the bag (-36), the equipped items (-37)
// and read_opt (24). The bag and the equipped items are decoded with their wire layouts
// (wire/ItemMessages.h), then applied.
#pragma once

#include <cstdint>

namespace rs {

class Message;

class ItemMessages {
 public:
  // -36: the whole bag (kind 0) or one slot's quantity (kind 2).
  static void bag(Message& msg);
  // -37: the head and the equipped items (kind 0).
  static void body(Message& msg);
  // 24: int8 kind. 0: int16 hat id. 1: nothing. 2: int32 character id, int8 b, int16 banner
  // id. 3: int16 icon id (the water picture). 4: UTF server message line.
  static void readOpt(Message& msg);
};

}  // namespace rs
