/*
 * Runs the game world: it keeps one Player record per connection, lists which connections stand in
 * which zone of which map, and answers the requests that move, talk, pick up and change maps.
 * enter() builds the record from the database and the content, the handle() overloads check each
 * request against the server's own record before acting on it, and leave() writes the record back.
 * Monsters, ground items, NPCs, fights and sight live in objects of their own, which have to be
 * told of the same arrivals, moves and departures. tick() drives the zones that hold players and
 * stores changed places from time to time, so a player's place, zone list entry and sight must
 * change together.
 */
#include "World.h"
#include "WorldFight.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <random>
#include <utility>

#include "platform/Log.h"
#include "wire/FightMessages.h"
#include "wire/PlayMessages.h"
#include "wire/GroundItemMessages.h"
#include "wire/MobMessages.h"
#include "wire/NpcMessages.h"

namespace rs::world {

namespace {

template <class M>
void send(Connection& c, const M& m) {
  c.send(code(M::kCommand), smsg::payloadOf(m));
}

// Monsters stand idle where they spawn: on the ground, or in the air for the flying kinds.
int8_t spawnStatus(int8_t type) {
  // Types from 4 upwards get the flying status: type 3 gives status 2, types 4 and 5 give status
  // 4.
  constexpr int8_t kStandWait = 2, kStandFly = 4, kFlying = 4;
  return type >= kFlying ? kStandFly : kStandWait;
}

// The far edges belong to the map: x equal to pxw() is still on it, one pixel more is not.
bool onMap(const content::MapDef& m, int x, int y) { return x >= 0 && y >= 0 && x <= m.pxw() && y <= m.pxh(); }

}  // namespace

// ---- stored places ----

std::optional<Place> PlaceStore::load(int64_t characterId) {
  // Gives the row as stored, or nullopt for a character without one. Nothing is checked here;
  // placeOf() holds the place against the current maps.
  Statement s = db_.prepare("SELECT map, zone, x, y FROM character_places WHERE character_id = ?");
  // Parameters are numbered from 1, but result columns from 0.
  s.bind(1, characterId);
  if (!s.step()) return std::nullopt;
  return Place{static_cast<int>(s.getInt(0)), static_cast<int>(s.getInt(1)), static_cast<int>(s.getInt(2)),
               static_cast<int>(s.getInt(3))};
}

// Reads the task, HP, ki and death flag of a character; nullopt when no state was ever stored,
// which enter() takes as a fresh start.
std::optional<Carried> PlaceStore::loadCarried(int64_t characterId) {
  Statement s = db_.prepare("SELECT task, step, count, hp, mp, dead FROM character_states WHERE character_id = ?");
  s.bind(1, characterId);
  if (!s.step()) return std::nullopt;
  Carried c;
  // The values are clamped before they are narrowed, because a plain cast would wrap: a stored
  // count of 70000 becomes 32767 here, not 4464. Task and step may be -1, a count may not go below
  // 0.
  c.task = task::clamp({static_cast<int16_t>(std::clamp<int64_t>(s.getInt(0), -1, INT16_MAX)),
                        static_cast<int8_t>(std::clamp<int64_t>(s.getInt(1), -1, INT8_MAX)),
                        static_cast<int16_t>(std::clamp<int64_t>(s.getInt(2), 0, INT16_MAX))});
  // HP and ki are taken as they are, since the full values are not known here; enter() limits them
  // to the player's range.
  c.hp = s.getInt(3);
  c.mp = s.getInt(4);
  c.dead = s.getInt(5) != 0;
  return c;
}

// Stores places alone: the rows have no carried state, so storeRows() leaves the character_states
// rows of these characters as they were.
void PlaceStore::store(const std::vector<std::pair<int64_t, Place>>& places) {
  std::vector<Row> rows;
  for (const auto& [id, p] : places) rows.push_back({id, p, std::nullopt});
  storeRows(rows);
}

// Writes all rows through two upserts, each prepared once and bound anew for every row. An empty
// list opens no transaction. tick(), leave() and the destructor already hold a Transaction when
// they get here, so this one is opened inside theirs.
void PlaceStore::storeRows(const std::vector<Row>& rows) {
  if (rows.empty()) return;
  Database::Transaction t(db_);
  Statement s = db_.prepare(
      "INSERT INTO character_places (character_id, map, zone, x, y) VALUES (?, ?, ?, ?, ?)"
      " ON CONFLICT(character_id) DO UPDATE SET map = excluded.map, zone = excluded.zone, x = excluded.x,"
      " y = excluded.y");
  Statement c = db_.prepare(
      "INSERT INTO character_states (character_id, task, step, count, hp, mp, dead) VALUES (?, ?, ?, ?, ?, ?, ?)"
      " ON CONFLICT(character_id) DO UPDATE SET task = excluded.task, step = excluded.step,"
      " count = excluded.count, hp = excluded.hp, mp = excluded.mp, dead = excluded.dead");
  for (const Row& r : rows) {
    const Place& p = r.place;
    s.bind(1, r.characterId).bind(2, p.map).bind(3, p.zone).bind(4, p.x).bind(5, p.y);
    // Stepping until there is nothing more runs the upsert to its end before the next row binds
    // the same statement.
    while (s.step()) {
    }
    if (!r.carried) continue;
    const Carried& k = *r.carried;
    c.bind(1, r.characterId).bind(2, k.task.task).bind(3, k.task.step).bind(4, k.task.count).bind(5, k.hp);
    c.bind(6, k.mp).bind(7, k.dead ? 1 : 0);
    while (c.step()) {
    }
  }
  // Reached only when every row went through: an exception above skips the commit for the whole
  // list.
  t.commit();
}

// ---- the world ----

World::World(Database& db, content::Content content) : db_(db), places_(db), content_(std::move(content)) {
  // The map entries point into content_, so content_.world.maps must not grow or be replaced while
  // the world lives.
  for (const content::MapDef& m : content_.world.maps) maps_[m.id].def = &m;
  // What happens in a zone goes to every player standing in it.
  ZoneSend toZone = [this](int map, int zone, int except, int8_t command, const std::vector<int8_t>& payload) {
    // Until a connection lookup is set there is nobody to send to, and the message is dropped.
    // playersIn() returns a copy, so the loop does not depend on the zone's own set staying
    // unchanged.
    if (!find_) return;
    for (int id : playersIn(map, zone))
      if (id != except)
        if (Connection* c = find_(id)) c->send(command, payload);
  };
  // The order matters: the monsters and the NPCs are given a reference to the ground items, and
  // the fight one to the arena, so each must exist before the next is made.
  groundItems_ = std::make_unique<GroundItems>(db_, content_, toZone);
  monsters_ = std::make_unique<Monsters>(content_, *groundItems_, toZone, std::random_device{}());
  npcs_ = std::make_unique<Npcs>(content_, *groundItems_);
  arena_ = std::make_unique<FightArena>(*this);
  fight_ = std::make_unique<combat::Fight>(*arena_, [a = arena_.get()](int n) { return a->random()(n); });
  // Tile rules and decoration templates are the same for every player, so they are encoded once
  // here and enter() sends the ready bytes.
  tileData_ = smsg::payloadOf(tileData());
  decorations_ = smsg::payloadOf(decorationTemplates());
}

// Stores the players still in the world, places and wallets in one transaction. The errors are
// caught because an exception that escapes a destructor ends the process.
World::~World() {
  try {
    Database::Transaction t(db_);
    writePlaces();
    groundItems_->writeWallets();
    t.commit();
  } catch (const std::exception& e) {
    plat::logError("world: places not written at shutdown: ", e.what());
  }
}

// Copies the rules set by set in the order of the content.
smsg::TileData World::tileData() const {
  smsg::TileData d;
  for (const content::TileSet& set : content_.world.tileSets) {
    std::vector<smsg::TileData::Rule> rules;
    for (const content::TileSet::Rule& r : set.rules()) rules.push_back({r.flags, r.tiles});
    d.sets.push_back(std::move(rules));
  }
  return d;
}

smsg::DecorationTemplates World::decorationTemplates() const {
  smsg::DecorationTemplates d;
  for (const content::DecorationKind& k : content_.world.decorations) {
    smsg::DecorationTemplates::Template t{k.image, k.layer, k.dx, k.dy, {}};
    // Horizontal and vertical tile offsets come as two lists and are paired by index; the shorter
    // one decides, so 3 and 2 entries give 2 tiles.
    for (size_t i = 0; i < k.tileX.size() && i < k.tileY.size(); ++i) t.tiles.emplace_back(k.tileX[i], k.tileY[i]);
    d.templates.push_back(std::move(t));
  }
  return d;
}

// Builds the message that shows a map to an arriving player: the fixed parts from the content,
// then the live state of this one zone from the monsters and the ground items.
smsg::MapInfo World::arrivalOn(const content::MapDef& m, const Place& p, int8_t arrival) const {
  smsg::MapInfo info;
  // The map number travels as one byte; RequestMaptemplate compares the same low 8 bits when the
  // client asks for the grid.
  info.mapID = static_cast<uint8_t>(m.id);
  info.planetID = m.planet;
  info.tileID = m.tileSet;
  info.bgID = m.bg;
  info.typeMap = m.typeMap;
  info.mapName = m.name;
  info.zoneID = static_cast<int8_t>(p.zone);
  smsg::MapBody& b = info.body;
  b.x = static_cast<int16_t>(p.x);
  b.y = static_cast<int16_t>(p.y);
  // An exit to a map number outside the name list gets an empty name instead of reading past its
  // end.
  auto nameOf = [this](int map) {
    return map >= 0 && static_cast<size_t>(map) < content_.maps.size() ? content_.maps[static_cast<size_t>(map)]
                                                                          : std::string();
  };
  for (const content::Exit& e : m.exits)
    b.exits.push_back({e.minX, e.minY, e.maxX, e.maxY, e.enter, e.offline, nameOf(e.to)});
  for (const content::MobSpawn& s : m.mobs) {
    // at() throws for a monster the content does not define, so a broken spawn stops the message
    // rather than reading foreign memory.
    const content::MobKind& k = content_.mobs.at(static_cast<size_t>(s.mob));
    smsg::MapMob mob;
    mob.templateId = static_cast<int8_t>(s.mob);
    // Every monster is first listed as freshly spawned, with full HP and its idle status.
    mob.hp = mob.maxHp = k.hp;
    mob.level = s.level;
    mob.x = s.x;
    mob.y = s.y;
    mob.status = spawnStatus(k.type);
    mob.isBoss = s.boss;
    b.mobs.push_back(mob);
  }
  for (const content::NpcPlacement& n : m.npcs) {
    const content::NpcKind& k = content_.npcs.at(static_cast<size_t>(n.npc));
    b.npcs.push_back({n.status, n.x, n.y, static_cast<int8_t>(n.npc), k.head});
  }
  // Comes after the loop above, because it is handed the list of spawns already filled in.
  monsters_->describe(m.id, p.zone, b.mobs);
  groundItems_->describe(m.id, p.zone, b.items);
  for (const content::DecorationPlacement& d : m.decorations) b.decorations.push_back({d.decoration, d.tx, d.ty});
  b.settings = m.settings;
  b.bgType = m.bgType;
  b.arrival = arrival;
  return info;
}

smsg::MapGrid World::gridOf(const content::MapDef& m) const {
  return smsg::MapGrid{static_cast<int8_t>(m.w), static_cast<int8_t>(m.h), m.tiles};
}

// Decides where a character appears. A stored place counts only if its map exists and the point
// lies on it; otherwise the home for its gender is used, in zone 0.
Place World::placeOf(const Character& ch) {
  if (const std::optional<Place> stored = places_.load(ch.id)) {
    const content::MapDef* m = content_.world.find(stored->map);
    if (m && onMap(*m, stored->x, stored->y)) {
      Place p = *stored;
      // A bad zone number alone does not cost the player its position: it keeps map and point and
      // goes to zone 0.
      if (p.zone < 0 || p.zone >= kZones) p.zone = 0;
      return p;
    }
    plat::logWarn("world: ", ch.name, " stood at map ", stored->map, " (", stored->x, ", ", stored->y,
                  "), which the world no longer has: back home");
  }
  const content::Home& home = content_.world.homes.at(static_cast<size_t>(ch.gender));
  return Place{home.map, 0, home.x, home.y};
}

// Puts a character into the world on this connection. If the place's map cannot be found it stops
// before a record is made, and the connection is then in no zone.
void World::enter(Connection& c, const Character& ch) {
  // A character already on this connection is stored and removed first, so the reads below see its
  // latest place and state.
  leave(c.id());
  const Place place = placeOf(ch);
  const content::MapDef* m = content_.world.find(place.map);
  if (!m) {
    plat::logError("#", c.id(), " ", ch.name, ": no map ", place.map, " to enter");
    return;
  }
  Player& p = players_[c.id()];
  p = Player{};
  p.characterId = ch.id;
  p.name = ch.name;
  p.place = place;
  p.gender = ch.gender;
  p.power = ch.power;
  // Fights and item ownership know a player by the character's id, while players_ and the zone
  // sets are keyed by connection id.
  p.pk.id = static_cast<int32_t>(ch.id);
  p.pk.cTypePk = enteringPk_;
  // What the character carried when it last left: its task, its HP and ki, dead or alive.
  const std::optional<Carried> carried = places_.loadCarried(ch.id);
  if (carried) {
    // The stored value may no longer fit the full one: 500 stored with a full HP of 200 gives 200,
    // and a negative one gives 0.
    p.life.hp = std::clamp<int64_t>(carried->hp, 0, p.life.hpFull);
    p.life.mp = std::clamp<int64_t>(carried->mp, 0, p.life.mpFull);
    // Dead and zero HP are made to agree both ways: zero HP means dead, and a dead player has zero
    // HP whatever was stored.
    p.life.dead = carried->dead || p.life.hp == 0;
    if (p.life.dead) p.life.hp = 0;
  }
  // Must come before carriedOf() below, which asks the NPCs for this connection's task progress.
  npcs_->enter(c.id(), carried ? carried->task : task::Progress{});
  // The starting point for writePlaces(): a player that changes nothing from here on is not
  // written by it.
  p.written = carriedOf(c.id(), p);
  p.skills = combat::SkillBook::starting(content_, ch.gender);  // one class per race
  maps_[place.map].zones[place.zone].insert(c.id());
  groundItems_->enter(c.id(), ch.id, Wallet{ch.gold, ch.gems, ch.lockedGems});
  smsg::Statistics stats = Players::statisticsOf(ch);
  // The statistics come from the character record, so current HP and ki are replaced by the
  // restored values.
  stats.cHP = p.life.hp;
  stats.cMP = p.life.mp;
  send(c, stats);
  send(c, Players::moneyOf(ch));
  // The client keeps the tile rules and decoration templates in memory only: every login
  // brings them before its first map.
  c.send(code(smsg::TileData::kCommand), tileData_);
  c.send(code(smsg::DecorationTemplates::kCommand), decorations_);
  send(c, arrivalOn(*m, place, smsg::MapInfo::kNormal));
  sight_.enter(c, ch, place.map, place.zone, place.x, place.y);
  plat::logInfo("#", c.id(), " ", ch.name, ": entered map ", place.map, " zone ", place.zone, " at (", place.x, ", ",
                place.y, ")");
}

// Null when the connection is not in the world. The pointer leads into players_, so it must not be
// used after leave() for that connection.
World::Player* World::playerOn(int connectionId) {
  auto it = players_.find(connectionId);
  return it == players_.end() ? nullptr : &it->second;
}

std::optional<Place> World::placeOn(int connectionId) const {
  auto it = players_.find(connectionId);
  if (it == players_.end()) return std::nullopt;
  return it->second.place;
}

// Returns a copy, and an empty set for an unknown map or zone; it uses find() so that asking never
// creates an entry.
std::set<int> World::playersIn(int map, int zone) const {
  auto m = maps_.find(map);
  if (m == maps_.end()) return {};
  auto z = m->second.zones.find(zone);
  return z == m->second.zones.end() ? std::set<int>{} : z->second;
}

void World::handle(Connection& c, const req::FinishLoadMap&, int64_t nowMs) {
  Player* p = playerOn(c.id());
  if (!p) return;
  // Arriving is a task line event; the task itself follows the first map the client shows.
  taskEvent(c.id(), npcs_->isHome(p->place.map) ? task::Event::EnterHome : task::Event::EnterAway, nowMs);
  // On the first map taskEvent() above sends nothing, because taskSent is still false; the whole
  // task sent here already includes what the arrival changed. On later maps taskEvent() sends the
  // change itself.
  if (!p->taskSent) send(c, npcs_->taskOf(c.id()));
  p->taskSent = true;
  p->loaded = true;
  sight_.shown(c.id());
  // A player that left dead comes back dead: where it lies.
  if (p->life.dead)
    send(c, smsg::Died{0, static_cast<int16_t>(p->place.x), static_cast<int16_t>(p->place.y), p->power});
  plat::logInfo("#", c.id(), " ", p->name, ": map ", p->place.map, " shown");
}

void World::handle(Connection& c, const req::CharMove& q, int64_t) {
  Player* p = playerOn(c.id());
  if (!p) {
    plat::logWarn("#", c.id(), " move refused: not in the world");
    return;
  }
  // A move without y keeps the height: from (100, 336) a request with only x = 120 leads to (120,
  // 336).
  const int x = q.x, y = q.y.value_or(p->place.y);
  // at() finds the map because enter() and moveTo() only let a player onto maps the content has.
  const content::MapDef* m = maps_.at(p->place.map).def;
  if (const std::string why = Players::refusal(*m, p->place.x, p->place.y, x, y); !why.empty()) {
    // The client flies back to where the server has it.
    plat::logWarn("#", c.id(), " ", p->name, ": move from (", p->place.x, ", ", p->place.y, ") to (", x, ", ", y,
                  ") refused: ", why, " on map ", m->id);
    send(c, smsg::ResetPosition{static_cast<int16_t>(p->place.x), static_cast<int16_t>(p->place.y)});
    return;
  }
  p->place.x = x;
  p->place.y = y;
  // Marks the place for the next writePlaces(); a refused move returns earlier and changes
  // nothing.
  p->dirty = true;
  if (const size_t seen = sight_.moved(c.id(), x, y))
    plat::logInfo("#", c.id(), " ", p->name, ": at (", x, ", ", y, "), seen by ", seen);
  else
    plat::logInfo("#", c.id(), " ", p->name, ": at (", x, ", ", y, ")");
}

void World::handle(Connection& c, const req::RequestMaptemplate& q, int64_t) {
  Player* p = playerOn(c.id());
  // The grid answers the arrival the client could not show: only the map it stands on.
  if (!p || (q.maptemplateId & 0xFF) != p->place.map) {
    plat::logWarn("#", c.id(), " grid of map ", q.maptemplateId, " refused: not the player's map");
    return;
  }
  send(c, gridOf(*maps_.at(p->place.map).def));
  plat::logInfo("#", c.id(), " ", p->name, ": sent the grid of map ", p->place.map);
}

// ---- map and zone changes ----

const content::Exit* World::exitUnder(const Player& p, bool offline) const {
  // Finds the first exit whose rectangle, edges included, holds the player and whose kind matches
  // the request. Null means the player stands in no such exit.
  const content::MapDef& m = *maps_.at(p.place.map).def;
  // On these maps every exit counts as offline: on map 40 an ordinary exit answers GetMapOffline
  // and never RequestChangeMap.
  const bool training = p.place.map >= 39 && p.place.map <= 41;
  for (const content::Exit& e : m.exits) {
    if (p.place.x < e.minX || p.place.x > e.maxX || p.place.y < e.minY || p.place.y > e.maxY) continue;
    // A home's door is offline, and a training map is left the offline way through any exit.
    if (offline == (e.offline || training)) return &e;
  }
  return nullptr;
}

// Moves a player to another map or zone and shows it there. An unknown map changes nothing. The
// caller has already checked that the player may go.
void World::moveTo(Connection& c, Player& p, const Place& to, int8_t arrival) {
  const content::MapDef* m = content_.world.find(to.map);
  if (!m) return;
  // Has to use the old place, so it comes before the place is overwritten; otherwise the
  // connection would stay listed in the zone it left.
  if (auto old = maps_.find(p.place.map); old != maps_.end()) old->second.zones[p.place.zone].erase(c.id());
  // The other players of the old zone see it go; those of the new one see it arrive once its
  // client shows the map.
  p.place = to;
  // Stays false until the client reports the new map with FinishLoadMap.
  p.loaded = false;
  p.dirty = true;
  maps_[to.map].zones[to.zone].insert(c.id());
  sight_.moveTo(c.id(), to.map, to.zone, to.x, to.y);
  send(c, smsg::MapChangeBegins{});
  send(c, arrivalOn(*m, to, arrival));
}

void World::handle(Connection& c, const req::RequestChangeMap&, int64_t) {
  Player* p = playerOn(c.id());
  if (!p) return;
  const content::Exit* e = exitUnder(*p, false);
  if (!e) {
    plat::logWarn("#", c.id(), " ", p->name, ": map change refused: no exit at (", p->place.x, ", ", p->place.y,
                  ") on map ", p->place.map);
    return;
  }
  const content::MapDef* to = content_.world.find(e->to);
  // The player arrives at the point given by the target map's own exit leading back here, and
  // keeps its zone number.
  const content::Exit* back = to ? to->exitTo(p->place.map) : nullptr;
  if (!back) return;  // the content check holds every exit to a way back
  // Kept for the log line, since moveTo() overwrites the place.
  const int from = p->place.map;
  moveTo(c, *p, Place{e->to, p->place.zone, back->arriveX, back->arriveY}, smsg::MapInfo::kNormal);
  plat::logInfo("#", c.id(), " ", p->name, ": map ", from, " -> ", e->to, " at (", back->arriveX, ", ",
                back->arriveY, ")");
}

void World::handle(Connection& c, const req::GetMapOffline&, int64_t) {
  Player* p = playerOn(c.id());
  if (!p) return;
  const content::Exit* e = exitUnder(*p, true);
  // A missing exit, target map or way back each carry a null on to the next line, so the one check
  // on back covers all three.
  const content::MapDef* to = e ? content_.world.find(e->to) : nullptr;
  const content::Exit* back = to ? to->exitTo(p->place.map) : nullptr;
  if (!back) {
    plat::logWarn("#", c.id(), " ", p->name, ": offline map refused: no home door at (", p->place.x, ", ",
                  p->place.y, ") on map ", p->place.map);
    return;
  }
  const int from = p->place.map;
  moveTo(c, *p, Place{e->to, p->place.zone, back->arriveX, back->arriveY}, smsg::MapInfo::kNormal);
  plat::logInfo("#", c.id(), " ", p->name, ": map ", from, " -> ", e->to, " (offline) at (", back->arriveX, ", ",
                back->arriveY, ")");
}

void World::handle(Connection& c, const req::RequestChangeZone& q, int64_t) {
  Player* p = playerOn(c.id());
  if (!p) return;
  // -1 asks for the next zone and wraps: from zone kZones - 1 it leads to 0.
  const int zone = q.zoneId == -1 ? (p->place.zone + 1) % kZones : q.zoneId;
  if (zone < 0 || zone >= kZones || zone == p->place.zone) {
    plat::logWarn("#", c.id(), " ", p->name, ": zone ", q.zoneId, " refused on map ", p->place.map);
    return;
  }
  // A zone that holds exactly kZonePlayers is already full.
  if (static_cast<int>(playersIn(p->place.map, zone).size()) >= kZonePlayers) {
    plat::logInfo("#", c.id(), " ", p->name, ": zone ", zone, " full on map ", p->place.map);
    send(c, smsg::InfoLine{"Khu vực này đã đầy, hãy chọn khu khác"});
    return;
  }
  // Only the zone changes; the player keeps its map and position.
  Place to = p->place;
  to.zone = zone;
  moveTo(c, *p, to, smsg::MapInfo::kNormal);
  plat::logInfo("#", c.id(), " ", p->name, ": map ", to.map, " zone ", zone);
}

void World::handle(Connection& c, const req::PickItem& q, int64_t nowMs) {
  Player* p = playerOn(c.id());
  if (!p) return;
  const int32_t me = static_cast<int32_t>(p->characterId);
  // The client names only the item. Who picks it up and from where comes from the server's record,
  // so the reach is measured from the last accepted position.
  const GroundItems::Picked got =
      groundItems_->pick(c.id(), p->place.map, p->place.zone, q.itemMapId, me, p->place.x, p->place.y, nowMs);
  if (got.refusal != GroundItems::Refusal::None) {
    // Indexed by the value of GroundItems::Refusal, so the texts must keep the order of that enum
    // and grow with it.
    static constexpr const char* kWhy[] = {"", "no such item", "another player's", "out of reach"};
    plat::logWarn("#", c.id(), " ", p->name, ": pick-up of item ", q.itemMapId, " refused: ",
                  kWhy[static_cast<int>(got.refusal)]);
    return;
  }
  send(c, got.message);
  plat::logInfo("#", c.id(), " ", p->name, ": picked up item ", q.itemMapId);
}

void World::handle(Connection& c, const req::OpenMenu& q, int64_t) {
  Player* p = playerOn(c.id());
  if (!p) return;
  // The position in here is the server's own, and openMenu() gives no menu when the NPC may not be
  // talked to from it.
  const Npcs::Where w{c.id(), p->place.map, p->place.zone, p->place.x, p->place.y, static_cast<int32_t>(p->characterId)};
  if (const auto menu = npcs_->openMenu(w, q.npcId)) {
    send(c, *menu);
    plat::logInfo("#", c.id(), " ", p->name, ": talks to NPC ", q.npcId);
  } else {
    plat::logWarn("#", c.id(), " ", p->name, ": NPC ", q.npcId, " refused: not in reach");
  }
}

void World::handle(Connection& c, const req::ConfirmMenu& q, int64_t nowMs) {
  Player* p = playerOn(c.id());
  if (!p) return;
  const Npcs::Where w{c.id(), p->place.map, p->place.zone, p->place.x, p->place.y, static_cast<int32_t>(p->characterId)};
  // One choice can bring several things at once, a new menu, a line of chat, a task step or a
  // whole new task; each is sent only if it is set.
  const Npcs::Answer a = npcs_->confirm(w, q.npcID, static_cast<int8_t>(q.select), nowMs);
  if (a.menu) send(c, *a.menu);
  if (a.chat) send(c, *a.chat);
  if (a.nextStep) send(c, smsg::NextTaskStep{});
  if (a.wholeTask) send(c, npcs_->taskOf(c.id()));
  plat::logInfo("#", c.id(), " ", p->name, ": chose ", q.select, " of NPC ", q.npcID, a.menu || a.chat ? "" : " (no answer)");
  if (a.nextStep || a.wholeTask) logTask(c.id(), *p);
}

void World::sendMonsterPictures(Connection& c, int kind, int zoom) {
  // A null payload means there are no pictures for this kind at this zoom.
  if (const std::vector<int8_t>* payload = monsters_->picturesPayload(kind, zoom))
    c.send(code(smsg::MonsterGraphics::kCommand), *payload);
  else
    plat::logWarn("#", c.id(), " pictures of monster ", kind, " refused: none at zoom ", zoom);
}

// Lists every zone of the map, empty ones too, with its head count and its limit.
smsg::ZoneList World::zonesOf(int map) const {
  smsg::ZoneList l;
  for (int z = 0; z < kZones; ++z)
    l.zones.push_back({static_cast<int8_t>(z), static_cast<int16_t>(playersIn(map, z).size()),
                       static_cast<int16_t>(kZonePlayers)});
  return l;
}

void World::handle(Connection& c, const req::OpenUIZone&, int64_t) {
  const Player* p = playerOn(c.id());
  if (!p) return;
  send(c, zonesOf(p->place.map));
  plat::logInfo("#", c.id(), " ", p->name, ": zone list of map ", p->place.map);
}

// Takes a player out of the world and stores it. For a connection that is not in the world it does
// nothing, which is why enter() can call it every time.
void World::leave(int connectionId) {
  auto it = players_.find(connectionId);
  if (it == players_.end()) return;
  // A copy, because erasing the entry destroys the original while its place and name are still
  // needed below.
  const Player p = it->second;
  players_.erase(it);
  // Must be read before npcs_->leave(), as the task progress is held there under this connection.
  const Carried carried = carriedOf(connectionId, p);
  sight_.leave(connectionId);
  if (auto m = maps_.find(p.place.map); m != maps_.end()) m->second.zones[p.place.zone].erase(connectionId);
  npcs_->leave(connectionId);
  try {
    // The wallet, the place and what the character carries (a task step's reward with the
    // step) go in one transaction.
    Database::Transaction t(db_);
    groundItems_->leave(connectionId);
    // Written whether or not anything is marked as changed. If it fails, the error is logged and
    // the player is gone from the world all the same.
    places_.storeRows({{p.characterId, p.place, carried}});
    t.commit();
    // Tests that move a character in the database between two visits wait for this line.
    plat::logInfo("world: ", p.name, " left, place stored");
  } catch (const std::exception& e) {
    plat::logError("world: place of ", p.name, " not written: ", e.what());
  }
}

// Advances the world by one step: in each occupied zone the monsters first, then their strikes,
// then the ground items. Places and wallets are stored once kStoreEveryMs has passed since the
// last attempt.
void World::tick(int64_t nowMs) {
  // Only zones someone stands in live: an empty map costs nothing.
  for (auto& [id, m] : maps_)
    for (auto& [zone, who] : m.zones)
      if (!who.empty()) {
        monsters_->tick(id, zone, nowMs);
        arena_->monstersStrike(id, zone, nowMs);
        groundItems_->tick(id, zone, nowMs);
      }
  arena_->lifeComesBack(nowMs);
  if (nowMs - lastStoreMs_ < kStoreEveryMs) return;
  // Set before the attempt, so that a failing database is tried again after the full interval and
  // not on every tick.
  lastStoreMs_ = nowMs;
  try {
    Database::Transaction t(db_);
    writePlaces();
    groundItems_->writeWallets();
    t.commit();
  } catch (const std::exception& e) {
    plat::logError("world: places not written: ", e.what());
  }
}

// Writes the players whose place is marked dirty or whose task, HP, ki or death flag differs from
// what was last written.
void World::writePlaces() {
  std::vector<PlaceStore::Row> changed;
  for (auto& [id, p] : players_) {
    const Carried now = carriedOf(id, p);
    if (p.dirty || now != p.written) changed.push_back({p.characterId, p.place, now});
  }
  places_.storeRows(changed);
  // A second loop, after the rows are stored: if storeRows() throws, the marks stay and the next
  // call picks the same players again.
  for (auto& [id, p] : players_) {
    p.dirty = false;
    p.written = carriedOf(id, p);
  }
}

// Joins the two sources of what a character carries: the task from the NPCs and the life from the
// player's record. The connection must still be known to the NPCs.
Carried World::carriedOf(int connectionId, const Player& p) const {
  return Carried{npcs_->progressOf(connectionId), p.life.hp, p.life.mp, p.life.dead};
}

void World::logTask(int connectionId, const Player& p) const {
  const task::Progress now = npcs_->progressOf(connectionId);
  plat::logInfo("#", connectionId, " ", p.name, ": task ", now.task, " step ", static_cast<int>(now.step), " count ",
                now.count);
}

// Reports an event to the task line, then logs any change and tells the client. The progress is
// kept by the NPCs even when nothing can be sent.
void World::taskEvent(int connectionId, task::Event e, int64_t nowMs) {
  Player* p = playerOn(connectionId);
  if (!p) return;
  const Npcs::Where w{connectionId, p->place.map, p->place.zone, p->place.x, p->place.y,
                      static_cast<int32_t>(p->characterId)};
  const Npcs::Answer a = npcs_->event(w, e, nowMs);
  // Read after the event, so the count sent below is the new one.
  const task::Progress now = npcs_->progressOf(connectionId);
  if (a.nextStep || a.counted || a.wholeTask) logTask(connectionId, *p);
  // Before the first map is shown the client has no task yet: it gets it whole then.
  Connection* c = find_ ? find_(connectionId) : nullptr;
  if (!c || !p->taskSent) return;
  if (a.nextStep) send(*c, smsg::NextTaskStep{});
  if (a.counted) send(*c, smsg::TaskProgress{now.count});
  if (a.wholeTask) send(*c, npcs_->taskOf(connectionId));
}

}  // namespace rs::world
