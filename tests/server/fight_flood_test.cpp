// A hostile client against the real realmside-world: it floods attack reports, each naming a
// hundred monsters, and skill choices for skills it does not have, at a monster it shares a
// zone with an onlooker. The onlooker sees no more blows than the skill's cool-down lets
// through, the log grows by a few lines a second instead of a line a request, and the server
// still answers.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "PlayingClient.h"
#include "ServerHarness.h"
#include "wire/MapMessages.h"
#include "wire/PlayMessages.h"

namespace rs::test {
namespace {

int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(HostileClients, AnAttackFloodLandsNoMoreBlowsThanTheCoolDownAllows) {
  TempDir dir("rs-flood-test");
  const std::string db = dir.path + "/world.db";
  int32_t attacker = 0, onlooker = 0;
  {
    ServerProcess server(playingServerArgs(db));
    ASSERT_TRUE(server.started());
    attacker = PlayingClient(server.port()).enter("flooder", "Daudo");
    onlooker = PlayingClient(server.port(), loopbackAddress(2)).enter("watcher", "Xemdanh");
    ASSERT_TRUE(attacker && onlooker);
    ASSERT_TRUE(server.waitForLog(" left, place stored", 2));
    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
  }
  // Beside the first monster of map 42 (at x 130), and a little way off.
  setPlace(db, attacker, 42, 150, 168);
  setPlace(db, onlooker, 42, 250, 168);
  ServerProcess server(playingServerArgs(db));
  ASSERT_TRUE(server.started());
  PlayingClient a(server.port()), o(server.port(), loopbackAddress(2));
  ASSERT_EQ(a.enter("flooder", "Daudo"), attacker);
  ASSERT_EQ(o.enter("watcher", "Xemdanh"), onlooker);
  a.send(req::FinishLoadMap{});
  o.send(req::FinishLoadMap{});
  ASSERT_TRUE(server.waitForLog("Xemdanh: map 42 shown"));
  for (auto f = o.c.readFrame(300); f; f = o.c.readFrame(300)) {
  }

  const int logBefore = lines(server.log());
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(3);
  const std::vector<int> hundred(100, 0);
  int reports = 0, blows = 0;
  // For three seconds, bursts of thirty reports and thirty choices every 20 ms; what the
  // onlooker sees of the monster meanwhile.
  while (std::chrono::steady_clock::now() < end) {
    for (int i = 0; i < 30; ++i, ++reports) {
      a.send(req::SendPlayerAttackMobs{.mobId = hundred, .summoned = hundred, .cdir = 1});
      a.send(req::SelectSkill{.skillTemplateId = static_cast<int16_t>(3 + reports % 100)});
    }
    for (auto f = o.c.readFrame(20); f; f = o.c.readFrame(0))
      if (f->command == code(Cmd::MonsterHit) || f->command == code(Cmd::MonsterDies)) ++blows;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The first skill cools down for 500 ms: a blow each, and one early by the grace the server
  // allows for the way (150 ms). Were the grace taken off every cool-down, 9 would land.
  const int allowed = static_cast<int>(seconds * 1000 / 500) + 2;
  const int logged = lines(server.log()) - logBefore;
  std::printf("FIGURE %d attack reports of 100 targets and %d skill choices in %.1f s: %d blows landed "
              "(the cool-down allows %d), %d log lines\n",
              reports, reports, seconds, blows, allowed, logged);
  EXPECT_GE(blows, allowed / 2) << "the flood's own blows still land, one per cool-down";
  EXPECT_LE(blows, allowed);
  EXPECT_LT(logged, 1000) << "a line per request would be " << 2 * reports;

  // The server still answers: the onlooker's zone list comes back.
  o.send(req::OpenUIZone{});
  bool answered = false;
  for (int i = 0; i < 40 && !answered; ++i)
    if (auto f = o.c.readFrame(100); f && f->command == code(smsg::ZoneList::kCommand)) answered = true;
  EXPECT_TRUE(answered) << server.log().substr(0, 4000);
}

}  // namespace
}  // namespace rs::test
