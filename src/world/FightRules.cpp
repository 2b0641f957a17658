/*
 * Turns a press of the fire key or of a skill key into a plan that the caller carries out. For the
 * fire key, fireKey comes first and may hand over to isAttack, which picks a handler by focus;
 * when that answers Attack, afterTargetDecision chooses between a charge and the animation. The
 * handlers build a Decision by value from FireInput and share the helpers for reach, walking up
 * and striking. Skill keys go through selectSkill. The one state kept here between calls is the
 * skill saved in PreviousSkill.
 */
#include "world/FightRules.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "wire/PkRules.h"

namespace rs::fight {

namespace {

bool deadOrDying(int state) { return state == kStateDead || state == kStateThrown; }

// The side of the target the player stays on: left of it when at its x or left of it.
int ownSide(int cx, int targetX, int distance) { return cx <= targetX ? targetX - distance : targetX + distance; }

Decision of(Decision::Kind k) {
  Decision d;
  d.kind = k;
  return d;
}

// Starts from a fresh Decision, so a turn or automatic-play flag the caller had already set is
// lost unless it is set again. Lack of ki also stops the automatic attack; SkillFail does not.
Decision refusal(SkillCheck c) {
  Decision d;
  d.refused = c;
  d.resetAuto = c == SkillCheck::NotEnoughMp;
  return d;
}

// In reach of a target at (tx, ty): the attack, after stepping to the standing distance.
Decision strike(const FireInput& in, int tx, int distance, Decision d) {
  const int cx = in.me.cx, cy = in.me.cy;
  // A player closer than the standing distance is moved out to exactly that distance: at x 95 with
  // a target at 100 and distance 20 it goes to 80. One farther away but in reach strikes from
  // where it is.
  if (std::abs(cx - tx) <= distance) {
    const int nx = ownSide(cx, tx, distance);
    const bool onGround = in.tiles && in.tiles(cx, cy + 3, kFlagGround);
    // A player on the ground moves only if there is ground at the new x too, so the step cannot
    // put it over an edge. In the air, or without a probe, it moves freely, and the short circuit
    // keeps an empty probe from being called.
    if (!onGround || in.tiles(nx, cy + 3, kFlagGround)) {
      d.shadow = in.skill->dx > 100 && std::abs(cx - tx) <= 19;
      d.placeX = nx;
      d.reportMove = true;
    }
  }
  d.clearKeys = true;
  d.kind = Decision::Attack;
  return d;
}

// Out of reach: walk up to (reach - keep) from the target on the player's side, or straight
// to its x when only the vertical reach is exceeded; fire again on arrival.
Decision walkUp(const FireInput& in, int tx, int ty, int keep, Decision d) {
  d.kind = Decision::Walk;
  // With reach 50 and keep 20, a player at 0 walks to 170 for a target at 200, which ends 30 away
  // and so within reach.
  d.x = std::abs(in.me.cx - tx) <= in.skill->dx ? tx : ownSide(in.me.cx, tx, in.skill->dx - keep);
  d.y = ty;
  d.clearKeys = true;
  return d;
}

bool inReach(const FireInput& in, int tx, int ty) {
  return std::abs(in.me.cx - tx) <= in.skill->dx && std::abs(in.me.cy - ty) <= in.skill->dy;
}

Decision onMob(const FireInput& in) {
  const MobView& m = *in.mob;
  Decision d;
  if (m.isBigBoss && m.status == 4) {
    d.kind = Decision::DropFocus;
    return d;
  }
  d.setAutoPlay = true;
  // Returning here still leaves setAutoPlay on. The null test on the skill must stay ahead of the
  // lines below, which dereference it.
  if (!isMeCanAttackMob(in.me, in.mob, in.mobOwner, in.skill, in.mapId) || in.captchaShown || !in.skill ||
      in.skill->isUseAlone())
    return d;
  const int cx = in.me.cx;
  // The monster is passed over when it is farther from the player than the view's left edge is:
  // with cx 300 and cmx 100, beyond 200 pixels. A special skill always leaves through this branch,
  // before the ki and reach checks.
  if (m.status <= 1 || std::abs(cx - m.x) > std::abs(cx - in.cmx) || in.skill->isSkillSpec()) {
    if (in.skill->isSkillSpec()) {
      d.kind = Decision::SelectSpecial;
      d.cdir = cx < m.x ? 1 : -1;
    }
    return d;
  }
  if (SkillCheck c = checkSkillValid(in.skill, in.cMP, in.cMPFull); c != SkillCheck::Ok) {
    Decision r = refusal(c);
    r.setAutoPlay = true;
    return r;
  }
  d.cdir = cx < m.x ? 1 : -1;
  if (!inReach(in, m.x, m.y)) return walkUp(in, m.x, m.y, m.isBigBoss ? 50 : 20, d);
  if (in.skill->templateId == 20) {
    d.kind = Decision::Attack;
    return d;
  }
  const int up = std::abs(in.me.cy - m.y), across = std::abs(cx - m.x);
  // Striking changes only the player's x, so a large height gap has to be closed by walking first.
  // A gap of 40 up and 10 across walks; 40 up and 50 across strikes.
  if (m.templateType == 4 && up >= 31 && up > across) {
    d.kind = Decision::Walk;  // rise or sink to its height first
    d.x = cx + *d.cdir;
    d.y = m.y;
    d.clearKeys = true;
    return d;
  }
  return strike(in, m.x, standDistance(in.skill->dx, true, m.isBigBoss), d);
}

Decision onNpc(const FireInput& in) {
  const NpcView& n = *in.npc;
  Decision d;
  if (n.isHide) return d;
  int cy = in.me.cy;
  d.cdir = in.me.cx < n.cx ? 1 : -1;
  // From 41 pixels of height difference the player is put 40 above the NPC, whichever side it came
  // from: an NPC at 300 gives 260. The local cy then serves as the height of the walk below.
  if (std::abs(n.cy - cy) >= 41) {
    cy = n.cy - 40;
    d.placeY = cy;
  }
  if (std::abs(n.cx - in.me.cx) > 59) {
    d.kind = Decision::Walk;
    // The walk ends 20 to 39 pixels from the NPC, inside the 59 tested above, so firing again on
    // arrival goes on to the menu.
    d.x = ownSide(in.me.cx, n.cx, 20 + (in.random ? in.random(20) : 0));
    d.y = cy;
    d.clearKeys = true;
    return d;
  }
  d.clearKeys = true;
  if (in.tMenuDelay > 0) return d;
  if (in.taskId == 0 && ((n.templateId == 4 && in.taskIndex <= 3) || (n.templateId == 3 && in.taskIndex <= 2)))
    return d;
  d.kind = Decision::OpenNpcMenu;
  return d;
}

Decision onChar(const FireInput& in) {
  const FighterView& c = *in.character;
  Decision d;
  if (in.captchaShown) return d;
  d.cdir = in.me.cx < c.cx ? 1 : -1;
  const bool buff = in.skill && in.skill->isBuffToPlayer();
  // A selected buff makes the attack test fail, hence the separate exemption. Template 6 is the
  // one buff that gets this far, since isAttack answers the others earlier when no NPC is focused.
  if (!isMeCanAttackOtherPlayer(in.me, in.character, in.skill, in.mapId) && !buff) {
    if (std::abs(in.me.cx - c.cx) <= 59 && std::abs(in.me.cy - c.cy) <= 39) {
      d.kind = Decision::PlayerMenu;
      return d;
    }
    d.kind = Decision::Walk;
    d.x = ownSide(in.me.cx, c.cx, 20 + (in.random ? in.random(20) : 0));
    d.y = c.cy;
    d.clearKeys = true;
    return d;
  }
  // The attack test accepts a missing skill, so this guard is what protects the reach test below
  // from a null pointer.
  if (!in.skill) return refusal(SkillCheck::SkillFail);
  if (SkillCheck check = checkSkillValid(in.skill, in.cMP, in.cMPFull); check != SkillCheck::Ok) return refusal(check);
  if (!inReach(in, c.cx, c.cy)) return walkUp(in, c.cx, c.cy, 20, d);
  if (in.skill->templateId == 20) {
    d.kind = Decision::Attack;
    return d;
  }
  return strike(in, c.cx, standDistance(in.skill->dx, false, false), d);
}

}  // namespace

SkillView viewOf(const Skill& s, const SkillTemplate& t) {
  SkillView v;
  v.templateId = t.id;
  v.type = t.type;
  v.manaUseType = t.manaUseType;
  v.maxPoint = t.maxPoint;
  v.point = s.point;
  v.manaUse = s.manaUse;
  v.dx = s.dx;
  v.dy = s.dy;
  return v;
}

bool isLang(int mapId) { return pk::isSafeMap(mapId); }

namespace {
pk::Side sideOf(const FighterView& f) { return {f.id, f.cTypePk, f.cFlag, f.testCharId, f.killCharId}; }
}  // namespace

bool isMeCanAttackOtherPlayer(const FighterView& me, const FighterView* other, const SkillView* selected, int mapId) {
  if (!other) return false;
  if (selected && (selected->isBuffToPlayer() || selected->isSkillSpec())) return false;
  if (deadOrDying(other->state)) return false;
  return pk::mayAttack(sideOf(me), sideOf(*other), mapId);
}

bool isMeCanAttackMob(const FighterView& me, const MobView* mob, const FighterView* owner, const SkillView* selected,
                      int mapId) {
  if (!mob) return false;
  // Mode 5 is tested first, so it overrides even the rule about the player's own summoned monster.
  if (me.cTypePk == 5) return true;
  if ((me.cTypePk == 3 || me.cTypePk == 4) && !mob->isMobMe) return false;
  if (mob->isOwnMobMe) return false;
  // A summoned monster whose owner is known can be attacked when the owner can, or when the owner
  // is in mode 5.
  if (owner) return owner->cTypePk == 5 || isMeCanAttackOtherPlayer(me, owner, selected, mapId);
  return true;
}

SkillCheck checkSkillValid(const SkillView* skill, int64_t cMP, int64_t cMPFull) {
  if (skill) {
    // The percentage is rounded down: 5 percent of 250 ki costs 12. For manaUseType 2 the plain
    // manaUse is the minimum needed, although kiAfterUse then leaves 1.
    const int64_t cost = skill->manaUseType == 1 ? cMPFull * skill->manaUse / 100 : skill->manaUse;
    if (cMP < cost) return SkillCheck::NotEnoughMp;
  }
  // Ki is checked first, so an unlearned skill that is also too dear reports NotEnoughMp. A skill
  // with maxPoint 0 passes with no points.
  if (!skill || (skill->maxPoint >= 1 && skill->point == 0)) return SkillCheck::SkillFail;
  return SkillCheck::Ok;
}

int64_t kiAfterUse(const SkillView& skill, int64_t cMP, int64_t cMPFull) {
  if (skill.manaUseType == 2) return 1;
  const int64_t cost = skill.manaUseType == 1 ? cMPFull * skill.manaUse / 100 : skill.manaUse;
  return std::max<int64_t>(0, cMP - cost);
}

int standDistance(int skillDx, bool againstMob, bool bigBoss) {
  // A reach from 61 to 100 is long against characters but short against monsters: 80 gives 60 and
  // 20.
  const bool longSkill = againstMob ? skillDx > 100 : skillDx >= 61;
  return (longSkill ? 60 : 20) + (againstMob && bigBoss ? 30 : 0);
}

bool ceilingBetween(int cx, int cy, int targetY, const TileProbe& tiles) {
  if (!tiles || targetY >= cy) return false;
  // y grows downwards, so going up means subtracting. From cy 100 to a target at 80 the cells at
  // 95, 90 and 85 are tested.
  for (int y = cy - 5; y > targetY; y -= 5)
    if (tiles(cx, y, kFlagCeiling)) return true;
  return false;
}

Decision isAttack(const FireInput& in) {
  // A missing focus stands in with the player's own height, which ceilingBetween answers with
  // false. This test comes before the blocked one, so a ceiling cancels the attack even while
  // input is locked.
  const int targets[] = {in.character ? in.character->cy : in.me.cy, in.mob ? in.mob->y : in.me.cy,
                         in.npc ? in.npc->cy : in.me.cy};
  for (int ty : targets)
    if (ceilingBetween(in.me.cx, in.me.cy, ty, in.tiles)) {
      Decision d;
      d.resetAuto = true;
      d.cancelAttack = true;
      return d;
    }
  if (in.blocked) return {};
  if (in.skill && in.skill->templateId == 6 && in.item) return of(Decision::PickItem);
  if (in.skill && in.skill->isBuffToPlayer() && !in.npc && in.skill->templateId != 6) {
    const SkillCheck c = checkSkillValid(in.skill, in.cMP, in.cMPFull);
    if (c != SkillCheck::Ok) return refusal(c);
    return of(Decision::Attack);
  }
  // From here a monster goes before an NPC, an NPC before a character and a character before an
  // item. Because one of the four must exist, the last line can assume an item.
  if (in.animationRunning || (!in.mob && !in.npc && !in.character && !in.item)) return {};
  if (in.mob) return onMob(in);
  if (in.npc) return onNpc(in);
  if (in.character) return onChar(in);
  return of(Decision::PickItem);
}

int keepApart(int cx, int targetX) {
  if (std::abs(cx - targetX) > 9) return cx;
  // The step is counted from the attacker's own x, not the target's: at 95 against 100 it goes to
  // 85, ending 15 away.
  return targetX <= cx ? cx + 10 : cx - 10;
}

}  // namespace rs::fight

namespace rs::fight {

Selection selectSkill(const SelectInput& in) {
  Selection s;
  if (in.busy || !skillsOpen(in.taskId)) {
    s.ignored = true;
    return s;
  }
  s.select = true;
  const bool first = in.lastSkillTemplate < 0;
  // A switch returns before any firing. With no skill selected before, the press carries on below,
  // so it can select and fire at once.
  if (!first && in.lastSkillTemplate != in.skill.templateId) {
    s.sendSelect = true;
    s.resetAuto = true;
    return s;
  }
  if (in.skill.isSkillSpec()) {
    s.sendNewAttack = in.aim.value_or(std::pair{-1, -1});
    s.sendSelect = true;  // then as for a switch
    s.resetAuto = true;
    return s;
  }
  if (in.skill.isUseAlone()) {
    s.useAlone = true;
    return s;
  }
  s.sendSelect = first;
  if (in.skill.isBuffToPlayer() && !in.hasCharFocus) return s;
  s.fire = in.focusToAttack;
  return s;
}

bool handsBackSelection(const SkillView& s) {
  return s.isUseAlone() || s.templateId == 8 || s.templateId == 10 || s.templateId == 11 || s.templateId == 14;
}

void PreviousSkill::selected(const std::optional<Skill>& before, bool beforeHandsBack, bool nextHandsBack) {
  if (!nextHandsBack) {
    saved_.reset();
    return;
  }
  // Going from an ordinary skill A to template 10 and then 14 keeps A, because 10 itself hands
  // back. Choosing an ordinary skill B next clears it.
  if (before && !beforeHandsBack) saved_ = before;
}

FireAction fireKey(const FireKeyInput& in) {
  FireAction a;
  if ((in.mapId == 51 && in.npcFocus) || in.dead) return a;
  a.stopMoving = true;
  a.resetAuto = in.skill && in.skill->isBuffToPlayer();
  // Without an attackable focus, a skill used alone falls through to the target decision.
  if (in.skill && in.skill->isUseAlone() && in.focusToAttack) {
    if (in.valid != SkillCheck::Ok) {
      a.refused = in.valid;
      return a;
    }
    a.kind = FireAction::UseAlone;
    a.form = in.onGround ? 0 : 1;
    return a;
  }
  a.kind = FireAction::TargetDecision;
  return a;
}

bool isChargeSkill(int templateId) { return templateId == 10 || templateId == 11; }

ChargeStart sendUseChargeSkill(const ChargeInput& in) {
  // Being frozen or in a plane outranks the cool-down, so the automatic attack is reset even when
  // the skill is not ready.
  if (in.frozen || in.usePlane) return ChargeStart::ResetAuto;
  if (!in.cooledDown) return ChargeStart::CoolDown;
  return in.templateId == 11 ? ChargeStart::Fly : ChargeStart::Stand;
}

FireAction afterTargetDecision(const FireKeyInput& in) {
  FireAction a;
  a.resetAuto = in.skill && in.skill->isBuffToPlayer();
  // chargeAfter marks a finished charge. Without this test a full charge would start charging
  // again instead of reaching StartAttack.
  const bool chargeSkill = in.skill && isChargeSkill(in.skill->templateId) && !in.chargeAfter;
  if (chargeSkill && in.focusToAttack) {
    a.kind = in.valid == SkillCheck::Ok ? FireAction::Charge : FireAction::StopCharge;
    return a;
  }
  if (!in.skill) return a;
  a.kind = FireAction::StartAttack;
  a.form = in.onGround ? 0 : 1;
  a.delayFall = in.onGround;
  return a;
}

}  // namespace rs::fight
