// One exit of the current map: a rectangle of map pixels that leads elsewhere, its label
// (the linked map's name) and the label's command. The statics here are the player's use of
// the exits: standing in one (checked every frame from the character's own upkeep), its
// label's command (walking out, entering a door), and the labels the play screen draws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/ClientInstance.h"

namespace rs {

class Char;
class mGraphics;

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
  bool labelShown = false;  // the label is in sight (the play screen draws it)

  bool contains(int x, int y) const { return minX <= x && x <= maxX && minY <= y && y <= maxY; }

  // The label's command (kWalkOut or kEnter), as a tap on the label or the fire key gives it.
  void perform(int action) const;
  // The label's box in map pixels: x, y, w, h.
  void labelBox(int& x, int& y, int& w, int& h) const;

  // ---- the player and the exits ----
  // Whether the player stands in an exit it walks out through (no door).
  static bool isInWaypoint(const Char& me);
  // The door of the current map (offline or online) that holds the player and whose label
  // is shown; none during the first steps of the first task.
  static const Waypoint* isInEnterOfflinePoint(const Char& me);
  static const Waypoint* isInEnterOnlinePoint(const Char& me);
  // Every frame for the player, while no map change is pending: standing in an exit asks
  // the server for the linked map and locks the keys until it arrives. True when asked.
  static bool checkExit(Char& me);
  // Asks for the map behind the exit the player stands in (offline: the home maps).
  static void requestChange(Char& me, bool offline);
  // The up key: standing in a door (its label in sight) enters it. True when it did; the
  // keys are let go with the lock, so the same press does not also jump.
  static bool enterDoorUnder(Char& me);

  // Each frame: which labels are in sight, and the walk towards a label's exit.
  static void update();
  // The labels in sight, in map pixels.
  static void paintLabels(mGraphics& g);
  // A tap at map pixel (x, y) on a label performs it; true when one took it.
  static bool tapLabel(int x, int y);

  // The walk a label started: towards (x, y), then the command again on arrival.
  struct Walk {
    int x = 0, y = 0;
    int exit = -1;      // index in vGo
    int8_t then = 0;    // the command to perform on arrival, 0 none
    int frames = 0;     // given up after a while (a wall in the way)
  };
  struct Statics {
    std::optional<Walk> walk;
  };
  static Statics& S() { return per<Statics>(); }
};

}  // namespace rs
