// What the client does with the server's fighting messages, as far as it is a rule and not
// the setting of a character's fields: how a skill without a target (-45) plays for the
// player and for others, whom an attacker faces and focuses (-60, -4), and when the player
// hit during automatic play asks for another zone. The handlers apply the plans.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "wire/FightMessages.h"
#include "world/HitEffects.h"

namespace rs::fight {

struct UntargetedPlan {
  enum Kind : uint8_t {
    Nothing,
    RestoreSkill,   // the player's previous skill selection comes back (saveLoadPreviousSkill)
    Play,           // the animation plays in `form` (with the checks)
    PlayUnchecked,  // the animation plays in form 0 without any check (setAutoSkillPaint)
    StartCharge,    // isCharge on
    EndCharge,      // isCharge off; the player also stops the charge sound and restores its skill
    ChargeClock,    // the player's charge clock: seconds = `seconds`, last = now
    UseCharge,      // useChargeSkill(`flying`), seconds = `seconds`, isUseSkillAfterCharge
    StopCharge,     // stopUseChargeSkill
    NewPaint,       // the newer animation system, with the message's fields
    AreaPaint,
    Hide,
    Show,
  };
  Kind kind = Nothing;
  int form = 0;
  int delayFall = 0;     // frames the fall waits (another character in the air)
  bool sound = false;
  bool flying = false;   // UseCharge: the flying charge
  bool afterCharge = false;  // UseCharge: the animation's skill fires once it is charged (isUseSkillAfterCharge)
  int seconds = 0;       // ChargeClock, UseCharge
  bool freeze = false;   // the listed monsters and characters are frozen (animations 42-48)
};
// `inAir`: the character is off the ground; `classId` picks another's charge of status 4.
UntargetedPlan planUntargeted(const smsg::UntargetedSkill& m, bool isPlayer, bool inAir, int classId);

// ---- -45 statuses 20 and 21: the newer animations, as this client plays them ----
//
// 20: the character plays animation `animationId` without the player's checks, in the flying
// form when the fly flag is set and standing otherwise, facing `dir` (1 right, -1 left, any
// other value as it faces), and holds its last frame until `timeGong` ms after the start.
// 21: the character plays the animation (standing on the ground, flying in the air) facing
// the area at `targetDame`, marks the area `rangeDame` pixels either side of it on the ground
// for `timeDame` ms, and each listed object (type 0: a monster index, else a character id)
// shows the animation's hit effect at once.
// Both are the server's doing: the frames report no hit and show none on a focus. The frame,
// paint and item kinds and the level choose art of a system these tables do not have; they
// are read and not used.
inline constexpr int kMaxAreaRange = 480;  // pixels either side: a view's width at most

struct NewPaintPlan {
  bool flying = false;
  std::optional<int> dir;
  int holdMs = 0;
};
NewPaintPlan planNewPaint(const smsg::UntargetedSkill& m);

struct AreaMark {
  int x = 0, y = 0;
  int range = 0;
  int64_t until = 0;  // shown while the time is before it
};
struct AreaPlan {
  AreaMark mark;
  int dir = 1;  // faces the area from `cx`
  std::vector<Victim> victims;
};
AreaPlan planArea(const smsg::UntargetedSkill& m, int cx, int64_t now);

// Whom another attacker faces when it strikes `targetXs` in turn: the last one's side
// (1 when its x is at or left of the target's, else -1); nullopt without targets. A -4
// faces its first monster: pass that one alone.
std::optional<int> faceTargets(int cx, std::span<const int> targetXs);

// The player named as a target while automatic play may change zones and none is pending:
// ask for another zone (requestChangeZone(-1, -1)).
bool fleeZone(bool playerIsTarget, bool isAutoPlay, bool canAutoPlay, bool isChangeZone);

}  // namespace rs::fight
