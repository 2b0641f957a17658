// The play screen's fire key and skill keys: the target decision on the focus, applied.
#include <cstdlib>

#include "requests/Service.h"
#include "ui/Camera.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "ui/mFont.h"
#include "ui/mResources.h"
#include "world/GameScr.h"
#include "world/ItemMap.h"
#include "world/Mob.h"
#include "world/Npc.h"
#include "world/PlayInfo.h"
#include "world/Templates.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"

namespace rs {

namespace {

constexpr int kMapNoNpcFire = 51;

// Fills the plain view the fight rules read. An own entry of vMobMe is recognised by address, so
// `m` must be the live monster: a copy would leave isOwnMobMe false. Without a template the type
// falls back to 0.
fight::MobView viewOf(const Mob& m) {
  fight::MobView v;
  v.mobId = m.mobId;
  v.x = m.x;
  v.y = m.y;
  v.status = m.status;
  const MobTemplate* t = m.getTemplate();
  v.templateType = t ? t->type : 0;
  v.templateId = m.templateId;
  v.isBigBoss = false;  // the boss kinds that fill the screen are not in this world
  v.isMobMe = m.isMobMe;
  for (const auto& own : GameScr::S().vMobMe)
    if (own.get() == &m) v.isOwnMobMe = true;
  return v;
}

bool onGround(const Char& me) { return TileMap::tileTypeAt(me.cx, me.cy, TileMap::T_TOP); }

void clearKeys() {
  CanvasState::clearKeyHold();
  CanvasState::clearKeyPressed();
}

// Every other check result passes silently, so callers hand over their result without testing it
// first. Only the lack of MP also resets the attack counter.
void showRefusal(fight::SkillCheck c) {
  if (c == fight::SkillCheck::NotEnoughMp) {
    PlayInfo::S().info1.addInfo(mResources::S().NOT_ENOUGH_MP, 0);
    GameScr::S().autoAttack = 0;
  } else if (c == fight::SkillCheck::SkillFail) {
    Dialogs::startOKDlg(mResources::S().SKILL_FAIL);
  }
}

// Applies what the target decision said, other than the attack itself. True for Attack.
bool apply(const fight::Decision& d, Char& me) {
  GameScr::Statics& s = GameScr::S();
  // The flags and optional values are independent of `kind`: several may be set in one decision,
  // and they take effect before the switch, even for Nothing.
  if (d.setAutoPlay) s.isAutoPlay = true;
  if (d.resetAuto) s.autoAttack = 0;
  if (d.cancelAttack) me.cancelAttack();
  showRefusal(d.refused);
  if (d.cdir) me.cdir = *d.cdir;
  // Taken before the placement below, so the shadow stays where the player stood: moved from cx
  // 100 to 140, it remains at 100.
  if (d.shadow) {
    me.shadowX = me.cx;
    me.shadowY = me.cy;
    me.shadowLife = 10;
  }
  if (d.placeX) me.cx = *d.placeX;
  if (d.placeY) me.cy = *d.placeY;
  // Runs after both placements, so that cx and cy already hold the new spot.
  if (d.reportMove) me.reportPosition();
  if (d.clearKeys) clearKeys();
  switch (d.kind) {
    case fight::Decision::Attack: me.cvx = 0; return true;
    case fight::Decision::Walk:
      // The callback captures nothing and goes through doFire afresh, so it works on the focus of
      // that moment, not on a pointer kept from this press. Skipping the waypoints keeps a door at
      // the walk's end from being taken instead.
      me.walkTo(d.x, d.y, [] { GameScr::doFire(false, true); });
      return false;
    case fight::Decision::PickItem:
      if (me.itemFocus) {
        me.reportPosition();
        Service::gI().pickItem(me.itemFocus->itemMapID);
        ++me.itemFocus->countAutoPick;
      }
      return false;
    case fight::Decision::OpenNpcMenu:
      // The wait notice appears only when talkTo returns true.
      if (me.npcFocus && Npc::talkTo(*me.npcFocus)) PlayInfo::showWait();
      return false;
    case fight::Decision::PlayerMenu:
      if (me.charFocus && me.charFocus->charID >= 0 && !CanvasState::S().isTouchControl) {
        Service::gI().getPlayerMenu(me.charFocus->charID);
        Service::gI().messagePlayerMenu(me.charFocus->charID);
      }
      return false;
    case fight::Decision::SelectSpecial:
      // This may come back into doFire through the selection's `fire`. Returning false then ends
      // the outer press, so it does not go on to an attack of its own.
      if (me.myskill) GameScr::doSelectSkill(*me.myskill, true);
      return false;
    case fight::Decision::DropFocus:
      me.mobFocus = nullptr;
      me.currentMovePoint.reset();
      return false;
    case fight::Decision::Nothing: return false;
  }
  return false;
}

}  // namespace

// A press passes up to three decisions: fireKey on the player's own state, isAttack on the focus,
// and afterTargetDecision on how the blow starts. Either of the first two can end it. The rules
// only see views and return values; the changes to the player are made here and in apply.
void GameScr::doFire(bool isFireByShortCut, bool skipWaypoint) {
  Statics& s = S();
  ++s.tam;
  Char& me = Char::myCharz();
  // A focused monster keeps the key for fighting, unless its template is 0: then the doors are
  // still tried first.
  if (!skipWaypoint && (!me.mobFocus || me.mobFocus->templateId == 0)) {
    // Standing in a door, the fire key takes it.
    if (const Waypoint* w = me.isInEnterOfflinePoint()) return w->perform(Waypoint::kEnter);
    if (const Waypoint* w = me.isInEnterOnlinePoint()) return w->perform(Waypoint::kEnter);
  }
  me.preferNearItem();
  const std::optional<fight::SkillView> skill = me.skillView();
  // Points into the local `skill`, which must outlive both `k` and `in`. It is null when the
  // player has no skill view.
  const fight::SkillView* sk = skill ? &*skill : nullptr;
  fight::FireKeyInput k;
  k.mapId = TileMap::S().mapID;
  k.npcFocus = me.npcFocus != nullptr;
  k.dead = me.statusMe == Char::A_DEAD;
  k.skill = sk;
  k.focusToAttack = me.focusToAttack();
  k.valid = fight::checkSkillValid(sk, me.cMP, me.cMPFull);
  k.onGround = onGround(me);
  k.chargeAfter = me.isUseSkillAfterCharge;
  fight::FireAction a = fight::fireKey(k);
  if (a.stopMoving) me.cvx = me.cvy = 0;
  if (a.resetAuto) s.autoAttack = 0;
  showRefusal(a.refused);
  if (a.kind == fight::FireAction::UseAlone) {
    if (me.myskill) me.setSkillPaint(me.myskill->skillId, a.form);
    return;
  }
  if (a.kind != fight::FireAction::TargetDecision) return;

  if (!me.mobFocus && !me.npcFocus && !me.charFocus && !me.itemFocus) {
    // Nothing in focus yet (the search runs every other frame): act on what is nearest.
    Npc::actNearby();
    return;
  }
  fight::FireInput in;
  in.me = me.fighterView();
  in.skill = sk;
  in.cMP = me.cMP;
  in.cMPFull = me.cMPFull;
  in.mapId = TileMap::S().mapID;
  in.cmx = Camera::S().cmx;
  in.blocked = CanvasState::S().isChatOpen || Dialogs::isWaiting() || me.isLockAttack || Char::S().isLockKey;
  in.animationRunning = me.skillAnim.running();
  in.touch = CanvasState::S().isTouchControl;
  in.tMenuDelay = Npc::S().tMenuDelay;
  if (const auto& t = PlayInfo::S().taskMaint) {
    in.taskId = t->taskId;
    in.taskIndex = t->index;
  }
  // Declared outside the branches because `in` keeps pointers to them until isAttack returns. A
  // focus that is null leaves its pointer in `in` unset.
  fight::MobView mob;
  fight::FighterView owner, other;
  fight::NpcView npc;
  if (me.mobFocus) {
    mob = viewOf(*me.mobFocus);
    in.mob = &mob;
    // For a monster with isMobMe the mobId is looked up as a character id: mobId 1234 finds
    // character 1234. The player is not in vCharInMap, so the player's own gets no mobOwner.
    if (const Char* c = findCharInMap(me.mobFocus->mobId); c && me.mobFocus->isMobMe) {
      owner = c->fighterView();
      in.mobOwner = &owner;
    }
  }
  if (me.npcFocus) {
    npc = {me.npcFocus->templateId, me.npcFocus->cx, me.npcFocus->cy, me.npcFocus->isHide};
    in.npc = &npc;
  }
  if (me.charFocus) {
    other = me.charFocus->fighterView();
    in.character = &other;
  }
  in.item = me.itemFocus != nullptr;
  // Gives 0 to n - 1: a draw of 17 with n = 5 yields 2. The guard returns 0 for n of 0 or less,
  // which would otherwise divide by zero.
  in.random = [](int n) { return n > 0 ? static_cast<int>(S().rng() % static_cast<unsigned>(n)) : 0; };
  in.tiles = [](int x, int y, int flags) { return TileMap::tileTypeAt(x, y, flags); };
  if (!apply(fight::isAttack(in), me)) return;

  // apply may have moved the player, so the ground test is made again, along with the skill check.
  // The other fields of `k` keep their values from the start of the press.
  k.valid = fight::checkSkillValid(sk, me.cMP, me.cMPFull);
  k.onGround = onGround(me);
  a = fight::afterTargetDecision(k);
  switch (a.kind) {
    case fight::FireAction::StartAttack:
      // The delay is set only if setSkillPaint returned true and the action asks for it.
      if (me.myskill && me.setSkillPaint(me.myskill->skillId, a.form) && a.delayFall) me.delayFall = 20;
      break;
    case fight::FireAction::Charge: me.sendUseChargeSkill(); break;
    case fight::FireAction::StopCharge: me.stopUseChargeSkill(); break;
    default: break;
  }
  if (a.resetAuto) s.autoAttack = 0;
  (void)isFireByShortCut;
}


// Gathers the state, lets selectSkill decide, then applies the result. An ignored selection
// returns before anything has changed, so the old skill stays.
void GameScr::doSelectSkill(const Skill& skill, bool isShortcut) {
  Statics& s = S();
  Char& me = Char::myCharz();
  const SkillTemplate* t = me.skillTemplateOf(skill);
  fight::SelectInput in;
  in.busy = me.isCreateDark || me.isCharging();
  in.taskId = PlayInfo::S().taskMaint ? PlayInfo::S().taskMaint->taskId : 0;
  in.skill = t ? fight::viewOf(skill, *t) : fight::SkillView{skill.templateId, 1, 0, 0, skill.point, skill.manaUse, skill.dx, skill.dy};
  in.lastSkillTemplate = s.lastSkillTemplate;
  in.hasCharFocus = me.charFocus != nullptr;
  in.focusToAttack = me.focusToAttack();
  // A focused monster wins over a focused character. With neither, or with a pet as the character,
  // the aim stays empty.
  if (me.mobFocus) in.aim = std::pair{me.mobFocus->x, me.mobFocus->y};
  else if (me.charFocus && !me.charFocus->isPet) in.aim = std::pair{me.charFocus->cx, me.charFocus->cy};
  const fight::Selection sel = fight::selectSkill(in);
  if (sel.ignored) return;
  // Must come before myskill is overwritten, since it needs the outgoing skill as well as the new
  // one.
  me.previousSkill.selected(me.myskill, me.myskill && me.handsBackSelection(*me.myskill), me.handsBackSelection(skill));
  me.myskill = skill;
  if (sel.sendNewAttack)
    Service::gI().new_skill_not_focus(skill.templateId, me.cdir, sel.sendNewAttack->first, sel.sendNewAttack->second,
                                      me.cx, me.cy);
  if (sel.sendSelect) Service::gI().selectSkill(skill.templateId);
  if (sel.resetAuto) s.autoAttack = 0;
  // Written after selectSkill has read the old value, so the rule compares with the selection
  // before: choosing template 3 after 2 passes in 2, and choosing 3 again passes in 3.
  s.lastSkillTemplate = skill.templateId;
  if (sel.useAlone) me.setSkillPaint(skill.skillId, onGround(me) ? 0 : 1);
  if (sel.fire) doFire(isShortcut, true);
}

// Texts are drawn at their map coordinates, so the caller must still have the camera's translation
// in place.
void GameScr::paintFlyTexts(mGraphics& g) {
  const mFont::Statics& f = mFont::S();
  for (const FlyText& t : S().flyTexts.texts) {
    const mFont* font = nullptr;
    switch (t.color) {
      case mFont::FATAL: font = f.bigNumber_yellow; break;
      case mFont::MISS:
      case mFont::MISS_ME: font = f.tahoma_7b_white; break;
      default: font = f.bigNumber_red; break;
    }
    // Stands in when the chosen font is not loaded; if this one is null too, the text is skipped.
    if (!font) font = f.tahoma_7b_red;
    if (font) font->drawStringBorder(g, t.text, t.x, t.y, mFont::CENTER);
  }
}

}  // namespace rs
