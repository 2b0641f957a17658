// The effect a blow shows on each of its victims: whom an attack's hit names, which effect
// they get, and the effects as they play over their victims, one sub-frame per drawn frame,
// wherever the victims have moved meanwhile. Pure: victims are named by id and placed by the
// caller, since one may leave the map while its effect plays.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "world/Templates.h"

namespace rs::fight {

struct Victim {
  enum Kind : uint8_t { Monster, Summoned, Character };
  Kind kind = Monster;
  int32_t id = 0;  // Monster: index in vMob; Summoned: index in vMobMe; Character: its id
  bool operator==(const Victim&) const = default;
};

// The player strikes one victim: the focused character if any, else the focused monster.
std::optional<Victim> playerVictim(std::optional<int32_t> charFocus, std::optional<Victim> mobFocus);
// Another character's victims are the server's: the monsters of -4, else the characters of
// -60 (a -4 that also names characters replaces its monsters with them).
std::vector<Victim> otherVictims(std::span<const int> attMobs, std::span<const int32_t> attChars);

// The effect its victims get: the dart's animation's when a dart made the hit, else the one
// drawn. 0 without either.
int hitEffectId(const SkillPaint* dartPaint, const SkillPaint* drawn);

class HitEffects {
 public:
  // At most this many play at once per attacker; a further victim waits for the next hit.
  static constexpr size_t kMax = 32;

  // `victim` shows effect `effectId` (1-based into `efs`) from its first sub-frame. A victim
  // shows one effect of an attacker at a time: a new hit restarts it. An id the table does
  // not hold, or an effect without sub-frames, shows nothing.
  void add(const Victim& victim, int effectId, std::span<const EffectCharPaint> efs);
  void clear() { running_.clear(); }
  bool empty() const { return running_.empty(); }
  size_t size() const { return running_.size(); }

  struct Sprite {
    int16_t idImg = 0;
    int x = 0, y = 0;
    bool operator==(const Sprite&) const = default;
  };
  // Where a victim is hit now (its middle), nullopt when it is gone.
  using Locate = std::function<std::optional<std::array<int, 2>>(const Victim&)>;
  // Each effect's current sub-frame at its victim's middle plus the sub-frame's offset; then
  // every effect moves on, and ends after its last sub-frame. The effect of a victim that is
  // gone ends at once. Effects are held by id: the table may be replaced meanwhile.
  std::vector<Sprite> draw(const Locate& at, std::span<const EffectCharPaint> efs);

 private:
  struct Running {
    Victim victim;
    int effectId = 0;
    size_t i = 0;
  };
  std::vector<Running> running_;
};

}  // namespace rs::fight
