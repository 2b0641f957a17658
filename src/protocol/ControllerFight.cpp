/*
 * Replays the fights the server reports and applies their results. For another character's attack
 * it ends any walk in progress, starts the skill's animation, turns the attacker and records its
 * targets, with characters named by id and monsters by their position in the map's monster list.
 * The player's own attacks are not replayed, though their damage is still applied. Being frozen,
 * dying and reviving share the player's movement and key locks, which revival releases.
 */
#include "protocol/ControllerFight.h"

#include <algorithm>
#include <span>
#include <vector>

#include "base/mSystem.h"
#include "requests/Service.h"
#include "wire/FightMessages.h"
#include "wire/Message.h"
#include "world/Char.h"
#include "world/FightReplies.h"
#include "world/GameScr.h"
#include "world/Mob.h"
#include "world/TileMap.h"

namespace rs {

namespace {

Char* charOrMe(int32_t id) {
  Char& me = Char::myCharz();
  if (id == me.charID) return &me;
  return GameScr::findCharInMap(id);
}

// Tests the tile at the character's position; the attack handlers turn the answer into animation
// form 0 on the ground and 1 in the air.
bool onGround(const Char& c) { return TileMap::tileTypeAt(c.cx, c.cy, TileMap::T_TOP); }

// Another character walking to a reported point is put on its end first, leaving an
// after-image, so that the attack plays where the server says it stands.
void settle(Char& c) {
  if (c.vMovePoints.empty() && !c.currentMovePoint) return;
  // The last queued point is where the walk ends; with an empty queue it is the point now being
  // walked to. It is copied because the clearing below destroys the source. A character at x 240
  // whose queue ends at 300 jumps to 300 and leaves its after-image at 240.
  const MovePoint end = c.vMovePoints.empty() ? *c.currentMovePoint : c.vMovePoints.back();
  c.shadowX = c.cx;
  c.shadowY = c.cy;
  c.shadowLife = 10;
  c.cx = end.xEnd;
  c.cy = end.yEnd;
  c.vMovePoints.clear();
  c.currentMovePoint.reset();
}

void faceEach(Char& attacker, const std::vector<Char*>& targets) {
  std::vector<int> xs;
  for (const Char* t : targets) xs.push_back(t->cx);
  // When faceTargets gives no direction, the attacker keeps the one it has.
  if (auto d = fight::faceTargets(attacker.cx, xs)) attacker.cdir = *d;
}

// The damage of a -60 for its last target.
void applyDamage(Char& target, const smsg::CharacterDamage& d) {
  target.isDie = d.isDie;
  // The player's death locks the keys; revived unlocks them.
  if (target.isMe() && d.isDie) Char::S().isLockKey = true;
  target.isCrit = d.isCrit;
  target.isMob = false;
  target.damHP = d.damage;
  // Other kinds only record the values above and do not call doInjure.
  if (d.kind == 0) target.doInjure(d.damage, 0, d.isCrit, false);
}

}  // namespace

void FightMessages::onCharacters(Message& msg) {
  Char& me = Char::myCharz();
  const smsg::SkillOnCharacters m = smsg::SkillOnCharacters::decode(msg.reader(), me.charID);
  std::vector<Char*> targets;
  for (int32_t id : m.targets)
    if (Char* t = charOrMe(id)) targets.push_back(t);
  // Looked up from the message's ids and not taken from the filtered list. With ids 7, 8 and 9
  // where 9 is not in the map, targets ends with 8 but last is null, so the damage is dropped
  // instead of landing on 8.
  Char* last = m.targets.empty() ? nullptr : charOrMe(m.targets.back());
  if (m.attackerId != me.charID) {
    Char* attacker = GameScr::findCharInMap(m.attackerId);
    // An unknown attacker ends the handling here, so the damage is not applied either.
    if (!attacker) return;
    settle(*attacker);
    attacker->setSkillPaint(m.animationId, onGround(*attacker) ? 0 : 1);
    faceEach(*attacker, targets);
    const bool meHit = std::find(targets.begin(), targets.end(), &me) != targets.end();
    GameScr::Statics& s = GameScr::S();
    if (fight::fleeZone(meHit, s.isAutoPlay, s.canAutoPlay, s.isChangeZone)) {
      Service::gI().requestChangeZone(-1, -1);
      // The flag is one of fleeZone's inputs, so later hits are judged knowing that a change has
      // already been requested.
      s.isChangeZone = true;
    }
    if (!targets.empty()) {
      attacker->attChars.clear();
      for (const Char* t : targets) attacker->attChars.push_back(t->charID);
      attacker->attMobs.clear();
    }
  }
  if (m.damage && last) applyDamage(*last, *m.damage);
}

void FightMessages::onMonsters(Message& msg) {
  const smsg::SkillOnMonsters m = smsg::SkillOnMonsters::decode(msg.reader());
  Char& me = Char::myCharz();
  if (m.charId == me.charID) return;  // the player's own attack is already playing
  Char* attacker = GameScr::findCharInMap(m.charId);
  if (!attacker) return;
  const auto& mobs = GameScr::S().vMob;
  // All positions are checked before the attacker is touched, so one bad position drops the whole
  // message and leaves no half-applied attack. Later code relies on this when it indexes the list.
  for (int8_t i : m.mobs)
    if (i < 0 || static_cast<size_t>(i) >= mobs.size() || !mobs[static_cast<size_t>(i)]) return;
  settle(*attacker);
  attacker->setSkillPaint(m.animationId, onGround(*attacker) ? 0 : 1);
  attacker->attMobs.assign(m.mobs.begin(), m.mobs.end());
  attacker->attChars.clear();
  if (!m.mobs.empty()) {
    const int x = mobs[static_cast<size_t>(m.mobs.front())]->x;
    // A monster at the same x counts as being on the right, so the attacker faces 1.
    attacker->cdir = attacker->cx <= x ? 1 : -1;
  }
  std::vector<Char*> hit;
  for (int32_t id : m.chars)
    if (Char* t = charOrMe(id)) hit.push_back(t);
  // Characters take precedence: if at least one is found, the monster targets are dropped and the
  // direction is worked out again.
  if (!hit.empty()) {
    for (const Char* t : hit) attacker->attChars.push_back(t->charID);
    attacker->attMobs.clear();
    faceEach(*attacker, hit);
  }
}

void FightMessages::untargeted(Message& msg) {
  const smsg::UntargetedSkill m = smsg::UntargetedSkill::decode(msg.reader());
  Char* c = charOrMe(m.charId);
  if (!c) return;
  const int64_t now = mSystem::currentTimeMillis();
  // planUntargeted makes the decision from the message and the character's state; the switch only
  // carries it out. The freezing below depends on p.freeze, not on the chosen kind.
  const fight::UntargetedPlan p = fight::planUntargeted(m, c->isMe(), !onGround(*c), c->cgender);
  using P = fight::UntargetedPlan;
  switch (p.kind) {
    case P::RestoreSkill: c->saveLoadPreviousSkill(); break;
    case P::Play:
      c->setSkillPaint(m.animationId, p.form);
      if (p.delayFall) c->delayFall = p.delayFall;
      break;
    case P::PlayUnchecked: c->setAutoSkillPaint(m.animationId, 0); break;
    case P::NewPaint:
      // Targets of an earlier attack are dropped first, so they do not stay attached to this
      // skill.
      c->attMobs.clear();
      c->attChars.clear();
      c->playNewPaint(m);
      break;
    case P::AreaPaint:
      c->attMobs.clear();
      c->attChars.clear();
      c->playArea(m);
      break;
    case P::StartCharge: c->isCharge = true; break;
    case P::EndCharge:
      c->stopUseChargeSkill(false);
      if (c->isMe()) c->saveLoadPreviousSkill();
      break;
    case P::StopCharge: c->stopUseChargeSkill(false); break;
    case P::ChargeClock: c->charge.start(p.seconds, now); break;
    case P::UseCharge:
      c->useChargeSkill(p.flying, p.seconds);
      if (p.afterCharge) {
        // The skill's id is kept with the flag because the skill is to be used only after the
        // charge ends.
        c->isUseSkillAfterCharge = true;
        c->skillTemplateId = m.animationId;
      }
      break;
    case P::Hide: c->hide(); break;
    case P::Show: c->show(); break;
    default: break;
  }
  if (!p.freeze) return;
  const auto& mobs = GameScr::S().vMob;
  for (const auto& f : m.frozenMobs) {
    // Unlike in onMonsters, a bad position skips just that monster and the others are still
    // frozen.
    if (f.index < 0 || static_cast<size_t>(f.index) >= mobs.size() || !mobs[static_cast<size_t>(f.index)]) continue;
    Mob& mob = *mobs[static_cast<size_t>(f.index)];
    mob.isFreez = true;
    mob.freeze.start(f.seconds, now);
  }
  for (const auto& f : m.frozenChars) {
    Char* t = charOrMe(f.id);
    // A character in the middle of a timed charge is not frozen.
    if (!t || t->charge.on) continue;
    t->isFreez = true;
    t->freezSeconds = f.seconds;
    t->freeze.start(f.seconds, now);
    // Only the player needs the movement lock.
    if (t->isMe()) t->isLockMove = true;
  }
}

void FightMessages::cooldowns(Message& msg) {
  const smsg::SkillCooldowns m = smsg::SkillCooldowns::decode(msg.reader());
  Char& me = Char::myCharz();
  const int64_t now = mSystem::currentTimeMillis();
  fight::applyCooldowns(me.vSkill, m, now);
  // myskill is a separate copy of a skill, so updating the list alone would leave the skill in use
  // with its old cool-down.
  if (me.myskill) fight::applyCooldowns(std::span<Skill>(&*me.myskill, 1), m, now);
}

void FightMessages::died(Message& msg) {
  const smsg::Died m = smsg::Died::decode(msg.reader());
  Char& me = Char::myCharz();
  me.meDead = true;
  me.cPk = m.cPk;
  // Clears the mark applyDamage may have left before startDie begins the fall.
  me.isDie = false;
  me.startDie(m.toX, m.toY);
  me.cPower = m.cPower;
  me.countKill = 0;
}

void FightMessages::revived(Message& msg) {
  (void)smsg::RevivedInPlace::decode(msg.reader());
  Char& me = Char::myCharz();
  // Both values at 0 mean there is no point to return to, and the player revives where it lies.
  if (me.wdx != 0 || me.wdy != 0) {
    me.cx = me.wdx;
    me.cy = me.wdy;
  }
  me.liveFromDead();
  me.isLockMove = false;
  me.meDead = false;
  Char::S().isLockKey = false;
}

void FightMessages::playerHit(Message& msg) {
  const smsg::PlayerHit m = smsg::PlayerHit::decode(msg.reader());
  Char& me = Char::myCharz();
  // An attacker missing from the map only loses its turn towards the player; the damage below
  // still counts.
  if (Char* a = GameScr::findCharInMap(m.attackerId)) a->cdir = a->cx <= me.cx ? 1 : -1;
  // Runs before the HP is assigned, so whatever it does to the HP is overridden by the server's
  // number.
  me.doInjure(m.damage, 0, m.isCrit, false);
  me.cHP = me.cHPShow = m.hp;  // the server's HP
}

}  // namespace rs
