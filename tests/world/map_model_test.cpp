// The map model: the collision queries and map predicates, the tile sets' flag rules, the
// built-in grids against the generated files, the map arrival (facing, exits, decorations,
// items, the grid asked of the server), the map finish, the camera, and the player's walk
// against the tile flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "content/WorldAssets.h"
#include "net/Sessions.h"
#include "platform/Paths.h"
#include "ui/Camera.h"
#include "ui/CanvasState.h"
#include "ui/mGraphics.h"
#include "wire/MapMessages.h"
#include "wire/RequestTable.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/MapLoader.h"
#include "world/TileMap.h"
#include "../support/MadeInstance.h"
#include "../support/RealContent.h"
#include "../support/RecordingSession.h"
#include "../support/TempDataDir.h"

namespace rs {
namespace {

// The literal pixel numbers in the tests below, such as 24, 48, 96 or 240, are multiples of this
// cell size of 24, so they hold only while it keeps that value.
constexpr int T = TileMap::size;
constexpr int kTop = TileMap::T_TOP, kWallR = TileMap::T_WALL_RIGHT, kWallL = TileMap::T_WALL_LEFT;
// What grid() gives its cells by default. A cell with kTop alone carries the player but has no
// walls, which is how the ledge test builds its ledge.
constexpr int kGround = kTop | kWallR | kWallL;

// Gives each test a fresh recording session, instance and canvas size. A test fills the tile map
// in one of two ways: grid() writes flags directly, or realTileData() and arrival() go through
// MapLoader as a server message would. Results are then read from the world's statics and from the
// messages that main_ recorded.
class MapModelTest : public test::DataDirTest {
 protected:
  MapModelTest() : DataDirTest("rs-map-model", "data") {}
  void SetUp() override {
    DataDirTest::SetUp();
    plat::setAssetDir(RS_BINARY_DIR "/assets");
    Sessions::S().install(main_, second_);
    // The tests count the requests that reach main_, so it is put in the connected state before
    // any of them runs.
    main_.connected = true;
    // LoadCameraPutsThePlayerInViewLookingAhead expects a view 800 wide, taken from here.
    CanvasState::setSize(800, 480);
  }

  // A grid of w × h cells of tile 0 with the given cells set, flags given directly.
  static void grid(int w, int h, std::vector<std::pair<int, int>> cells = {}, int flags = kGround) {
    // Only the tile numbers go through setGrid; no tile rules run. The flags are written row by
    // row: cell (1, 2) in a grid 4 wide is entry 2 * 4 + 1 = 9. Cells must lie inside w × h, as
    // the index is not checked.
    TileMap::setGrid(w, h, std::vector<int>(static_cast<size_t>(w * h), 0));
    for (auto [tx, ty] : cells) TileMap::S().types[static_cast<size_t>(ty * w + tx)] = flags;
  }

  // The tile rules of the real content's sets, as the server sends them (-82).
  static smsg::TileData realTileData() {
    // The order of the sets matters: a map names its set by position counted from 1, so loadMap(1)
    // reads the first entry here.
    smsg::TileData d;
    for (const auto& set : test::realContent().world.tileSets) {
      std::vector<smsg::TileData::Rule> rules;
      for (const auto& r : set.rules()) rules.push_back({r.flags, r.tiles});
      d.sets.push_back(std::move(rules));
    }
    return d;
  }

  // An arrival on map `id` of the real content, at (x, y), with the given exits.
  static smsg::MapInfo arrival(int id, int16_t x, int16_t y, std::vector<smsg::MapExit> exits = {}) {
    // The id must exist in the content, because the result of find is dereferenced at once. Mobs,
    // NPCs, items and decorations are left empty for the test to fill in.
    const content::MapDef& m = *test::realContent().world.find(id);
    smsg::MapInfo info;
    info.mapID = static_cast<uint8_t>(id);
    info.tileID = m.tileSet;
    info.bgID = m.bg;
    info.mapName = m.name;
    info.body.x = x;
    info.body.y = y;
    info.body.exits = std::move(exits);
    return info;
  }

  // Returns the recorded messages with this id in the order they were sent, so back() is the
  // latest. Messages that do not decode are skipped. Nothing is removed from the record, so counts
  // add up over a whole test.
  std::vector<test::Sent> requests(req::Id id) const {
    std::vector<test::Sent> out;
    for (const test::Sent& s : main_.sent) {
      const auto d = req::decode(s.command, s.data);
      if (d.ok() && d.request->id() == id) out.push_back(s);
    }
    return out;
  }

  test::RecordingSession main_, second_;  // outlive the instance that uses them
  test::MadeInstance instance_{0};
  // Declared after the instance, so it starts with a finished one and ends before that one is
  // destroyed.
  InstanceScope scope_{instance_};
};

// ---- collision queries ----

TEST_F(MapModelTest, QueriesAnswerByCellAndOutsideTheGridCountAsSolid) {
  // The grid covers 96 × 72 pixels: (95, 71) is the last pixel inside, while x = 96 and y = 72 are
  // the first ones outside.
  grid(4, 3, {{0, 0}, {1, 2}});
  TileMap::S().types[1] = kTop;  // cell (1, 0)
  // Column and row come from an integer division by 24. -5 / 24 gives 0 and still hits column 0,
  // while -24 / 24 gives -1 and is outside.
  struct Case {
    int px, py, flags;
  } cases[] = {
      {0, 0, kGround},   {23, 0, kGround},  {24, 0, kTop},  {47, 23, kTop},          {48, 0, 0},
      {-5, 0, kGround},  // truncation towards zero: column 0
      {-24, 0, TileMap::kOutside}, {0, -24, TileMap::kOutside}, {96, 0, TileMap::kOutside},
      {0, 72, TileMap::kOutside},  {24, 48, kGround},             {95, 71, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TileMap::tileTypeAtPixel(c.px, c.py), c.flags) << c.px << "," << c.py;
  EXPECT_EQ(TileMap::tileTypeAt(1, 2), kGround);
  EXPECT_EQ(TileMap::tileTypeAt(4, 0), TileMap::kOutside);
  EXPECT_EQ(TileMap::tileTypeAt(0, -1), TileMap::kOutside);
  // All bits of t, and never outside the grid (although 1000 holds bit 8).
  EXPECT_TRUE(TileMap::tileTypeAt(10, 10, kTop | kWallL));
  // Pixel (30, 10) is cell (1, 0), which holds kTop alone; having one of the two bits asked for is
  // not enough.
  EXPECT_FALSE(TileMap::tileTypeAt(30, 10, kTop | kWallL));
  // x = -30 is column -1. The outside value is a number rather than a set of flags, so the masked
  // query has to rule it out before testing bits.
  EXPECT_FALSE(TileMap::tileTypeAt(-30, 10, kWallL));
  EXPECT_FALSE(TileMap::tileTypeAt(10, 500, kWallL));
  // Setting and clearing bits; outside the grid nothing happens.
  TileMap::setTileTypeAtPixel(50, 30, TileMap::T_BRIDGE_DOWN);
  // Pixel (50, 30) is cell (2, 1), as 50 / 24 = 2 and 30 / 24 = 1.
  EXPECT_EQ(TileMap::tileTypeAt(2, 1), TileMap::T_BRIDGE_DOWN);
  TileMap::killTileTypeAt(50, 30, TileMap::T_BRIDGE_DOWN);
  EXPECT_EQ(TileMap::tileTypeAt(2, 1), 0);
  TileMap::setTileTypeAtPixel(-100, 30, kTop);
  // Row 41 of a grid with 3 rows: without the bounds check the write would go to entry 41 * 4 + 2
  // = 166 of 12.
  TileMap::setTileTypeAtPixel(50, 1000, kTop);
  EXPECT_EQ(TileMap::tileTypeAt(2, 1), 0);
  // These two return the first pixel of the cell, not its index: 47 / 24 * 24 = 24, while 48
  // already starts the next cell.
  EXPECT_EQ(TileMap::tileXofPixel(47), 24);
  EXPECT_EQ(TileMap::tileYofPixel(48), 48);
}

TEST_F(MapModelTest, AnEmptyGridIsSolidEverywhere) {
  // With no cells even pixel (0, 0) lies outside, and the masked query must say no instead of
  // reading an empty vector.
  grid(0, 0);
  EXPECT_EQ(TileMap::tileTypeAtPixel(0, 0), TileMap::kOutside);
  EXPECT_FALSE(TileMap::tileTypeAt(0, 0, kTop));
}

TEST_F(MapModelTest, MapSetsByNumber) {
  struct Case {
    int map;
    bool training, arena, sky, dbl, water, offline;
  } cases[] = {
      {21, false, false, false, false, false, true}, {39, true, false, false, false, false, true},
      {41, true, false, false, false, false, true},  {51, false, true, false, true, false, false},
      {45, false, false, true, true, false, false},  {47, false, false, false, false, false, false},
      {52, false, false, false, true, false, false}, {54, false, false, false, false, true, false},
      {0, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    TileMap::S().mapID = c.map;
    // isDoubleMap also says yes when this flag is set, so it is cleared to test the map number
    // alone.
    TileMap::S().isMapDouble = false;
    EXPECT_EQ(TileMap::isTrainingMap(), c.training) << c.map;
    EXPECT_EQ(TileMap::isVoDaiMap(), c.arena) << c.map;
    EXPECT_EQ(TileMap::isInAirMap(), c.sky) << c.map;
    EXPECT_EQ(TileMap::isDoubleMap(), c.dbl) << c.map;
    EXPECT_EQ(TileMap::isWaterEff(), c.water) << c.map;
    EXPECT_EQ(TileMap::isOfflineMap(), c.offline) << c.map;
  }
  // Map 0 is not double by its number, as the table shows, so the answer below can come only from
  // the flag.
  TileMap::S().mapID = 0;
  TileMap::S().isMapDouble = true;
  EXPECT_TRUE(TileMap::isDoubleMap());
}

// ---- flags from the tile rules ----

TEST_F(MapModelTest, EachRuleOfTheSetAddsItsBitsAndACellInTwoRulesGetsBoth) {
  smsg::TileData rules;
  // Tile 2 stands in both rules of set 1, so it collects kTop from the first and both walls from
  // the second. Tile 1 gets only kTop, tile 3 only the walls, and tile 0 is in no rule.
  rules.sets = {{{kTop, {1, 2}}, {kWallR | kWallL, {2, 3}}},  // set 1
                {{TileMap::T_WATER, {1}}}};                   // set 2
  TileMap::setTileData(rules);
  TileMap::S().mapID = 200;  // no cache entry
  TileMap::setGrid(4, 1, {0, 1, 2, 3});
  TileMap::loadMap(1);
  EXPECT_EQ(TileMap::S().types, (std::vector<int>{0, kTop, kTop | kWallR | kWallL, kWallR | kWallL}));
  EXPECT_EQ(TileMap::S().pxw, 96);
  EXPECT_EQ(TileMap::S().pxh, 24);
  // Loading with another set replaces the flags instead of adding to them: tile 1 loses kTop and
  // keeps only T_WATER.
  TileMap::loadMap(2);
  EXPECT_EQ(TileMap::S().types, (std::vector<int>{0, TileMap::T_WATER, 0, 0}));
  // A set the rules do not have leaves the map without flags instead of closing the game.
  TileMap::loadMap(7);
  EXPECT_EQ(TileMap::S().types, (std::vector<int>(4, 0)));
}

// ---- built-in grids ----

TEST_F(MapModelTest, BuiltInGridsAreTheContentsAndTheirFlagsTheContentsToo) {
  // The rules must be in place before loadMap, which derives the flags from them.
  TileMap::setTileData(realTileData());
  for (const content::MapDef& m : test::realContent().world.maps) {
    TileMap::S().mapID = m.id;
    // The result tells whether the client carries the grid itself. For a map it does not carry
    // there is nothing to compare, so the loop moves on.
    ASSERT_EQ(TileMap::loadMapFromResource(m.id), m.builtIn) << "map " << m.id;
    if (!m.builtIn) continue;
    const TileMap::Statics& s = TileMap::S();
    EXPECT_EQ(s.tmw, m.w);
    EXPECT_EQ(s.tmh, m.h);
    // With both ends given, std::equal also fails when the lengths differ.
    EXPECT_TRUE(std::equal(m.tiles.begin(), m.tiles.end(), s.maps.begin(), s.maps.end())) << "map " << m.id;
    EXPECT_EQ(s.types, std::vector<int>(s.maps.size(), 0)) << "flags start empty";
    TileMap::loadMap(m.tileSet);
    EXPECT_TRUE(std::equal(m.flags.begin(), m.flags.end(), s.types.begin(), s.types.end())) << "map " << m.id;
  }
  // A second load comes from the cache, flags included, even without the rules.
  TileMap::S().mapID = 21;
  ASSERT_TRUE(TileMap::S().mapDataCache.count(21));
  // With the rules gone, flags that still match the content can only come from the cache entry
  // made in the loop above.
  TileMap::setTileData({});
  ASSERT_TRUE(TileMap::loadMapFromResource(21));
  TileMap::loadMap(1);
  EXPECT_TRUE(std::equal(test::realContent().world.find(21)->flags.begin(),
                         test::realContent().world.find(21)->flags.end(), TileMap::S().types.begin()));
}

// ---- map arrival ----

TEST_F(MapModelTest, ArrivalFacesIntoTheMapFromItsEdges) {
  TileMap::setTileData(realTileData());
  const int pxw = test::realContent().world.find(0)->pxw();
  // Up to x = 100 the player is turned right and from pxw - 100 on it is turned left; in between
  // it keeps its direction, as 101 and pxw / 2 show. The edge cases start facing the wrong way, so
  // the arrival itself has to turn it.
  struct Case {
    int x, startDir, dir;
  } cases[] = {{60, -1, 1}, {100, -1, 1}, {101, -1, -1}, {pxw - 50, 1, -1}, {pxw - 100, 1, -1}, {pxw / 2, 1, 1}};
  for (const Case& c : cases) {
    Char::myCharz().cdir = c.startDir;
    MapLoader::arrive(arrival(0, static_cast<int16_t>(c.x), 240));
    EXPECT_EQ(Char::myCharz().cdir, c.dir) << "x " << c.x;
    EXPECT_EQ(Char::myCharz().cx, c.x);
    // The position sent last starts equal to the arrival point, so arriving does not count as a
    // move to report.
    EXPECT_EQ(Char::myCharz().cxSend, c.x);
  }
}

TEST_F(MapModelTest, ExitsTheMapDropsAreNotKept) {
  // Makes an exit 30 pixels wide and 96 high from its top left corner; the label positions checked
  // at the end follow from that box.
  auto exit = [](int16_t minX, int16_t minY, bool enter, bool offline, std::string name) {
    return smsg::MapExit{minX, minY, static_cast<int16_t>(minX + 30), static_cast<int16_t>(minY + 96), enter, offline,
                         std::move(name)};
  };
  struct Case {
    int map, race;
    smsg::MapExit e;
    bool kept;
  } cases[] = {
      {22, 1, exit(10, 144, false, false, "a"), false},  // the home maps' left edge
      {22, 1, exit(24, 144, false, false, "a"), false},
      {22, 1, exit(25, 144, false, false, "a"), true},
      {0, 1, exit(930, 144, false, false, "b"), true},
      {7, 0, exit(960, 200, true, true, "home"), false},  // another race's home
      {7, 1, exit(960, 200, true, true, "home"), true},
      {0, 0, exit(192, 200, true, true, "home"), true},
      {14, 1, exit(192, 200, true, true, "home"), false},
      {7, 0, exit(0, 144, false, false, "side"), true},  // only offline exits depend on the race
  };
  TileMap::setTileData(realTileData());
  for (const Case& c : cases) {
    // Set before the arrival, because the exits are filtered by race while the map is being
    // loaded.
    Char::myCharz().cgender = static_cast<int8_t>(c.race);
    MapLoader::arrive(arrival(c.map, 300, 240, {c.e}));
    EXPECT_EQ(TileMap::S().vGo.size(), c.kept ? 1u : 0u) << "map " << c.map << " race " << c.race << " minX " << c.e.minX;
  }
  // The labels: a side exit's over its corner, a door's centred above it.
  Char::myCharz().cgender = 0;
  // Race 0 keeps the offline exit of map 0, so both exits survive, in the order they were sent.
  MapLoader::arrive(arrival(0, 300, 240, {exit(930, 144, false, false, "b"), exit(192, 200, true, true, "home")}));
  ASSERT_EQ(TileMap::S().vGo.size(), 2u);
  const Waypoint& side = TileMap::S().vGo[0];
  EXPECT_EQ(side.name, "b");
  EXPECT_EQ(side.command, Waypoint::kWalkOut);
  EXPECT_FALSE(side.labelCentred);
  EXPECT_EQ(side.labelX, 930);
  // One cell above the exit's top edge: 144 - 24 = 120.
  EXPECT_EQ(side.labelY, 120);
  const Waypoint& door = TileMap::S().vGo[1];
  EXPECT_EQ(door.command, Waypoint::kEnter);
  EXPECT_TRUE(door.labelCentred);
  // The middle of the door's box, 192 + 30 / 2 = 207; the label's y is 16 pixels above the top
  // edge at 200.
  EXPECT_EQ(door.labelX, 207);
  EXPECT_EQ(door.labelY, 184);
}

TEST_F(MapModelTest, ArrivalListsTheMapsContentsAndDecorationsOfARepeatedIdAlternateMirrored) {
  TileMap::setTileData(realTileData());
  smsg::DecorationTemplates t;
  // Templates 0 to 7 exist, so the decoration with id 99 has none. Image numbers start at 100 to
  // tell them apart from ids: id 7 shows image 107.
  t.templates.resize(8);
  for (size_t i = 0; i < t.templates.size(); ++i) t.templates[i].idImage = static_cast<int16_t>(100 + i);
  TileMap::setDecorationTemplates(t);
  smsg::MapInfo info = arrival(0, 300, 240);
  info.body.decorations = {{7, 1, 10}, {3, 2, 10}, {7, 3, 10}, {7, 4, 10}, {0, 5, 10}, {0, 6, 10}, {99, 7, 10}};
  info.body.mobs = {smsg::MapMob{.templateId = 1, .hp = 50, .maxHp = 50, .x = 400, .y = 240, .status = 2}};
  info.body.npcs = {smsg::MapNpc{0, 500, 237, 3, 7}};
  info.body.items = {{5, 12, 600, 240, -1, 0}, {5, 12, 610, 240, -1, 0}, {6, 13, 620, 240, -2, 30}};
  MapLoader::arrive(info);
  const auto& placed = TileMap::S().vCurrItem;
  ASSERT_EQ(placed.size(), 6u) << "a decoration without a template is left out";
  // By position k in the message, odd k mirrored where the id repeats: id 7 at k = 0, 2, 3;
  // id 3 (k = 1) once; id 0 never mirrors.
  std::vector<int> trans;
  for (const BgItem& b : placed) trans.push_back(b.trans);
  const int M = mGraphics::TRANS_MIRROR;
  // Position 3 is the only mirrored one: it is odd and id 7 repeats. Position 1 is odd too, but id
  // 3 occurs once, and position 5 is odd but has id 0.
  EXPECT_EQ(trans, (std::vector<int>{0, 0, 0, M, 0, 0}));
  EXPECT_EQ(placed[0].idImage, 107);
  // Decorations are sent in cells and stored in pixels: (1, 10) becomes (24, 240).
  EXPECT_EQ(placed[0].x, 24);
  EXPECT_EQ(placed[0].y, 240);
  const GameScr::Statics& gs = GameScr::S();
  ASSERT_EQ(gs.vMob.size(), 1u);
  EXPECT_EQ(gs.vMob[0]->x, 400);
  EXPECT_EQ(gs.vMob[0]->xFirst, 400);
  ASSERT_EQ(gs.vNpc.size(), 1u);
  EXPECT_EQ(gs.vNpc[0]->cy, 240) << "NPCs stand 3 pixels lower than sent";
  ASSERT_EQ(gs.vItemMap.size(), 2u) << "an item listed twice is added once";
  // Of the two entries with id 5 the first one counts, so x is 600 and not 610.
  EXPECT_EQ(gs.vItemMap[0]->x, 600);
  EXPECT_EQ(gs.vItemMap[1]->rO, 30);
  // The next arrival starts from empty lists.
  MapLoader::arrive(arrival(0, 300, 240));
  EXPECT_TRUE(gs.vMob.empty() && gs.vNpc.empty() && gs.vItemMap.empty() && TileMap::S().vCurrItem.empty());
}

TEST_F(MapModelTest, TheMapFinishShowsThePlayScreenAndTellsTheServer) {
  TileMap::setTileData(realTileData());
  // The loading flag and the key lock are set beforehand, so the checks below prove that the
  // finish clears them.
  CanvasState::S().isLoadingMap = true;
  Char::S().isLockKey = true;
  MapLoader::arrive(arrival(21, 300, 240));
  EXPECT_TRUE(GameScr::isCurrent());
  EXPECT_FALSE(CanvasState::S().isLoadingMap);
  EXPECT_FALSE(CanvasState::S().isLoading);
  EXPECT_FALSE(Char::S().isLockKey);
  EXPECT_EQ(requests(req::Id::FinishLoadMap).size(), 1u);
  EXPECT_TRUE(requests(req::Id::RequestMaptemplate).empty());
  EXPECT_EQ(TileMap::S().mapID, 21);
  EXPECT_EQ(TileMap::S().mapName, test::realContent().world.find(21)->name);
  // The player falls onto the ground it arrived on and stands there, without a report.
  Char& me = Char::myCharz();
  // y = 240 is exactly the top of row 10, so one update is enough to land. The height does not
  // change, which leaves nothing to report.
  EXPECT_EQ(me.statusMe, Char::A_FALL);
  me.update();
  EXPECT_EQ(me.statusMe, Char::A_STAND);
  EXPECT_EQ(me.cy, 240);
  EXPECT_TRUE(requests(req::Id::CharMove).empty());
}

TEST_F(MapModelTest, AMapTheClientDoesNotCarryWaitsForItsGrid) {
  TileMap::setTileData(realTileData());
  const content::MapDef& m = *test::realContent().world.find(3);
  // The rest of the test depends on a map without a built-in grid; with one, the arrival would
  // finish at once and ask for nothing.
  ASSERT_FALSE(m.builtIn);
  smsg::MapInfo info = arrival(3, 60, 240);
  info.body.npcs = {smsg::MapNpc{0, 500, 237, 3, 7}};
  info.isMapDouble = 1;
  MapLoader::arrive(info);
  const auto asked = requests(req::Id::RequestMaptemplate);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].as<req::RequestMaptemplate>()->maptemplateId, 3);
  EXPECT_TRUE(CanvasState::S().isLoadingMap) << "the loading overlay stays up";
  EXPECT_TRUE(requests(req::Id::FinishLoadMap).empty());
  EXPECT_TRUE(GameScr::S().vNpc.empty()) << "the body waits for the grid";

  // The grid completes the arrival that was held back: flags are derived from the tiles, the
  // waiting body is applied and the finish is sent. Both isMapDouble and the facing, right because
  // x = 60 is near the left edge, come from the message that arrived before the grid.
  MapLoader::gridArrived(smsg::MapGrid{static_cast<int8_t>(m.w), static_cast<int8_t>(m.h), m.tiles});
  EXPECT_EQ(TileMap::S().tmw, m.w);
  EXPECT_TRUE(std::equal(m.flags.begin(), m.flags.end(), TileMap::S().types.begin(), TileMap::S().types.end()));
  EXPECT_EQ(GameScr::S().vNpc.size(), 1u);
  EXPECT_TRUE(TileMap::S().isMapDouble);
  EXPECT_EQ(Char::myCharz().cdir, 1);
  EXPECT_FALSE(CanvasState::S().isLoadingMap);
  EXPECT_EQ(requests(req::Id::FinishLoadMap).size(), 1u);
  // A grid nobody waits for changes nothing.
  MapLoader::gridArrived(smsg::MapGrid{2, 1, {1, 1}});
  EXPECT_EQ(TileMap::S().tmw, m.w);
  EXPECT_EQ(requests(req::Id::FinishLoadMap).size(), 1u);
}

// ---- camera ----

TEST_F(MapModelTest, TheCameraEasesAQuarterOfTheWayAndStaysOnTheMap) {
  Camera cam;
  cam.setView(480, 240, 25);
  // 480 / 24 + 2 = 22 columns. A width of 490 leaves a rest of 10 pixels and needs one column
  // more: 20 + 3 = 23.
  EXPECT_EQ(cam.gssw, 480 / 24 + 2) << "a width of whole tiles";
  cam.setView(490, 240, 25);
  EXPECT_EQ(cam.gssw, 490 / 24 + 3);
  EXPECT_EQ(cam.gW23, 120) << "from the height";
  EXPECT_EQ(cam.csPadMaxH, 48);

  cam.setLimits(100, 20);
  cam.placeAt(0, 0, 20);
  EXPECT_EQ(cam.cmx, 24) << "never left of the first column";
  // The camera stands at 24 and has 100 to go, so the first step covers a quarter of that: 24 + 25
  // = 49.
  cam.cmtoX = 124;
  cam.ease(20);
  EXPECT_EQ(cam.cmx, 49);
  int last = cam.cmx;
  for (int i = 0; i < 60; ++i) {
    cam.ease(20);
    EXPECT_GE(cam.cmx, last);
    EXPECT_LE(cam.cmx, 124) << "no overshoot";
    last = cam.cmx;
  }
  EXPECT_EQ(cam.cmx, 124);
  // One pixel short is still covered through the sub-pixel rest.
  cam.cmtoX = 125;
  for (int i = 0; i < 5; ++i) cam.ease(20);
  EXPECT_EQ(cam.cmx, 125);
  // The far edges.
  cam.placeAt(100000, 100000, 20);
  // The last column and row stay out of view: 99 * 24 - 490 = 1886 across and 19 * 24 - 240 = 216
  // down.
  EXPECT_EQ(cam.cmx, 99 * 24 - 490);
  EXPECT_EQ(cam.cmy, 19 * 24 - 240);
  EXPECT_EQ(cam.gssye, 19);
  // A map narrower and lower than the view: the upper limit wins over the lower one.
  cam.setLimits(10, 5);
  cam.placeAt(0, 0, 5);
  // 9 * 24 - 490 = -274, below the lower limit of 24 that held earlier; likewise 4 * 24 - 240 =
  // -144 for the height.
  EXPECT_EQ(cam.cmx, 9 * 24 - 490);
  EXPECT_EQ(cam.cmy, 4 * 24 - 240);
}

TEST_F(MapModelTest, LoadCameraPutsThePlayerInViewLookingAhead) {
  TileMap::setTileData(realTileData());
  CanvasState::S().isTouchControl = false;
  MapLoader::arrive(arrival(0, 600, 240));
  const Camera& cam = Camera::S();
  const Char& me = Char::myCharz();
  EXPECT_EQ(cam.gW, 800);
  // The view is shifted by gW6 in the direction the player faces, so more of the map shows ahead
  // than behind.
  EXPECT_EQ(cam.cmx, me.cx - cam.gW2 + me.cdir * cam.gW6);
  // An arrival places the camera on its target directly; it does not ease there from the old map.
  EXPECT_EQ(cam.cmx, cam.cmtoX);
  EXPECT_GE(me.cx - cam.cmx, 0);
  EXPECT_LT(me.cx - cam.cmx, cam.gW);
}

// ---- the player's walk ----

TEST_F(MapModelTest, HoldingADirectionRunsUntilAWallAndReportsTheStop) {
  // Ground along row 2, a wall of two cells at column 8 standing on it.
  std::vector<std::pair<int, int>> cells;
  for (int tx = 0; tx < 12; ++tx) cells.push_back({tx, 2});
  grid(12, 3, cells);
  TileMap::S().types[static_cast<size_t>(1 * 12 + 8)] = kGround;
  // loadMap normally works out the pixel size, but grid() does not call it, so the map's bounds
  // are set by hand for the walk.
  TileMap::S().pxw = 12 * T;
  TileMap::S().pxh = 3 * T;
  Char& me = Char::myCharz();
  // y = 48 is the top of row 2, so the player starts with its feet on the ground.
  me.placeAt(100, 48);
  me.statusMe = Char::A_STAND;
  // The direction is held again before every update. Once that stops, the five updates below are
  // enough to bring the player to a stand.
  for (int i = 0; i < 40; ++i) {
    me.holdDirection(1);
    me.update();
  }
  // cx is the player's middle, so it stops half a body, chw, before the wall's left face at 8 * 24
  // = 192.
  EXPECT_EQ(me.cx, 8 * T - me.chw) << "stopped at the wall's face";
  for (int i = 0; i < 5; ++i) me.update();
  EXPECT_EQ(me.statusMe, Char::A_STAND);
  const auto moves = requests(req::Id::CharMove);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().as<req::CharMove>()->x, me.cx);
  // A coordinate that did not change is left out of the message, so y is empty here, not 48.
  EXPECT_FALSE(moves.back().as<req::CharMove>()->y) << "y did not change";
  // Standing still sends nothing more.
  for (int i = 0; i < 50; ++i) me.update();
  // Compared with the earlier count, since requests() still returns the reports of the walk.
  EXPECT_EQ(requests(req::Id::CharMove).size(), moves.size());
  // Left, to the map's edge: x stays 10 pixels inside.
  for (int i = 0; i < 80; ++i) {
    me.holdDirection(-1);
    me.update();
  }
  EXPECT_EQ(me.cx, 10);
  EXPECT_EQ(me.cdir, -1);
}

TEST_F(MapModelTest, WalkingOffALedgeFallsAndLandsOnTheGroundBelow) {
  // A ledge on row 1 over columns 0..3, ground on row 4.
  std::vector<std::pair<int, int>> cells;
  for (int tx = 0; tx < 4; ++tx) cells.push_back({tx, 1});
  // The ledge ends at x = 4 * 24 = 96, and the player starts at x = 80 on its top, y = 24, so a
  // short run carries it over the end.
  grid(10, 6, cells, kTop);
  for (int tx = 0; tx < 10; ++tx) TileMap::S().types[static_cast<size_t>(4 * 10 + tx)] = kGround;
  TileMap::S().pxw = 240;
  TileMap::S().pxh = 144;
  Char& me = Char::myCharz();
  me.placeAt(80, 24);
  me.statusMe = Char::A_STAND;
  for (int i = 0; i < 60; ++i) {
    // Ten frames of running take the player off the ledge; the other fifty let it fall, land and
    // come to rest.
    if (i < 10) me.holdDirection(1);
    me.update();
    // Checked in every frame, so sinking into the ground for a moment while landing would fail
    // too, not just a wrong final height.
    EXPECT_LE(me.cy, 96) << "never below the ground";
  }
  EXPECT_EQ(me.statusMe, Char::A_STAND);
  EXPECT_EQ(me.cy, 96);
  const auto moves = requests(req::Id::CharMove);
  ASSERT_FALSE(moves.empty());
  // The fall changed the height, so the last report carries y, unlike in the walk on level ground:
  // 4 * 24 = 96.
  EXPECT_EQ(moves.back().as<req::CharMove>()->y, 96);
}

}  // namespace
}  // namespace rs
