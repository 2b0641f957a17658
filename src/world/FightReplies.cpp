/*
 * Turns the server's message about a skill without a target into a plan of plain values and
 * changes no character itself. planUntargeted chooses the kind of plan from the status and from
 * whether the player is meant; planNewPaint and planArea work out the details of two of those
 * kinds from the same message. The remaining functions answer small questions of facing and of
 * leaving a zone.
 */
#include "world/FightReplies.h"

#include <algorithm>

namespace rs::fight {

UntargetedPlan planUntargeted(const smsg::UntargetedSkill& m, bool isPlayer, bool inAir, int classId) {
  using S = smsg::UntargetedSkill;
  UntargetedPlan p;
  switch (m.status) {
    case S::kFreeze:
      p.freeze = m.animationId >= 42 && m.animationId <= 48;
      if (isPlayer) {
        p.kind = UntargetedPlan::RestoreSkill;
      } else {
        p.kind = UntargetedPlan::Play;
        p.form = inAir ? 1 : 0;
        p.delayFall = inAir ? 20 : 0;
      }
      break;
    case S::kChargeStart:
      if (!isPlayer) p.kind = UntargetedPlan::StartCharge;
      break;
    case S::kChargeEnd: p.kind = UntargetedPlan::EndCharge; break;
    case S::kChargeTimed:
      if (isPlayer) {
        p.kind = UntargetedPlan::ChargeClock;
        // The player's own clock gets 1000 less than the others' charge: a value of 3000 gives
        // 2000 here and 3000 below.
        p.seconds = m.value - 1000;
      } else {
        p.kind = UntargetedPlan::UseCharge;
        p.flying = classId == 1;
        p.afterCharge = true;
        p.seconds = m.value;
      }
      break;
    case S::kChargeStop: p.kind = UntargetedPlan::StopCharge; break;
    case S::kPlay:
      p.kind = UntargetedPlan::PlayUnchecked;
      p.sound = !isPlayer;
      break;
    case S::kChargeTimedSound:
      p.seconds = m.value;
      if (isPlayer) {
        p.kind = UntargetedPlan::ChargeClock;
      } else {
        p.kind = UntargetedPlan::UseCharge;
        p.flying = true;
        p.sound = true;
      }
      break;
    case S::kPlayOther:
      if (!isPlayer) p.kind = UntargetedPlan::PlayUnchecked;
      break;
    case S::kNewPaint: p.kind = UntargetedPlan::NewPaint; break;
    case S::kAreaPaint: p.kind = UntargetedPlan::AreaPaint; break;
    case S::kHide: p.kind = UntargetedPlan::Hide; break;
    case S::kShow: p.kind = UntargetedPlan::Show; break;
    // An unknown status leaves the plan as it was first made.
    default: break;
  }
  return p;
}

NewPaintPlan planNewPaint(const smsg::UntargetedSkill& m) {
  NewPaintPlan p;
  p.flying = m.fly != 0;
  // Any other value leaves dir unset, and playNewPaint then keeps the character's facing.
  if (m.dir == 1 || m.dir == -1) p.dir = m.dir;
  p.holdMs = std::max<int>(0, m.timeGong);
  return p;
}

AreaPlan planArea(const smsg::UntargetedSkill& m, int cx, int64_t now) {
  AreaPlan p;
  // A negative range or time counts as 0, so the mark never ends before now.
  p.mark = {m.x, m.y, std::clamp<int>(m.rangeDame, 0, kMaxAreaRange), now + std::max<int>(0, m.timeDame)};
  p.dir = cx <= m.x ? 1 : -1;
  for (const auto& o : m.points) p.victims.push_back({o.type == 0 ? Victim::Monster : Victim::Character, o.id});
  return p;
}

std::optional<int> faceTargets(int cx, std::span<const int> targetXs) {
  if (targetXs.empty()) return std::nullopt;
  // The last target decides: from 100, targets at 150 and 50 give -1.
  return cx <= targetXs.back() ? 1 : -1;
}

bool fleeZone(bool playerIsTarget, bool isAutoPlay, bool canAutoPlay, bool isChangeZone) {
  return playerIsTarget && isAutoPlay && canAutoPlay && !isChangeZone;
}

}  // namespace rs::fight
