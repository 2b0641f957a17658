// Fighting against the real realmside-world on loopback: a new character knows its class's
// starting skills; its attack reports on a monster bring the monster's falling HP (-9) and,
// at the end, its death with a drop the killer owns (-12); a report on a monster the map does
// not have is refused, logged and answered with nothing. In a world where everyone fights
// (--fight-mode 3) a player's blow on another goes to both (-60, each in its own form), but not
// on a home map.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "PlayingClient.h"
#include "ServerHarness.h"
#include "SkillBook.h"
#include "content/Races.h"
#include "wire/CharacterMessages.h"
#include "wire/FightMessages.h"
#include "wire/MapMessages.h"
#include "wire/MobMessages.h"
#include "../support/RealContent.h"

namespace rs::test {
namespace {


struct Fighter : PlayingClient {
  using PlayingClient::PlayingClient;
  // Plays `name` of race 0 (made when new); returns its own-character message and reads up
  // to the map's arrival.
  smsg::OwnCharacter play(const std::string& user, const std::string& name, smsg::MapInfo* map) {
    EXPECT_NE(enter(user, name), 0);
    const smsg::OwnCharacter me = decodeAs<smsg::OwnCharacter>(read());
    for (int i = 0; i < 12; ++i)
      if (net::Frame f = read(); f.command == code(smsg::MapInfo::kCommand)) {
        *map = decodeAs<smsg::MapInfo>(f);
        break;
      }
    return me;
  }
  // The next frame of command `want` within `timeoutMs`, passing over the others (the
  // monsters' own blows come in between); nullopt when none came.
  std::optional<net::Frame> next(Cmd want, int timeoutMs = 1500) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      auto f = c.readFrame(50);
      if (f && f->command == code(want)) return f;
    }
    return std::nullopt;
  }
};

TEST(FightServer, AttackReportsBringTheMonstersFallingHpAndItsDeathWithTheKillersDrop) {
  TempDir dir;
  const std::string db = dir.path + "/world.db";
  const content::Content& content = realContent();
  int32_t me = 0;
  {
    ServerProcess server(playingServerArgs(db));
    ASSERT_TRUE(server.started());
    Fighter p(server.port());
    smsg::MapInfo map;
    const smsg::OwnCharacter own = p.play("brawler", "Vodai", &map);
    me = own.charID;
    EXPECT_EQ(own.skillIds, combat::SkillBook::starting(content, 0).skillIds()) << "something to fire";
    EXPECT_FALSE(own.skillIds.empty());
    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
  }
  // Beside the first monster of map 42 (kind 0 at x 130).
  setPlace(db, me, 42, 150, 168);
  ServerProcess server(playingServerArgs(db));
  ASSERT_TRUE(server.started());
  Fighter p(server.port());
  smsg::MapInfo map;
  p.play("brawler", "Vodai", &map);
  ASSERT_EQ(map.mapID, 42);
  p.send(req::FinishLoadMap{});

  // A monster the map does not have: refused, nothing comes back.
  p.send(req::SendPlayerAttackMobs{.mobId = {9}, .summoned = {0}, .cdir = 1});
  ASSERT_TRUE(server.waitForLog("attack refused: target elsewhere"));
  EXPECT_FALSE(p.next(Cmd::MonsterHit, 300));

  int64_t hp = content.mobs[0].hp;
  std::optional<smsg::MonsterDies> died;
  for (int i = 0; i < 60 && !died; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(520));  // the skill cools down
    p.send(req::SendPlayerAttackMobs{.mobId = {0}, .summoned = {0}, .cdir = 1});
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end) {
      auto f = p.c.readFrame(50);
      if (!f) continue;
      if (f->command == code(Cmd::MonsterHit)) {
        const auto hit = decodeAs<smsg::MonsterHit>(*f);
        EXPECT_EQ(hit.index, 0);
        EXPECT_EQ(hit.hp, hp - hit.damage) << "the HP falls by the damage";
        hp = hit.hp;
        break;
      }
      if (f->command == code(Cmd::MonsterDies)) {
        died = decodeAs<smsg::MonsterDies>(*f);
        break;
      }
    }
  }
  ASSERT_TRUE(died) << server.log();
  EXPECT_LT(hp, content.mobs[0].hp);
  EXPECT_GE(died->damage, hp);
  ASSERT_EQ(died->drops.size(), 1u);
  EXPECT_EQ(died->drops[0].playerId, me);
}

TEST(FightServer, WhereEveryoneFightsABlowOnAPlayerGoesToBothButNotOnAHomeMap) {
  TempDir dir;
  const std::string db = dir.path + "/world.db";
  std::vector<std::string> args = playingServerArgs(db);
  args.insert(args.end(), {"--fight-mode", "3"});
  int32_t a = 0, b = 0;
  {
    ServerProcess server(args);
    ASSERT_TRUE(server.started());
    Fighter pa(server.port()), pb(server.port());
    smsg::MapInfo map;
    const smsg::OwnCharacter own = pa.play("striker", "Dauthu", &map);
    a = own.charID;
    EXPECT_EQ(own.cTypePk, 3);
    b = pb.play("target", "Mucthu", &map).charID;
    pa.send(req::FinishLoadMap{});
    pb.send(req::FinishLoadMap{});
    // Both at home: no fighting there.
    pa.send(req::SendPlayerAttackChars{.charID = {b}, .cdir = 1});
    ASSERT_TRUE(server.waitForLog("attack refused: no fighting on this map")) << server.log();
    EXPECT_FALSE(pb.next(Cmd::SkillOnCharacters, 300));
    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
  }
  setPlace(db, a, 42, 300, 200);
  setPlace(db, b, 42, 320, 200);
  ServerProcess server(args);
  ASSERT_TRUE(server.started());
  Fighter pa(server.port()), pb(server.port());
  smsg::MapInfo map;
  pa.play("striker", "Dauthu", &map);
  pb.play("target", "Mucthu", &map);
  ASSERT_EQ(map.mapID, 42);
  pa.send(req::FinishLoadMap{});
  pb.send(req::FinishLoadMap{});
  pa.send(req::SendPlayerAttackChars{.charID = {b}, .cdir = 1});
  const auto seenByA = pa.next(Cmd::SkillOnCharacters), seenByB = pb.next(Cmd::SkillOnCharacters);
  ASSERT_TRUE(seenByA && seenByB) << server.log();
  myReader ra(seenByA->payload), rb(seenByB->payload);
  const auto mine = smsg::SkillOnCharacters::decode(ra, a), theirs = smsg::SkillOnCharacters::decode(rb, b);
  EXPECT_EQ(mine.attackerId, a);
  EXPECT_EQ(mine.targets, std::vector<int32_t>{b});
  EXPECT_EQ(theirs.targets, std::vector<int32_t>{b});
  ASSERT_TRUE(mine.damage && theirs.damage);
  EXPECT_EQ(*mine.damage, *theirs.damage);
  EXPECT_FALSE(theirs.damage->isDie) << "one blow does not kill a whole character";
}

}  // namespace
}  // namespace rs::test
