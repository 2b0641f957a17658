// The world as the fight's arena: the players' places, lives, sides and skills and the
// zones' monsters are what a report is checked against and what it hurts; each zone's
// players receive what a fight shows. Also the monsters' own blows on the players near
// them, on the world's clock, and the players' deaths.
#pragma once

#include <map>
#include <random>
#include <tuple>

#include "Fight.h"
#include "World.h"

namespace rs::world {

class FightArena final : public combat::Arena {
 public:
  explicit FightArena(World& w);

  std::optional<Arena::Player> player(int connectionId) override;
  std::optional<combat::Target> monster(int map, int zone, int index) override;
  std::optional<combat::Target> character(int32_t charId) override;
  void paid(int connectionId, int64_t mpAfter, int64_t nowMs) override;
  void hurtMonster(int map, int zone, int index, const combat::Damage& d, int32_t by, int64_t nowMs) override;
  void hurtCharacter(int32_t charId, const combat::Damage& d, int32_t by, int64_t nowMs) override;
  std::optional<Dead> dead(int connectionId) override;
  void revived(int connectionId, const combat::Life& l, int32_t gemsAfter, bool home) override;
  void send(int connectionId, int8_t command, const std::vector<int8_t>& payload) override;
  void sendZone(int map, int zone, int except, int8_t command,
                const std::function<std::vector<int8_t>(int32_t receiverCharId)>& payload) override;

  // The zone's living monsters each strike the nearest living player in their reach, at most
  // once every World::kMobBlowEveryMs.
  void monstersStrike(int map, int zone, int64_t nowMs);
  // Every living player's ki comes back by World::kKiBackPercent of its full ki every
  // World::kKiBackEveryMs, and its HP by World::kHpBackPercent once World::kHpBackAfterMs
  // have passed since a blow struck it; the player is told (-30/6, -30/5).
  void lifeComesBack(int64_t nowMs);
  // The roll of every fight in the world (0..n-1).
  const combat::Roll& random() const { return random_; }
  void setRandom(combat::Roll r) { random_ = std::move(r); }

 private:
  // The connection a character plays on, -1 when it is not on line.
  int connectionOf(int32_t charId) const;
  // The player on `connectionId` died: it is told where it lies (-17); `by` killed it (a
  // character id; -1 a monster).
  void dies(int connectionId, World::Player& p, int32_t by);

  World& w_;
  std::minstd_rand rng_;
  combat::Roll random_;
  std::map<std::tuple<int, int, int>, int64_t> lastBlow_;
  int64_t lastLifeMs_ = 0;  // by (map, zone, monster index)
};

}  // namespace rs::world
