// The world of realmside-world through the real binary on loopback: a chosen character enters
// at its place (a new one at its race's home) with the tile rules, the decoration templates
// and the map's arrival; its moves are kept (and refused off the map), survive a reconnect
// and a restart; the grid of a map the client does not carry is answered for that map only.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ServerHarness.h"
#include "World.h"
#include "content/Races.h"
#include "wire/CharacterMessages.h"
#include "wire/ItemMessages.h"
#include "wire/LoginMessages.h"
#include "wire/MapMessages.h"
#include "wire/PlayMessages.h"
#include "../support/RealContent.h"

namespace rs::test {
namespace {

std::vector<std::string> serverArgs(const std::string& db) {
  return {"--db", db, "--hash-iterations", "10", "--no-secondary"};
}

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/rs-world-test-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// What the server sends from choosing a character to showing its map.
struct Entry {
  int32_t charID = 0;
  smsg::Statistics stats;
  smsg::Money money;
  smsg::TileData tiles;
  smsg::DecorationTemplates decorations;
  smsg::MapInfo map;
};

struct Player : RequestClient {
  using RequestClient::RequestClient;
  net::Frame afterLogin;  // the character list, or the order to create one
  void loginAs(const std::string& user) {
    send(req::RequestAccountRegistration{.username = user, .password = "world-pw", .acceptedTerms = true});
    read();  // registered, or already there
    send(req::Login{.username = user, .pass = "world-pw", .version = "1.0", .type = 0});
    ASSERT_EQ(read().command, code(Cmd::MessageNotMap));
    send(req::ClientOk{});
    afterLogin = read();
  }
  static int32_t listed(const net::Frame& list, const std::string& name) {
    if (list.command != 0) return 0;
    for (const auto& c : decodeAs<smsg::CharacterList>(list).characters)
      if (c.name == name) return c.playerID;
    return 0;
  }
  // Chooses the character, creating it first when the account does not have it yet.
  Entry enter(const std::string& name, int race) {
    Entry e;
    e.charID = listed(afterLogin, name);
    if (!e.charID) {
      send(req::CreateChar{.name = name, .gender = race, .hair = content::hairIDOld[race][0]});
      e.charID = listed(read(), name);
    }
    EXPECT_GT(e.charID, 0) << name;
    send(req::FinishUpdatePlayer{.playerID = e.charID});
    EXPECT_EQ(read().command, code(Cmd::MessageSubCommand));  // the own character
    EXPECT_EQ(read().command, code(smsg::Bag::kCommand));
    EXPECT_EQ(read().command, code(smsg::Body::kCommand));
    e.stats = decodeAs<smsg::Statistics>(read());
    e.money = decodeAs<smsg::Money>(read());
    e.tiles = decodeAs<smsg::TileData>(read());
    e.decorations = decodeAs<smsg::DecorationTemplates>(read());
    e.map = decodeAs<smsg::MapInfo>(read());
    at = {e.map.body.x, e.map.body.y};
    return e;
  }
  void move(int x, std::optional<int> y = std::nullopt) { send(req::CharMove{.state = 0, .x = x, .y = y}); }
  // Walks along the ground as a client reports it (no report further than a walk covers),
  // then stands at (x, y).
  void walkTo(int x, int y) {
    while (std::abs(x - at.first) > 60) {
      at.first += x > at.first ? 60 : -60;
      move(at.first);
    }
    move(x, y);
    at = {x, y};
  }
  void arrivedAt(const smsg::MapInfo& m) { at = {m.body.x, m.body.y}; }
  std::pair<int, int> at;
};

void setPlace(const std::string& db, int64_t id, int map, int x, int y) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(h, "UPDATE character_places SET map = ?1, x = ?2, y = ?3 WHERE character_id = ?4", -1,
                               &s, nullptr),
            SQLITE_OK);
  sqlite3_bind_int(s, 1, map);
  sqlite3_bind_int(s, 2, x);
  sqlite3_bind_int(s, 3, y);
  sqlite3_bind_int64(s, 4, id);
  EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
  EXPECT_EQ(sqlite3_changes(h), 1);
  sqlite3_finalize(s);
  sqlite3_close(h);
}

TEST(World, ANewCharacterEntersItsRacesHomeWithWhatTheClientNeedsToShowIt) {
  ServerProcess server(serverArgs(":memory:"));
  ASSERT_TRUE(server.started());
  const content::Content& c = realContent();
  for (int race = 0; race < content::kRaces; ++race) {
    Player p(server.port());
    p.loginAs("race_" + std::to_string(race));
    const Entry e = p.enter("Nguoi" + std::to_string(race), race);
    const content::Home& home = c.world.homes[static_cast<size_t>(race)];
    const content::MapDef& m = *c.world.find(home.map);
    EXPECT_EQ(e.map.mapID, home.map) << "race " << race;
    EXPECT_EQ(e.map.body.x, home.x);
    EXPECT_EQ(e.map.body.y, home.y);
    EXPECT_EQ(e.map.tileID, m.tileSet);
    EXPECT_EQ(e.map.mapName, c.maps[static_cast<size_t>(home.map)]);
    EXPECT_EQ(e.map.zoneID, 0);
    EXPECT_EQ(e.map.body.arrival, smsg::MapInfo::kNormal);
    // Whole and at the client's run speed; the money of the character.
    EXPECT_GT(e.stats.cHP, 0);
    EXPECT_EQ(e.stats.cHP, e.stats.cHPFull);
    EXPECT_EQ(e.stats.cspeed, 4);
    EXPECT_EQ(e.money, (smsg::Money{0, 0, 0}));
    // Exits carry the linked map's name; NPCs, monsters and decorations are the map's.
    ASSERT_EQ(e.map.body.exits.size(), m.exits.size());
    for (size_t i = 0; i < m.exits.size(); ++i) {
      EXPECT_EQ(e.map.body.exits[i].name, c.maps[static_cast<size_t>(m.exits[i].to)]);
      EXPECT_EQ(e.map.body.exits[i].minX, m.exits[i].minX);
      EXPECT_EQ(e.map.body.exits[i].isOffline, m.exits[i].offline);
    }
    EXPECT_EQ(e.map.body.npcs.size(), m.npcs.size());
    EXPECT_EQ(e.map.body.mobs.size(), m.mobs.size());
    EXPECT_EQ(e.map.body.decorations.size(), m.decorations.size());
    // The rules give every built-in map the flags the content computes.
    ASSERT_EQ(e.tiles.sets.size(), c.world.tileSets.size());
    const auto& rules = e.tiles.sets[static_cast<size_t>(m.tileSet - 1)];
    for (size_t i = 0; i < m.tiles.size(); ++i) {
      int32_t flags = 0;
      for (const auto& r : rules)
        for (int8_t t : r.tiles) flags |= t == m.tiles[i] ? r.flags : 0;
      ASSERT_EQ(flags, m.flags[i]) << "cell " << i;
    }
    ASSERT_EQ(e.decorations.templates.size(), c.world.decorations.size());
    EXPECT_EQ(e.decorations.templates[0].idImage, c.world.decorations[0].image);
  }
}

TEST(World, MovesAreKeptWithinTheMapAndTheCharacterComesBackWhereItLeft) {
  TempDir dir;
  const std::string db = dir.path + "/world.db";
  const content::Content& c = realContent();
  const content::Home& home = c.world.homes[0];
  const int pxw = c.world.find(home.map)->pxw(), pxh = c.world.find(home.map)->pxh();
  {
    ServerProcess server(serverArgs(db));
    ASSERT_TRUE(server.started());
    {
      Player p(server.port());
      p.loginAs("walker");
      p.enter("Dibo1", 0);
      p.move(-1);                // off the map
      p.move(400, pxh + 1);      // below it
      p.move(pxw + 1);           // right of it
      p.move(420);               // y stays
      p.move(430, home.y - 24);  // on the ledge above
      ASSERT_TRUE(server.waitForLog("Dibo1: at (430, " + std::to_string(home.y - 24) + ")"));
      EXPECT_EQ(server.countInLog("refused: off the map"), 3) << server.log();
      EXPECT_TRUE(server.waitForLog("Dibo1: at (420, " + std::to_string(home.y) + ")"));
    }
    // A new connection: the place the last one left.
    Player p(server.port());
    p.loginAs("walker");
    Entry e = p.enter("Dibo1", 0);
    EXPECT_EQ(e.map.mapID, home.map);
    EXPECT_EQ(e.map.body.x, 430);
    EXPECT_EQ(e.map.body.y, home.y - 24);
    p.move(500, home.y);
    ASSERT_TRUE(server.waitForLog("Dibo1: at (500, "));
    // A move before any character is in play is refused.
    Player q(server.port());
    q.move(100);
    ASSERT_TRUE(server.waitForLog("move refused: not in the world"));
    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
  }
  // The place was written at shutdown; a restarted server enters the character there.
  ServerProcess server(serverArgs(db));
  ASSERT_TRUE(server.started());
  Player p(server.port());
  p.loginAs("walker");
  Entry e = p.enter("Dibo1", 0);
  EXPECT_EQ(e.map.body.x, 500);
  EXPECT_EQ(e.map.body.y, home.y);
}

TEST(World, TheGridOfAMapIsSentForThePlayersMapOnlyAndAStalePlaceGoesHome) {
  TempDir dir;
  const std::string db = dir.path + "/world.db";
  const content::Content& c = realContent();
  const content::MapDef& away = *c.world.find(3);
  ASSERT_FALSE(away.builtIn);
  int32_t id = 0;
  {
    ServerProcess server(serverArgs(db));
    ASSERT_TRUE(server.started());
    Player p(server.port());
    p.loginAs("gridder");
    id = p.enter("Luoi1", 1).charID;
    p.move(320);
    ASSERT_TRUE(server.waitForLog("Luoi1: at (320, "));
    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
  }
  setPlace(db, id, away.id, 60, 240);
  {
    ServerProcess server(serverArgs(db));
    ASSERT_TRUE(server.started());
    Player p(server.port());
    p.loginAs("gridder");
    const Entry e = p.enter("Luoi1", 1);
    ASSERT_EQ(e.map.mapID, away.id);
    p.send(req::RequestMaptemplate{.maptemplateId = 0});  // not its map: no answer
    p.send(req::RequestMaptemplate{.maptemplateId = away.id});
    const smsg::MapGrid g = decodeAs<smsg::MapGrid>(p.read());
    EXPECT_EQ(g.tmw, away.w);
    EXPECT_EQ(g.tmh, away.h);
    EXPECT_EQ(g.tiles, away.tiles);
    EXPECT_TRUE(server.waitForLog("grid of map 0 refused"));
    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
  }
  // A place on a map the world does not have (any more) sends the character home.
  setPlace(db, id, 99, 60, 240);
  ServerProcess server(serverArgs(db));
  ASSERT_TRUE(server.started());
  Player p(server.port());
  p.loginAs("gridder");
  const Entry e = p.enter("Luoi1", 1);
  EXPECT_EQ(e.map.mapID, c.world.homes[1].map);
  EXPECT_EQ(e.map.body.x, c.world.homes[1].x);
}

}  // namespace
}  // namespace rs::test

namespace rs::test {
namespace {

// Map changes: only through an exit the player stands in, to the arrival point of the linked
// map's way back, -22 first; the offline form only through a home's door; zones in range.
TEST(World, AMapChangeGoesThroughTheExitThePlayerStandsIn) {
  TempDir dir;
  const content::Content& c = realContent();
  const content::Home& home = c.world.homes[0];
  const content::MapDef& m = *c.world.find(home.map);
  const content::Exit& out = m.exits.front();
  const content::Exit& back = *c.world.find(out.to)->exitTo(home.map);
  ServerProcess server(serverArgs(dir.path + "/world.db"));
  ASSERT_TRUE(server.started());
  Player p(server.port());
  p.loginAs("traveller");
  p.enter("Dilu1", 0);

  // Away from every exit: refused, nothing sent.
  p.send(req::RequestChangeMap{});
  p.send(req::GetMapOffline{});
  ASSERT_TRUE(server.waitForLog("offline map refused"));
  EXPECT_EQ(server.countInLog("map change refused: no exit"), 1) << server.log();

  // In the exit: the change begins, then the linked map at the way back's point.
  p.walkTo((out.minX + out.maxX) / 2, out.maxY);
  p.send(req::RequestChangeMap{});
  EXPECT_EQ(p.read().command, code(smsg::MapChangeBegins::kCommand));
  const smsg::MapInfo to = decodeAs<smsg::MapInfo>(p.read());
  EXPECT_EQ(to.mapID, out.to);
  EXPECT_EQ(to.body.x, back.arriveX);
  EXPECT_EQ(to.body.y, back.arriveY);
  EXPECT_EQ(to.zoneID, 0);

  // The home's door of the outside map is taken the offline way only.
  const content::Exit& door = *c.world.find(out.to)->exitTo(home.map);
  ASSERT_TRUE(door.offline);
  p.arrivedAt(to);
  p.walkTo((door.minX + door.maxX) / 2, door.maxY);
  p.send(req::RequestChangeMap{});
  p.send(req::GetMapOffline{});
  EXPECT_EQ(p.read().command, code(smsg::MapChangeBegins::kCommand));
  const smsg::MapInfo again = decodeAs<smsg::MapInfo>(p.read());
  EXPECT_EQ(again.mapID, home.map);
  EXPECT_EQ(again.body.x, out.arriveX);
  EXPECT_EQ(server.countInLog("map change refused: no exit"), 2) << server.log();

  // Zones: another one in range keeps the place; out of range or the same one is refused.
  p.send(req::RequestChangeZone{.zoneId = 9});
  p.send(req::RequestChangeZone{.zoneId = 0});
  p.send(req::RequestChangeZone{.zoneId = 2});
  EXPECT_EQ(p.read().command, code(smsg::MapChangeBegins::kCommand));
  const smsg::MapInfo zone = decodeAs<smsg::MapInfo>(p.read());
  EXPECT_EQ(zone.mapID, home.map);
  EXPECT_EQ(zone.zoneID, 2);
  EXPECT_EQ(zone.body.x, out.arriveX);
  EXPECT_EQ(server.countInLog("zone 9 refused"), 1);
  EXPECT_EQ(server.countInLog("zone 0 refused"), 1);
}

// The zone list counts the players of each zone of the asker's map and follows a change.
TEST(World, TheZoneListCountsThePlayersOfEachZoneOfTheMap) {
  ServerProcess server(serverArgs(":memory:"));
  ASSERT_TRUE(server.started());
  Player a(server.port()), b(server.port());
  a.loginAs("zones_a");
  b.loginAs("zones_b");
  const Entry ea = a.enter("Khuan", 0), eb = b.enter("Khuba", 0);
  ASSERT_EQ(ea.map.mapID, eb.map.mapID);
  auto list = [](Player& p) {
    p.send(req::OpenUIZone{});
    return decodeAs<smsg::ZoneList>(p.read()).zones;
  };
  using Z = smsg::ZoneList::Zone;
  const int16_t most = world::World::kZonePlayers;
  EXPECT_EQ(list(a), (std::vector<Z>{{0, 2, most}, {1, 0, most}, {2, 0, most}}));
  a.send(req::RequestChangeZone{.zoneId = 1});
  EXPECT_EQ(a.read().command, code(smsg::MapChangeBegins::kCommand));
  EXPECT_EQ(decodeAs<smsg::MapInfo>(a.read()).zoneID, 1);
  EXPECT_EQ(list(b), (std::vector<Z>{{0, 1, most}, {1, 1, most}, {2, 0, most}}));
}

}  // namespace
}  // namespace rs::test
