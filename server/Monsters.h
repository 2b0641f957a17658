// The monsters of each map zone, on the server's own clock: they wander about their spawn
// point within their kind's range, walk back when something took them farther, die with a
// drop when their HP runs out and come back at their spawn point a while later. A zone's
// monsters are made when a player first stands there and are stepped only while someone
// does, so an empty map costs nothing; a monster that died while nobody looked comes back
// at the next step of its zone.
//
// The fighting code reaches them by (map, zone, index): find() for where a monster stands
// and its HP, damage() to hit it (a kill drops its loot and starts its return).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "GroundItems.h"
#include "content/Content.h"
#include "wire/MapMessages.h"

namespace rs::world {

struct Monster {
  int index = 0;  // its place in the map's list: the id the client uses
  int kind = 0;   // mobs.tsv
  int spawnX = 0, spawnY = 0;
  int x = 0, y = 0;
  int targetX = 0;
  int8_t level = 0;
  bool boss = false;
  int64_t hp = 0, maxHp = 0;
  int64_t diedAtMs = 0;
  bool alive() const { return hp > 0; }
};

class Monsters {
 public:
  // The wander step, and how long a dead monster stays away.
  static constexpr int64_t kStepMs = 250;
  static constexpr int64_t kRespawnMs = 10'000;
  // Client steps per server step: a kind's speed is pixels per client step (50 a second).
  static constexpr int kClientStepsPerStep = 12;

  Monsters(const content::Content& content, GroundItems& items, ZoneSend send, uint32_t seed);

  // What an arrival in the zone shows: where each monster stands now, the dead ones dead.
  // A zone nobody stood in yet shows its spawns as the content has them.
  void describe(int map, int zone, std::vector<smsg::MapMob>& mobs) const;
  // The monster, or null for an index the map does not have.
  const Monster* find(int map, int zone, int index) const;
  // The monsters of a zone (made at their spawn points on first use).
  const std::vector<Monster>& of(int map, int zone, int64_t nowMs);

  struct Hit {
    int64_t hp = 0;
    bool died = false;
  };
  // `amount` of damage from character `by` (-1: none in particular). The zone sees the hit
  // (-9) or, on a kill, the death (-12) with the drop, which `by` owns for a while. Nothing
  // for a dead or unknown monster.
  std::optional<Hit> damage(int map, int zone, int index, int64_t amount, int32_t by, int64_t nowMs,
                            bool crit = false);

  // A fight moved the monster to `x` (a chase, a knock-back); beyond its range it walks back.
  void pull(int map, int zone, int index, int x, int64_t nowMs);

  // The zone's clock: every kStepMs the living walk, the dead whose time has come return.
  void tick(int map, int zone, int64_t nowMs);

  // A kind's pictures for a client at `zoom` (command 11's payload), from the asset tool's
  // files; read on the first request and kept. Null for a kind or zoom without them.
  const std::vector<int8_t>* picturesPayload(int kind, int zoom);

  // Zones with monster state (for tests: a zone nobody entered has none).
  size_t zoneCount() const { return zones_.size(); }

 private:
  struct Zone {
    std::vector<Monster> mobs;
    int64_t lastStepMs = 0;
  };
  Zone& zoneOf(int map, int zone, int64_t nowMs);
  void step(Monster& m);
  void respawn(int map, int zone, Monster& m);

  const content::Content& content_;
  GroundItems& items_;
  ZoneSend send_;
  std::map<std::pair<int, int>, Zone> zones_;
  std::map<std::pair<int, int>, std::optional<std::vector<int8_t>>> pictures_;  // by (kind, zoom)
  std::minstd_rand rng_;
};

}  // namespace rs::world
