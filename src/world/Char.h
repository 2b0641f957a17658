// A character of the world. One per instance is the player's own (`myCharz()`), decoded in
// full from the server's own-character message; the others stand in the play screen's list
// and move only to the points the server reports. Each runs its state machine once per frame
// (update) against the tile flags and is drawn from its parts (paint).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "ui/Image.h"
#include "wire/CharacterMessages.h"
#include "world/Item.h"
#include "world/FightClocks.h"
#include "world/FightReplies.h"
#include "world/FightRules.h"
#include "world/HitEffects.h"
#include "world/NClass.h"
#include "world/SkillAnimation.h"
#include "world/SkillTemplate.h"

namespace rs {

class mGraphics;
class Mob;
class Npc;
class ItemMap;
struct Waypoint;

// One point a character walks, jumps or falls to.
struct MovePoint {
  // The action: how the character gets there.
  static constexpr int kStand = 1, kRun = 2, kJump = 3, kFall = 4;
  int xEnd = 0, yEnd = 0;
  int status = kStand;
  int dir = 0;  // -1, 0 or 1
  int cvx = 0, cvy = 0;
};

// A timed effect on a character, as the server listed it.
struct EffectChar {
  int8_t templateId = 0;
  int32_t timeStart = 0, timeLength = 0;
  int16_t param = 0;
};

class Char {
 public:
  // States (statusMe).
  static constexpr int A_STAND = 1, A_RUN = 2, A_JUMP = 3, A_FALL = 4, A_DEADFLY = 5, A_NOTHING = 6, A_ATTK = 7,
                       A_INJURE = 8, A_AUTOJUMP = 9, A_FLY = 10, SKILL_STAND = 12, SKILL_FALL = 13, A_DEAD = 14,
                       A_HIDE = 15, A_RESETPOINT = 16;
  // Fighting modes (cTypePk).
  static constexpr int8_t PK_NORMAL = 0, PK_PHE = 1, PK_BANG = 2, PK_THIDAU = 3, PK_LUYENTAP = 4, PK_TUDO = 5;
  // Focus kinds (ClearFocus).
  static constexpr int kFocusMob = 0, kFocusNpc = 1, kFocusChar = 2, kFocusItem = 3;
  // Reported points waiting to be walked; a character this far behind is put on the newest.
  static constexpr size_t kMaxMovePoints = 16;
  static constexpr int kNone = -9999;  // testCharId, killCharId

  struct Statics {
    // Head id -> avatar id pairs of the own-character message, index by index.
    std::vector<int16_t> idHead, idAvatar;
    bool ischangingMap = false;  // a map change is pending
    bool isLockKey = false;      // the player's input is locked
    bool isManualFocus = false;  // the player chose the focus by hand
    bool isLockFocus = false;    // the feature hub freezes a character focus
    ImagePtr imgShadow;          // under every figure, centred on the feet
    bool shadowTried = false;
  };
  static Statics& S() { return per<Statics>(); }

  // The loading overlay flag; the canvas owns the one flag both name.
  static bool& isLoadingMap();

  // The player's own character of the current instance (created on first use).
  static Char& myCharz() { return per<Char>(); }
  bool isMe() const { return this == &myCharz(); }

  // identity
  int32_t charID = 0;
  int8_t ctaskId = 0;
  int8_t cgender = 0;
  int16_t head = 0;
  std::string cName;
  int8_t cPk = 0;
  int8_t cTypePk = 0;
  int8_t cFlag = 0;
  int64_t cPower = 0;
  int8_t clevel = 0;
  int32_t clanID = -1;
  bool isCopy = false;       // a clone (clan id -2)
  bool isPet = false;        // the player's pet walking in the map (its id is the player's, negated)
  bool isOwnNewPet = false;  // named "$@" by the server
  bool isInvisiblez = false;
  int testCharId = kNone, killCharId = kNone;
  // buffs
  int16_t eff5BuffHp = 0, eff5BuffMp = 0;
  // class: the id as sent, the class itself when the skill tables know it
  int8_t classId = 0;
  std::optional<NClass> nClass;
  // skills: every id sent; the known ones as skills, the first of them in use
  std::vector<int16_t> skillIds;
  std::vector<Skill> vSkill;
  std::optional<Skill> myskill;
  fight::PreviousSkill previousSkill;  // what a skill used alone or a charge hands back
  // money and its display texts
  int64_t xu = 0;
  int32_t luongKhoa = 0, luong = 0;
  int64_t yen = 0;
  std::string xuStr = "0", luongStr = "0", luongKhoaStr = "0";
  // look: part ids (-1: none; setDefaultPart gives the race's own)
  int16_t body = -1, leg = -1, wp = -1;
  uint8_t bag = 0;
  // items: an empty entry is an empty slot
  std::vector<std::optional<Item>> arrItemBody, arrItemBag, arrItemBox;
  // the information bar's avatar parts for this character's gender
  std::array<int16_t, 3> infoMeCharId{};
  // state
  bool isNhapThe = false;
  int32_t deltaTime = 0;
  int8_t isNewMember = 0;
  bool isTichXanh = false;
  // effects
  int16_t idAuraEff = -1;
  int8_t idEff_Set_Item = -1;
  int16_t idHat = -1;
  std::vector<EffectChar> vEff;
  // statistics (the player's from -42, the others' HP from their look)
  int64_t cHP = 0, cHPFull = 0, cMP = 0, cMPFull = 0, cHPShow = 0;
  int64_t cHPGoc = 0, cMPGoc = 0, cDamGoc = 0, cDefGoc = 0, cDamFull = 0, cDefull = 0;
  int8_t cCriticalGoc = 0, cCriticalFull = 0;
  int8_t hpFrom1000TiemNang = 0, mpFrom1000TiemNang = 0, damFrom1000TiemNang = 0;
  int64_t cTiemNang = 0;
  int16_t expForOneAdd = 0;
  int32_t cNangdong = 0;
  int16_t cStamina = 0, cMaxStamina = 0;
  int countKill = 0, countKillMax = 0;
  smsg::Statistics::More more;  // the optional statistics of -42 (all 0 when not sent)

  // motion: (cx, cy) is the point between the feet
  int cx = 24, cy = 24, cvx = 0, cvy = 0;
  int cdir = 1;  // 1 facing right, -1 facing left
  int statusMe = A_NOTHING;
  int statusBeforeNothing = A_NOTHING;  // the state before the last reported point
  int cf = 0;                           // animation frame, a row of the frame table
  int cp1 = 0, cp2 = 0, cp3 = 0;
  int cspeed = 4;
  int cBonusSpeed = 0;
  int delayFall = 0, cyStartFall = 0;
  int cvyJump = 0;
  int tick = 0;
  bool isTeleport = false, isUsePlane = false, isFlyUp = false, canFly = true;
  bool holder = false, isLockMove = false, isLockAttack = false, isMount = false, isJump = false, isAttFly = false;
  int isMonkey = 0;
  int isInjure = 0;  // frames of the hurt animation left
  // the hover's bobbing
  bool wy = false;
  int wt = 0, fy = 0, ty = 0;
  // where a knocked-out character lands (-8)
  int wdx = 0, wdy = 0;
  // the last reported position, the focus point and the shadow
  int cxSend = 0, cySend = 0, cdirSend = 1, statusMeSend = 0;
  int cxFocus = 0, cyFocus = 0, xSd = 0, ySd = 0;
  bool hasShadowGround = true;  // ground lies under the figure within reach of its shadow
  // the after-image left where the character was put straight to a new place
  int shadowX = 0, shadowY = 0, shadowLife = 0;
  int64_t lastUpdateTime = 0;
  bool paintName = true, isShadown = true;
  // the camera follows this character
  bool cmtoChar = false;
  // body box
  int cw = 22, ch = 32, chw = 11, chh = 16;

  // Server-driven movement: the points to walk, the one being walked; for the player, the
  // tapped target and what to do on arrival (the exits' and the fire key's commands).
  std::vector<MovePoint> vMovePoints;
  std::optional<MovePoint> currentMovePoint;
  std::function<void()> endMovePointCommand;

  // The focus (at most one after a search). They point into the play screen's lists and
  // are dropped when their object leaves them.
  Mob* mobFocus = nullptr;
  Npc* npcFocus = nullptr;
  Char* charFocus = nullptr;
  ItemMap* itemFocus = nullptr;
  int timeFocusToMob = 0;  // frames the focus search waits
  // A skill animation, an arrow or a dart of this character is in flight (the fighting
  // code sets it): the focus stays.
  bool isSkillInFlight = false;

  // ---- fighting (world/CharFight.cpp) ----
  fight::SkillAnimation skillAnim;  // the attack being played
  fight::DeadFly deadFly;           // the throw after a killing blow
  // An arrow or a dart on its way to the target; the hit happens when it ends.
  struct Flight {
    fight::Projectile p;
    int x = 0, y = 0, tx = 0, ty = 0;
    int life = 10;
    int hitEffect = 0;  // what its victims show when it lands
  };
  std::optional<Flight> flight;
  // Another character's victims as the server named them: monster indexes (-4), character
  // ids (-60).
  std::vector<int> attMobs;
  std::vector<int32_t> attChars;
  fight::HitEffects hitEffects;  // this character's blows, playing over their victims
  std::optional<fight::AreaMark> areaMark;  // the ground an area skill strikes (-45 status 21)
  bool meDead = false;  // the player lies dead until the server revives it
  bool isDie = false;   // the last damage kills
  bool isCrit = false, isMob = false;
  int64_t damHP = 0, damMP = 0;
  bool isCharge = false, isFreez = false, isCreateDark = false, stone = false;
  bool sleepEff = false, blindEff = false;
  int holdEffID = 0;
  int freezSeconds = 0;           // the seconds the last freeze was given
  fight::FreezeClock freeze;      // its countdown: the freeze ends by itself
  fight::ChargeClock charge;      // a timed charge (-45 statuses 4 and 7)
  bool chargeFlying = false;      // the charge is the flying kind
  bool isUseSkillAfterCharge = false;  // the charged skill fires when it is full
  bool chargeFires = false;       // the player's charge of a charge skill: it fires when full
  bool chargeTold = false;        // the server was told of the player's charge
  int skillTemplateId = 0;        // the skill another character charges

  // The rules' views of this character and of its selected skill (null: none or unknown).
  fight::FighterView fighterView() const;
  std::optional<fight::SkillView> skillView() const;
  const SkillTemplate* skillTemplateOf(const Skill& s) const;
  // Starts animation `animationId` in form `sType` (0 standing, 1 flying). The player's
  // attack pays its ki and stamina and starts its cool-down; false when refused.
  bool setSkillPaint(int animationId, int sType);
  // Starts the animation (a variant of it) without the player's checks and costs.
  bool setAutoSkillPaint(int animationId, int sType);
  // The charge skills (world/FightRules.h): the player's fire key charges, the charge
  // starts (another's too, with its time), and stops.
  void sendUseChargeSkill();
  void useChargeSkill(bool flying, int32_t ms);
  // `tellServer`: the player's own stop of a charge the server knows of is sent.
  void stopUseChargeSkill(bool tellServer = true);
  bool isCharging() const { return isCharge || charge.on; }
  // -45 statuses 20 and 21 (world/FightReplies.h).
  void playNewPaint(const smsg::UntargetedSkill& m);
  void playArea(const smsg::UntargetedSkill& m);
  // The attack's hit: its victims show the hit effect `effectId` and the player reports it
  // to the server, once per attack. A hit frame whose projectile is still flying leaves the
  // effect to the projectile's landing (`landed`).
  void setAttack(int effectId, bool landed = false);
  // The hit effects of this character's blows, over their victims (after every figure).
  void paintHitEffects(mGraphics& g);
  // The player's selection comes back to the one before a skill used alone or a charge
  // (the server's -45 status 0 or 3), and the server is told; nothing when none is saved.
  void saveLoadPreviousSkill();
  // Whether the skill hands the selection back when it is over.
  bool handsBackSelection(const Skill& s) const;
  // Damage taken (its text rises over the character); a killing blow throws it back.
  void doInjure(int64_t hpShow, int64_t mpShow, bool crit, bool fromMob);
  void cancelAttack();
  // Whether the focus may be attacked: a monster, or a character the rules allow.
  bool focusToAttack() const;

  // The race's own body and leg, as before anything is worn.
  void setDefaultPart();
  // The look and state another client reports (-5, -30/7).
  void applyInfo(const smsg::CharInfo& info);

  // Puts the character at (x, y) as the last reported, focus and shadow position too.
  void placeAt(int x, int y);
  // One frame of the state machine.
  void update();
  // The player holds a direction (-1 left, 1 right): on the ground it runs that way.
  void holdDirection(int dir);
  // The player's up key (held): a jump from the ground, lift while flying. `dir` is the
  // direction held with it (0 none).
  void pressUp(int dir);
  // Reports the position to the server when it changed (Service.charMove); true when sent.
  bool reportPosition();

  // A position the server reports for this (other) character: walked, jumped or fallen to,
  // or put there at once when `type` is 1 or the step is too large.
  void moveTo(int toX, int toY, int type);
  // The player walks (or flies) to (x, y); `onArrival` runs when it gets there.
  void walkTo(int x, int y, std::function<void()> onArrival = {});
  // Hovering at the top of a jump, before a fall.
  void setCharFallFromJump();
  // Hovers 40 frames before a fall when no ground is within 144 pixels below.
  void checkDelayFallIfTooHigh();
  // Knocked out: the point it will be thrown to; thrown there, then dead.
  void waitToDie(int toX, int toY);
  void startDie(int toX, int toY);
  void liveFromDead();
  void show();
  void hide();
  // Flown back to (x, y), then standing there (the server refused a move).
  void setResetPoint(int x, int y);

  // The player stands in an exit that takes it to another map.
  bool isInWaypoint() const;
  // The door (enter-exit) the player stands in that leads to a map without the server
  // (offline) or through it; null when none.
  const Waypoint* isInEnterOfflinePoint() const;
  const Waypoint* isInEnterOnlinePoint() const;

  // ---- the focus (world/Focus.cpp) ----
  // Chooses the nearest target of each kind and keeps the nearest of them.
  void searchFocus();
  // Keeps the focus of `kind` and clears the other three.
  void ClearFocus(int kind);
  void clearAllFocus();
  void deFocusNPC();
  void FocusManualTo(Mob* m);
  void FocusManualTo(Npc* n);
  void FocusManualTo(Char* c);
  void FocusManualTo(ItemMap* i);
  // The focused NPC keeps its focus while in its box; an item lying nearer than it (what it
  // just gave, at the player's feet) is taken in its place for the fire key. True if so.
  bool preferNearItem();
  // Drops every focus that no longer stands in its list (it left the map).
  void dropStaleFocus();
  // Whether the player may attack `c` under the fighting modes.
  bool isMeCanAttackOtherPlayer(const Char* c) const;

  void paint(mGraphics& g);
  void paintShadow(mGraphics& g) const;
  // The body pieces of frame `frame` at (x, y) facing `dir`.
  void paintCharBody(mGraphics& g, int x, int y, int dir, int frame) const;
  // The head alone, its right edge at x, centred on y; mirrored when `look` is not 0.
  void paintHead(mGraphics& g, int x, int y, int look) const;

 private:
  void updateMe();
  void updateCharStand();
  void updateCharRun();
  void updateCharJump();
  void updateCharFly();
  void updateCharFall();
  void updateCharNothing();
  void updateCharDeadFly();
  void updateCharDead();
  void updateCharAutoJump();
  void updateSkillStand();
  void updateResetPoint();
  // The player's tapped target, one frame.
  void updateTapToMove();
  // Other characters: the reported points, one frame (states 6 and 1).
  void followMovePoints();
  void takeNextMovePoint();
  void runEndMovePointCommand();
  // The other character's step towards the current point's x, limited to what is left.
  int stepTowardsPoint(int step);
  // Walls at foot height stop a jump or a fall at the wall's face.
  void wallsAtFeet();
  // Thrown back or put back: one frame towards (cp2, cp3); true on arrival.
  bool flyTowardsLanding();
  int distanceToPoint() const;
  // The pressed bridge piece under the player.
  void applyBridge();
  void reportIfFlownFar();
  void updateShadowPoint();
  bool ceilingAbove() const;
  // One frame of the attack being played and of the projectile in flight.
  void updateSkill();
  // The freeze and charge clocks, once per update.
  void updateClocks();
  void updateFlight();
  void paintSkill(mGraphics& g);
};

}  // namespace rs
