/*
 * Picks who is hit and with which effect, then plays those effects. add starts or restarts an
 * entry, and each draw returns the sprites to paint while moving the entries on, so it should be
 * called once per frame.
 */
#include "world/HitEffects.h"

#include <algorithm>

namespace rs::fight {

namespace {

// Ids count from 1: with three entries, id 3 is efs[2], while 0 and 4 give null.
const EffectCharPaint* effectOf(int id, std::span<const EffectCharPaint> efs) {
  if (id < 1 || static_cast<size_t>(id) > efs.size()) return nullptr;
  const EffectCharPaint& e = efs[static_cast<size_t>(id - 1)];
  return e.arrEfInfo.empty() ? nullptr : &e;
}

}  // namespace

std::optional<Victim> playerVictim(std::optional<int32_t> charFocus, std::optional<Victim> mobFocus) {
  if (charFocus) return Victim{Victim::Character, *charFocus};
  return mobFocus;
}

std::vector<Victim> otherVictims(std::span<const int> attMobs, std::span<const int32_t> attChars) {
  std::vector<Victim> out;
  for (int i : attMobs) out.push_back({Victim::Monster, i});
  for (int32_t id : attChars) out.push_back({Victim::Character, id});
  return out;
}

// A dart's value counts even when it is 0; the drawn skill is not consulted then.
int hitEffectId(const SkillPaint* dartPaint, const SkillPaint* drawn) {
  if (dartPaint) return dartPaint->effectHappenOnMob;
  return drawn ? drawn->effectHappenOnMob : 0;
}

void HitEffects::add(const Victim& victim, int effectId, std::span<const EffectCharPaint> efs) {
  if (!effectOf(effectId, efs)) return;
  for (Running& r : running_)
    if (r.victim == victim) {
      // Replaced in place, so a restart works even with the list full.
      r = {victim, effectId, 0};
      return;
    }
  if (running_.size() < kMax) running_.push_back({victim, effectId, 0});
}

std::vector<HitEffects::Sprite> HitEffects::draw(const Locate& at, std::span<const EffectCharPaint> efs) {
  std::vector<Sprite> out;
  // The predicate also draws and advances; erase_if calls it once per entry, in order.
  std::erase_if(running_, [&](Running& r) {
    const EffectCharPaint* e = effectOf(r.effectId, efs);
    const std::optional<std::array<int, 2>> p = at(r.victim);
    // The index is checked again because a replaced table may hold fewer sub-frames.
    if (!e || !p || r.i >= e->arrEfInfo.size()) return true;
    const EffectInfoPaint& sub = e->arrEfInfo[r.i];
    out.push_back({sub.idImg, (*p)[0] + sub.dx, (*p)[1] + sub.dy});
    return ++r.i >= e->arrEfInfo.size();
  });
  return out;
}

}  // namespace rs::fight
