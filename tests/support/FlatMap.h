// A flat map for tests that walk and fight on one: 40 x 11 tiles of 24 pixels, ground along
// the bottom row.
#pragma once

#include <vector>

#include "world/TileMap.h"

namespace rs::test {

inline void layFlatMap() {
  TileMap::setGrid(40, 11, std::vector<int>(440, 0));
  for (int tx = 0; tx < 40; ++tx) TileMap::S().types[static_cast<size_t>(400 + tx)] = TileMap::T_TOP;
  TileMap::S().pxw = 960;
  TileMap::S().pxh = 264;
}

}  // namespace rs::test
