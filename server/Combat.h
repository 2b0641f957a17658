// Fighting on the server's authority: whether an attack a client reports may happen, and how
// much it hurts. Pure functions over small views of the attacker, the target and the skill
// level used, so that the players' and the monsters' code can fill them from their state;
// the random source is passed in, so every outcome can be replayed.
//
// What is checked, in this order (the first failure is the answer):
//   the attacker lives and stands on a map where fighting is allowed (not a home map);
//   the skill is an attack skill the attacker knows;
//   the target is on the attacker's map and zone and lives;
//   a character target may be fought by the fighting rules (wire/PkRules.h);
//   the target is within the skill's reach, give or take kReachSlack;
//   the skill's cool-down has run, give or take kCoolDownGraceMs;
//   the attacker has the ki the skill costs.
//
// The damage (roll), documented once:
//   1. a miss with kMissPercent chance: nothing more;
//   2. base = the attacker's damage × the level's damage percent / 100;
//   3. spread: base × (90 + 0..20) / 100;
//   4. a critical with the attacker's critical percent: × kCritMultiplier;
//   5. the target's defence is taken off; a hit that lands does at least 1.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "content/Content.h"
#include "wire/FightMessages.h"
#include "wire/PkRules.h"

namespace rs::combat {

inline constexpr int kReachSlack = 24;         // a tile: positions move between reports
inline constexpr int64_t kCoolDownGraceMs = 150;  // the hit lands some frames after the start
inline constexpr int kMissPercent = 5;
inline constexpr int kCritMultiplier = 2;
inline constexpr int64_t kNeverUsed = std::numeric_limits<int64_t>::min() / 2;

struct Attacker {
  int32_t id = 0;
  int map = 0, zone = 0;
  int x = 0, y = 0;
  int64_t hp = 0, mp = 0, mpFull = 0;
  pk::Side pk;
  int64_t damage = 0;    // full damage
  int critical = 0;      // percent
  int64_t lastUseMs = kNeverUsed;  // of the skill used
};

struct Target {
  enum Kind : uint8_t { Mob, Char };
  Kind kind = Mob;
  int32_t id = 0;
  int map = 0, zone = 0;
  int x = 0, y = 0;
  int64_t hp = 0;
  int64_t defence = 0;
  pk::Side pk;  // characters only
  // Across, where a client may show the target: a monster wanders on each client's own
  // clock, so it may stand anywhere it can wander to there. Empty (wanderTo < wanderFrom):
  // at x only.
  int wanderFrom = 0, wanderTo = -1;
};

enum class Refusal : uint8_t {
  None,
  AttackerDead,
  NoFightMap,
  NotAnAttack,
  NotLearned,
  ElsewhereTarget,
  TargetDead,
  PkForbidden,
  OutOfReach,
  CoolingDown,
  NotEnoughKi,
};
const char* nameOf(Refusal r);

struct AttackCheck {
  Refusal refusal = Refusal::None;
  int64_t mpAfter = 0;  // when accepted: the attacker's ki once the skill is paid
  bool ok() const { return refusal == Refusal::None; }
};

// Maps where nobody fights: the home maps and the creation screen's.
bool isNoFightMap(int map);

// The ki a skill level costs (manaUseType 0 points, 1 percent of the full ki, 2 all but 1).
int64_t kiCost(const content::SkillKind& skill, const content::SkillLevel& level, int64_t mp, int64_t mpFull);

// `level` is the attacker's level of `skill`, or null when it does not know it.
AttackCheck check(const Attacker& a, const Target& t, const content::SkillKind& skill, const content::SkillLevel* level,
                  int64_t nowMs);

// 0..n-1.
using Roll = std::function<int(int n)>;

struct Damage {
  int64_t amount = 0;
  bool miss = false;
  bool crit = false;
  bool kills = false;  // the target's HP does not cover it
  bool operator==(const Damage&) const = default;
};
Damage roll(const Attacker& a, const Target& t, const content::SkillLevel& level, const Roll& random);
// A blow without a skill (a monster's): the attacker's damage at 100 percent.
content::SkillLevel plainBlow();
// A monster's damage while the content gives monsters none of their own: a twentieth of its
// full HP, at least 1 (a monster of 100 HP hits for 5 before the spread).
int64_t monsterDamage(int64_t maxHp);

// ---- a player's life ----
// Killed at 0 HP; revived either in place (wakeUpFromDead, for kWakeUpGems gems) or at home
// (returnTownFromDead, free), both with full HP and ki.
inline constexpr int32_t kWakeUpGems = 1;

struct Life {
  int64_t hp = 0, hpFull = 0, mp = 0, mpFull = 0;
  bool dead = false;
};
// Takes the damage (HP never below 0); true when this blow killed.
bool takeDamage(Life& l, const Damage& d);

enum class ReviveRefusal : uint8_t { None, NotDead, NoGems };
struct Revive {
  ReviveRefusal refusal = ReviveRefusal::None;
  int32_t gemsAfter = 0;
  bool ok() const { return refusal == ReviveRefusal::None; }
};
Revive wakeUp(Life& l, int32_t gems);
Revive returnToTown(Life& l);

// ---- the messages a fight sends (wire/FightMessages.h) ----
// A character's attack on a character, with the damage for that target: to everyone in the
// zone, each encoded for its receiver (SkillOnCharacters::encode(receiverId)).
smsg::SkillOnCharacters attackOnCharacter(int32_t attackerId, uint8_t animationId, int32_t targetId, const Damage& d,
                                          bool died);
// A character's attack on monsters: to everyone in the zone but the attacker (its own
// animation already plays); the monsters' HP goes out with the monsters' messages.
smsg::SkillOnMonsters attackOnMonsters(int32_t attackerId, uint8_t animationId, std::vector<int8_t> mobIndexes);
// To the player that died: where its body lands.
smsg::Died died(int8_t cPk, int x, int y, int64_t power);
// To the others when a player wakes up in place.
smsg::OtherRevives revived(int32_t charId, const Life& l, int x, int y);

}  // namespace rs::combat
