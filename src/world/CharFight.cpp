// A character's attack as it is played (start, frames, projectile, the hit), the damage it
// takes and its death. The rules themselves live in FightRules and SkillAnimation; this is
// where a character applies them to its own fields.
#include <algorithm>
#include <cstdlib>

#include "base/mSystem.h"
#include "requests/Service.h"
#include "ui/Camera.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "ui/SmallImage.h"
#include "world/Char.h"
#include "world/FlyText.h"
#include "world/GameScr.h"
#include "world/Mob.h"
#include "world/Templates.h"
#include "world/TileMap.h"

namespace rs {

namespace {

// Looks an animation up by its index in sks. An id out of range or an empty slot gives null, which
// setSkillPaint and setAutoSkillPaint turn into a refusal to start.
const SkillPaint* paintOf(int id) {
  const auto& sks = Templates::S().sks;
  if (id < 0 || static_cast<size_t>(id) >= sks.size() || !sks[static_cast<size_t>(id)]) return nullptr;
  return &*sks[static_cast<size_t>(id)];
}

// A figure and its effects reach this far out of its feet: beyond it, it is out of view.
constexpr int kViewMargin = 60;
constexpr int kChargeBarW = 30;

// Finds the monster by its address. The id in the result is its place in vMob or vMobMe, not its
// mobId, and middleOf reads it back the same way. A monster in neither list gives no victim.
std::optional<fight::Victim> victimOf(const Mob* m) {
  if (!m) return std::nullopt;
  const GameScr::Statics& s = GameScr::S();
  for (size_t i = 0; i < s.vMob.size(); ++i)
    if (s.vMob[i].get() == m) return fight::Victim{fight::Victim::Monster, static_cast<int32_t>(i)};
  for (size_t i = 0; i < s.vMobMe.size(); ++i)
    if (s.vMobMe[i].get() == m) return fight::Victim{fight::Victim::Summoned, static_cast<int32_t>(i)};
  return std::nullopt;
}

// A victim's middle, where its hit effect plays; the arrows and darts aim there too.
std::optional<std::array<int, 2>> middleOf(const fight::Victim& v) {
  const GameScr::Statics& s = GameScr::S();
  if (v.kind == fight::Victim::Character) {
    // The player's own id is checked first and answered from myCharz; another id has to be found
    // on the map, and one that has left it has no middle.
    const Char* c = v.id == Char::myCharz().charID ? &Char::myCharz() : GameScr::findCharInMap(v.id);
    if (!c) return std::nullopt;
    return std::array<int, 2>{c->cx, c->cy - c->chh};
  }
  const auto& list = v.kind == fight::Victim::Monster ? s.vMob : s.vMobMe;
  // The id is a place in a list that may have changed since the blow was struck, so both its range
  // and an empty slot are checked.
  if (v.id < 0 || static_cast<size_t>(v.id) >= list.size() || !list[static_cast<size_t>(v.id)]) return std::nullopt;
  const Mob& m = *list[static_cast<size_t>(v.id)];
  return std::array<int, 2>{m.x, m.y - m.h / 2};
}

// Draws from a up to but not including b: randomIn(2, 5) gives 2, 3 or 4. An empty range gives a,
// which also keeps the remainder from dividing by zero.
int randomIn(int a, int b) {
  if (b <= a) return a;
  return a + static_cast<int>(GameScr::S().rng() % static_cast<unsigned>(b - a));
}

}  // namespace

// Copies the fields the rules read. The view is a snapshot, so it has to be taken again after the
// character changes.
fight::FighterView Char::fighterView() const {
  fight::FighterView v;
  v.id = charID;
  v.cx = cx;
  v.cy = cy;
  v.state = statusMe;
  v.cTypePk = cTypePk;
  v.cFlag = cFlag;
  v.testCharId = testCharId;
  v.killCharId = killCharId;
  return v;
}

// Takes the first template whose id matches within the skill's own class; a skill of class 0
// matches in whichever class comes first. The pointer leads into the shared tables, so the caller
// does not own it.
const SkillTemplate* Char::skillTemplateOf(const Skill& s) const {
  for (const NClass& c : Templates::S().skills.nClasss)
    for (const SkillTemplate& t : c.skillTemplates)
      if (t.id == s.templateId && (c.classId == s.classId || s.classId == 0)) return &t;
  return nullptr;
}

std::optional<fight::SkillView> Char::skillView() const {
  if (!myskill) return std::nullopt;
  if (const SkillTemplate* t = skillTemplateOf(*myskill)) return fight::viewOf(*myskill, *t);
  // A level the tables do not know: an attack of its own reach.
  fight::SkillView v;
  v.templateId = myskill->templateId;
  v.type = Skill::SKILL_CLICK_USE_ATTACK;
  v.point = myskill->point;
  v.manaUse = myskill->manaUse;
  v.dx = myskill->dx;
  v.dy = myskill->dy;
  return v;
}

// The templateId is set after the view is built, so that the rule can still judge by it when the
// tables hold no template for the skill.
bool Char::handsBackSelection(const Skill& s) const {
  const SkillTemplate* t = skillTemplateOf(s);
  fight::SkillView v = t ? fight::viewOf(s, *t) : fight::SkillView{};
  v.templateId = s.templateId;
  return fight::handsBackSelection(v);
}

void Char::saveLoadPreviousSkill() {
  const std::optional<Skill> prev = previousSkill.take();
  if (!prev) return;
  // The skill as the player knows it now (its cool-down has moved on since).
  for (const Skill& s : vSkill) {
    // If the earlier skill is no longer in vSkill, the loop ends without a match: the present
    // selection stays and the server is told nothing.
    if (s.skillId != prev->skillId) continue;
    myskill = s;
    GameScr::S().lastSkillTemplate = s.templateId;
    Service::gI().selectSkill(s.templateId);
    return;
  }
}

bool Char::focusToAttack() const {
  if (mobFocus) return true;
  return charFocus && isMeCanAttackOtherPlayer(charFocus);
}

// Starts an attack if its animation exists. For the player with a skill selected,
// fight::startAttack decides first, and its costs are applied only when it answers Started;
// another character goes straight to the animation. False means that nothing was started.
bool Char::setSkillPaint(int animationId, int sType) {
  const fight::AnimationChoice choice = fight::chooseAnimation(animationId, isMonkey != 0);
  const SkillPaint* paint = paintOf(choice.id);
  if (!paint) return false;
  if (isMe() && myskill) {
    const SkillTemplate* t = skillTemplateOf(*myskill);
    fight::StartInput in;
    in.templateId = myskill->templateId;
    in.manaUseType = t ? t->manaUseType : 0;
    in.manaUse = myskill->manaUse;
    in.coolDown = myskill->coolDown;
    in.lastTimeUseThisSkill = myskill->lastTimeUseThisSkill;
    in.now = mSystem::currentTimeMillis();
    in.cHP = cHP;
    in.cHPFull = cHPFull;
    in.cMP = cMP;
    in.cMPFull = cMPFull;
    in.cStamina = cStamina;
    in.stone = stone;
    in.hasMobFocus = mobFocus != nullptr;
    in.mobFocusDeadOrDying = mobFocus && mobFocus->isDead();
    in.hasCharFocus = charFocus != nullptr;
    in.charFocusDeadOrDying = charFocus && (charFocus->statusMe == A_DEAD || charFocus->statusMe == A_DEADFLY);
    // A hold on the player, on the focused monster or on the focused character counts alike.
    in.anyHeld = holdEffID != 0 || (mobFocus && mobFocus->holdEffID != 0) || (charFocus && charFocus->holdEffID != 0);
    in.asleepOrBlind = sleepEff || blindEff;
    in.dartFlying = flight && flight->p.dart;
    in.buffToPlayer = t && t->isBuffToPlayer();
    in.isCharge = isCharge;
    in.isMonkey = isMonkey != 0;
    in.isCreateDark = isCreateDark;
    const fight::StartResult r = fight::startAttack(in);
    // This comes before the outcome is tested, so an attack that is refused can still end the
    // charge.
    if (r.stopCharge) stopUseChargeSkill();
    if (r.outcome == fight::StartResult::CoolDown) myskill->paintCanNotUseSkill = true;  // the skill bar shows it
    if (r.outcome != fight::StartResult::Started) return false;
    cMP = r.cMP;
    // Held at 0 before it is narrowed to 16 bits: a result of -3 is stored as 0.
    cStamina = static_cast<int16_t>(std::max(0, r.cStamina));
    myskill->lastTimeUseThisSkill = r.lastTimeUseThisSkill;
    // myskill is a copy of its entry in vSkill, so the time of use goes into both. Otherwise
    // selecting the skill again from vSkill would bring back the old time and with it a finished
    // cool-down.
    for (Skill& s : vSkill)
      if (s.skillId == myskill->skillId) s.lastTimeUseThisSkill = r.lastTimeUseThisSkill;
    if (r.isCharge) isCharge = *r.isCharge;
    // Template 14 charges flying; the server times it (-45 status 7) and decides the rest.
    if (r.startCharge) useChargeSkill(true, fight::kChargeMs);
    if (r.notFocusStatus) Service::gI().skill_not_focus(*r.notFocusStatus);
    // A start without an animation is still a success: mana, stamina and the time of use have been
    // settled above.
    if (!r.animates) return true;
  }
  return setAutoSkillPaint(choice.id, sType);
}

// Starts the animation with no check of mana, cool-down or target, so messages from the server can
// use it directly. The given paint and the drawn variant are passed separately; if the variant has
// no paint, the given one is drawn too.
bool Char::setAutoSkillPaint(int animationId, int sType) {
  const SkillPaint* paint = paintOf(animationId);
  if (!paint) return false;
  const int drawnId = fight::drawnVariant(animationId, isMonkey != 0, randomIn, [](int id) { return paintOf(id) != nullptr; });
  const SkillPaint* drawn = paintOf(drawnId);
  skillAnim.start(*paint, drawn ? *drawn : *paint, sType);
  // A projectile left over from the attack before is dropped, or updateFlight would land it as a
  // hit of this new animation.
  flight.reset();
  isSkillInFlight = true;
  return true;
}

// Begins the player's own charge, standing or flying as the rule chooses. The ResetAuto and
// CoolDown answers return from inside the switch, so they neither set the flags below nor reach
// the server.
void Char::sendUseChargeSkill() {
  if (!myskill || (charge.on && chargeFires)) return;  // already charging
  const int64_t now = mSystem::currentTimeMillis();
  fight::ChargeInput in;
  in.templateId = myskill->templateId;
  in.frozen = isFreez;
  in.usePlane = isUsePlane;
  in.cooledDown = fight::cooledDown(*myskill, now);
  switch (fight::sendUseChargeSkill(in)) {
    case fight::ChargeStart::ResetAuto: GameScr::S().autoAttack = 0; return;
    case fight::ChargeStart::CoolDown: myskill->paintCanNotUseSkill = true; return;
    case fight::ChargeStart::Stand: useChargeSkill(false, fight::kChargeMs); break;
    case fight::ChargeStart::Fly: useChargeSkill(true, fight::kChargeMs); break;
  }
  // chargeFires makes updateClocks fire the skill when the charge is full; chargeTold lets
  // stopUseChargeSkill tell the server if it is broken off.
  chargeFires = chargeTold = true;
  Service::gI().skill_not_focus(fight::kChargeStatusStart);
}

// Starts the clock and nothing more. It leaves chargeFires as it is, so a charge begun here does
// not by itself lead to an attack when it fills.
void Char::useChargeSkill(bool flying, int32_t ms) {
  charge.start(ms, mSystem::currentTimeMillis());
  chargeFlying = flying;
}

void Char::stopUseChargeSkill(bool tellServer) {
  // Worked out before the resets below, which clear both chargeTold and charge.on. A stop is
  // reported only for the player's own charge, if the server was told of it and it is still
  // running.
  const bool told = tellServer && isMe() && chargeTold && charge.on;
  isCharge = false;
  charge.stop();
  chargeFires = chargeTold = false;
  isUseSkillAfterCharge = false;
  if (told) Service::gI().skill_not_focus(fight::kChargeStatusStop);
}

void Char::playNewPaint(const smsg::UntargetedSkill& m) {
  const fight::NewPaintPlan p = fight::planNewPaint(m);
  if (!setAutoSkillPaint(m.animationId, p.flying ? 1 : 0)) return;
  skillAnim.showOnly();
  // The hold is given as a moment, not a length: at time 10000 a holdMs of 1500 holds until 11500.
  skillAnim.holdLastFrame(mSystem::currentTimeMillis() + p.holdMs);
  if (p.dir) cdir = *p.dir;
}

void Char::playArea(const smsg::UntargetedSkill& m) {
  const int64_t now = mSystem::currentTimeMillis();
  const fight::AreaPlan p = fight::planArea(m, cx, now);
  const SkillPaint* paint = paintOf(m.animationId);
  // On a top tile the animation gets type 0, in the air type 1. An unknown animation does not stop
  // the rest: the turn, the mark and the blows still follow.
  if (setAutoSkillPaint(m.animationId, TileMap::tileTypeAt(cx, cy, TileMap::T_TOP) ? 0 : 1)) skillAnim.showOnly();
  cdir = p.dir;
  areaMark = p.mark;
  // Only what the map holds shows the blow.
  const int effect = fight::hitEffectId(nullptr, paint);
  for (const fight::Victim& v : p.victims)
    if (middleOf(v)) hitEffects.add(v, effect, Templates::S().effects);
}

// Drops the animation, its effects and its projectile together, so that no late hit follows. A
// running charge and the area mark are left alone.
void Char::cancelAttack() {
  skillAnim.clear();
  hitEffects.clear();
  flight.reset();
  isSkillInFlight = false;
  if (isMe()) currentMovePoint.reset();
}

void Char::updateClocks() {
  const int64_t now = mSystem::currentTimeMillis();
  // Whoever thaws the character first (death, the server) ends its clock too.
  if (!isFreez) freeze.stop();
  if (freeze.tick(now)) {
    isFreez = false;
    // A player who died while frozen stays locked when the freeze runs out.
    if (isMe() && !meDead) isLockMove = false;
  }
  if (isMe() && chargeFires && charge.on) {
    // A charge at a focus that is gone, dead or dying stops.
    const bool mobGone = !mobFocus || mobFocus->isDead();
    const bool charGone = !charFocus || charFocus->statusMe == A_DEAD || charFocus->statusMe == A_DEADFLY;
    // Both must be gone: a living monster in focus keeps the charge going when there is no focused
    // character. Stopping switches the clock off, so the tick below cannot fire the skill in the
    // same update.
    if (mobGone && charGone) stopUseChargeSkill();
  }
  if (charge.tick(now)) {
    if (isMe() && chargeFires && !meDead && statusMe != A_DEAD && statusMe != A_DEADFLY) {
      // Full: the charged skill fires at the focus as an attack does.
      chargeFires = chargeTold = false;
      // Set just before doFire, so that the attack can be told from a plain one, and cleared below
      // once the call returns.
      isUseSkillAfterCharge = true;
      GameScr::doFire(false, true);
    }
    isUseSkillAfterCharge = false;
  }
  if (areaMark && now >= areaMark->until) areaMark.reset();
}

// One update of the attack. The clocks and the projectile move first, so a projectile that lands
// now is already gone when the animation is told whether one is flying.
void Char::updateSkill() {
  updateClocks();
  updateFlight();
  fight::SkillAnimation::Situation sit;
  sit.thrownOrDead = statusMe == A_DEADFLY || statusMe == A_DEAD;
  sit.isPlayer = isMe();
  sit.hasMobFocus = mobFocus != nullptr;
  sit.hasCharFocus = charFocus != nullptr;
  sit.projectileFlying = flight.has_value();
  if (isMe()) {
    const std::optional<fight::SkillView> v = skillView();
    // A focused character who may not be attacked still counts as a target when the skill is a
    // buff for players.
    sit.charFocusHittable = charFocus && (isMeCanAttackOtherPlayer(charFocus) || (v && v->isBuffToPlayer()));
    sit.cancel = (charFocus && isMeCanAttackOtherPlayer(charFocus) && charFocus->statusMe == A_DEAD) ||
                 (mobFocus && mobFocus->status == Mob::MA_INHELL);
  } else {
    // Another character's targets are the victims the server named, so these replace the focus
    // fields filled in above.
    sit.hasMobFocus = !attMobs.empty();
    sit.hasCharFocus = !attChars.empty();
  }
  const fight::SkillAnimation::Step st = skillAnim.update(sit, Templates::S().effects);
  // Both endings drop the projectile, but only a cancelled attack clears the hit effects too;
  // after a normal end they play on.
  if (st.end == fight::SkillAnimation::Step::Cancelled || st.end == fight::SkillAnimation::Step::Ended) {
    flight.reset();
    isSkillInFlight = false;
    if (st.end == fight::SkillAnimation::Step::Cancelled) {
      hitEffects.clear();
      if (isMe()) {
        mobFocus = nullptr;
        charFocus = nullptr;
        currentMovePoint.reset();
      }
      if (!isMe()) statusMe = TileMap::tileTypeAt(cx, cy, TileMap::T_TOP) ? A_STAND : A_NOTHING;
    }
    if (!TileMap::tileTypeAt(cx, cy, TileMap::T_TOP)) delayFall = 5;
    return;
  }
  if (st.end != fight::SkillAnimation::Step::Running) return;
  if (st.projectile) {
    Flight f;
    f.p = *st.projectile;
    f.hitEffect = fight::hitEffectId(f.p.dart ? skillAnim.drawn() : nullptr, skillAnim.drawn());
    // The offset is mirrored by the facing: with cx 100 and adx 20 the projectile starts at 120
    // facing right and at 80 facing left.
    f.x = cx + cdir * st.projectile->adx;
    f.y = cy + st.projectile->ady;
    // The player aims at its focus, another character at the first victim the server named.
    const Mob* m = mobFocus;
    const Char* c = charFocus;
    if (!isMe()) {
      const auto& mobs = GameScr::S().vMob;
      // attMobs holds places in vMob, not ids, and the list may be shorter by now, so a place
      // outside it gives no target.
      m = !attMobs.empty() && attMobs.front() >= 0 && static_cast<size_t>(attMobs.front()) < mobs.size()
              ? mobs[static_cast<size_t>(attMobs.front())].get()
              : nullptr;
      c = attChars.empty() ? nullptr
          : attChars.front() == myCharz().charID ? &myCharz()
                                                 : GameScr::findCharInMap(attChars.front());
    }
    if (m) {
      f.tx = m->x;
      f.ty = m->y - m->h / 2;
    } else if (c) {
      f.tx = c->cx;
      f.ty = c->cy - c->chh;
    } else {
      // With no target an arrow flies level for 100 pixels in the direction faced.
      f.tx = f.x + cdir * 100;
      f.ty = f.y;
    }
    if (f.p.dart) {
      const auto at = fight::dartStart(cx, cy, cdir, f.p.adx, f.p.ady, f.tx, f.ty, false);
      f.x = at[0];
      f.y = at[1];
      // A dart without a target is not thrown.
      if (!m && !c && isMe()) {
        isCharge = false;
        return;
      }
    }
    // Must be set before setAttack below: a hit in the same step then sees the projectile and
    // leaves the effect for its landing.
    flight = f;
  }
  if (st.hit) setAttack(fight::hitEffectId(nullptr, skillAnim.drawn()));
  if (!isMe() && !attChars.empty()) {
    // Another striker stands a little apart from its target and faces it. Targets are held
    // by id: one may leave the map mid-attack.
    const int32_t id = attChars.front();
    const Char* t = id == myCharz().charID ? &myCharz() : GameScr::findCharInMap(id);
    if (t) {
      cx = fight::keepApart(cx, t->cx);
      cdir = cx <= t->cx ? 1 : -1;
    }
  }
}

// Covers 1/life of what is left on each update, towards the point fixed at the throw. With 100
// pixels to go and life 4 the steps are 100/4, 75/3, 50/2 and 25/1, so the last one lands exactly
// on the target.
void Char::updateFlight() {
  if (!flight) return;
  Flight& f = *flight;
  f.x += (f.tx - f.x) / std::max(1, f.life);
  f.y += (f.ty - f.y) / std::max(1, f.life);
  if (--f.life > 0) return;
  // f refers into flight, so the effect is copied out before the reset.
  const int effect = f.hitEffect;
  flight.reset();
  setAttack(effect, true);
}

// Shows the blow and, for the player, reports it to the server. Both may come from different
// calls: with a projectile, the animation's hit can send the report while the effect waits for
// updateFlight to call with landed set.
void Char::setAttack(int effectId, bool landed) {
  // The blow shows where it lands: with a projectile on its way, when that arrives.
  if ((landed || !flight) && skillAnim.claimHitEffect()) {
    std::vector<fight::Victim> victims;
    if (!isMe()) {
      victims = fight::otherVictims(attMobs, attChars);
    } else if (auto v = fight::playerVictim(charFocus ? std::optional<int32_t>(charFocus->charID) : std::nullopt,
                                            victimOf(mobFocus))) {
      victims.push_back(*v);
    }
    for (const fight::Victim& v : victims) hitEffects.add(v, effectId, Templates::S().effects);
  }
  if (!isMe()) return;  // the others' victims are the server's; nothing is sent for them
  std::vector<Service::AttackMob> vMob;
  std::vector<Service::AttackChar> vChar;
  int type = 0;
  if (charFocus) {
    vChar.push_back(charFocus->charID);
    type = 2;
  } else if (mobFocus) {
    vMob.push_back({mobFocus->mobId, mobFocus->isMobMe});
    type = 1;
  }
  if (mobFocus) type = 1;
  // Without a target there is nothing to send, and the charge state ends here.
  if (vMob.empty() && vChar.empty()) {
    isCharge = false;
    return;
  }
  const std::optional<fight::SkillView> v = skillView();
  if (v && v->isUseAlone()) return;
  // Asked for only after the checks above, so a call that has nothing to send does not claim the
  // report.
  if (!skillAnim.claimHitReport()) return;
  // The server judges the reach from where it last heard of the player: a walk up to the
  // target is reported only every 70 pixels, so the place goes first.
  reportPosition();
  Service::gI().sendPlayerAttack(vMob, vChar, type, cdir);
}

void Char::doInjure(int64_t hpShow, int64_t mpShow, bool crit, bool fromMob) {
  isCrit = crit;
  isMob = fromMob;
  fight::InjuryInput in;
  in.cHP = cHP;
  in.cMP = cMP;
  in.hpShow = hpShow;
  in.mpShow = mpShow;
  in.isCrit = crit;
  in.fromMob = fromMob;
  in.isPlayer = isMe();
  in.cTypePk = cTypePk;
  in.damMP = damMP;
  in.cx = cx;
  in.cy = cy;
  in.ch = ch;
  fight::Injury out = fight::doInjure(in, mResources::S().miss);
  // The shown health is set along with the real one, so the two agree after each blow.
  cHP = cHPShow = out.cHP;
  cMP = out.cMP;
  if (out.hurt) isInjure = 6;
  if (out.text) GameScr::S().flyTexts.add(std::move(*out.text));
  // A death that was waiting starts only after the damage is applied. The flag is cleared first,
  // so the next blow does not start it again.
  if (isDie) {
    isDie = false;
    S().isLockKey = false;
    startDie(xSd, ySd);
  }
}

void Char::paintHitEffects(mGraphics& g) {
  if (areaMark) {
    // The struck ground: a band either side of the area's centre.
    const fight::AreaMark& a = *areaMark;
    // An area at x 300 with range 50 is filled from 250 to 350, three pixels above and three below
    // its y.
    g.fillRect(a.x - a.range, a.y - 3, 2 * a.range, 6, 0xff5a28, 90);
    g.setColor(0xffb020);
    g.drawRect(a.x - a.range, a.y - 3, 2 * a.range, 6);
  }
  if (hitEffects.empty()) return;
  // middleOf is passed as a function, so the places come from where the victims are at this paint,
  // not where they were when struck.
  for (const auto& sp : hitEffects.draw(middleOf, Templates::S().effects))
    SmallImage::drawSmallImage(g, sp.idImg, sp.x, sp.y, mGraphics::TRANS_NONE, mGraphics::HCENTER | mGraphics::VCENTER);
}

void Char::paintSkill(mGraphics& g) {
  if (!isMe()) {
    // Another character out of sight drops its attack and its blows' effects at once; the
    // long animations 70-83 play on.
    const Camera& cam = Camera::S();
    if (!fight::inView(cx, cy, cam.cmx, cam.cmy, cam.gW, cam.gH, kViewMargin) &&
        !(skillAnim.running() && !skillAnim.skipOutsideView())) {
      hitEffects.clear();
      flight.reset();
      isSkillInFlight = false;
    }
  }
  // The frame's pose first, the body in it, then the frame's effects over it.
  std::optional<fight::SkillAnimation::Drawn> d;
  if (skillAnim.running()) d = skillAnim.draw(cx, cy, cdir, mSystem::currentTimeMillis());
  // The frame's pose is written to cf itself, so it remains after the animation until something
  // else sets it.
  if (d) cf = d->status;
  paintCharBody(g, cx, cy, cdir, statusMe == A_DEADFLY ? fight::DeadFly::kBodyFrame : cf);
  if (d)
    for (const auto& sp : d->sprites)
      SmallImage::drawSmallImage(g, sp.idImg, sp.x, sp.y, sp.mirrored ? mGraphics::TRANS_MIRROR : mGraphics::TRANS_NONE,
                                 mGraphics::HCENTER | mGraphics::VCENTER);
  if (charge.on) {
    // The charge bar over the head fills as the charge does.
    const int x = cx - kChargeBarW / 2, y = cy - ch - 8;
    g.setColor(0x202020);
    g.fillRect(x - 1, y - 1, kChargeBarW + 2, 5);
    g.setColor(0xffd83a);
    // Multiplied before it is divided, to keep the whole-number result from dropping to 0: half a
    // charge is 30 * 500 / 1000 = 15 pixels.
    g.fillRect(x, y, kChargeBarW * charge.permille(mSystem::currentTimeMillis()) / 1000, 3);
  }
  if (!flight) return;
  const Flight& f = *flight;
  int img = -1;
  // A negative kind is drawn as kind 0. One past the end of its table leaves img at -1, and the
  // projectile flies unseen.
  const size_t k = static_cast<size_t>(std::max(0, f.p.kind));
  if (!f.p.dart) {
    const auto& arrows = Templates::S().arrows;
    if (k < arrows.size()) img = arrows[k].imgId[0];
  } else {
    const auto& darts = Templates::S().darts;
    if (k < darts.size() && !darts[k].head.empty() && !darts[k].head[0].empty()) img = darts[k].head[0][0];
  }
  if (img >= 0)
    SmallImage::drawSmallImage(g, img, f.x, f.y, f.tx < f.x ? mGraphics::TRANS_MIRROR : mGraphics::TRANS_NONE,
                               mGraphics::HCENTER | mGraphics::VCENTER);
}

}  // namespace rs
