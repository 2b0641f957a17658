// A monster of the current map (GameScr's vMob): built from the map arrival, then moved by
// its own state machine every frame (wandering, flying, landing, being thrown when it dies)
// and changed by the server's monster commands. The client never decides a fight: a hit,
// an attack or a death is what the server reported, animated here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/ClientInstance.h"
#include "ui/Image.h"
#include "wire/MapMessages.h"
#include "wire/MobMessages.h"
#include "world/FightClocks.h"

namespace rs {

class Char;
class mGraphics;
struct MobTemplate;

// A monster template's pictures (command 11): one picture cut into pieces, pieces into
// frames, and the animation lists the monster plays.
struct MobPictures {
  smsg::FrameSheet sheet;
  ImagePtr img;
  int width = 0, height = 0;  // the first frame's extent
  // Drawing frame `f` with its origin at (x, y), mirrored when `flip`. A missing piece is skipped.
  void paintFrame(mGraphics& g, int f, int x, int y, bool flip) const;
};

class Mob {
 public:
  // Movement types (MobTemplate.type).
  static constexpr int8_t TYPE_DUNG = 0, TYPE_DI = 1, TYPE_NHAY = 2, TYPE_LET = 3, TYPE_BAY = 4, TYPE_BAY_DAU = 5;
  // States: 0 and 1 count as dead.
  static constexpr int8_t MA_INHELL = 0, MA_DEADFLY = 1, MA_STANDWAIT = 2, MA_ATTACK = 3, MA_STANDFLY = 4,
                          MA_WALK = 5, MA_FALL = 6, MA_INJURE = 7;

  struct Statics {
    // Pictures by template id, as command 11 brought them; a template asked for once.
    std::map<int, MobPictures> pictures;
    std::vector<int> asked;
  };
  static Statics& S() { return per<Statics>(); }

  Mob() = default;
  // The i-th monster of a map arrival (the moving kinds spread out about their spawn).
  Mob(int mobId, const smsg::MapMob& m);
  virtual ~Mob() = default;  // the boss kinds are subclasses

  int mobId = 0;  // its index in vMob, the id the server uses
  int templateId = 0;
  int8_t sys = 0, level = 0, levelBoss = 0;
  bool isBoss = false, isMobMe = false;
  bool isDisable = false, isDontMove = false, isFire = false, isIce = false, isWind = false, isFreez = false;
  bool blindEff = false, sleepEff = false;
  fight::FreezeClock freeze;  // a freeze the server timed (-45): it ends by itself
  int holdEffID = 0;
  double hp = 0, maxHp = 0;
  int x = 0, y = 0, xFirst = 0, yFirst = 0;  // position and spawn point
  int xSd = 0, ySd = 0;                      // shadow
  int dir = 1, dirV = 1;
  int8_t status = MA_STANDWAIT;
  int p1 = 0, p2 = 0, p3 = 0;  // per-state counters
  int forceWait = 0;
  int w = 0, h = 0;
  int frame = 0, tick = 0;
  int typeSuperEff = 0;
  bool injureThenDie = false;
  int injureByDir = 1;  // cdir of the character whose hit killed it
  bool isBusyAttackSomeOne = false;
  bool isRemove = false;  // a finished summoned monster, dropped after the frame
  // Whom it attacks, by id (a character may leave the map meanwhile): the player, or a
  // character of vCharInMap.
  bool hasFocus = false, focusMe = false;
  int32_t focusCharId = 0;
  Char* focus() const;
  int64_t dame = 0, dameMp = 0;
  // The damage the attack's hit shows on the player (-11).
  int64_t hitHp = -1, hitMp = -1;
  int bodyImage = -1;  // a small image in place of the body (-112), -1 none
  int timeStatus = 0;
  // Animation lists (frame indexes of the template's sheet).
  std::vector<int> stand{0, 0, 0, 1, 1, 1}, move{2, 2, 3, 3}, moveFast{2, 3}, attack1{4, 4, 5, 5, 5},
      attack2{4, 5, 5, 5}, hurt{6};

  // The template (null when the tables do not have it).
  const MobTemplate* getTemplate() const;
  bool isDead() const { return status == MA_INHELL || status == MA_DEADFLY; }

  void update();
  void paint(mGraphics& g);
  // Every monster of vMob, then of vMobMe, in list order; a finished summoned one goes.
  static void updateAll();
  static void paintAll(mGraphics& g);
  // Asks the server for a template's pictures (command 11), once per template.
  static void requestPictures(int templateId);

  // Dying: thrown backwards and up, then lying still until the server brings it back.
  void startDie();
  // A hit: hurt frames for a moment.
  void setInjure();
  // Attacks `c` (the hit shows what the server sent).
  void setAttack(Char* c);

 private:
  int type() const;
  int speed() const;
  int rangeMove() const;
  void checkFrameTick(const std::vector<int>& list);
  bool held() const { return holdEffID != 0 || blindEff || sleepEff; }
  void updateDeadFly();
  void updateMobStandWait();
  void updateMobWalk();
  void updateStandFly();
  void updateFall();
  void updateInjure();
  void updateMobAttack();
  void finishDeath();
};

}  // namespace rs

namespace rs::MobEvents {

// The monster commands, decoded whole, applied to vMob. An index the map does not have
// changes nothing.
void dies(const smsg::MonsterDies& m);            // -12
void revives(const smsg::MonsterRevives& m);      // -13
void hit(const smsg::MonsterHit& m);              // -9
void attacksPlayer(const smsg::MonsterAttacksPlayer& m);  // -11
void attacksOther(const smsg::MonsterAttacksOther& m);    // -10
void hpBar(const smsg::MonsterHp& m);             // 45
void maxHp(const smsg::MonsterMaxHp& m);          // -84
void bossLevel(const smsg::MonsterBossLevel& m);  // -75
void bodyImage(const smsg::MonsterBodyImage& m);  // -112
// 81, 82, 85, 86, 87: the flag `which` points at.
void flag(uint8_t index, bool Mob::*which, bool on);
void leavesItem(const smsg::MonsterLeavesItem& m);  // 74
void graphics(const smsg::MonsterGraphics& m);      // 11

}  // namespace rs::MobEvents
