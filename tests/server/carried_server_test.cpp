// Against the real realmside-world on loopback. What a character carries lives across a
// restart on the same database file: its task line progress (here counting kills), the HP the
// monsters took and its death. And the far-reaching skills, once the task line frees them,
// kill a monster in more shots than a full ki pays for, as ki comes back between them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PlayingClient.h"
#include "ServerHarness.h"
#include "content/Races.h"
#include "wire/CharacterMessages.h"
#include "wire/FightMessages.h"
#include "wire/MapMessages.h"
#include "wire/MobMessages.h"
#include "wire/PlayMessages.h"
#include "../support/RealContent.h"

namespace rs::test {
namespace {


struct Visit {
  int32_t id = 0;
  smsg::Statistics stats;
  std::optional<smsg::TaskInfo> task;
  bool died = false;
};

struct Player : PlayingClient {
  using PlayingClient::PlayingClient;
  int64_t hp = 0;  // as the client would show it: the entry's, less each blow, or as told
  std::optional<net::Frame> frame(int timeoutMs) {
    auto f = c.readFrame(timeoutMs);
    if (!f) return f;
    if (f->command == code(smsg::Statistics::kCommand)) hp = decodeAs<smsg::Statistics>(*f).cHP;
    if (f->command == code(Cmd::MonsterAttacksPlayer)) hp -= decodeAs<smsg::MonsterAttacksPlayer>(*f).hp;
    if (f->command == code(Cmd::MessageSubCommand) && !f->payload.empty() &&
        f->payload[0] == static_cast<int8_t>(SubCommand::HpChanges)) {
      myReader r(f->payload);
      r.readByte();
      hp = smsg::OwnHp::decode(r).value;
    }
    return f;
  }
  // Logs in (registering first), plays `name` (made when new), shows the map; returns what
  // came up to the task.
  Visit play(const std::string& user, const std::string& name, int race = 0) {
    Visit v;
    v.id = enter(user, name, race, "carry-pw");
    bool mapSeen = false;
    for (int i = 0; i < 40 && !v.task; ++i) {
      auto f = frame(1500);
      if (!f) break;
      if (f->command == code(smsg::Statistics::kCommand)) v.stats = decodeAs<smsg::Statistics>(*f);
      if (f->command == code(smsg::MapInfo::kCommand) && !mapSeen) {
        mapSeen = true;
        send(req::FinishLoadMap{});
      }
      if (f->command == code(smsg::TaskInfo::kCommand)) v.task = decodeAs<smsg::TaskInfo>(*f);
    }
    // The death, if any, follows the task.
    for (auto f = frame(300); f; f = frame(300))
      if (f->command == code(smsg::Died::kCommand)) v.died = true;
    return v;
  }
};

TEST(CarriedServer, TaskHpAndDeathLiveAcrossARestart) {
  TempDir dir;
  const std::string db = dir.path + "/world.db";
  int32_t me = 0;
  {
    ServerProcess server(playingServerArgs(db));
    ASSERT_TRUE(server.started());
    Player p(server.port());
    const Visit first = p.play("carrier", "Mangvac");
    me = first.id;
    ASSERT_TRUE(first.task);
    EXPECT_EQ(first.task->taskId, 0);
    EXPECT_EQ(first.stats.cHP, 100);
    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
  }
  // One kill short of the training's second step, standing on a monster of map 42.
  execOne(db, "UPDATE character_places SET map = 42, x = 130, y = 168 WHERE character_id = " + std::to_string(me));
  execOne(db, "UPDATE character_states SET task = 1, step = 0, count = 2 WHERE character_id = " + std::to_string(me));
  int64_t hp = 0;
  {
    ServerProcess server(playingServerArgs(db));
    ASSERT_TRUE(server.started());
    Player p(server.port());
    const Visit v = p.play("carrier", "Mangvac");
    ASSERT_TRUE(v.task);
    EXPECT_EQ(v.task->taskId, 1);
    EXPECT_EQ(v.task->count, 2) << "the count came back";
    // Strike until the monster dies; it strikes back meanwhile.
    bool killed = false, nextStep = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto lastBlow = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    while (!(killed && nextStep) && std::chrono::steady_clock::now() < end) {
      if (!killed && std::chrono::steady_clock::now() - lastBlow > std::chrono::milliseconds(520)) {
        p.send(req::SendPlayerAttackMobs{.mobId = {0}, .summoned = {0}, .cdir = 1});
        lastBlow = std::chrono::steady_clock::now();
      }
      auto f = p.frame(50);
      if (!f) continue;
      if (f->command == code(Cmd::MonsterDies)) killed = true;
      if (f->command == code(Cmd::NextTaskStep)) nextStep = true;
    }
    ASSERT_TRUE(killed && nextStep) << server.log();
    ASSERT_TRUE(server.waitForLog("task 1 step 1 count 0"));
    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
    // Whatever the server sent before it stopped (a blow, HP coming back) is still to read.
    while (p.frame(300)) {
    }
    hp = p.hp;
    ASSERT_LT(hp, 100) << "the monster struck back";
  }
  {
    ServerProcess server(playingServerArgs(db));
    ASSERT_TRUE(server.started());
    Player p(server.port());
    const Visit v = p.play("carrier", "Mangvac");
    ASSERT_TRUE(v.task);
    EXPECT_EQ(v.task->taskId, 1);
    EXPECT_EQ(v.task->index, 1) << "the step the kill reached";
    EXPECT_EQ(v.stats.cHP, hp) << "hurt, not healed by the restart";
    EXPECT_FALSE(v.died);
    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
  }
  // Dead when the server stopped: dead after the restart, where it lay.
  execOne(db, "UPDATE character_states SET hp = 0, dead = 1 WHERE character_id = " + std::to_string(me));
  ServerProcess server(playingServerArgs(db));
  ASSERT_TRUE(server.started());
  Player p(server.port());
  const Visit v = p.play("carrier", "Mangvac");
  EXPECT_EQ(v.stats.cHP, 0);
  EXPECT_TRUE(v.died) << server.log();
}

// The energy wave of race 0 and the energy bullet of race 2, each fired from beyond the
// monster's reach until the monster dies: every shot lands for the skill's damage, and there
// are more of them than a full ki pays for.
TEST(CarriedServer, FarSkillsKillOnceTheTaskLineFreesThem) {
  TempDir dir;
  const std::string db = dir.path + "/world.db";
  const content::Content& content = realContent();
  const struct {
    const char* user;
    const char* name;
    int race, mob, x, y;
  } shooters[] = {{"waver", "Songkhi", 0, 0, 250, 168}, {"gunner", "Dannang", 2, 1, 360, 216}};
  std::vector<int32_t> ids;
  {
    ServerProcess server(playingServerArgs(db));
    ASSERT_TRUE(server.started());
    for (const auto& s : shooters) {
      Player p(server.port());
      ids.push_back(p.play(s.user, s.name, s.race).id);
    }
    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string id = std::to_string(ids[i]);
    execOne(db, "UPDATE character_places SET map = 42, x = " + std::to_string(shooters[i].x) +
                 ", y = " + std::to_string(shooters[i].y) + " WHERE character_id = " + id);
    execOne(db, "UPDATE character_states SET task = 2, step = 0, count = 0 WHERE character_id = " + id);
  }
  ServerProcess server(playingServerArgs(db));
  ASSERT_TRUE(server.started());
  std::vector<std::unique_ptr<Player>> players;
  for (const auto& s : shooters) {
    players.push_back(std::make_unique<Player>(server.port()));
    const Visit v = players.back()->play(s.user, s.name, s.race);
    ASSERT_TRUE(v.task);
    ASSERT_EQ(v.task->taskId, 2);
  }
  struct Shots {
    const content::SkillKind* skill = nullptr;
    int fired = 0, hits = 0;
    bool killed = false;
    std::chrono::steady_clock::time_point last;
  };
  std::vector<Shots> shots(players.size());
  for (size_t i = 0; i < players.size(); ++i) {
    shots[i].skill = &content.classes[static_cast<size_t>(shooters[i].race)].skills[1];
    ASSERT_EQ(shots[i].skill->type, 1);
    players[i]->send(req::SelectSkill{.skillTemplateId = static_cast<int16_t>(shots[i].skill->id)});
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(45);
  auto done = [&] {
    for (const Shots& s : shots)
      if (!s.killed) return false;
    return true;
  };
  while (!done() && std::chrono::steady_clock::now() < end) {
    for (size_t i = 0; i < players.size(); ++i) {
      Shots& s = shots[i];
      const content::SkillLevel& level = s.skill->levels[0];
      const auto now = std::chrono::steady_clock::now();
      if (!s.killed && now - s.last > std::chrono::milliseconds(level.coolDown + 60)) {
        players[i]->send(req::SendPlayerAttackMobs{.mobId = {shooters[i].mob}, .summoned = {0}, .cdir = -1});
        s.last = now;
        ++s.fired;
      }
      for (auto f = players[i]->frame(10); f; f = players[i]->frame(10)) {
        if (f->command == code(Cmd::MonsterHit) && decodeAs<smsg::MonsterHit>(*f).index == shooters[i].mob) {
          const auto hit = decodeAs<smsg::MonsterHit>(*f);
          const int64_t want = 10 * level.damage / 100;
          EXPECT_TRUE(hit.damage == 0 || (hit.damage >= want * 9 / 10 && hit.damage <= want * 22 / 10))
              << s.skill->name << ": a blow of " << hit.damage;
          ++s.hits;
        }
        if (f->command == code(Cmd::MonsterDies) && decodeAs<smsg::MonsterDies>(*f).index == shooters[i].mob)
          s.killed = true;
      }
    }
  }
  for (size_t i = 0; i < shots.size(); ++i) {
    const Shots& s = shots[i];
    EXPECT_TRUE(s.killed) << s.skill->name << ": " << s.hits << " hits of " << s.fired << "\n" << server.log();
    EXPECT_GT(s.fired * s.skill->levels[0].manaUse, 100) << s.skill->name << ": a full ki would have done";
  }
  // Nothing refused, but a shot that was on its way when the monster died.
  const std::string log = server.log();
  const std::string refused = "attack refused: ";
  for (size_t at = log.find(refused); at != std::string::npos; at = log.find(refused, at + 1))
    EXPECT_EQ(log.compare(at + refused.size(), 11, "target dead"), 0) << log.substr(at, 60);
}

}  // namespace
}  // namespace rs::test
