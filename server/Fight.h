// The players' attack reports on the server's authority: each report (sendPlayerAttack on
// monsters, characters or both) is checked target by target (server/Combat.h) against what
// the world knows, the skill is paid once, each accepted target is hurt by the formula, and
// the zone sees the attack. A refused report changes nothing and sends nothing: the client's
// animation has already played, and its target keeps the HP the server says.
//
// The world is reached through Arena, which the players' and monsters' code implement; Fight
// keeps no state of its own beyond counters.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Combat.h"
#include "content/Content.h"
#include "wire/RequestTable.h"

namespace rs::combat {

class Arena {
 public:
  virtual ~Arena() = default;
  // The player on a connection as it stands now, with its selected skill (the last
  // selectSkill it sent) and that skill's last accepted use; nullopt when nobody plays there.
  struct Player {
    Attacker attacker;  // attacker.lastUseMs: of the selected skill
    const content::SkillKind* skill = nullptr;
    const content::SkillLevel* level = nullptr;  // the player's level of it; null: not learned
  };
  virtual std::optional<Player> player(int connectionId) = 0;
  // Targets by the ids the client uses: a monster's index in its map, a character's id.
  virtual std::optional<Target> monster(int map, int zone, int index) = 0;
  virtual std::optional<Target> character(int32_t charId) = 0;
  // The skill was paid: record its use and the ki left.
  virtual void paid(int connectionId, int64_t mpAfter, int64_t nowMs) = 0;
  // Hurt a monster (its HP and, on a kill, its death and drop go to the zone).
  virtual void hurtMonster(int map, int zone, int index, const Damage& d, int32_t by, int64_t nowMs) = 0;
  // Hurt a character (its HP kept; on a kill it dies and is told so with Died).
  virtual void hurtCharacter(int32_t charId, const Damage& d, int32_t by, int64_t nowMs) = 0;
  // A dead player's life and gems; nullopt when nobody plays on the connection.
  struct Dead {
    int32_t charId = 0;
    int map = 0, zone = 0, x = 0, y = 0;
    Life life;
    int32_t gems = 0;
  };
  virtual std::optional<Dead> dead(int connectionId) = 0;
  // The revival happened: keep the life (full), the gems left; `home` moves the player to its
  // race's home map (the arrival goes out as for a map change).
  virtual void revived(int connectionId, const Life& l, int32_t gemsAfter, bool home) = 0;
  // To one connection.
  virtual void send(int connectionId, int8_t command, const std::vector<int8_t>& payload) = 0;
  // To every player in the zone but `except` (a connection id, -1 none); `payload` is built
  // per receiving character, for the messages whose layout depends on who reads them.
  virtual void sendZone(int map, int zone, int except, int8_t command,
                        const std::function<std::vector<int8_t>(int32_t receiverCharId)>& payload) = 0;
};

class Fight {
 public:
  // The targets of a report looked at, per list (monsters, characters).
  static constexpr size_t kMostNamed = 16;

  Fight(Arena& arena, Roll random) : arena_(arena), random_(std::move(random)) {}

  struct Outcome {
    Refusal refusal = Refusal::None;  // the first target's refusal when none was accepted
    int accepted = 0;                 // targets hurt
    bool ok() const { return accepted > 0; }
  };
  Outcome handle(int connectionId, const req::SendPlayerAttackMobs& q, int64_t nowMs);
  Outcome handle(int connectionId, const req::SendPlayerAttackChars& q, int64_t nowMs);
  Outcome handle(int connectionId, const req::SendPlayerAttackBoth1& q, int64_t nowMs);
  Outcome handle(int connectionId, const req::SendPlayerAttackBoth2& q, int64_t nowMs);
  // A dead player wakes up where it lies (for kWakeUpGems gems): it is told with -16 and the
  // zone with 84. Or it goes back to its home map with full HP, free.
  ReviveRefusal handle(int connectionId, const req::WakeUpFromDead& q, int64_t nowMs);
  ReviveRefusal handle(int connectionId, const req::ReturnTownFromDead& q, int64_t nowMs);

  // Reports refused since the start, for the log.
  int64_t refused() const { return refused_; }

 private:
  // `summoned` marks the monsters the client says are summoned ones (none exist here).
  Outcome attack(int connectionId, const std::vector<int>& mobs, const std::vector<int>& summoned,
                 const std::vector<int>& chars, int64_t nowMs);

  Arena& arena_;
  Roll random_;
  int64_t refused_ = 0;
};

}  // namespace rs::combat
