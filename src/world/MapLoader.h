// Putting a map on the screen from the server's messages, each decoded whole before this
// applies it: the arrival (-24) with its body, the grid of a map the client does not carry
// (-28/10), and the map finish that makes the play screen current and tells the server
// (finishLoadMap, -39).
//
// An arrival whose grid is neither cached nor built in asks the server for it and is kept;
// the grid's arrival applies the kept body. What the body lists beyond the player's place,
// the exits and the decorations goes to MapContents (world/MapContents.h).
#pragma once

#include <cstdint>

#include "wire/MapMessages.h"

namespace rs {

class MapLoader {
 public:
  // -24.
  static void arrive(smsg::MapInfo info);
  // -22: the map change begins; the old map's contents go.
  static void changeBegins();
  // -28/10. Ignored when no arrival waits for a grid.
  static void gridArrived(const smsg::MapGrid& grid);
  // The map body: the player's place, exits, monsters, NPCs, items, decorations, settings,
  // the background type, then the map finish with the arrival kind.
  static void applyBody(const smsg::MapBody& body);
  // The map finish (arrival 0 normal, 1 teleport, 2 appear).
  static void finish(int8_t arrival);
  // One exit of the body, or nothing when the map drops it (home maps, other races' homes,
  // the sky maps' low exits).
  static bool addWaypoint(const smsg::MapExit& e);
};

}  // namespace rs
