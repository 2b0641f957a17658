// A decoration: a template of the decoration table (-31), or one placed on the current map,
// which copies its template's picture, offsets and layer.
#pragma once

#include <cstdint>
#include <vector>

namespace rs {

struct BgItem {
  int id = 0;          // the template's id (its position in the table)
  int trans = 0;       // 0, or mGraphics::TRANS_MIRROR
  int16_t idImage = 0;
  int x = 0, y = 0;    // pixels: the tile it is placed at
  int dx = 0, dy = 0;  // where the picture's top-left lies from (x, y)
  int8_t layer = 0;    // 1 behind the tiles, 2 behind the figures, 3 in front
  std::vector<int> tileX, tileY;  // tiles the picture covers, as offsets from its tile
  int transX = 0, transY = 0;     // parallax offsets
};

}  // namespace rs
