/*
 * Judges attack reports and revivals and passes the results to the Arena. The attack handlers all
 * end in attack(), which checks targets until the skill's limit is filled, pays for the skill
 * once, shows the attack to the zone and then hurts each accepted target. Nothing is paid or sent
 * until at least one target has passed. The revival handlers work on a copy of the dead player's
 * state and hand it back only when the rule functions agree.
 */
#include "Fight.h"

#include <algorithm>

#include "wire/FightMessages.h"

namespace rs::combat {

namespace {

void addUnique(std::vector<int>& v, int x) {
  if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}

}  // namespace

Fight::Outcome Fight::handle(int connectionId, const req::SendPlayerAttackMobs& q, int64_t nowMs) {
  return attack(connectionId, q.mobId, q.summoned, {}, nowMs);
}
Fight::Outcome Fight::handle(int connectionId, const req::SendPlayerAttackChars& q, int64_t nowMs) {
  return attack(connectionId, {}, {}, q.charID, nowMs);
}
Fight::Outcome Fight::handle(int connectionId, const req::SendPlayerAttackBoth1& q, int64_t nowMs) {
  return attack(connectionId, q.mobId, {}, q.charID, nowMs);
}
Fight::Outcome Fight::handle(int connectionId, const req::SendPlayerAttackBoth2& q, int64_t nowMs) {
  return attack(connectionId, q.mobId, {}, q.charID, nowMs);
}

Fight::Outcome Fight::attack(int connectionId, const std::vector<int>& mobIds, const std::vector<int>& summoned,
                             const std::vector<int>& charIds, int64_t nowMs) {
  Outcome out;
  const std::optional<Arena::Player> p = arena_.player(connectionId);
  if (!p || !p->skill) {
    // No player on the connection also counts as AttackerDead; both refusals leave before any
    // target is looked up.
    out.refusal = !p ? Refusal::AttackerDead : Refusal::NotLearned;
    ++refused_;
    return out;
  }
  // The targets named, each once; a summoned monster is none of this world's. A skill hits at
  // most its level's number of targets: the first ones named.
  // Only the first kMostNamed of each list are looked at: no skill hits more, and a report
  // of thousands would otherwise cost the loop a quadratic pass.
  std::vector<int> mobs, chars;
  // i runs over both lists in step, and an id beyond the end of summoned counts as not summoned:
  // ids {4, 7, 4} with flags {0, 1} leave only 4.
  for (size_t i = 0; i < mobIds.size() && i < kMostNamed; ++i)
    if (i >= summoned.size() || summoned[i] == 0) addUnique(mobs, mobIds[i]);
  for (size_t i = 0; i < charIds.size() && i < kMostNamed; ++i) addUnique(chars, charIds[i]);
  const size_t most = p->level ? static_cast<size_t>(std::max<int>(1, p->level->maxFight)) : 1;

  struct Accepted {
    Target t;
    int index = 0;
  };
  std::vector<Accepted> accepted;
  std::optional<AttackCheck> first;
  const auto consider = [&](std::optional<Target> t, int index) {
    // Refused targets take no place, so the limit counts hits. Monsters are considered first: with
    // a limit of 3 and two monsters accepted, one character at most is hit.
    if (accepted.size() >= most) return;
    AttackCheck c = t ? check(p->attacker, *t, *p->skill, p->level, nowMs) : AttackCheck{Refusal::ElsewhereTarget, 0};
    // Keeps the very first refusal until a target passes, then that target's check, whose mpAfter
    // is what gets paid below.
    if (!first || (!first->ok() && c.ok())) first = c;
    if (c.ok()) accepted.push_back({*t, index});
  };
  for (int m : mobs) consider(arena_.monster(p->attacker.map, p->attacker.zone, m), m);
  for (int c : chars) consider(arena_.character(c), c);
  if (accepted.empty()) {
    out.refusal = first ? first->refusal : Refusal::ElsewhereTarget;
    ++refused_;
    return out;
  }

  const Attacker& a = p->attacker;
  arena_.paid(connectionId, first->mpAfter, nowMs);
  // level is null for a skill not learned, so this line relies on check() refusing every target in
  // that case.
  const auto animation = static_cast<uint8_t>(p->level->skillId);
  std::vector<int8_t> hitMobs;
  for (const Accepted& x : accepted)
    if (x.t.kind == Target::Mob) hitMobs.push_back(static_cast<int8_t>(x.index));
  if (!hitMobs.empty()) {
    const smsg::SkillOnMonsters m = attackOnMonsters(a.id, animation, hitMobs);
    arena_.sendZone(a.map, a.zone, connectionId, code(smsg::SkillOnMonsters::kCommand),
                    [&m](int32_t) { return m.encode(); });
  }
  for (const Accepted& x : accepted) {
    // Rolled anew for each target, so one attack can miss one and kill another.
    const Damage d = roll(a, x.t, *p->level, random_);
    if (x.t.kind == Target::Mob) {
      arena_.hurtMonster(a.map, a.zone, x.index, d, a.id, nowMs);
    } else {
      // Everyone sees the blow and its damage, the attacker too (in its own form).
      const smsg::SkillOnCharacters m = attackOnCharacter(a.id, animation, x.t.id, d, !d.miss && d.kills);
      arena_.sendZone(a.map, a.zone, -1, code(smsg::SkillOnCharacters::kCommand),
                      [&m](int32_t receiver) { return m.encode(receiver); });
      arena_.hurtCharacter(x.t.id, d, a.id, nowMs);
    }
    ++out.accepted;
  }
  return out;
}

ReviveRefusal Fight::handle(int connectionId, const req::WakeUpFromDead&, int64_t) {
  std::optional<Arena::Dead> d = arena_.dead(connectionId);
  if (!d) return ReviveRefusal::NotDead;
  const Revive r = wakeUp(d->life, d->gems);
  if (!r.ok()) return r.refusal;
  arena_.revived(connectionId, d->life, r.gemsAfter, false);
  arena_.send(connectionId, code(smsg::RevivedInPlace::kCommand), smsg::RevivedInPlace{}.encode());
  const smsg::OtherRevives m = combat::revived(d->charId, d->life, d->x, d->y);
  arena_.sendZone(d->map, d->zone, connectionId, code(smsg::OtherRevives::kCommand), [&m](int32_t) { return m.encode(); });
  return ReviveRefusal::None;
}

ReviveRefusal Fight::handle(int connectionId, const req::ReturnTownFromDead&, int64_t) {
  std::optional<Arena::Dead> d = arena_.dead(connectionId);
  if (!d) return ReviveRefusal::NotDead;
  const Revive r = returnToTown(d->life);
  if (!r.ok()) return r.refusal;
  // The trip home costs nothing, so the gems go back unchanged. With true the Arena moves the
  // player and sends the arrival, so no revival message goes out here.
  arena_.revived(connectionId, d->life, d->gems, true);
  return ReviveRefusal::None;
}

}  // namespace rs::combat
