// A character's attack as it is played: starting it (the player's refusals, cool-down, ki and
// stamina), the animation's remaps and the variant drawn, the frames with their effect layers
// and projectiles, the one hit report per attack, the cancel and the normal end, and the
// death throw. Pure units over the animation tables: the character owns one SkillAnimation
// and applies what its steps return (sends, sounds, effects on victims, focus changes).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "wire/FightMessages.h"
#include "world/SkillTemplate.h"
#include "world/Templates.h"

namespace rs::fight {

// Res.random(a, b): a + a uniform integer in [0, b - a), a when b <= a.
using Random = std::function<int(int a, int b)>;

// ---- which animation is played and which variant of it is drawn ----

// The remaps applied when an attack starts: a transformed character's 35-41 and anyone's 165
// become 106; the teleport strikes 128-134 become 63-69 (the striker jumps onto its focus);
// 107-113 become 63-69 with effect 23 at the striker's middle.
struct AnimationChoice {
  int id = 0;
  bool teleport = false;
  bool effect23 = false;
  bool operator==(const AnimationChoice&) const = default;
};
AnimationChoice chooseAnimation(int id, bool transformed);

// The variant drawn for animation `id`: one of the first min(L + 2, 6) + 1 of its family of
// seven (L its level in the family); a transformed character's 28-34 and 164 are drawn as 105.
// `exists` says whether an animation id has a paint; a variant without one draws `id` itself.
int drawnVariant(int id, bool transformed, const Random& random, const std::function<bool(int)>& exists = {});

// ---- starting the player's attack ----

struct StartInput {
  int templateId = 0;
  int manaUseType = 0;
  int manaUse = 0;
  int32_t coolDown = 0;
  int64_t lastTimeUseThisSkill = 0;
  int64_t now = 0;
  int64_t cHP = 0, cHPFull = 0, cMP = 0, cMPFull = 0;
  int cStamina = 0;
  bool stone = false, offlineMap = false;
  bool hasMobFocus = false, mobFocusDeadOrDying = false;
  bool hasCharFocus = false, charFocusDeadOrDying = false;
  bool anyHeld = false;  // the focused character or monster, or the player, is held
  bool asleepOrBlind = false;
  bool dartFlying = false;
  bool buffToPlayer = false;
  bool isCharge = false;  // template 8's charge is on
  bool isMonkey = false, isCreateDark = false;
};

struct StartResult {
  enum Outcome : uint8_t { Refused, CoolDown, Started };
  Outcome outcome = Refused;
  bool stopCharge = false;  // a running charge is stopped (it is, whatever the outcome)
  // When started: the new ki, stamina and last use; whether the animation plays; the status
  // the player sends with skill_not_focus, if any.
  int64_t cMP = 0;
  int cStamina = 0;
  int64_t lastTimeUseThisSkill = 0;
  bool animates = true;
  std::optional<int> notFocusStatus;
  bool isUseFreez = false;    // template 6
  std::optional<bool> isCharge;  // template 8: the charge's new state
  bool startCharge = false;   // template 14: useChargeSkill(true)
  bool waitMonkey = false;    // template 13
  bool resetAuto = false;     // template 13 while transformed
};
StartResult startAttack(const StartInput& in);

bool cooledDown(const Skill& s, int64_t now);
// -94: each known skill whose cool-down is at least the time left becomes usable after it.
void applyCooldowns(std::span<Skill> skills, const smsg::SkillCooldowns& m, int64_t now);

// ---- the frames ----

struct Projectile {
  bool dart = false;  // else an arrow
  int kind = 0;       // arrow: index into the arrow table (arrowId - 1); dart: its kind
  int adx = 0, ady = 0;
  bool operator==(const Projectile&) const = default;
};

// Where a dart starts: before the striker, and a little up or down towards a target that is
// not four times farther across than up or down (20 up for a boss drawn as half a body).
std::array<int, 2> dartStart(int cx, int cy, int cdir, int adx, int ady, int targetX, int targetY, bool halfBody);

class SkillAnimation {
 public:
  // Starts `paint` drawn as `drawn` in form `sType` (0 standing, 1 flying).
  void start(const SkillPaint& paint, const SkillPaint& drawn, int sType);
  void clear();
  bool running() const { return paint_ != nullptr; }
  const SkillPaint* paint() const { return paint_; }
  const SkillPaint* drawn() const { return drawn_; }
  int sType() const { return sType_; }
  int index() const { return index_; }
  int frameCount() const;

  // The attack's hit report happens once, whichever of the last frame, the arrow or the dart
  // comes first: true for the first claim of this attack.
  bool claimHitReport();
  bool hasSendAttack() const { return hasSendAttack_; }
  // Its victims show the hit effect once too: true for the first claim of this attack.
  bool claimHitEffect();
  // An animation the server plays: its frames report no hit and show none.
  void showOnly() { hasSendAttack_ = hitShown_ = true; }
  // The last frame is held until `untilMs` (draw's time); the animation ends after it.
  void holdLastFrame(int64_t untilMs) { holdUntil_ = untilMs; }

  struct Situation {
    bool thrownOrDead = false;
    bool cancel = false;  // an attackable focused character is dead, or the focused monster is gone
    bool projectileFlying = false;
    bool isPlayer = false;
    bool hasMobFocus = false, hasCharFocus = false;
    bool charFocusHittable = false;  // the player: the rules allow it, or a buff skill is selected
  };
  struct Step {
    enum End : uint8_t { Idle, Running, Cancelled, Ended };
    End end = Idle;  // Cancelled: clear the focus too; Ended: the focus stays
    std::array<int, 3> effectsStarted{};  // the effect ids the frame (re)started, 0 none
    std::optional<Projectile> projectile;
    bool hit = false;  // run setAttack now
  };
  // Once per update. A frame's effects, projectile and hit happen once, however many updates
  // see the frame before it is drawn.
  Step update(const Situation& s, std::span<const EffectCharPaint> efs);

  struct Sprite {
    int16_t idImg = 0;
    int x = 0, y = 0;
    bool mirrored = false;
    bool operator==(const Sprite&) const = default;
  };
  struct Drawn {
    int status = 0;  // the body pose
    std::vector<Sprite> sprites;
  };
  // Draws the current frame (nothing once the frames are drawn) and moves to the next, unless
  // it is the last and held beyond `now`.
  std::optional<Drawn> draw(int cx, int cy, int cdir, int64_t now = 0);
  // A character outside the view skips its animation at once, except animations 70-83;
  // true when it did.
  bool skipOutsideView();

 private:
  const std::vector<SkillInfoPaint>* frames() const;
  struct Layer {
    const EffectCharPaint* eff = nullptr;
    int i = 0;
    int dx = 0, dy = 0;
  };
  const SkillPaint* paint_ = nullptr;
  const SkillPaint* drawn_ = nullptr;
  int sType_ = 0;
  int index_ = 0;
  int startedIndex_ = -1;  // the frame whose start work is done
  bool hasSendAttack_ = false;
  bool hitShown_ = false;
  int64_t holdUntil_ = 0;
  std::array<Layer, 3> layers_{};
};

// Whether a character at (cx, cy) is in the view of gW x gH at (cmx, cmy), give or take
// `margin` pixels (its body and effects reach that far out of its feet).
bool inView(int cx, int cy, int cmx, int cmy, int gW, int gH, int margin);

// ---- the death throw ----

// Thrown back to (cp2, cp3) after a killing blow; `step` is one frame. It lies dead when
// within 3 pixels horizontally and 9 vertically of the spot, and is then put on it.
struct DeadFly {
  int cp1 = 0, cp2 = 0, cp3 = 0;
  int cx = 0, cy = 0;
  bool landed = false;
  static constexpr int kBodyFrame = 23;
  void step();
};

}  // namespace rs::fight
