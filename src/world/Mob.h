// A monster of the current map (GameScr's vMob): the fields the map arrival and the monster
// commands fill. Its movement, states and drawing are the monster model's.
#pragma once

#include <cstdint>

namespace rs {

class Mob {
 public:
  // Movement types (MobTemplate.type).
  static constexpr int8_t TYPE_DUNG = 0, TYPE_DI = 1, TYPE_NHAY = 2, TYPE_LET = 3, TYPE_BAY = 4, TYPE_BAY_DAU = 5;
  // States: 0 and 1 count as dead.
  static constexpr int8_t MA_INHELL = 0, MA_DEADFLY = 1, MA_STANDWAIT = 2, MA_ATTACK = 3, MA_STANDFLY = 4,
                          MA_WALK = 5, MA_FALL = 6, MA_INJURE = 7;

  virtual ~Mob() = default;  // the boss kinds are subclasses

  int mobId = 0;  // its index in vMob, the id the server uses
  int templateId = 0;
  int8_t sys = 0, level = 0, levelBoss = 0;
  bool isBoss = false, isMobMe = false;
  bool isDisable = false, isDontMove = false, isFire = false, isIce = false, isWind = false;
  double hp = 0, maxHp = 0;
  int x = 0, y = 0, xFirst = 0, yFirst = 0;  // position and spawn point
  int xSd = 0, ySd = 0;                      // shadow
  int dir = 1;
  int8_t status = MA_STANDWAIT;
  int w = 0, h = 0;
};

}  // namespace rs
