// One exit of the current map: a rectangle of map pixels that leads elsewhere, and where its
// label goes. The label pop-up itself and the exit's command (walking out, entering) belong
// to the play screen's exit handling; this is the data they work from.
#pragma once

#include <cstdint>
#include <string>

namespace rs {

struct Waypoint {
  // The label's command: walk out through a side exit, or enter a door.
  enum Command : int8_t { kWalkOut = 1, kEnter = 2 };

  int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;  // pixels, inclusive
  bool isEnter = false;    // taken by pressing up or tapping, such as a door
  bool isOffline = false;  // leads to a map handled without the server
  std::string name;        // the label: the linked map's name
  // The label: at (labelX, labelY), centred on labelX when labelCentred, else starting there.
  int labelX = 0, labelY = 0;
  bool labelCentred = false;
  int8_t command = kWalkOut;

  bool contains(int x, int y) const { return minX <= x && x <= maxX && minY <= y && y <= maxY; }
};

}  // namespace rs
