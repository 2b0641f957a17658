// The character model against small hand-drawn maps: the jump's arc and hover, landing on a
// platform risen through and stopping under a ceiling, water halving the run, the bridge
// piece under the player, reported points walked to versus placed, the tapped target, and
// the focus choice between the kinds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "net/Sessions.h"
#include "platform/Paths.h"
#include "ui/Camera.h"
#include "ui/CanvasState.h"
#include "wire/RequestTable.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/TileMap.h"
#include "../support/MadeInstance.h"
#include "../support/RecordingSession.h"
#include "../support/TempDataDir.h"

namespace rs {
namespace {

constexpr int T = TileMap::size;
constexpr int kTop = TileMap::T_TOP;
// Solid from every side, unlike kTop alone, which a jump passes from below and then lands on.
constexpr int kGround = kTop | TileMap::T_WALL_RIGHT | TileMap::T_WALL_LEFT | TileMap::T_CEILING;

// Each test draws its own map, puts the player on it, drives the model frame by frame through
// update(), and reads the requests that reached the recording session. The fixture is built anew
// for each test.
class CharModelTest : public test::DataDirTest {
 protected:
  CharModelTest() : DataDirTest("rs-char-model", "data") {}
  void SetUp() override {
    DataDirTest::SetUp();
    plat::setAssetDir(RS_BINARY_DIR "/assets");
    Sessions::S().install(main_, second_);
    main_.connected = true;
    CanvasState::setSize(800, 480);
  }

  // A map of w × h empty cells with ground along its bottom row (y = (h - 1) · 24).
  static void flatMap(int w, int h) {
    TileMap::setGrid(w, h, std::vector<int>(static_cast<size_t>(w * h), 0));
    // Has to follow setGrid, because set() finds the cell through the grid's width.
    for (int tx = 0; tx < w; ++tx) set(tx, h - 1, kGround);
    TileMap::S().pxw = w * T;
    TileMap::S().pxh = h * T;
  }
  // Replaces all flags of a cell rather than adding to them, so a ground cell turned into a bridge
  // loses its walls. Cells are stored row by row: (5, 8) in a map 20 wide is index 8 · 20 + 5 =
  // 165. The cell must lie inside the grid.
  static void set(int tx, int ty, int flags) {
    TileMap::S().types[static_cast<size_t>(ty * TileMap::S().tmw + tx)] = flags;
  }

  // The player standing at (x, y), its last report there.
  static Char& standing(int x, int y) {
    // The player is one shared object, so tests that loop over cases get the same one back.
    // Position, status, speed and facing are reset here; requests already recorded are not.
    Char& me = Char::myCharz();
    me.placeAt(x, y);
    me.statusMe = Char::A_STAND;
    me.cvx = me.cvy = 0;
    me.cdir = 1;
    return me;
  }

  // The reported positions in the order they were sent; other requests are skipped.
  std::vector<req::CharMove> moves() const {
    std::vector<req::CharMove> out;
    for (const test::Sent& s : main_.sent)
      if (auto m = s.as<req::CharMove>()) out.push_back(*m);
    return out;
  }

  // Declaration order matters: members are destroyed in reverse, so the scope ends before its
  // instance, and the sessions outlive both.
  test::RecordingSession main_, second_;
  test::MadeInstance instance_{0};
  InstanceScope scope_{instance_};
};

TEST_F(CharModelTest, AJumpRises55In10FramesThenHoversAndComesBackDown) {
  flatMap(20, 11);
  Char& me = standing(100, 240);
  me.pressUp(0);
  ASSERT_EQ(me.statusMe, Char::A_JUMP);
  int lowest = me.cy;
  for (int i = 0; i < 10; ++i) {
    me.update();
    lowest = std::min(lowest, me.cy);
  }
  EXPECT_EQ(me.statusMe, Char::A_FLY);
  // y grows downwards, so the peak of a jump of 55 from 240 is at 185.
  EXPECT_EQ(me.cyStartFall, 240 - 55) << "the peak";
  // 185 / 24 is 7 in whole numbers, so the row starts at 168 and its middle is 180.
  EXPECT_EQ(me.cy, (240 - 55) / T * T + 12) << "hovering in the middle of its row";
  EXPECT_EQ(me.cvx, 4);
  for (int i = 0; i < 60; ++i) me.update();
  EXPECT_EQ(me.statusMe, Char::A_STAND);
  EXPECT_EQ(me.cy, 240);
  // Stops the test here if nothing was sent, since back() on an empty list is undefined.
  ASSERT_FALSE(moves().empty());
  EXPECT_EQ(moves().back().y, 240) << "the landing is reported";
}

TEST_F(CharModelTest, AJumpRisesThroughAPlatformAndLandsOnItButStopsUnderACeiling) {
  struct Case {
    const char* what;
    int flags;  // of the cells two rows above the ground
    // The top of the surface the feet end on: row 8 starts at 8 · 24 = 192, the ground in row 10
    // at 240.
    int landsAt;
  } cases[] = {
      {"a plank, stood on from above", kTop, 192},
      {"solid ground overhead", kGround, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drawn again for each case, so the cells of the previous one are gone.
    flatMap(20, 11);
    for (int tx = 5; tx <= 8; ++tx) set(tx, 8, c.flags);
    Char& me = standing(130, 240);  // under the cells' first column
    int highest = me.cy;
    for (int i = 0; i < 80; ++i) {
      // A single press on the first frame; the rest of the jump, the hover and the landing run
      // without keys.
      if (i == 0) me.pressUp(1);  // up and right together
      me.update();
      highest = std::min(highest, me.cy);
      ASSERT_LE(me.cy, 240) << "never below the ground";
    }
    EXPECT_EQ(me.statusMe, Char::A_STAND);
    EXPECT_EQ(me.cy, c.landsAt);
    EXPECT_GT(me.cx, 130) << "moved right while jumping";
    if (c.flags == kGround) {
      EXPECT_GE(highest, 8 * T + T - me.ch + T) << "the head stayed below the ceiling";
    }
  }
}

TEST_F(CharModelTest, WaterHalvesTheRun) {
  int dry = 0;
  // The dry run has to come first: its distance is the measure for the one in water. The water
  // fills row 9, the row just above the ground, where the player's feet are.
  for (bool water : {false, true}) {
    flatMap(40, 11);
    if (water)
      for (int tx = 0; tx < 40; ++tx) set(tx, 9, TileMap::T_WATER);
    Char& me = standing(100, 240);
    for (int i = 0; i < 20; ++i) {
      // The key is given again before every update, as for a key held down.
      me.holdDirection(1);
      me.update();
    }
    if (!water) {
      dry = me.cx - 100;
    } else {
      EXPECT_EQ(me.cx - 100, dry / 2);
    }
  }
  // Without this, a player who did not move at all would pass, as 0 equals 0 / 2.
  EXPECT_GT(dry, 40);
}

TEST_F(CharModelTest, TheBridgePieceUnderThePlayerSinksAndItsNeighboursComeBackUp) {
  flatMap(12, 11);
  // kTop stays set, so the pieces still carry the player.
  for (int tx = 3; tx <= 8; ++tx) set(tx, 10, kTop | TileMap::T_BRIDGE);
  auto down = [](int tx, int ty) { return (TileMap::tileTypeAt(tx, ty) & TileMap::T_BRIDGE_DOWN) != 0; };
  // The middle of column 5, well away from the neighbouring pieces.
  Char& me = standing(5 * T + 12, 240);
  me.update();
  EXPECT_TRUE(down(5, 10));
  EXPECT_TRUE(down(5, 9)) << "the cell two pixels above the feet";
  EXPECT_FALSE(down(4, 10));
  // One piece further: the old one comes back up.
  me.placeAt(6 * T + 12, 240);
  // Placing the player does not touch the pieces; the next update raises the old one and lowers
  // the new one.
  me.update();
  EXPECT_TRUE(down(6, 10));
  EXPECT_FALSE(down(5, 10));
  EXPECT_FALSE(down(5, 9));
  // Another character presses nothing.
  Char other;
  // Column 3 is a bridge piece too, so a character that pressed pieces would show it here.
  other.placeAt(3 * T + 12, 240);
  other.statusMe = Char::A_STAND;
  other.update();
  EXPECT_FALSE(down(3, 10));
}

// The rows fix the sideways limit exactly, 100 walked and 101 placed. Upwards they put it between
// 288 and 301.
TEST_F(CharModelTest, AReportedPointIsWalkedToUnlessItIsTooFarThenPlaced) {
  struct Case {
    const char* what;
    int dx, dy;
    bool placed;
  } cases[] = {
      {"100 to the side: run", 100, 0, false},
      {"101 to the side: placed", 101, 0, true},
      {"288 up, onto a ledge: animated", 0, -288, false},
      {"301 up: placed", 0, -301, true},
      {"a step down: falls", 40, 24, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    flatMap(40, 30);
    for (int tx = 0; tx < 40; ++tx) set(tx, 20, kTop);  // a floor at y = 480
    // A new character for each case, so no points or after-image carry over.
    Char other;
    other.placeAt(300, 480);
    other.statusMe = Char::A_STAND;
    const int toX = 300 + c.dx, toY = 480 + c.dy;
    // The target needs something to stand on: 288 up is y = 192, the top of row 8.
    if (c.dy < 0)
      for (int tx = 0; tx < 40; ++tx) set(tx, toY / T, kTop);  // a ledge where it goes
    if (c.dy > 0)
      for (int tx = 0; tx < 40; ++tx) set(tx, 21, kTop);  // one lower, where it goes
    // The floor ends at column 13, x = 312. Starting from 300 the character runs over the edge
    // after 12 pixels and lands on row 21, y = 504.
    if (c.dy > 0)
      for (int tx = 13; tx < 40; ++tx) set(tx, 20, 0);
    other.moveTo(toX, toY, 0);
    if (c.placed) {
      EXPECT_EQ(std::pair(other.cx, other.cy), std::pair(toX, toY));
      EXPECT_EQ(other.cf, 25);
      EXPECT_EQ(other.shadowLife, 10) << "an after-image where it was";
      EXPECT_TRUE(other.vMovePoints.empty());
      continue;
    }
    EXPECT_EQ(other.statusMe, Char::A_NOTHING);
    // One update must not be enough; otherwise a character put straight on the point would pass as
    // one that walked.
    other.update();
    EXPECT_NE(std::pair(other.cx, other.cy), std::pair(toX, toY)) << "not there at once";
    // Leaves as soon as the point is reached and finished with. The cap of 120 frames makes a
    // character that gets stuck fail instead of hanging the test.
    for (int i = 0; i < 120 && !(other.cx == toX && other.cy == toY && !other.currentMovePoint); ++i) other.update();
    EXPECT_EQ(std::pair(other.cx, other.cy), std::pair(toX, toY));
    EXPECT_FALSE(other.currentMovePoint);
  }
}

TEST_F(CharModelTest, ACharacterFarBehindItsReportsIsPutOnTheNewest) {
  flatMap(40, 11);
  Char other;
  other.placeAt(300, 240);
  // No update runs in between, so nothing is taken off the list and it fills exactly to its limit,
  // which is still accepted.
  for (size_t i = 0; i < Char::kMaxMovePoints; ++i) other.moveTo(300 + static_cast<int>(i), 240, 0);
  EXPECT_EQ(other.vMovePoints.size(), Char::kMaxMovePoints);
  // 350 is 50 pixels from the start, within the 100 that a single report is walked. It is the full
  // list that causes the placing.
  other.moveTo(350, 240, 0);
  EXPECT_TRUE(other.vMovePoints.empty());
  EXPECT_EQ(other.cx, 350);
}

TEST_F(CharModelTest, ATappedPointIsWalkedToAndTheArrivalReported) {
  flatMap(40, 11);
  Char& me = standing(100, 240);
  bool arrived = false;
  me.walkTo(400, 240, [&] { arrived = true; });
  for (int i = 0; i < 200 && !arrived; ++i) me.update();
  EXPECT_TRUE(arrived);
  // The walk may end a few pixels short of or past the point, so the report is compared with where
  // the player really stands, not with 400.
  EXPECT_NEAR(me.cx, 400, 16);
  EXPECT_EQ(me.statusMe, Char::A_STAND);
  EXPECT_EQ(moves().back().x, me.cx);
}

TEST_F(CharModelTest, WalkingIntoAnExitAsksForTheMapChangeOnceAndLocksTheKeys) {
  flatMap(40, 11);
  Waypoint exit;
  // The box reaches the right edge of the map, 40 · 24 = 960, and ends at the ground.
  exit.minX = 900, exit.maxX = 960, exit.minY = 144, exit.maxY = 240;
  Waypoint door = exit;  // a door is taken by pressing up, not by walking in
  door.minX = 500, door.maxX = 520, door.isEnter = true, door.labelShown = true;
  TileMap::S().vGo = {door, exit};
  // Starting at 400, the player has to run through the door at 500 to 520 before reaching the
  // exit.
  Char& me = standing(400, 240);
  auto asked = [&] {
    size_t n = 0;
    // has_value() adds 1 for each map change request and 0 for any other.
    for (const test::Sent& s : main_.sent) n += s.as<req::RequestChangeMap>().has_value();
    return n;
  };
  for (int i = 0; i < 200 && !Char::S().ischangingMap; ++i) {
    me.holdDirection(1);
    me.update();
    // The door is recognised as the player passes, yet the run goes on: the single request counted
    // below comes from the exit. The range stays 5 pixels inside the door's box.
    if (me.cx >= 505 && me.cx <= 515) {
      EXPECT_EQ(me.isInEnterOnlinePoint(), &TileMap::S().vGo[0]);
    }
  }
  EXPECT_TRUE(Char::S().ischangingMap);
  EXPECT_TRUE(Char::S().isLockKey);
  EXPECT_GE(me.cx, 900);
  EXPECT_EQ(asked(), 1u);
  EXPECT_EQ(moves().back().x, me.cx) << "the place in the exit is reported first";
  for (int i = 0; i < 20; ++i) me.update();
  EXPECT_EQ(asked(), 1u) << "asked once while the change is pending";
}

TEST_F(CharModelTest, ATapNearASideTargetsTheEdgeSoThePlayerWalksOut) {
  flatMap(40, 11);
  Char& me = standing(300, 240);
  Camera::S().cmx = 100;
  Camera::S().cmy = 0;
  // Map x = tap + 100; within 47 pixels of the left edge, or past 48 of the right (960).
  struct Case {
    // Traced with the camera at 100: tap -53 is map x 47 and becomes 0, while -52 is 48 and stays.
    // On the right, 812 is 912 and stays, while 813 is 913 and becomes 960.
    int tapX, wantX;
  } cases[] = {{-80, 0}, {-53, 0}, {-52, 48}, {300, 400}, {812, 912}, {813, 960}};
  // The player is not updated between taps, so each one has to replace the target left by the one
  // before.
  for (const Case& c : cases) {
    GameScr::checkClickMoveTo(c.tapX, 200);
    ASSERT_TRUE(me.currentMovePoint) << c.tapX;
    EXPECT_EQ(me.currentMovePoint->xEnd, c.wantX) << c.tapX;
    EXPECT_EQ(me.currentMovePoint->yEnd, 200);
  }
}

TEST_F(CharModelTest, TheNearestKindIsFocusedAndATieGoesToTheLowerKind) {
  flatMap(40, 11);
  Char& me = standing(300, 240);
  CanvasState::S().gameTick = 0;  // the search runs on even frames
  GameScr::Statics& g = GameScr::S();
  auto mob = std::make_unique<Mob>();
  mob->x = 305, mob->y = 240, mob->status = Mob::MA_STANDWAIT;
  auto npc = std::make_unique<Npc>();
  npc->cx = 295, npc->cy = 240;
  auto other = std::make_unique<Char>();
  other->cx = 300, other->cy = 235;
  auto item = std::make_unique<ItemMap>();
  item->x = 305, item->y = 245;
  // Taken before the move into the lists. Moving a unique_ptr leaves the object where it is, so
  // these stay valid until its list is cleared.
  Mob* m = mob.get();
  Npc* n = npc.get();
  Char* c = other.get();
  ItemMap* it = item.get();
  g.vMob.push_back(std::move(mob));
  g.vNpc.push_back(std::move(npc));
  g.vCharInMap.push_back(std::move(other));
  g.vItemMap.push_back(std::move(item));
  auto focus = [&] {
    // The old focus has to go first: after g.vMob.clear() it would point to a destroyed monster,
    // and a kept focus would hide what the search chooses.
    me.clearAllFocus();
    me.searchFocus();
    int set = (me.mobFocus != nullptr) + (me.npcFocus != nullptr) + (me.charFocus != nullptr) + (me.itemFocus != nullptr);
    EXPECT_LE(set, 1) << "one focus at most";
  };
  // All four at distance 5: monster, then NPC, then character, then item.
  focus();
  EXPECT_EQ(me.mobFocus, m);
  g.vMob.clear();
  focus();
  EXPECT_EQ(me.npcFocus, n);
  g.vNpc.clear();
  focus();
  EXPECT_EQ(me.charFocus, c);
  c->statusMe = Char::A_HIDE;  // hidden: never focused
  focus();
  EXPECT_EQ(me.itemFocus, it);
  // Nearer wins over the kind.
  c->statusMe = Char::A_STAND;
  // The item is now 1 pixel away and the character 5, so the item wins although its kind comes
  // last in a tie.
  it->x = 301, it->y = 240;
  focus();
  EXPECT_EQ(me.itemFocus, it);
  // Out of every box: nothing.
  it->x = 500;
  // Both remaining candidates are now 200 pixels away.
  c->cx = 500;
  focus();
  EXPECT_FALSE(me.mobFocus || me.npcFocus || me.charFocus || me.itemFocus);
}

TEST_F(CharModelTest, TheFocusStaysWhileASkillIsInFlightAndTheSearchWaitsAfter) {
  flatMap(40, 11);
  Char& me = standing(300, 240);
  CanvasState::S().gameTick = 0;
  auto item = std::make_unique<ItemMap>();
  item->x = 310, item->y = 240;
  ItemMap* it = item.get();
  GameScr::S().vItemMap.push_back(std::move(item));
  me.isSkillInFlight = true;
  // A search during the skill finds nothing and sets the wait to 200.
  me.searchFocus();
  EXPECT_EQ(me.itemFocus, nullptr);
  EXPECT_EQ(me.timeFocusToMob, 200);
  me.isSkillInFlight = false;
  // Each call uses up one frame of the wait, so the 200th still finds nothing and the 201st,
  // below, searches again.
  for (int i = 0; i < 200; ++i) me.searchFocus();
  EXPECT_EQ(me.itemFocus, nullptr) << "200 frames of waiting";
  me.searchFocus();
  EXPECT_EQ(me.itemFocus, it);
  // It leaves the map: the player's update drops it.
  GameScr::S().vItemMap.clear();
  // The focus is a plain pointer to an item the list owned and has just destroyed, so it must be
  // dropped before anything reads through it.
  me.update();
  EXPECT_EQ(me.itemFocus, nullptr);
}

}  // namespace
}  // namespace rs
