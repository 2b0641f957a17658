// An item lying on the ground of the current map (GameScr's vItemMap): what the map arrival
// and the drop commands fill. Its flight, pick-up and drawing are the ground items' model's.
#pragma once

#include <cstdint>

namespace rs {

class ItemMap {
 public:
  static constexpr int32_t kAnyone = -1, kAuraOwner = -2;

  int itemMapID = 0;       // the server's id
  int itemTemplateID = 0;
  int32_t playerId = kAnyone;  // owner
  int x = 0, y = 0, xEnd = 0, yEnd = 0;
  int vx = 0, vy = 0;
  int8_t status = 1;  // <= 0 waiting before its hop, 1 resting or falling, 2 flying to a picker
  int rO = 0;         // an aura item's radius
};

}  // namespace rs
