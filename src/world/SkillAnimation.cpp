/*
 * Decides whether an attack may start and what it costs, then plays its animation frame by frame.
 * startAttack only computes a result for the caller to apply. A SkillAnimation is set going by
 * start(); after that update() fires each frame's effects, projectile and hit, while draw() yields
 * the sprites and moves the frame index on, so both must keep being called for the animation to
 * end. Cooldowns, dart origins, the view test and the death throw are separate helpers.
 */
#include "world/SkillAnimation.h"

#include <algorithm>
#include <cstdlib>

namespace rs::fight {

// ---- animation choice ----

AnimationChoice chooseAnimation(int id, bool transformed) {
  // Tested first, so id 165 gives 106 whether transformed or not. The next two ranges both land on
  // 63 to 69 and differ in the flag: 130 gives 65 with the first, 110 gives 66 with the second.
  if ((transformed && id >= 35 && id <= 41) || id == 165) return {106, false, false};
  if (id >= 128 && id <= 134) return {id - 65, true, false};
  if (id >= 107 && id <= 113) return {id - 44, false, true};
  return {id, false, false};
}

int drawnVariant(int id, bool transformed, const Random& random, const std::function<bool(int)>& exists) {
  // Rolls of 0 and 1 both give 0 and high ones stop at 6, so a variant stays within its group of
  // seven. The bound passed in grows with the id: id 16 rolls with 6, and a roll of 5 draws 14 + 4
  // = 18.
  const auto r = [&](int a) { return std::min(std::max(random(0, a) - 1, 0), 6); };
  int v = id;
  if (id >= 0 && id <= 6) {
    v = r(id + 4);
  } else if (id >= 14 && id <= 20) {
    v = 14 + r(id - 10);
  } else if ((id >= 28 && id <= 34) || id == 164) {
    v = transformed ? 105 : 28 + r(id - 24);
  } else if (id >= 63 && id <= 69) {
    v = 63 + r(id - 59);
  } else if (id >= 107 && id <= 109) {
    v = 107 + r(id - 103);
  }
  // A world without that variant's paint draws the animation as it is.
  if (v != id && exists && !exists(v)) return id;
  return v;
}

// ---- starting ----

StartResult startAttack(const StartInput& in) {
  StartResult out;
  if (in.stone || in.offlineMap) return out;
  if (in.templateId == 9 && in.cHP <= in.cHPFull / 10) return out;
  // Filled in before the refusals below, so the caller must read it even when the attack does not
  // start.
  out.stopCharge = (in.hasMobFocus && in.mobFocusDeadOrDying) || (in.hasCharFocus && in.charFocusDeadOrDying) ||
                   (!in.hasMobFocus && !in.hasCharFocus);
  if (in.templateId == 23 && in.anyHeld) return out;
  if (in.asleepOrBlind || in.dartFlying || (in.buffToPlayer && !in.hasCharFocus)) return out;
  if (in.now - in.lastTimeUseThisSkill < in.coolDown) {
    out.outcome = StartResult::CoolDown;
    return out;
  }
  out.outcome = StartResult::Started;
  out.lastTimeUseThisSkill = in.now;
  // Type 2 leaves 1 point, type 1 takes a percentage of the full mana, others a flat amount, never
  // going below 0. With 2000 full and a use of 15, type 1 costs 300; a character with 250 left
  // ends at 0 and still attacks.
  out.cMP = in.manaUseType == 2 ? 1 : std::max<int64_t>(0, in.cMP - (in.manaUseType == 1 ? in.cMPFull * in.manaUse / 100 : in.manaUse));
  out.cStamina = in.cStamina - 1;
  switch (in.templateId) {
    case 6:
      out.notFocusStatus = 0;
      out.isUseFreez = true;
      break;
    case 8:
      // Each use flips the charge: the first starts it with status 1, the next ends it with status
      // 3.
      out.notFocusStatus = in.isCharge ? 3 : 1;
      out.isCharge = !in.isCharge;
      break;
    case 12: out.notFocusStatus = 8; break;
    case 13:
      out.animates = false;
      if (in.isMonkey) {
        out.resetAuto = true;
      } else if (!in.isCreateDark) {
        out.notFocusStatus = 6;
        out.waitMonkey = true;
      }
      break;
    case 14:
      out.notFocusStatus = 7;
      out.startCharge = true;
      break;
    case 19:
      out.notFocusStatus = 9;
      out.animates = false;
      break;
    case 21:
      out.notFocusStatus = 10;
      out.animates = false;
      break;
    default: break;
  }
  return out;
}

bool cooledDown(const Skill& s, int64_t now) { return now - s.lastTimeUseThisSkill >= s.coolDown; }

void applyCooldowns(std::span<Skill> skills, const smsg::SkillCooldowns& m, int64_t now) {
  // Moves the last use back so that the normal check ends at the right time. With a cooldown of
  // 5000, 2000 remaining and now at 100000, the last use becomes 97000 and the skill is ready at
  // 102000. A remainder longer than the cooldown is ignored.
  for (const auto& e : m.entries)
    for (Skill& s : skills)
      if (s.skillId == e.skillId && s.coolDown >= e.remainingMs) s.lastTimeUseThisSkill = now - (s.coolDown - e.remainingMs);
}

std::array<int, 2> dartStart(int cx, int cy, int cdir, int adx, int ady, int targetX, int targetY, bool halfBody) {
  int e = 0;
  // Shifts the start only for steep shots, where the target is at most four times as far across as
  // up or down: 40 across and 10 down shifts by 3, 50 across does not.
  if (std::abs(targetX - cx) <= 4 * std::abs(targetY - cy)) e = halfBody ? -20 : (targetY >= cy ? 3 : -3);
  return {cx + cdir * (adx - 10), cy + ady + e};
}

// ---- the frames ----

void SkillAnimation::start(const SkillPaint& paint, const SkillPaint& drawn, int sType) {
  // Only pointers are kept, so both paints must outlive the animation.
  paint_ = &paint;
  drawn_ = &drawn;
  sType_ = sType;
  index_ = 0;
  // No frame has been started yet, so the first update starts frame 0.
  startedIndex_ = -1;
  hasSendAttack_ = false;
  hitShown_ = false;
  holdUntil_ = 0;
  layers_ = {};
}

void SkillAnimation::clear() {
  // The two hit claims are left as they are: after the end a second report is still refused until
  // the next start.
  paint_ = drawn_ = nullptr;
  index_ = 0;
  startedIndex_ = -1;
  layers_ = {};
}

const std::vector<SkillInfoPaint>* SkillAnimation::frames() const {
  if (!drawn_) return nullptr;
  return sType_ == 0 ? &drawn_->skillStand : &drawn_->skillfly;
}

int SkillAnimation::frameCount() const {
  const auto* f = frames();
  return f ? static_cast<int>(f->size()) : 0;
}

bool SkillAnimation::claimHitReport() {
  if (hasSendAttack_) return false;
  hasSendAttack_ = true;
  return true;
}

bool SkillAnimation::claimHitEffect() {
  if (hitShown_) return false;
  hitShown_ = true;
  return true;
}

SkillAnimation::Step SkillAnimation::update(const Situation& s, std::span<const EffectCharPaint> efs) {
  Step out;
  if (s.thrownOrDead || !running()) return out;
  if (s.cancel) {
    clear();
    out.end = Step::Cancelled;
    return out;
  }
  const int n = frameCount();
  // A projectile in flight keeps the animation running past its last frame.
  if (!s.projectileFlying && index_ >= n) {
    clear();
    out.end = Step::Ended;
    return out;
  }
  out.end = Step::Running;
  // update may run several times before draw moves on; the effects and the hit of a frame fire
  // once.
  if (index_ >= n || startedIndex_ == index_) return out;
  startedIndex_ = index_;
  const SkillInfoPaint& f = (*frames())[static_cast<size_t>(index_)];
  const int16_t ids[3] = {f.effS0Id, f.effS1Id, f.effS2Id};
  for (size_t i = 0; i < 3; ++i) {
    // Id 0 leaves the layer's earlier effect playing, while an unknown id replaces it with
    // nothing.
    if (ids[i] == 0) continue;
    out.effectsStarted[i] = ids[i];
    // An id the table does not hold starts nothing.
    const bool known = ids[i] >= 1 && static_cast<size_t>(ids[i]) <= efs.size();
    layers_[i] = {known ? &efs[static_cast<size_t>(ids[i] - 1)] : nullptr, 0, 0, 0};
  }
  // Ids from 100 up are the other kind and count from 0, lower ones from 1: 103 gives 3 with the
  // flag set, 5 gives 4 without.
  if (f.arrowId > 0) out.projectile = Projectile{f.arrowId >= 100, f.arrowId >= 100 ? f.arrowId - 100 : f.arrowId - 1, f.adx, f.ady};
  if (index_ == n - 1) {
    const bool flying = s.projectileFlying || out.projectile.has_value();
    // A focused monster is hit on the last frame in any case. The player's hit on a character also
    // waits for it to be hittable with no projectile in the air.
    out.hit = s.hasMobFocus || (s.hasCharFocus && (!s.isPlayer || (s.charFocusHittable && !flying)));
  }
  return out;
}

std::optional<SkillAnimation::Drawn> SkillAnimation::draw(int cx, int cy, int cdir, int64_t now) {
  const int n = frameCount();
  // Also covers an animation that is not set, whose count is 0, so frames() is not null below.
  if (index_ >= n) return std::nullopt;
  const SkillInfoPaint& f = (*frames())[static_cast<size_t>(index_)];
  Drawn d;
  d.status = f.status;
  const int16_t offsets[3][2] = {{f.e0dx, f.e0dy}, {f.e1dx, f.e1dy}, {f.e2dx, f.e2dy}};
  for (size_t i = 0; i < 3; ++i) {
    Layer& l = layers_[i];
    if (!l.eff) continue;
    // An offset is taken once, from the first frame where it is not 0, so an effect outlasting its
    // frame does not jump.
    if (l.dx == 0) l.dx = offsets[i][0];
    if (l.dy == 0) l.dy = offsets[i][1];
    if (static_cast<size_t>(l.i) < l.eff->arrEfInfo.size()) {
      const EffectInfoPaint& sub = l.eff->arrEfInfo[static_cast<size_t>(l.i)];
      const bool right = cdir >= 0;
      d.sprites.push_back({sub.idImg, right ? cx + l.dx + sub.dx : cx - l.dx - sub.dx, cy + l.dy + sub.dy, !right});
    }
    if (++l.i >= static_cast<int>(l.eff->arrEfInfo.size())) l = {};
  }
  // The last frame is held until holdUntil_; then the index reaches the count, which update reads
  // as the end.
  if (index_ < n - 1 || now >= holdUntil_) ++index_;
  return d;
}

bool SkillAnimation::skipOutsideView() {
  if (!paint_ || (paint_->id >= 70 && paint_->id <= 83)) return false;
  // The count is read from drawn_, so this must come before the pointers are dropped.
  index_ = frameCount();
  paint_ = drawn_ = nullptr;
  layers_ = {};
  return true;
}

bool inView(int cx, int cy, int cmx, int cmy, int gW, int gH, int margin) {
  return cx >= cmx - margin && cx <= cmx + gW + margin && cy >= cmy - margin && cy <= cmy + gH + margin;
}

// ---- the death throw ----

void DeadFly::step() {
  if (landed) return;
  ++cp1;
  cx += (cp2 - cx) / 4;
  if (cp1 <= 7) {
    // Seven rising steps of 9 down to 3 pixels, 42 in all, before the fall towards cp3.
    cy -= 9 - (cp1 - 1);
  } else {
    cy += (cp3 - cy) / 4;
  }
  // Quarter steps shrink and stall short of the target, so a near miss is snapped onto it; without
  // this the throw might never land.
  if (std::abs(cx - cp2) <= 3 && std::abs(cy - cp3) <= 9) {
    cx = cp2;
    cy = cp3;
    landed = true;
  }
}

}  // namespace rs::fight
