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

int64_t kiCost(const content::SkillKind& skill, const content::SkillLevel& level, int64_t mp, int64_t mpFull) {
  switch (skill.manaUseType) {
    case 1: return mpFull * level.manaUse / 100;
    case 2: return std::max<int64_t>(0, mp - 1);
    default: return level.manaUse;
  }
}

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
  if (std::abs(a.x - t.x) > level->dx + kReachSlack || std::abs(a.y - t.y) > level->dy + kReachSlack)
    return refuse(Refusal::OutOfReach);
  if (nowMs - a.lastUseMs < int64_t{level->coolDown} - kCoolDownGraceMs) return refuse(Refusal::CoolingDown);
  const int64_t cost = kiCost(skill, *level, a.mp, a.mpFull);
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
  amount = amount * (90 + random(21)) / 100;
  if (random(100) < a.critical) {
    d.crit = true;
    amount *= kCritMultiplier;
  }
  d.amount = std::max<int64_t>(1, amount - t.defence);
  d.kills = d.amount >= t.hp;
  return d;
}

}  // namespace rs::combat
