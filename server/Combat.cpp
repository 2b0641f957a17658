/*
 * Decides whether an attack may happen, how much it hurts and what it leaves of a life, and builds
 * the messages that report it. The usual path is check, then roll, then takeDamage; wakeUp and
 * returnToTown undo a death. The rules keep no state of their own: time, randomness and both
 * fighters are passed in, and only the functions taking a Life by reference change anything.
 */
#include "Combat.h"

#include <algorithm>
#include <cstdlib>

namespace rs::combat {

const char* nameOf(Refusal r) {
  switch (r) {
    case Refusal::None: return "none";
    case Refusal::AttackerDead: return "attacker dead";
    case Refusal::NoFightMap: return "no fighting on this map";
    case Refusal::NotAnAttack: return "not an attack skill";
    case Refusal::NotLearned: return "skill not learned";
    case Refusal::ElsewhereTarget: return "target elsewhere";
    case Refusal::TargetDead: return "target dead";
    case Refusal::PkForbidden: return "target may not be fought";
    case Refusal::OutOfReach: return "out of reach";
    case Refusal::CoolingDown: return "cooling down";
    case Refusal::NotEnoughKi: return "not enough ki";
  }
  return "?";
}

bool isNoFightMap(int map) {
  static constexpr int kNoFight[] = {21, 22, 23, 39, 40, 41};
  return std::find(std::begin(kNoFight), std::end(kNoFight), map) != std::end(kNoFight);
}

// Type 1 costs a percentage of the full ki (10 of 250 is 25), type 2 all but one point (80 costs
// 79), and other types a flat amount.
int64_t kiCost(const content::SkillKind& skill, const content::SkillLevel& level, int64_t mp, int64_t mpFull) {
  switch (skill.manaUseType) {
    case 1: return mpFull * level.manaUse / 100;
    case 2: return std::max<int64_t>(0, mp - 1);
    default: return level.manaUse;
  }
}

// The first failed test names the refusal, so the order decides what is reported. The null test on
// `level` must stay ahead of the reach and cooldown tests, which read it.
AttackCheck check(const Attacker& a, const Target& t, const content::SkillKind& skill, const content::SkillLevel* level,
                  int64_t nowMs) {
  const auto refuse = [](Refusal r) { return AttackCheck{r, 0}; };
  if (a.hp <= 0) return refuse(Refusal::AttackerDead);
  if (isNoFightMap(a.map)) return refuse(Refusal::NoFightMap);
  if (skill.type != 1) return refuse(Refusal::NotAnAttack);
  if (!level || level->point < 1) return refuse(Refusal::NotLearned);
  if (t.map != a.map || t.zone != a.zone) return refuse(Refusal::ElsewhereTarget);
  if (t.hp <= 0) return refuse(Refusal::TargetDead);
  if (t.kind == Target::Char && (t.id == a.id || !pk::mayAttack(a.pk, t.pk, a.map))) return refuse(Refusal::PkForbidden);
  // Across, the reach runs to the nearest place a client may show the target at.
  const int nearX = t.wanderTo < t.wanderFrom ? t.x : std::clamp(a.x, std::min(t.x, t.wanderFrom), std::max(t.x, t.wanderTo));
  // With an attacker at x 200 and a target at 300 wandering 250 to 400, nearX is 250 and the
  // distance 50. A wanderTo below wanderFrom means no range, and the target's own x counts.
  if (std::abs(a.x - nearX) > level->dx + kReachSlack || std::abs(a.y - t.y) > level->dy + kReachSlack)
    return refuse(Refusal::OutOfReach);
  if (nowMs - a.lastUseMs < int64_t{level->coolDown} - kCoolDownGraceMs) return refuse(Refusal::CoolingDown);
  const int64_t cost = kiCost(skill, *level, a.mp, a.mpFull);
  // At 0 ki a type 2 skill costs 0 and would pass the first comparison, hence the extra test.
  if (a.mp < cost || (skill.manaUseType == 2 && a.mp < 1)) return refuse(Refusal::NotEnoughKi);
  return {Refusal::None, a.mp - cost};
}

Damage roll(const Attacker& a, const Target& t, const content::SkillLevel& level, const Roll& random) {
  Damage d;
  if (random(100) < kMissPercent) {
    d.miss = true;
    return d;
  }
  int64_t amount = a.damage * level.damage / 100;
  // Scales by 90 to 110 percent, with draws from 0 to 20: 300 with a draw of 15 becomes 315.
  amount = amount * (90 + random(21)) / 100;
  if (random(100) < a.critical) {
    d.crit = true;
    amount *= kCritMultiplier;
  }
  // Defence comes off after the critical multiplier, and a hit always takes at least 1.
  d.amount = std::max<int64_t>(1, amount - t.defence);
  d.kills = d.amount >= t.hp;
  return d;
}

// Point 1 lets it pass as learned in check, and 100 percent leaves the attacker's damage unscaled.
content::SkillLevel plainBlow() {
  content::SkillLevel l;
  l.point = 1;
  l.damage = 100;
  return l;
}

int64_t monsterDamage(int64_t maxHp) { return std::max<int64_t>(1, maxHp / 20); }

// True only for the blow that kills. Hitting the dead returns false, so a death is reported once.
bool takeDamage(Life& l, const Damage& d) {
  if (l.dead || d.miss) return false;
  l.hp = std::max<int64_t>(0, l.hp - d.amount);
  l.dead = l.hp == 0;
  return l.dead;
}

namespace {
void refill(Life& l) {
  l.dead = false;
  l.hp = l.hpFull;
  l.mp = l.mpFull;
}
}  // namespace

Revive wakeUp(Life& l, int32_t gems) {
  // Both refusals come before the refill and hand the gems back unchanged.
  if (!l.dead) return {ReviveRefusal::NotDead, gems};
  if (gems < kWakeUpGems) return {ReviveRefusal::NoGems, gems};
  refill(l);
  return {ReviveRefusal::None, gems - kWakeUpGems};
}

Revive returnToTown(Life& l) {
  if (!l.dead) return {ReviveRefusal::NotDead, 0};
  refill(l);
  return {};
}

smsg::SkillOnCharacters attackOnCharacter(int32_t attackerId, uint8_t animationId, int32_t targetId, const Damage& d,
                                          bool isDie) {
  smsg::SkillOnCharacters m;
  m.attackerId = attackerId;
  m.animationId = animationId;
  m.targets = {targetId};
  m.damage = smsg::CharacterDamage{0, d.miss ? 0 : d.amount, isDie, d.crit};
  return m;
}

smsg::SkillOnMonsters attackOnMonsters(int32_t attackerId, uint8_t animationId, std::vector<int8_t> mobIndexes) {
  smsg::SkillOnMonsters m;
  m.charId = attackerId;
  m.animationId = animationId;
  m.mobs = std::move(mobIndexes);
  return m;
}

smsg::Died died(int8_t cPk, int x, int y, int64_t power) {
  // Coordinates must fit in 16 bits, as the casts drop anything above.
  return {cPk, static_cast<int16_t>(x), static_cast<int16_t>(y), power};
}

smsg::OtherRevives revived(int32_t charId, const Life& l, int x, int y) {
  return {charId, l.hp, static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

}  // namespace rs::combat
