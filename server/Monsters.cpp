/*
 * Keeps the monsters of each map zone: it fills a zone from the map's spawn list on first use,
 * walks them, applies damage, drops gold and revives the dead. Damage, pulls and ticks create a
 * missing zone through zoneOf, while describe and find leave it uncreated. A kill only stamps the
 * time of death; a later tick sees that enough time has passed and respawns the monster. Hits,
 * deaths and revivals are sent to the zone, but walking and pulling change the position here
 * without a message.
 */
#include "Monsters.h"

#include <algorithm>
#include <cstdlib>

#include "content/WorldAssets.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "wire/MobMessages.h"

namespace rs::world {

namespace {

// The client state of a dead monster; the movement type of one that stands still.
constexpr int8_t kInHell = 0;
constexpr int8_t kStanding = 0;

template <class M>
void toZone(const ZoneSend& send, int map, int zone, const M& m) {
  // With an empty send function the state still changes and no message goes out.
  if (send) send(map, zone, -1, code(M::kCommand), smsg::payloadOf(m));
}

}  // namespace

Monsters::Monsters(const content::Content& content, GroundItems& items, ZoneSend send, uint32_t seed)
    : content_(content), items_(items), send_(std::move(send)), rng_(seed) {}

Monsters::Zone& Monsters::zoneOf(int map, int zone, int64_t nowMs) {
  auto [it, made] = zones_.try_emplace({map, zone});
  if (!made) return it->second;
  Zone& z = it->second;
  // Starting the clock at creation makes the first step wait a full kStepMs. An unknown map leaves
  // a zone with no monsters, which is kept like any other.
  z.lastStepMs = nowMs;
  if (const content::MapDef* m = content_.world.find(map)) {
    int i = 0;
    for (const content::MobSpawn& s : m->mobs) {
      const content::MobKind& k = content_.mobs.at(static_cast<size_t>(s.mob));
      Monster mon;
      // The index equals the position in the list; find, damage and describe rely on it, so
      // entries must not be removed or reordered.
      mon.index = i++;
      mon.kind = s.mob;
      mon.spawnX = mon.x = mon.targetX = s.x;
      mon.spawnY = mon.y = s.y;
      mon.level = s.level;
      mon.boss = s.boss;
      mon.hp = mon.maxHp = k.hp;
      z.mobs.push_back(mon);
    }
  }
  return z;
}

const std::vector<Monster>& Monsters::of(int map, int zone, int64_t nowMs) { return zoneOf(map, zone, nowMs).mobs; }

void Monsters::describe(int map, int zone, std::vector<smsg::MapMob>& mobs) const {
  auto it = zones_.find({map, zone});
  if (it == zones_.end()) return;
  for (const Monster& m : it->second.mobs) {
    // Indexes ascend, so the first one past the caller's list ends the copying.
    if (static_cast<size_t>(m.index) >= mobs.size()) break;
    smsg::MapMob& out = mobs[static_cast<size_t>(m.index)];
    out.x = static_cast<int16_t>(m.x);
    out.y = static_cast<int16_t>(m.y);
    out.hp = m.hp;
    out.maxHp = m.maxHp;
    // A living monster keeps the status the caller filled in.
    if (!m.alive()) out.status = kInHell;
  }
}

const Monster* Monsters::find(int map, int zone, int index) const {
  auto it = zones_.find({map, zone});
  if (it == zones_.end() || index < 0 || static_cast<size_t>(index) >= it->second.mobs.size()) return nullptr;
  return &it->second.mobs[static_cast<size_t>(index)];
}

std::optional<Monsters::Hit> Monsters::damage(int map, int zone, int index, int64_t amount, int32_t by,
                                              int64_t nowMs, bool crit) {
  Zone& z = zoneOf(map, zone, nowMs);
  if (index < 0 || static_cast<size_t>(index) >= z.mobs.size()) return std::nullopt;
  Monster& m = z.mobs[static_cast<size_t>(index)];
  // A dead monster takes no further hit, so one death gives one drop. An amount of 0 passes and is
  // announced as a hit.
  if (!m.alive() || amount < 0) return std::nullopt;
  // Health stops at 0, but the messages carry the full amount: 50 against 30 left is sent as 50.
  m.hp = std::max<int64_t>(0, m.hp - amount);
  if (m.alive()) {
    toZone(send_, map, zone, smsg::MonsterHit{static_cast<uint8_t>(index), m.hp, amount, crit, 0});
    return Hit{m.hp, false};
  }
  m.diedAtMs = nowMs;
  smsg::MonsterDies died{static_cast<uint8_t>(index), amount, crit, {}};
  // Level 3 gives 30 to 39 gold, and level 0 counts as 1, giving 10 to 19. The drop comes before
  // the death message, which carries the item's id and place.
  if (items_.goldKind() >= 0) {
    // Gold worth the monster's level, a little to one side of where it fell.
    const int32_t amountGold = 10 * std::max<int>(1, m.level) + static_cast<int32_t>(rng_() % 10);
    const int x = m.x + static_cast<int>(rng_() % 31) - 15;
    const GroundItem& g = items_.drop(map, zone, items_.goldKind(), x, m.spawnY, by, amountGold, nowMs, false);
    died.drops.push_back({g.id, g.templateId, static_cast<int16_t>(g.x), static_cast<int16_t>(g.y), by});
  }
  toZone(send_, map, zone, died);
  return Hit{0, true};
}

void Monsters::pull(int map, int zone, int index, int x, int64_t nowMs) {
  Zone& z = zoneOf(map, zone, nowMs);
  if (index < 0 || static_cast<size_t>(index) >= z.mobs.size()) return;
  Monster& m = z.mobs[static_cast<size_t>(index)];
  // Moving the target too keeps it from walking on to its old one.
  if (m.alive()) m.x = m.targetX = x;
}

void Monsters::step(Monster& m) {
  const content::MobKind& k = content_.mobs.at(static_cast<size_t>(m.kind));
  // This return comes before the way home, so a standing monster that was pulled stays there until
  // it respawns.
  if (k.type == kStanding || k.rangeMove <= 0) return;
  const int range = k.rangeMove;
  // Out of its range (a fight pulled it away): straight back to the spawn point. Its
  // targets stay within half the range, since a client walks the monster its whole range
  // about the point an arrival shows it at.
  const int half = std::max(1, range / 2);
  // With a range of 100, targets lie from 50 left to 50 right of the spawn point. One pulled 130
  // away keeps the spawn point as target until it arrives, even once back in range.
  if (std::abs(m.x - m.spawnX) > range) m.targetX = m.spawnX;
  else if (m.x == m.targetX) m.targetX = m.spawnX - half + static_cast<int>(rng_() % static_cast<unsigned>(2 * half + 1));
  const int stepPx = std::max(1, k.speed * kClientStepsPerStep / 2);
  // The clamp lands it exactly on the target; overshooting would defeat the equality test that
  // picks the next one.
  if (m.x < m.targetX) m.x = std::min(m.targetX, m.x + stepPx);
  else m.x = std::max(m.targetX, m.x - stepPx);
}

void Monsters::respawn(int map, int zone, Monster& m) {
  m.hp = m.maxHp;
  m.x = m.targetX = m.spawnX;
  m.y = m.spawnY;
  toZone(send_, map, zone, smsg::MonsterRevives{static_cast<uint8_t>(m.index), 0, 0, m.hp});
}

const std::vector<int8_t>* Monsters::picturesPayload(int kind, int zoom) {
  if (kind < 0 || static_cast<size_t>(kind) >= content_.mobs.size() || zoom < 1 || zoom > 4) return nullptr;
  auto [it, made] = pictures_.try_emplace({kind, zoom});
  // A failed read stays cached as an empty entry, so later calls return null without reading the
  // files or warning again.
  if (made) {
    const auto frames = plat::readAsset(assets::worldMobFrames(kind), 0);
    const auto png = plat::readAsset(assets::worldMobPicture(zoom, kind), 0);
    if (frames && png) {
      smsg::MonsterGraphics g;
      g.templateId = static_cast<int8_t>(kind);
      g.form = assets::kMobForm;
      g.frames.assign(frames->begin(), frames->end());
      g.png.assign(png->begin(), png->end());
      it->second = smsg::payloadOf(g);
    } else {
      plat::logWarn("world: no pictures of monster ", kind, " at zoom ", zoom);
    }
  }
  return it->second ? &*it->second : nullptr;
}

void Monsters::tick(int map, int zone, int64_t nowMs) {
  Zone& z = zoneOf(map, zone, nowMs);
  if (nowMs - z.lastStepMs < kStepMs) return;
  // A zone that stood empty does not catch up on its wandering: one step, not hundreds.
  z.lastStepMs = nowMs;
  for (Monster& m : z.mobs) {
    // Death is timed by the clock, not by steps, so a monster long dead in an unticked zone
    // revives on the first step taken.
    if (m.alive()) step(m);
    else if (nowMs - m.diedAtMs >= kRespawnMs) respawn(map, zone, m);
  }
}

}  // namespace rs::world
