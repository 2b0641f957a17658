// Players of one map and zone through the real binary: they see each other arrive (once
// their client shows the map), move and leave; players elsewhere see nothing; a move that
// cannot have happened is refused and the position sent back. The move rule itself against
// a small hand-drawn map.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Players.h"
#include "ServerHarness.h"
#include "content/Races.h"
#include "wire/CharacterMessages.h"
#include "wire/LoginMessages.h"
#include "wire/MapMessages.h"
#include "../support/RealContent.h"

namespace rs::test {
namespace {

struct Walker : RequestClient {
  using RequestClient::RequestClient;
  int32_t charID = 0;
  smsg::MapInfo map;
  // Registers, logs in, creates the character and enters with it, up to the map arrival.
  void play(const std::string& user, const std::string& name, int race) {
    send(req::RequestAccountRegistration{.username = user, .password = "sight-pw", .acceptedTerms = true});
    read();
    send(req::Login{.username = user, .pass = "sight-pw", .version = "1.0", .type = 0});
    ASSERT_EQ(read().command, code(Cmd::MessageNotMap));
    send(req::ClientOk{});
    read();  // the order to create one
    send(req::CreateChar{.name = name, .gender = race, .hair = content::hairIDOld[race][0]});
    const auto list = decodeAs<smsg::CharacterList>(read());
    ASSERT_EQ(list.characters.size(), 1u);
    charID = list.characters[0].playerID;
    send(req::FinishUpdatePlayer{.playerID = charID});
    for (int i = 0; i < 7; ++i) read();  // own character, bag, body, statistics, money, tiles, decorations
    map = decodeAs<smsg::MapInfo>(read());
  }
  // The first map shown brings the player's task before anything of the others.
  void shown() {
    send(req::FinishLoadMap{});
    if (taskRead) return;
    taskRead = true;
    EXPECT_EQ(read().command, code(Cmd::Task));
  }
  bool taskRead = false;
  void move(int x, std::optional<int> y = std::nullopt) { send(req::CharMove{.state = 0, .x = x, .y = y}); }
  // Nothing more arrives for a while.
  bool quiet(int ms = 300) { return !c.readFrame(ms).has_value(); }
};

TEST(Players, OneMapAndZoneSeeEachOtherArriveMoveAndLeaveAndNobodyElseDoes) {
  ServerProcess server({"--db", ":memory:", "--hash-iterations", "10", "--no-secondary"});
  ASSERT_TRUE(server.started());
  const content::Home& home = realContent().world.homes[0];

  auto owned = std::make_unique<Walker>(server.port());
  Walker& a = *owned;
  Walker b(server.port()), elsewhere(server.port());
  a.play("sight_a", "Anhhai", 0);
  a.shown();
  elsewhere.play("sight_c", "Cuongtu", 1);  // another race's home: another map
  elsewhere.shown();
  b.play("sight_b", "Binhba", 0);
  // Not seen before its client shows the map; then both sides learn of the other.
  EXPECT_TRUE(a.quiet());
  b.shown();
  const auto bSeesA = decodeAs<smsg::CharEnter>(b.read());
  EXPECT_EQ(bSeesA.charID, a.charID);
  EXPECT_EQ(bSeesA.info.cName, "Anhhai");
  EXPECT_EQ(bSeesA.info.cgender, 0);
  EXPECT_EQ(bSeesA.info.cHP, bSeesA.info.cHPFull);  // whole, not dead
  EXPECT_EQ(std::pair(int{bSeesA.info.cx}, int{bSeesA.info.cy}), std::pair(int{home.x}, int{home.y}));
  const auto aSeesB = decodeAs<smsg::CharEnter>(a.read());
  EXPECT_EQ(aSeesB.charID, b.charID);
  EXPECT_EQ(aSeesB.info.cName, "Binhba");

  // Moves: the y the client left out is the one kept.
  a.move(home.x + 60);
  EXPECT_EQ(decodeAs<smsg::CharMoved>(b.read()),
            (smsg::CharMoved{a.charID, static_cast<int16_t>(home.x + 60), static_cast<int16_t>(home.y)}));
  // A jump to where a body cannot get in one report: refused, sent back, not relayed.
  a.move(home.x + 60 + world::Players::kMaxStepX + 1);
  EXPECT_EQ(decodeAs<smsg::ResetPosition>(a.read()),
            (smsg::ResetPosition{static_cast<int16_t>(home.x + 60), static_cast<int16_t>(home.y)}));
  EXPECT_TRUE(b.quiet());
  a.move(home.x + 60, home.y - 24);
  EXPECT_EQ(decodeAs<smsg::CharMoved>(b.read()).y, home.y - 24);
  EXPECT_TRUE(elsewhere.quiet());

  // Leaving: the connection closes.
  const int32_t aId = a.charID;
  owned.reset();
  EXPECT_EQ(decodeAs<smsg::CharLeave>(b.read()).charID, aId);
  EXPECT_TRUE(elsewhere.quiet(100));
  EXPECT_TRUE(server.waitForLog("Binhba: sees and is seen by 1"));
}

// A 10 x 4 map: ground on row 3, a wall two tiles high in column 5 (rows 1 and 2).
content::MapDef walledMap() {
  content::MapDef m;
  m.id = 99;
  m.w = 10;
  m.h = 4;
  m.flags.assign(40, 0);
  const int32_t solid = content::cell::kTop | content::cell::kWallRight | content::cell::kWallLeft;
  for (int x = 0; x < 10; ++x) m.flags[static_cast<size_t>(3 * 10 + x)] = solid;
  for (int y = 1; y <= 2; ++y)
    m.flags[static_cast<size_t>(y * 10 + 5)] = solid;
  return m;
}

TEST(Players, AMoveIsRefusedOffTheMapTooFarInsideTheGroundOrThroughAWall) {
  const content::MapDef m = walledMap();
  const int ground = 72, wallLeft = 120, wallRight = 144;
  struct Case {
    const char* what;
    int x0, y0, x1, y1;
    bool refused;
  } cases[] = {
      {"a walk on the ground", 30, ground, 90, ground, false},
      {"up to the wall's face from the left", 60, ground, wallLeft - world::Players::kHalfWidth, ground, false},
      {"one pixel into it", 60, ground, wallLeft - world::Players::kHalfWidth + 1, ground, true},
      {"through it to the right", 60, ground, 200, ground, true},
      {"through it to the left", 200, ground, 60, ground, true},
      {"from its right face away", wallRight + world::Players::kHalfWidth, ground, 230, ground, false},
      {"over it, seen from the top of a jump", 60, 10, 200, ground, false},
      {"off the left edge", 30, ground, -1, ground, true},
      {"into the ground", 30, ground, 30, ground + 10, true},
      {"on top of the wall", 60, 30, 125, 24, false},
      {"below the bottom", 30, ground, 30, 97, true},
      {"further than a report covers", 0, ground, world::Players::kMaxStepX + 1, ground, true},
      {"higher than a jump and a flight", 30, 200, 30, 200 - world::Players::kMaxRise - 1, true},
  };
  content::MapDef tall = m;  // the rise case needs room above
  tall.h = 20;
  tall.flags.resize(200, 0);
  for (const Case& c : cases) {
    const content::MapDef& map = c.y0 > 96 ? tall : m;
    EXPECT_EQ(!world::Players::refusal(map, c.x0, c.y0, c.x1, c.y1).empty(), c.refused) << c.what;
  }
}

}  // namespace
}  // namespace rs::test
