/*
 * Feeds the fighting rules from the live world and puts their results back into it. A request goes
 * from World::handle to fight_, and the arena's lookups hand out copies of a player's or monster's
 * state while its other methods write ki, HP, death and gems into World::players_, the monsters
 * and the wallets. Lookups go by connection id or by character id, the latter through
 * connectionOf. Two methods run on the clock instead of on a request: lifeComesBack restores ki
 * and HP, and monstersStrike lets monsters hit players. Both kinds of blow on a player end in
 * combat::takeDamage and, when it kills, in dies.
 */
#include "WorldFight.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Log.h"
#include "wire/CharacterMessages.h"
#include "wire/FightMessages.h"
#include "wire/MobMessages.h"

namespace rs::world {

namespace {

template <class M>
std::vector<int8_t> bytesOf(const M& m) {
  return smsg::payloadOf(m);
}

}  // namespace

FightArena::FightArena(World& w) : w_(w), rng_(std::random_device{}()) {
  // The lambda holds this arena's address, so the arena must stay where it was built. For n of 1
  // or less it answers 0 without drawing, which also keeps the modulo from dividing by zero; n =
  // 100 gives 0 to 99.
  random_ = [this](int n) { return n <= 1 ? 0 : static_cast<int>(rng_() % static_cast<unsigned>(n)); };
}

// A linear search over the players on line. Callers pass the -1 of an absent character straight to
// playerOn and test the pointer they get.
int FightArena::connectionOf(int32_t charId) const {
  for (const auto& [id, p] : w_.players_)
    if (p.characterId == charId) return id;
  return -1;
}

std::optional<combat::Arena::Player> FightArena::player(int connectionId) {
  World::Player* p = w_.playerOn(connectionId);
  if (!p) return std::nullopt;
  combat::Attacker a;
  a.id = static_cast<int32_t>(p->characterId);
  a.map = p->place.map;
  a.zone = p->place.zone;
  a.x = p->place.x;
  a.y = p->place.y;
  a.hp = p->life.hp;
  a.mp = p->life.mp;
  a.mpFull = p->life.mpFull;
  a.pk = p->pk;
  a.damage = Players::kDamage;
  a.critical = Players::kCritical;
  // The skill and level stay null when nothing is selected, and lastUseMs then keeps its default.
  // The attacker is copied into the result here, so later additions must go to out.attacker, not
  // to a.
  Arena::Player out{a, nullptr, nullptr};
  if (const auto s = p->skills.selected()) {
    out.skill = s->skill;
    out.level = s->level;
    out.attacker.lastUseMs = p->skills.lastUse(s->level->skillId);
  }
  return out;
}

std::optional<combat::Target> FightArena::monster(int map, int zone, int index) {
  const Monster* m = w_.monsters_->find(map, zone, index);
  if (!m) return std::nullopt;
  combat::Target t{combat::Target::Mob, index, map, zone, m->x, m->y, m->hp, 0, {}};
  // A client walks a monster its whole range about where it arrived to see it, and the
  // server keeps its own within half the range of the spawn.
  const int range = w_.content_.mobs.at(static_cast<size_t>(m->kind)).rangeMove;
  // With a spawn at x 100 and a range of 40 the bounds are 100 - 40 - 20 = 40 and 100 + 40 + 20 =
  // 160. The halves are integer divisions, so a range of 41 also adds 20.
  t.wanderFrom = m->spawnX - range - range / 2;
  t.wanderTo = m->spawnX + range + range / 2;
  return t;
}

std::optional<combat::Target> FightArena::character(int32_t charId) {
  const World::Player* p = w_.playerOn(connectionOf(charId));
  if (!p) return std::nullopt;
  return combat::Target{combat::Target::Char, charId, p->place.map, p->place.zone, p->place.x, p->place.y,
                        p->life.hp, 0, p->pk};
}

void FightArena::paid(int connectionId, int64_t mpAfter, int64_t nowMs) {
  World::Player* p = w_.playerOn(connectionId);
  if (!p) return;
  p->life.mp = mpAfter;
  if (const auto s = p->skills.selected()) {
    // The grace lets a blow come early, not every blow: the next one is due a whole cool-down
    // after this one was due, so a client firing as early as the grace allows still gets no
    // more than the skill's own rate.
    const int16_t id = s->level->skillId;
    const int64_t last = p->skills.lastUse(id);
    // With a cool-down of 1000 and a last use noted at 5000, a blow arriving at 5900 is noted as
    // 6000, and one arriving at 7500 as 7500. The never-used mark is kept out of the sum, so a
    // first use is noted at its own time.
    p->skills.used(id, last == combat::kNeverUsed ? nowMs : std::max(nowMs, last + s->level->coolDown));
  }
}

void FightArena::hurtMonster(int map, int zone, int index, const combat::Damage& d, int32_t by, int64_t nowMs) {
  // A miss goes out as a hit of 0: the zone sees the blow land on nothing.
  const auto hit = w_.monsters_->damage(map, zone, index, d.miss ? 0 : d.amount, by, nowMs, d.crit);
  // The killer's task line may be counting kills.
  if (hit && hit->died) w_.taskEvent(connectionOf(by), task::Event::Kill, nowMs);
}

void FightArena::lifeComesBack(int64_t nowMs) {
  // One clock serves all players. It restarts from nowMs, so a late call gives back one portion
  // and does not catch up on the periods missed.
  if (nowMs - lastLifeMs_ < World::kKiBackEveryMs) return;
  lastLifeMs_ = nowMs;
  // Gives back at least one point, because a small full value would round down to nothing: 2
  // percent of 30 is 0, so 1 is added. The result stops at the full value: 98 of 100 with 5
  // percent gives 100, not 103.
  auto back = [](int64_t now, int64_t full, int64_t percent) {
    return std::min(full, now + std::max<int64_t>(1, full * percent / 100));
  };
  for (auto& [id, p] : w_.players_) {
    combat::Life& l = p.life;
    if (l.dead) continue;
    if (l.mp < l.mpFull) {
      l.mp = back(l.mp, l.mpFull, World::kKiBackPercent);
      send(id, code(smsg::OwnKi::kCommand), bytesOf(smsg::OwnKi{l.mp}));
    }
    if (l.hp < l.hpFull && nowMs - p.lastHurtMs >= World::kHpBackAfterMs) {
      l.hp = back(l.hp, l.hpFull, World::kHpBackPercent);
      send(id, code(smsg::OwnHp::kCommand), bytesOf(smsg::OwnHp{l.hp}));
    }
  }
}

// A miss leaves lastHurtMs alone, so it does not delay the return of HP. The rest runs only for a
// killing blow: each side is noted in the other's killCharId, the killer's part being skipped when
// it is no longer on line.
void FightArena::hurtCharacter(int32_t charId, const combat::Damage& d, int32_t by, int64_t nowMs) {
  const int conn = connectionOf(charId);
  World::Player* p = w_.playerOn(conn);
  if (!p) return;
  if (!d.miss) p->lastHurtMs = nowMs;
  if (!combat::takeDamage(p->life, d)) return;
  // Killer and victim may settle it later outside the safe maps.
  p->pk.killCharId = by;
  if (World::Player* killer = w_.playerOn(connectionOf(by))) killer->pk.killCharId = charId;
  dies(conn, *p, by);
}

// The life is settled before anything is sent. The dead flag is what lifeComesBack and
// monstersStrike test to pass over this player until revived replaces its life.
void FightArena::dies(int connectionId, World::Player& p, int32_t by) {
  p.life.hp = 0;
  p.life.dead = true;
  p.pk.testCharId = pk::kNobody;
  send(connectionId, code(smsg::Died::kCommand), combat::died(0, p.place.x, p.place.y, p.power).encode());
  plat::logInfo("#", connectionId, " ", p.name, ": died on map ", p.place.map, " at (", p.place.x, ", ", p.place.y,
                ")", by >= 0 ? ", killed by character " + std::to_string(by) : std::string(", killed by a monster"));
}

std::optional<combat::Arena::Dead> FightArena::dead(int connectionId) {
  const World::Player* p = w_.playerOn(connectionId);
  if (!p) return std::nullopt;
  const std::optional<Wallet> wallet = w_.groundItems_->walletOf(connectionId);
  return Dead{static_cast<int32_t>(p->characterId), p->place.map, p->place.zone, p->place.x, p->place.y, p->life,
              wallet ? wallet->gems : 0};
}

void FightArena::revived(int connectionId, const combat::Life& l, int32_t gemsAfter, bool home) {
  World::Player* p = w_.playerOn(connectionId);
  if (!p) return;
  p->life = l;
  // gemsAfter is the balance to end with, not the price: a wallet of 10 and a gemsAfter of 9 spend
  // 1. If the wallet holds no more than gemsAfter, nothing is spent and no money message goes out.
  if (const std::optional<Wallet> wallet = w_.groundItems_->walletOf(connectionId);
      wallet && wallet->gems > gemsAfter && w_.groundItems_->spendGems(connectionId, wallet->gems - gemsAfter)) {
    // Read again because the copy above was taken before the spending.
    const Wallet now = *w_.groundItems_->walletOf(connectionId);
    send(connectionId, code(smsg::Money::kCommand), bytesOf(smsg::Money{now.gold, now.gems, now.lockedGems}));
  }
  if (!home) return;
  // Alive first (full HP and ki, moving again), then the way home.
  send(connectionId, code(smsg::RevivedInPlace::kCommand), smsg::RevivedInPlace{}.encode());
  Connection* c = w_.find_ ? w_.find_(connectionId) : nullptr;
  // Homes are indexed by the player's gender, and at() throws if the content has no home for it.
  // Without a connection the player is alive again but is not moved.
  const content::Home& h = w_.content_.world.homes.at(static_cast<size_t>(p->gender));
  if (c) w_.moveTo(*c, *p, Place{h.map, 0, h.x, h.y}, smsg::MapInfo::kNormal);
}

void FightArena::send(int connectionId, int8_t command, const std::vector<int8_t>& payload) {
  if (Connection* c = w_.find_ ? w_.find_(connectionId) : nullptr) c->send(command, payload);
}

// The payload is built anew for each receiver from its character id, so a message can differ from
// one player to the next.
void FightArena::sendZone(int map, int zone, int except, int8_t command,
                          const std::function<std::vector<int8_t>(int32_t receiverCharId)>& payload) {
  for (int id : w_.playersIn(map, zone))
    if (id != except)
      if (const World::Player* p = w_.playerOn(id)) send(id, command, payload(static_cast<int32_t>(p->characterId)));
}

void FightArena::monstersStrike(int map, int zone, int64_t nowMs) {
  if (combat::isNoFightMap(map)) return;
  const std::set<int> here = w_.playersIn(map, zone);
  if (here.empty()) return;
  for (const Monster& m : w_.monsters_->of(map, zone, nowMs)) {
    if (!m.alive()) continue;
    const auto key = std::make_tuple(map, zone, m.index);
    // The time is noted only once a victim is found, so a monster that stood alone strikes the
    // first player to come into reach without waiting. A blow that misses uses up the wait as
    // well.
    if (auto it = lastBlow_.find(key); it != lastBlow_.end() && nowMs - it->second < World::kMobBlowEveryMs) continue;
    // The nearest living player that shows the map and stands in reach.
    int victim = -1, nearest = 0;
    // Nearness is the horizontal distance alone; height only decides whether the player is in
    // reach. For a monster at x 200, a player at 190 is chosen before one at 230, and on a tie the
    // lower connection id wins. Lives are read afresh for each monster, so a player killed earlier
    // in this pass is not struck again.
    for (int id : here) {
      const World::Player* p = w_.playerOn(id);
      if (!p || !p->loaded || p->life.dead) continue;
      const int dx = std::abs(p->place.x - m.x);
      if (dx > World::kMobReachX || std::abs(p->place.y - m.y) > World::kMobReachY) continue;
      if (victim < 0 || dx < nearest) victim = id, nearest = dx;
    }
    if (victim < 0) continue;
    lastBlow_[key] = nowMs;
    World::Player& p = *w_.playerOn(victim);
    combat::Attacker a;
    a.id = -1;
    a.map = map;
    a.zone = zone;
    a.x = m.x;
    a.y = m.y;
    a.hp = m.hp;
    a.damage = combat::monsterDamage(m.maxHp);
    const combat::Target t{combat::Target::Char, static_cast<int32_t>(p.characterId), map, zone, p.place.x,
                           p.place.y, p.life.hp, 0, p.pk};
    const combat::Damage d = combat::roll(a, t, combat::plainBlow(), random_);
    if (!d.miss) p.lastHurtMs = nowMs;
    // Damage is applied before the messages are built, because the others are sent the HP that is
    // left. The death follows after them, so the victim sees the blow first.
    const bool killed = combat::takeDamage(p.life, d);
    const auto index = static_cast<uint8_t>(m.index);
    // The victim is shown the damage (its client takes it off its HP); the others the
    // victim's HP after it.
    send(victim, code(smsg::MonsterAttacksPlayer::kCommand),
         bytesOf(smsg::MonsterAttacksPlayer{index, d.miss ? 0 : d.amount, 0}));
    const std::vector<int8_t> others =
        bytesOf(smsg::MonsterAttacksOther{index, static_cast<int32_t>(p.characterId), p.life.hp, p.life.mp});
    for (int id : here)
      if (id != victim) send(id, code(smsg::MonsterAttacksOther::kCommand), others);
    if (killed) dies(victim, p, -1);
  }
}

// ---- the world's fighting requests ----

combat::Fight::Outcome World::handle(Connection& c, const req::SendPlayerAttackMobs& q, int64_t nowMs) {
  return fight_->handle(c.id(), q, nowMs);
}
combat::Fight::Outcome World::handle(Connection& c, const req::SendPlayerAttackChars& q, int64_t nowMs) {
  return fight_->handle(c.id(), q, nowMs);
}
combat::Fight::Outcome World::handle(Connection& c, const req::SendPlayerAttackBoth1& q, int64_t nowMs) {
  return fight_->handle(c.id(), q, nowMs);
}
combat::Fight::Outcome World::handle(Connection& c, const req::SendPlayerAttackBoth2& q, int64_t nowMs) {
  return fight_->handle(c.id(), q, nowMs);
}

bool World::handle(Connection& c, const req::SelectSkill& q, int64_t) {
  Player* p = playerOn(c.id());
  return p && p->skills.select(q.skillTemplateId);
}

combat::ReviveRefusal World::handle(Connection& c, const req::WakeUpFromDead& q, int64_t nowMs) {
  const combat::ReviveRefusal r = fight_->handle(c.id(), q, nowMs);
  if (r == combat::ReviveRefusal::None)
    if (const Player* p = playerOn(c.id())) plat::logInfo("#", c.id(), " ", p->name, ": woke up where it lay");
  return r;
}

combat::ReviveRefusal World::handle(Connection& c, const req::ReturnTownFromDead& q, int64_t nowMs) {
  // The log line below reads the place after this call, so it names the map the player has been
  // moved to.
  const combat::ReviveRefusal r = fight_->handle(c.id(), q, nowMs);
  if (r == combat::ReviveRefusal::None)
    if (const Player* p = playerOn(c.id())) plat::logInfo("#", c.id(), " ", p->name, ": back home on map ", p->place.map);
  return r;
}

void World::setRandom(combat::Roll random) { arena_->setRandom(std::move(random)); }

void World::setFightMode(int connectionId, int8_t cTypePk, int8_t cFlag) {
  if (Player* p = playerOn(connectionId)) {
    p->pk.cTypePk = cTypePk;
    p->pk.cFlag = cFlag;
  }
}

std::optional<combat::Life> World::lifeOn(int connectionId) const {
  auto it = players_.find(connectionId);
  if (it == players_.end()) return std::nullopt;
  return it->second.life;
}

}  // namespace rs::world
