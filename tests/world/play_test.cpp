// The play screen's pieces around the map: taking an exit (standing in a side exit, a door's
// label), the map change message, the bridges, the map settings, the task, the
// information lines and the zone choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "net/Sessions.h"
#include "platform/Paths.h"
#include "ui/Camera.h"
#include "ui/CanvasState.h"
#include "ui/Menu.h"
#include "ui/mResources.h"
#include "wire/MapMessages.h"
#include "wire/PlayMessages.h"
#include "wire/RequestTable.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/MapContents.h"
#include "world/MapEffects.h"
#include "world/MapLoader.h"
#include "world/PlayInfo.h"
#include "world/TileMap.h"
#include "world/TouchPad.h"
#include "world/Waypoint.h"
#include "world/ZoneDialog.h"
#include "../support/MadeInstance.h"
#include "../support/RealContent.h"
#include "../support/RecordingSession.h"
#include "../support/TempDataDir.h"

namespace rs {
namespace {

class PlayTest : public test::DataDirTest {
 protected:
  PlayTest() : DataDirTest("rs-play", "data") {}
  void SetUp() override {
    DataDirTest::SetUp();
    plat::setAssetDir(RS_BINARY_DIR "/assets");
    Sessions::S().install(main_, second_);
    main_.connected = true;
    CanvasState::setSize(800, 480);
    smsg::TileData d;
    for (const auto& set : test::realContent().world.tileSets) {
      std::vector<smsg::TileData::Rule> rules;
      for (const auto& r : set.rules()) rules.push_back({r.flags, r.tiles});
      d.sets.push_back(std::move(rules));
    }
    TileMap::setTileData(d);
  }

  // Arrives on map `id` of the real content at (x, y) with its own exits, as the server sends them.
  static void arrive(int id, int16_t x, int16_t y) {
    const content::Content& c = test::realContent();
    const content::MapDef& m = *c.world.find(id);
    smsg::MapInfo info;
    info.mapID = static_cast<uint8_t>(id);
    info.tileID = m.tileSet;
    info.mapName = m.name;
    info.body.x = x;
    info.body.y = y;
    for (const content::Exit& e : m.exits)
      info.body.exits.push_back({e.minX, e.minY, e.maxX, e.maxY, e.enter, e.offline, c.maps[static_cast<size_t>(e.to)]});
    MapLoader::arrive(std::move(info));
  }

  std::vector<req::Id> sent() {
    std::vector<req::Id> out;
    for (const test::Sent& s : main_.sent) {
      const auto d = req::decode(s.command, s.data);
      if (d.ok()) out.push_back(d.request->id());
    }
    main_.sent.clear();
    return out;
  }

  test::RecordingSession main_, second_;
  test::MadeInstance instance_{0};
  InstanceScope scope_{instance_};
};

TEST_F(PlayTest, StandingInASideExitAsksForTheMapOnceAndLocksTheKeysUntilItArrives) {
  Char& me = Char::myCharz();
  me.cgender = 0;
  arrive(21, 900, 240);
  sent();
  me.update();  // lands; not in the exit yet
  EXPECT_FALSE(Char::S().ischangingMap);
  me.cx = 940;  // in the exit at 930..960
  me.update();
  EXPECT_EQ(sent(), (std::vector<req::Id>{req::Id::CharMove, req::Id::RequestChangeMap}));
  EXPECT_TRUE(Char::S().ischangingMap);
  EXPECT_TRUE(Char::S().isLockKey);
  EXPECT_TRUE(PlayInfo::S().waiting);
  me.update();
  EXPECT_TRUE(sent().empty()) << "asked twice";

  // -22 empties the old map; the arrival unlocks, shows the banner and stands the player at
  // the arrival point.
  MapLoader::changeBegins();
  EXPECT_TRUE(TileMap::S().vGo.empty());
  arrive(0, 204, 240);
  EXPECT_FALSE(Char::S().ischangingMap);
  EXPECT_FALSE(Char::S().isLockKey);
  EXPECT_FALSE(PlayInfo::S().waiting);
  EXPECT_EQ(me.cx, 204);
  EXPECT_EQ(PlayInfo::S().bannerTitle, test::realContent().maps[0]);
  EXPECT_EQ(PlayInfo::S().bannerText, mResources::S().zone + " 0");
  // Standing in a door is no exit by itself.
  me.update();
  EXPECT_FALSE(Char::S().ischangingMap);
}

TEST_F(PlayTest, TheZoneButtonListsTheZonesAndAPickedOneIsAskedForOnce) {
  arrive(21, 400, 240);
  sent();
  // A tap released on the button asks for the list; one beside it does not.
  CanvasState::Statics& c = CanvasState::S();
  int x, y, w, h;
  ZoneDialog::button(x, y, w, h);
  for (int px : {x - 2, x + w / 2}) {
    c.px = px;
    c.py = y + h / 2;
    c.isPointerJustRelease = c.isPointerClick = true;
    TouchPad::tapMap();
  }
  EXPECT_EQ(sent(), (std::vector<req::Id>{req::Id::OpenUIZone}));

  ZoneDialog::onZoneList({{{0, 4, 30}, {1, 0, 30}, {2, 30, 30}}});
  Menu& menu = c.menu;
  ASSERT_TRUE(menu.showMenu);
  const std::string here = mResources::S().ZONE_HERE, zone = mResources::S().zone;
  EXPECT_EQ(menu.captionsText(), zone + " 0 4/30 (" + here + ")|" + zone + " 1 0/30|" + zone + " 2 30/30");
  // The current zone asks nothing; another one is asked for once, however often it is picked.
  menu.performItem(0);
  EXPECT_TRUE(sent().empty());
  ZoneDialog::S().perform(ZoneDialog::kActionZone, std::any(int{1}));
  ZoneDialog::S().perform(ZoneDialog::kActionZone, std::any(int{2}));
  const auto asked = main_.sent;
  ASSERT_EQ(asked.size(), 1u);
  const auto d = req::decode(asked[0].command, asked[0].data);
  ASSERT_TRUE(d.ok() && d.request->as<req::RequestChangeZone>());
  EXPECT_EQ(d.request->as<req::RequestChangeZone>()->zoneId, 1);
  sent();
  // Refused (no arrival), a new list opens the choice again; an arrival closes it too.
  ZoneDialog::onZoneList({{{0, 4, 30}, {1, 0, 30}}});
  ZoneDialog::choose(1);
  EXPECT_EQ(sent(), (std::vector<req::Id>{req::Id::RequestChangeZone}));
  arrive(21, 400, 240);
  EXPECT_FALSE(GameScr::S().isChangeZone);
}

TEST_F(PlayTest, ADoorsLabelEntersWhereThePlayerStandsElseWalksThereFirst) {
  Char& me = Char::myCharz();
  me.cgender = 0;
  arrive(0, 400, 240);
  me.update();
  GameScr::loadCamera(false, -1, -1);
  const auto door = std::find_if(TileMap::S().vGo.begin(), TileMap::S().vGo.end(), [](const Waypoint& w) { return w.isEnter; });
  ASSERT_NE(door, TileMap::S().vGo.end());
  Waypoint::update();
  ASSERT_TRUE(door->labelShown);
  sent();
  door->perform(Waypoint::kEnter);
  EXPECT_TRUE(sent().empty());
  EXPECT_FALSE(Char::S().ischangingMap);
  // The walk goes left to the door, then enters it the offline way.
  for (int i = 0; i < 300 && !Char::S().ischangingMap; ++i) {
    GameScr::gI().update();
  }
  EXPECT_TRUE(Char::S().ischangingMap);
  EXPECT_TRUE(door->contains(me.cx, me.cy)) << me.cx << ", " << me.cy;
  const auto asked = sent();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), req::Id::GetMapOffline);
}

// The up key enters the door the player stands in, and only there; the press goes with the
// lock, so it does not also jump.
TEST_F(PlayTest, TheUpKeyEntersTheDoorThePlayerStandsIn) {
  Char& me = Char::myCharz();
  me.cgender = 0;
  arrive(0, 400, 240);
  me.update();
  GameScr::loadCamera(false, -1, -1);
  const auto door = std::find_if(TileMap::S().vGo.begin(), TileMap::S().vGo.end(), [](const Waypoint& w) { return w.isEnter; });
  ASSERT_NE(door, TileMap::S().vGo.end());
  Waypoint::update();
  sent();
  CanvasState::Statics& c = CanvasState::S();
  c.keyPressed[21] = true;
  GameScr::gI().updateKey();
  EXPECT_TRUE(sent().empty()) << "away from the door";
  EXPECT_FALSE(Char::S().ischangingMap);
  me.cx = (door->minX + door->maxX) / 2;
  me.cy = door->maxY;
  GameScr::loadCamera(false, -1, -1);
  Waypoint::update();
  c.keyPressed[21] = true;
  GameScr::gI().updateKey();
  EXPECT_EQ(sent(), (std::vector<req::Id>{req::Id::CharMove, req::Id::GetMapOffline}));
  EXPECT_TRUE(Char::S().ischangingMap);
  EXPECT_FALSE(c.keyPressed[21]);
}

TEST_F(PlayTest, OnlyTheBridgePieceUnderThePlayerSinks) {
  constexpr int B = TileMap::T_BRIDGE, D = TileMap::T_BRIDGE_DOWN, T = TileMap::size;
  TileMap::setGrid(5, 3, std::vector<int>(15, 0));
  auto& types = TileMap::S().types;
  for (int tx = 0; tx < 5; ++tx) types[static_cast<size_t>(T / T * 5 + tx)] = B | TileMap::T_TOP;
  types[1 * 5 + 1] |= D;  // pressed by an earlier step
  types[0 * 5 + 3] |= D;
  TileMap::updateBridge(2 * T + 5, T);  // feet on the top of (2, 1)
  EXPECT_TRUE(TileMap::tileTypeAt(2, 1) & D);
  EXPECT_TRUE(TileMap::tileTypeAt(2, 0) & D);  // the cell just above the feet
  for (const int tx : {1, 3}) {
    EXPECT_FALSE(TileMap::tileTypeAt(tx, 1) & D) << tx;
    EXPECT_FALSE(TileMap::tileTypeAt(tx, 0) & D) << tx;
  }
  // Not on a bridge, or at low graphics: nothing moves.
  const std::vector<int> before = types;
  TileMap::updateBridge(2 * T + 5, 2 * T + 5);
  CanvasState::S().lowGraphic = true;
  TileMap::updateBridge(0, T);
  EXPECT_EQ(types, before);
  // Outside the grid nothing is touched and nothing fails.
  CanvasState::S().lowGraphic = false;
  TileMap::updateBridge(-100, -100);
  TileMap::updateBridge(10 * T, T);
  EXPECT_EQ(types, before);
}

TEST_F(PlayTest, MapSettingsStartEffectsByGraphicsLevel) {
  struct Case {
    const char* key;
    const char* value;
    bool low;
    std::vector<TileMap::MapEffect> effects;
    std::vector<int> backgrounds;
  } cases[] = {
      {"eff", "12.2.100.200", false, {{12, 2, 100, 200, -1, 1, 0, -1, -1}}, {}},
      {"eff", "12.2.100.200.0.3", false, {{12, 2, 100, 200, 0, 3, 0, -1, -1}}, {}},
      {"eff", "12.2.100.200.0.3.5.1.4", false, {{12, 2, 100, 200, 0, 3, 5, 1, 4}}, {}},
      {"eff", "12.2.100", false, {}, {}},      // too short
      {"eff", "12..100.200", false, {}, {}},   // an empty piece
      {"eff", "12.x.100.200", false, {}, {}},  // not a number
      {"eff", "12.2.100.200", true, {}, {}},   // the highest graphics only
      {"beff", "3", false, {}, {3}},
      {"beff", "3", true, {}, {}},
      {"beff", "3.4", false, {}, {}},
      {"music", "7", false, {}, {}},
  };
  for (const Case& c : cases) {
    TileMap::S().mapEffects.clear();
    TileMap::S().backgroundEffects.clear();
    CanvasState::S().lowGraphic = c.low;
    MapContents::applyMapSetting(c.key, c.value);
    EXPECT_EQ(TileMap::S().mapEffects, c.effects) << c.key << "=" << c.value;
    EXPECT_EQ(TileMap::S().backgroundEffects, c.backgrounds) << c.key << "=" << c.value;
  }
}

// The map's effects run from the map finish: a looping one stays, one of a number of rounds
// ends after them; the arrival's show plays only for a player arriving at the top, as long
// as its kind lasts.
TEST_F(PlayTest, MapEffectsRunTheirRoundsAndTheArrivalShowsOnlyFromTheTop) {
  Char::myCharz().cgender = 1;
  struct Case {
    int8_t kind;
    int16_t y;
    int frames;  // the show's length, 0 none
  } cases[] = {{0, 5, 0}, {1, 5, MapEffects::kTeleportFrames}, {2, 0, MapEffects::kAppearFrames},
               {1, 240, 0}, {2, 11, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " at y " + std::to_string(c.y));
    const content::MapDef& m = *test::realContent().world.find(21);
    smsg::MapInfo info;
    info.mapID = 21;
    info.tileID = m.tileSet;
    info.body.x = 300;
    info.body.y = c.y;
    info.body.arrival = c.kind;
    info.body.settings = {{"eff", "1.1.300.200"}, {"eff", "2.3.320.200.0.2"}, {"beff", "0"}};
    MapLoader::arrive(std::move(info));
    const MapEffects::Statics& s = MapEffects::S();
    ASSERT_EQ(s.effects.size(), 2u);
    EXPECT_EQ(s.arrival.has_value(), c.frames > 0);
    if (s.arrival) {
      EXPECT_EQ(s.arrival->race, 1);
    }
    for (int f = 1; f <= 2 * MapEffects::kEffectFrames; ++f) {
      MapEffects::update();
      EXPECT_EQ(s.arrival.has_value(), f < c.frames) << f;
      EXPECT_EQ(s.effects.size(), f < 2 * MapEffects::kEffectFrames ? 2u : 1u) << f;
    }
    EXPECT_EQ(s.effects.front().e.id, 1) << "the looping one stays";
  }
}

TEST_F(PlayTest, TheTaskFollowsItsStepsAndProgress) {
  PlayInfo& p = PlayInfo::S();
  smsg::TaskInfo t{3, 0, "Đi săn", "", {{"Gặp ông", 0, 21, ""}, {"Diệt 5 con", 1, 0, "Đi diệt quái"}}, 0, {-1, 5}};
  PlayInfo::setTask(t);
  ASSERT_TRUE(p.taskMaint);
  EXPECT_EQ(p.taskMaint->stepLine(), "Gặp ông");
  EXPECT_TRUE(p.canFly);
  EXPECT_EQ(p.mapTasks, (std::vector<int16_t>{21, 0}));
  PlayInfo::nextTaskStep();
  PlayInfo::taskProgress(2);
  EXPECT_EQ(p.taskMaint->stepLine(), "Diệt 5 con (2/5)");
  EXPECT_EQ(p.info1.newest(), "Đi diệt quái");  // a new step's content is an information line
  PlayInfo::nextTaskStep();                     // past the last step: stays on the last
  EXPECT_EQ(p.taskMaint->index, 1);
  t.taskId = 2;
  PlayInfo::setTask(t);
  EXPECT_FALSE(p.canFly);
}

TEST_F(PlayTest, InformationLinesShowInTurnAndKeepABoundedQueue) {
  InfoMe line;
  line.addInfo("một", 0);
  line.addInfo("một", 0);  // the same again says nothing new
  for (int i = 0; i < 20; ++i) line.addInfo("tin " + std::to_string(i), 0);
  EXPECT_EQ(line.newest(), "một");
  std::vector<std::string> shown{line.newest()};
  for (int f = 0; f < 40 * InfoMe::kShowFrames && line.isShowing(); ++f) {
    line.update();
    if (line.newest() != shown.back()) shown.push_back(line.newest());
  }
  // The oldest waiting texts gave way; the newest ones all showed, in order.
  ASSERT_EQ(shown.size(), 1 + InfoMe::kQueued);
  EXPECT_EQ(shown[1], "tin 12");
  EXPECT_EQ(shown.back(), "tin 19");
}

}  // namespace
}  // namespace rs
