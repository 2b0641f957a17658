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

// Whom another attacker faces when it strikes `targetXs` in turn: the last one's side
// (1 when its x is at or left of the target's, else -1); nullopt without targets. A -4
// faces its first monster: pass that one alone.
std::optional<int> faceTargets(int cx, std::span<const int> targetXs);

// The player named as a target while automatic play may change zones and none is pending:
// ask for another zone (requestChangeZone(-1, -1)).
bool fleeZone(bool playerIsTarget, bool isAutoPlay, bool canAutoPlay, bool isChangeZone);

}  // namespace rs::fight
