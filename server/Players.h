// The players of the world as the others see them: who stands in which map and zone, their
// look, and the relaying of their arrival (-5), moves (-7) and leaving (-6) to everyone else
// of that map and zone. A player is seen from the moment its client shows the map, so its
// list of the others is not emptied by its own arrival.
//
// A map or zone change is leave() then enter() on the new place; shown() follows the client's
// report that it shows the map.
//
// Also the rule a reported move must keep: on the map, no further than a report can cover,
// not inside the ground, and not through a wall at the height the body passed.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Accounts.h"
#include "Connection.h"
#include "content/World.h"
#include "wire/CharacterMessages.h"
#include "wire/MapMessages.h"

namespace rs::world {

class Players {
 public:
  // Between two reports the client walks at most ~70 pixels (or flies ~96) plus a frame's
  // step, and drifts while it falls; a report further than this sideways, or higher than a
  // jump and a flight's report, did not happen.
  static constexpr int kMaxStepX = 240, kMaxRise = 160;
  // The body's half width and the height of its head above the feet, as the client has them.
  static constexpr int kHalfWidth = 11, kHeadHeight = 16;
  // Every character's fighting values while there are no levels: HP, ki, damage, critical
  // percent.
  static constexpr int64_t kHp = 100, kKi = 100, kDamage = 10;
  static constexpr int kCritical = 5;

  // Why a body at (x0, y0) cannot have reached (x1, y1) on `m`; empty when it can.
  static std::string refusal(const content::MapDef& m, int x0, int y0, int x1, int y1);
  // How the others draw `ch` standing at (x, y).
  static smsg::CharInfo lookOf(const Character& ch, int x, int y, int8_t cTypePk = 0);
  // The player's own statistics and money as its client gets them when it enters.
  static smsg::Statistics statisticsOf(const Character& ch);
  static smsg::Money moneyOf(const Character& ch);

  // The fighting mode every player enters with (the others are shown it).
  void setFightMode(int8_t mode) { fightMode_ = mode; }
  // The player on `c` stands in (map, zone) at (x, y); nobody sees it yet.
  void enter(Connection& c, const Character& ch, int map, int zone, int x, int y);
  // Its client shows the map: it and the others of its map and zone see each other.
  void shown(int connectionId);
  // Its position was accepted: the others see it move. Returns how many see it.
  size_t moved(int connectionId, int x, int y);
  // It leaves the world (or its map): the others see it go.
  void leave(int connectionId);
  // It changes map or zone: the old place's others see it go, and it is seen at the new place
  // once its client shows it.
  void moveTo(int connectionId, int map, int zone, int x, int y);

  // How many of the others see the player on `connectionId` (tests, logs).
  size_t watchers(int connectionId) const;

 private:
  struct Entry {
    Connection* connection = nullptr;  // valid until leave(): the server calls it before closing
    int32_t charID = 0;
    Character character;
    int map = 0, zone = 0, x = 0, y = 0;
    bool shown = false;
  };
  // The others shown in the same map and zone as `e`.
  template <class Fn>
  void forOthers(const Entry& e, Fn&& fn);

  std::map<int, Entry> entries_;  // by connection id
  int8_t fightMode_ = 0;
};

}  // namespace rs::world
