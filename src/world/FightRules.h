// The rules that decide what the fire key attempts: whom the player may attack, whether the
// selected skill may be used, where the player stands to strike, and what the fire key does
// with each kind of focus. The server decides every outcome; these only decide what the
// client tries.
//
// Pure functions over small views of the fields they read, so that the characters, monsters
// and the play screen can fill the views from their own state; the map is reached through a
// tile-flag probe. Nothing here sends, draws or changes state: the caller applies the result.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "wire/PlayMessages.h"
#include "world/SkillTemplate.h"

namespace rs::fight {

inline constexpr int32_t kNobody = -9999;  // testCharId / killCharId: none (pk::kNobody)
inline constexpr int kStateThrown = 5, kStateDead = 14;

// The selected skill and its template, as far as the rules read them.
struct SkillView {
  int templateId = 0;
  int type = 0;         // 1 attack, 2 buff to a player, 3 used alone, 4 special
  int manaUseType = 0;  // 0 ki points, 1 percent of the maximum ki, 2 all ki but 1
  int maxPoint = 0;
  int point = 0;  // 0: not learned
  int manaUse = 0;
  int dx = 0, dy = 0;  // reach
  bool isBuffToPlayer() const { return type == 2; }
  bool isUseAlone() const { return type == 3; }
  bool isSkillSpec() const { return type == 4; }
};

// The view of a skill level the player knows and its template.
SkillView viewOf(const Skill& s, const SkillTemplate& t);

// A character as the fighting rules see it (the player or another one).
struct FighterView {
  int32_t id = 0;
  int cx = 0, cy = 0;
  int state = 1;       // 5 thrown back, 14 dead
  int8_t cTypePk = 0;  // fighting mode
  int8_t cFlag = 0;    // flag colour, 0 none
  int32_t testCharId = kNobody;  // duel partner
  int32_t killCharId = kNobody;  // last killer or victim
};

struct MobView {
  int mobId = 0;
  int x = 0, y = 0;
  int status = 2;        // 0 dead, 1 dying
  int templateType = 0;  // 4 flies
  int templateId = 0;
  bool isBigBoss = false;
  bool isMobMe = false;   // a summoned monster
  bool isOwnMobMe = false;  // the player's own summoned monster
};

struct NpcView {
  int templateId = 0;
  int cx = 0, cy = 0;
  bool isHide = false;
};

// The safe maps: a last killer or victim is not fair game there (wire/PkRules.h).
bool isLang(int mapId);

// Whom the player may attack. `selected` is the player's selected skill (none: nullptr).
bool isMeCanAttackOtherPlayer(const FighterView& me, const FighterView* other, const SkillView* selected, int mapId);
// `owner`: the character of the map whose id is the monster's mobId, if any.
bool isMeCanAttackMob(const FighterView& me, const MobView* mob, const FighterView* owner, const SkillView* selected,
                      int mapId);

// Ki and learning. Ok, or which refusal the player sees.
enum class SkillCheck : uint8_t { Ok, NotEnoughMp, SkillFail };
SkillCheck checkSkillValid(const SkillView* skill, int64_t cMP, int64_t cMPFull);

// The ki left after starting `skill` (never below 0; all but 1 for manaUseType 2).
int64_t kiAfterUse(const SkillView& skill, int64_t cMP, int64_t cMPFull);

// The distance the player keeps from what it strikes: 20, or 60 for long skills (reach over
// 100 against monsters, 61 and more against characters); 30 more for a big boss.
int standDistance(int skillDx, bool againstMob, bool bigBoss);

// A probe of the map: whether the tile at pixel (x, y) has all of `flags`.
using TileProbe = std::function<bool(int x, int y, int flags)>;
inline constexpr int kFlagGround = 2, kFlagCeiling = 8192;

// Whether a solid underside lies between the player and a target above it: cells are tested
// at the player's x from cy - 5 upwards in steps of 5 while still below the target.
bool ceilingBetween(int cx, int cy, int targetY, const TileProbe& tiles);

// What the fire key does with the focus (the target decision). The caller applies it.
struct Decision {
  enum Kind : uint8_t {
    Nothing,
    Attack,          // start the attack animation now
    Walk,            // walk to (x, y) and fire again on arrival (command 8002)
    PickItem,
    OpenNpcMenu,     // send charMove and openMenu(npcTemplateId); start the menu delay
    PlayerMenu,      // open the player menu for the focused character
    SelectSpecial,   // a special skill: turn to the monster and select the skill
    DropFocus,       // a big boss that left the fight is dropped from the focus
  };
  Kind kind = Nothing;
  int x = 0, y = 0;           // the walk target
  std::optional<int> placeX, placeY;  // the player is put here first
  bool reportMove = false;    // and reports its place (Service.charMove)
  bool shadow = false;        // leave an after-image where the player stood
  std::optional<int> cdir;    // the player turns this way
  bool clearKeys = false;
  bool setAutoPlay = false;   // a monster focus turns automatic play on
  bool resetAuto = false;     // the play screen's automatic-attack counter goes to 0
  bool cancelAttack = false;  // a ceiling blocked it: cancel the attack, clear the walk target
  SkillCheck refused = SkillCheck::Ok;  // a refusal to show
};

// Everything the decision reads. `random(n)` gives 0..n-1 (the walk-up scatter).
struct FireInput {
  FighterView me;
  const SkillView* skill = nullptr;
  int64_t cMP = 0, cMPFull = 0;
  int mapId = 0;
  int cmx = 0;  // the camera's x: the view's left edge
  bool blocked = false;  // chat input or wait dialog shown, attacks or keys locked
  bool animationRunning = false;
  bool captchaShown = false;
  bool touch = false;
  int tMenuDelay = 0;
  int taskId = 0, taskIndex = 0;
  const MobView* mob = nullptr;
  const FighterView* mobOwner = nullptr;  // the character whose id is the monster's mobId
  const NpcView* npc = nullptr;
  const FighterView* character = nullptr;
  bool item = false;  // an item is focused
  std::function<int(int)> random;
  TileProbe tiles;
};

// The decision for the fire key, in the rules' order. Returns Attack exactly when the attack
// animation is to start now.
Decision isAttack(const FireInput& in);

// Another character striking stands at least 10 pixels from its target: within 9 it steps
// 10 away (to the right when the target is at its x or to its left). Its new x.
int keepApart(int cx, int targetX);

}  // namespace rs::fight

namespace rs::fight {

// ---- the skill keys (doSelectSkill) ----

inline bool skillsOpen(int taskId) { return taskId >= smsg::kSkillsFromTask; }

struct SelectInput {
  bool busy = false;  // creating darkness, charging, the chat menu, treasure or weekly-gift board open
  int taskId = 0;
  SkillView skill;          // the skill of the key
  int lastSkillTemplate = -1;  // the skill selected before (-1: none)
  bool hasCharFocus = false;
  bool focusToAttack = false;  // a monster focus, or a character that may be attacked
  // Where a special skill aims: the focused monster, else the focused character unless it is
  // a pet, else nowhere (-1, -1).
  std::optional<std::pair<int, int>> aim;
};
struct Selection {
  bool ignored = false;     // the key does nothing now
  bool select = false;      // the skill becomes the selected one (myskill, lastSkill)
  bool sendSelect = false;  // Service.selectSkill(template id)
  bool resetAuto = false;   // selectedIndexSkill = -1 and auto = 0: a switch only
  std::optional<std::pair<int, int>> sendNewAttack;  // a special skill: new_skill_not_focus at (x, y)
  bool useAlone = false;    // a skill used alone: doUseSkillNotFocus
  bool fire = false;        // doFire(isShortcut, true) and doSeleckSkillFlag
};
// The first press of another skill's key selects it; the next press of the same key fires it.
Selection selectSkill(const SelectInput& in);

// ---- the selection a skill used alone or a charge hands back ----

// Skills after which the player comes back to the selection before them: those used alone
// and the charges (templates 8, 10, 11 and 14).
bool handsBackSelection(const SkillView& s);

// The selection the player comes back to once such a skill is over (the server's -45 status
// 0 for the player, or 3). It is saved when one of them takes the place of another skill in
// the selection; a chain of them keeps the first one's, and selecting any other skill forgets
// it (the player has chosen anew).
class PreviousSkill {
 public:
  void selected(const std::optional<Skill>& before, bool beforeHandsBack, bool nextHandsBack);
  // Taken once.
  std::optional<Skill> take() { return std::exchange(saved_, std::nullopt); }
  const std::optional<Skill>& saved() const { return saved_; }

 private:
  std::optional<Skill> saved_;
};

// ---- the charge skills: template 10 charges standing, 11 flying ----
//
// The fire key on an attackable focus starts the charge instead of the attack: the player
// tells the server (skill_not_focus 4) and charges for kChargeMs, or for as long as the
// server's -45 status 4 then says (its value less a second). When the charge is full the
// skill fires at the focus as an attack does; a focus that is gone, dead or dying, or a
// refused check, stops the charge (skill_not_focus 5 once the server was told).
inline constexpr int32_t kChargeMs = 3000;
inline constexpr int kChargeStatusStart = 4, kChargeStatusStop = 5;
bool isChargeSkill(int templateId);

struct ChargeInput {
  int templateId = 10;
  bool frozen = false, usePlane = false;
  bool cooledDown = true;
};
enum class ChargeStart : uint8_t {
  ResetAuto,  // frozen or in a plane: only the automatic attack stops
  CoolDown,   // within the cool-down: nothing happens
  Stand,      // useChargeSkill(false)
  Fly,        // useChargeSkill(true)
};
ChargeStart sendUseChargeSkill(const ChargeInput& in);

// ---- the fire key (doFire), once the exit labels have had their turn ----

struct FireKeyInput {
  int mapId = 0;
  bool npcFocus = false;
  bool dead = false;  // state 14
  const SkillView* skill = nullptr;
  bool focusToAttack = false;
  SkillCheck valid = SkillCheck::Ok;  // checkSkillValid now
  bool onGround = false;              // ground flag under the player
  bool chargeAfter = false;           // isUseSkillAfterCharge
};
struct FireAction {
  enum Kind : uint8_t { Nothing, UseAlone, Charge, StopCharge, StartAttack, TargetDecision };
  Kind kind = Nothing;
  int form = 0;  // UseAlone, StartAttack: 0 standing, 1 flying
  bool delayFall = false;  // on the ground the fall waits 20 frames
  bool stopMoving = false;  // cvx = cvy = 0
  bool resetAuto = false;   // a buff skill resets the automatic-attack counter
  SkillCheck refused = SkillCheck::Ok;
};
// Before the target decision: what the fire key does with a skill used alone, or that the
// target decision (isAttack) is to be asked.
FireAction fireKey(const FireKeyInput& in);
// After isAttack() said Attack: the charge skills charge, the others start the animation.
FireAction afterTargetDecision(const FireKeyInput& in);

}  // namespace rs::fight
