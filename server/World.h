// The world the players walk in: the content's maps with their grids, exits, NPCs and
// monster spawns, each map's zones and who stands in them, and every player's place (map,
// zone, position), kept in the database. A character enters at its stored place, a new one
// at its race's home; the client gets what it needs to show the map (the tile rules and
// decoration templates, the map arrival, the grid when it asks), then reports its moves.
//
// Places are written in batches (tick) and when a player leaves, so a move costs the loop
// no disk write.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Accounts.h"
#include "Connection.h"
#include "Database.h"
#include "Fight.h"
#include "GroundItems.h"
#include "Monsters.h"
#include "Npcs.h"
#include "Players.h"
#include "SkillBook.h"
#include "TaskLine.h"
#include "content/Content.h"
#include "wire/MapMessages.h"
#include "wire/PlayMessages.h"
#include "wire/RequestTable.h"

namespace rs::world {

struct Place {
  int map = 0, zone = 0;
  int x = 0, y = 0;
  bool operator==(const Place&) const = default;
};

// What a character carries from one visit to the next besides its place: its task line
// progress and its life (HP and ki, dead or alive).
struct Carried {
  task::Progress task;
  int64_t hp = 0, mp = 0;
  bool dead = false;
  bool operator==(const Carried&) const = default;
};

// Stored places, one row per character that has stood somewhere, with what it carries.
class PlaceStore {
 public:
  explicit PlaceStore(Database& db) : db_(db) {}
  std::optional<Place> load(int64_t characterId);
  std::optional<Carried> loadCarried(int64_t characterId);
  struct Row {
    int64_t characterId = 0;
    Place place;
    std::optional<Carried> carried;  // none: only the place is written
  };
  // Every row (the place and what the character carries) in one transaction. Throws DbError.
  void storeRows(const std::vector<Row>& rows);
  void store(const std::vector<std::pair<int64_t, Place>>& places);

 private:
  Database& db_;
};

class FightArena;

class World {
 public:
  // Places changed since the last write are written at most this often.
  static constexpr int64_t kStoreEveryMs = 5000;
  // Zones per map, and the players a zone takes.
  static constexpr int kZones = 3;
  static constexpr int kZonePlayers = 30;

  World(Database& db, content::Content content);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Where `ch` enters: its stored place while that still lies on a map of the world, else
  // its race's home.
  Place placeOf(const Character& ch);
  // The character enters on this connection: the tile rules, the decoration templates and
  // the arrival on its map go out.
  void enter(Connection& c, const Character& ch);
  // The player's requests, one typed handler each (main connection only).
  void handle(Connection& c, const req::FinishLoadMap& q, int64_t nowMs);
  void handle(Connection& c, const req::CharMove& q, int64_t nowMs);
  void handle(Connection& c, const req::RequestMaptemplate& q, int64_t nowMs);
  // Through the exit the player stands in, to the linked map's arrival point; the offline
  // form takes the exits to the homes (and every exit of a training map).
  void handle(Connection& c, const req::RequestChangeMap& q, int64_t nowMs);
  void handle(Connection& c, const req::GetMapOffline& q, int64_t nowMs);
  // To another zone of the same map, at the same place; -1 the next zone.
  void handle(Connection& c, const req::RequestChangeZone& q, int64_t nowMs);
  // Ground items and NPC menus: a pick-up, talking to an NPC and a choice of its menu.
  void handle(Connection& c, const req::PickItem& q, int64_t nowMs);
  void handle(Connection& c, const req::OpenMenu& q, int64_t nowMs);
  void handle(Connection& c, const req::ConfirmMenu& q, int64_t nowMs);
  // Fighting: the attack reports (checked by combat::Fight), the skill selection and the two
  // revivals. The refusal, if any, for the caller's rate-limited log.
  combat::Fight::Outcome handle(Connection& c, const req::SendPlayerAttackMobs& q, int64_t nowMs);
  combat::Fight::Outcome handle(Connection& c, const req::SendPlayerAttackChars& q, int64_t nowMs);
  combat::Fight::Outcome handle(Connection& c, const req::SendPlayerAttackBoth1& q, int64_t nowMs);
  combat::Fight::Outcome handle(Connection& c, const req::SendPlayerAttackBoth2& q, int64_t nowMs);
  bool handle(Connection& c, const req::SelectSkill& q, int64_t nowMs);
  combat::ReviveRefusal handle(Connection& c, const req::WakeUpFromDead& q, int64_t nowMs);
  combat::ReviveRefusal handle(Connection& c, const req::ReturnTownFromDead& q, int64_t nowMs);
  // A monster attacks a living player in reach at most this often, reaching this far.
  static constexpr int64_t kMobBlowEveryMs = 2000;
  static constexpr int kMobReachX = 50, kMobReachY = 60;
  // A living player's ki comes back over time, and so does its HP once no blow has struck it
  // for a while (HP is carried from one visit to the next: without this only dying healed).
  static constexpr int64_t kKiBackEveryMs = 1000;
  static constexpr int64_t kKiBackPercent = 5;
  static constexpr int64_t kHpBackAfterMs = 10'000;
  static constexpr int64_t kHpBackPercent = 2;
  // The random source of every roll (0..n-1); tests script it.
  void setRandom(combat::Roll random);
  // The player's fighting mode and flag: no request sets them yet, so every player starts
  // peaceful (mode 0, no flag); tests and later requests set them here.
  void setFightMode(int connectionId, int8_t cTypePk, int8_t cFlag);
  // The fighting mode every player enters with (Options::fightMode).
  void setEnteringFightMode(int8_t mode) {
    enteringPk_ = mode;
    sight_.setFightMode(mode);
  }
  // The player's life on a connection (tests, logs).
  std::optional<combat::Life> lifeOn(int connectionId) const;
  // A monster kind's pictures for a client drawing at `zoom` (command 11).
  void sendMonsterPictures(Connection& c, int kind, int zoom);
  // How the world reaches the players' connections to tell a zone what happens in it.
  void setConnections(std::function<Connection*(int)> find) { find_ = std::move(find); }
  // The monsters and ground items of every zone (the fighting code hits monsters here).
  Monsters& monsters() { return *monsters_; }
  GroundItems& groundItems() { return *groundItems_; }
  // The zones of the player's map with their players (29).
  void handle(Connection& c, const req::OpenUIZone& q, int64_t nowMs);
  smsg::ZoneList zonesOf(int map) const;
  // The connection closed: the player leaves its map and its place is written.
  void leave(int connectionId);
  // Writes the places that changed, when kStoreEveryMs has passed since the last write.
  void tick(int64_t nowMs);

  // The place of the player on a connection, if one plays there.
  std::optional<Place> placeOn(int connectionId) const;
  // Connection ids of the players in a map's zone.
  std::set<int> playersIn(int map, int zone) const;

  // The messages, as the client reads them.
  smsg::TileData tileData() const;
  smsg::DecorationTemplates decorationTemplates() const;
  smsg::MapInfo arrivalOn(const content::MapDef& m, const Place& p, int8_t arrival) const;
  smsg::MapGrid gridOf(const content::MapDef& m) const;

 private:
  struct Player {
    int64_t characterId = 0;
    std::string name;
    Place place;
    bool loaded = false;  // the client showed the map (finishLoadMap)
    bool taskSent = false;  // the task goes with the first map shown, not with every one
    bool dirty = false;   // moved since its place was written
    Carried written;      // what the database has of it
    // Fighting: the life, the side the fighting rules weigh, the skills.
    int gender = 0;
    int64_t power = 0;
    combat::Life life{Players::kHp, Players::kHp, Players::kKi, Players::kKi, false};
    int64_t lastHurtMs = 0;  // the last blow taken: HP comes back only well after it
    pk::Side pk;
    combat::SkillBook skills;
  };
  // One map of the world and who stands in each of its zones (by connection id). Monsters,
  // ground items and the relaying of the players' moves live here as they come.
  struct MapState {
    const content::MapDef* def = nullptr;
    std::map<int, std::set<int>> zones;
  };

  Player* playerOn(int connectionId);
  // The exit of the player's map that holds its place and is taken the way asked.
  const content::Exit* exitUnder(const Player& p, bool offline) const;
  // Moves the player to `to` (map, zone, place) and sends -22 and the arrival.
  void moveTo(Connection& c, Player& p, const Place& to, int8_t arrival);
  // The places that changed since they were last written.
  void writePlaces();
  Carried carriedOf(int connectionId, const Player& p) const;
  // A task line event of the player on the connection: what the client is told of it.
  void taskEvent(int connectionId, task::Event e, int64_t nowMs);
  // The log line tests follow the task line by: "<name>: task T step S count N".
  void logTask(int connectionId, const Player& p) const;

  // The fight's arena (server/Fight.h) over the players and monsters: WorldFight.h.
  friend class FightArena;

  Database& db_;
  PlaceStore places_;
  content::Content content_;
  std::map<int, MapState> maps_;     // by map id
  std::map<int, Player> players_;    // by connection id
  std::vector<int8_t> tileData_, decorations_;  // the same for everyone: encoded once
  int64_t lastStoreMs_ = 0;
  std::function<Connection*(int)> find_;
  std::unique_ptr<GroundItems> groundItems_;
  std::unique_ptr<Monsters> monsters_;
  std::unique_ptr<Npcs> npcs_;
  Players sight_;  // who sees whom, and the relaying of their moves
  std::unique_ptr<FightArena> arena_;
  int8_t enteringPk_ = 0;
  std::unique_ptr<combat::Fight> fight_;
};

}  // namespace rs::world
