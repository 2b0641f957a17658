// Fighting through the real World: players on connections (socket pairs, read back as the
// client reads them), the content's maps and monsters, a scripted random source. A kill
// shows the zone the blow, the falling HP and the drop owned by the killer; a refused report
// sends nothing to anyone; monsters strike the players near them until one dies; the dead
// wake up in place for a gem or go home, and coming back on a new connection revives nobody;
// players fight each other only where the rules let them.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "World.h"
#include "content/Races.h"
#include "wire/CharacterMessages.h"
#include "wire/FightMessages.h"
#include "wire/MapMessages.h"
#include "wire/MobMessages.h"
#include "wire/PlayMessages.h"
#include "../support/RealContent.h"

namespace rs::world {
namespace {

using test::realContent;

// One client: the server's end of a socket pair, and what came out of it.
struct Client {
  int peer = -1;
  std::unique_ptr<Connection> conn;
  net::FrameDecoder decoder{net::Direction::ServerToClient};
  std::vector<net::Frame> frames;
  int32_t charId = 0;
  Character character;

  Client(int id, LogLimiter& log) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
    conn = std::make_unique<Connection>(fds[0], id, Endpoint::Main, 0x7F000001, "test", 0, 1 << 20, log);
    peer = fds[1];
  }
  ~Client() { ::close(peer); }
  void pump() {
    conn->flush(0);
    int8_t buf[65536];
    for (ssize_t n; (n = ::read(peer, buf, sizeof buf)) > 0;) decoder.feed(buf, static_cast<size_t>(n));
    while (auto f = decoder.next()) frames.push_back(std::move(*f));
  }
  std::vector<net::Frame> of(Cmd c) {
    pump();
    std::vector<net::Frame> out;
    for (const net::Frame& f : frames)
      if (f.command == code(c)) out.push_back(f);
    return out;
  }
  size_t count() {
    pump();
    return frames.size();
  }
  // Forgets what came so far.
  void drop() {
    pump();
    frames.clear();
  }
};

template <class M>
M decoded(const net::Frame& f) {
  myReader r(f.payload);
  return M::decode(r);
}

constexpr int kMap = 42;  // two monsters of kind 0 (200 HP) at (130, 168) and (460, 216)

struct WorldFight : ::testing::Test {
  Database db;
  LogLimiter log;
  std::unique_ptr<World> world;
  std::map<int, std::unique_ptr<Client>> clients;
  std::deque<int> forced;  // rolls taken before the plain ones
  int64_t now = 1'000'000;
  int made = 0;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(db.open(":memory:", error)) << error;
    makeWorld();
  }
  // A world of its own, nobody in it.
  void fresh() {
    clients.clear();
    world.reset();
    makeWorld();
  }
  void makeWorld() {
    world = std::make_unique<World>(db, realContent());
    world->setConnections([this](int id) -> Connection* {
      auto it = clients.find(id);
      return it == clients.end() ? nullptr : it->second->conn.get();
    });
    // No miss, no spread, no critical unless forced.
    world->setRandom([this](int n) {
      if (!forced.empty()) {
        const int v = forced.front();
        forced.pop_front();
        return v;
      }
      return n == 21 ? 10 : n - 1;
    });
  }
  // A new character of race 0 on connection `id` stands at (x, y) of `map` and shows it.
  Client& enter(int id, int map, int x, int y, int gems = 0) {
    AccountStore accounts(db, 1);
    const std::string name = "fighter" + std::to_string(id) + "x" + std::to_string(++made);
    EXPECT_EQ(accounts.insertAccount(name, hashPassword("pw-fight", 1)), RegisterResult::Ok);
    Character ch;
    EXPECT_EQ(accounts.createCharacter(accounts.storedLogin(name)->account.id, "Vothu" + std::to_string(made), 0,
                                       content::hairIDOld[0][0], &ch),
              CreateResult::Ok);
    PlaceStore(db).store({{ch.id, Place{map, 0, x, y}}});
    auto& c = clients[id] = std::make_unique<Client>(id, log);
    c->charId = static_cast<int32_t>(ch.id);
    ch.gems = gems;
    c->character = ch;
    return show(*c);
  }
  // The client on `id` closes; the same character comes back on a new connection.
  Client& reenter(int id) {
    Character ch = clients[id]->character;
    ch.gems = world->groundItems().walletOf(id)->gems;  // as the store has it by then
    world->leave(id);
    auto& c = clients[id] = std::make_unique<Client>(id, log);
    c->charId = static_cast<int32_t>(ch.id);
    c->character = ch;
    world->enter(*c->conn, ch);
    world->handle(*c->conn, req::FinishLoadMap{}, now);
    return *c;
  }
  // The character of `c` enters, the zone steps once, its client shows the map.
  Client& show(Client& c) {
    world->enter(*c.conn, c.character);
    world->tick(now);  // the zone's monsters live from the first step
    world->handle(*c.conn, req::FinishLoadMap{}, now);
    for (auto& [id, other] : clients) other->drop();
    return c;
  }
  combat::Fight::Outcome hitMob(int id, int mob) {
    return world->handle(*clients[id]->conn, req::SendPlayerAttackMobs{.mobId = {mob}, .summoned = {0}, .cdir = 1}, now);
  }
  // Connection `id` hits the character on connection `target`.
  combat::Fight::Outcome hitChar(int id, int target) {
    return world->handle(*clients[id]->conn, req::SendPlayerAttackChars{.charID = {clients[target]->charId}, .cdir = 1},
                         now);
  }
};

TEST_F(WorldFight, AKillShowsTheZoneTheBlowsTheFallingHpAndTheKillersDrop) {
  Client& a = enter(1, kMap, 150, 168);
  Client& b = enter(2, kMap, 700, 216);
  const int64_t full = realContent().mobs[0].hp;
  int64_t lastHp = full;
  int accepted = 0;
  while (a.of(Cmd::MonsterDies).empty()) {
    ASSERT_LT(accepted, 40) << "the monster never died";
    now += 600;  // past the skill's cool-down
    ASSERT_TRUE(hitMob(1, 0).ok());
    if (++accepted == 1) {
      // A report within the cool-down is refused and shows nobody anything.
      const size_t seenA = a.count(), seenB = b.count();
      EXPECT_EQ(hitMob(1, 0).refusal, combat::Refusal::CoolingDown);
      EXPECT_EQ(a.count(), seenA);
      EXPECT_EQ(b.count(), seenB);
    }
  }
  for (const net::Frame& f : b.of(Cmd::MonsterHit)) {
    const auto hit = decoded<smsg::MonsterHit>(f);
    EXPECT_EQ(hit.damage, Players::kDamage);
    EXPECT_EQ(hit.hp, lastHp - Players::kDamage);
    lastHp = hit.hp;
  }
  EXPECT_EQ(accepted, full / Players::kDamage);
  EXPECT_EQ(a.of(Cmd::MonsterHit).size(), static_cast<size_t>(accepted - 1)) << "the attacker sees the HP too";
  EXPECT_EQ(lastHp, Players::kDamage);
  // The bystander sees every attack; the attacker's own animation already plays.
  EXPECT_EQ(b.of(Cmd::SkillOnMonsters).size(), static_cast<size_t>(accepted));
  EXPECT_TRUE(a.of(Cmd::SkillOnMonsters).empty());
  EXPECT_EQ(decoded<smsg::SkillOnMonsters>(b.of(Cmd::SkillOnMonsters)[0]), (smsg::SkillOnMonsters{a.charId, 0, {0}, {}}));
  const auto dies = decoded<smsg::MonsterDies>(b.of(Cmd::MonsterDies).at(0));
  EXPECT_EQ(dies.index, 0);
  ASSERT_EQ(dies.drops.size(), 1u);
  EXPECT_EQ(dies.drops[0].playerId, a.charId) << "the drop is the killer's";
  // Each blow cost the skill's ki.
  EXPECT_EQ(world->lifeOn(1)->mp, Players::kKi - accepted * realContent().classes[0].skills[0].levels[0].manaUse);
  // A dead monster is no target.
  now += 600;
  EXPECT_EQ(hitMob(1, 0).refusal, combat::Refusal::TargetDead);
}

TEST_F(WorldFight, RefusedReportsSendNothingToAnyone) {
  const struct {
    const char* what;
    int map, x, y;
    int mob;
    combat::Refusal want;
  } rows[] = {
      {"out of reach", kMap, 400, 216, 0, combat::Refusal::OutOfReach},
      {"a monster the map does not have", kMap, 150, 168, 9, combat::Refusal::ElsewhereTarget},
  };
  for (const auto& r : rows) {
    fresh();
    Client& a = enter(1, r.map, r.x, r.y);
    Client& b = enter(2, r.map, r.x + 5, r.y);
    const combat::Life before = *world->lifeOn(1);
    EXPECT_EQ(hitMob(1, r.mob).refusal, r.want) << r.what;
    EXPECT_EQ(a.count() + b.count(), 0u) << r.what;
    EXPECT_EQ(world->lifeOn(1)->mp, before.mp) << r.what << ": nothing paid";
  }
  // A skill the character does not know is not selected: the first one stays.
  Client& a = *clients[1];
  EXPECT_FALSE(world->handle(*a.conn, req::SelectSkill{.skillTemplateId = 99}, now));
  EXPECT_TRUE(world->handle(*a.conn, req::SelectSkill{.skillTemplateId = 1}, now));
}

TEST_F(WorldFight, AMonsterStrikesUntilThePlayerDiesThenWakingUpCostsAGemAndGoingHomeIsFree) {
  Client& b = enter(2, kMap, 700, 216);
  Client& a = enter(1, kMap, 130, 168, /*gems=*/1);
  int blows = 0;
  while (!world->lifeOn(1)->dead) {
    ASSERT_LT(blows, 40) << "the monster never killed";
    now += World::kMobBlowEveryMs;
    world->tick(now);
    blows = static_cast<int>(a.of(Cmd::MonsterAttacksPlayer).size());
  }
  const int64_t blow = combat::monsterDamage(realContent().mobs[0].hp);
  EXPECT_EQ(blows, Players::kHp / blow);
  EXPECT_EQ(decoded<smsg::MonsterAttacksPlayer>(a.of(Cmd::MonsterAttacksPlayer)[0]),
            (smsg::MonsterAttacksPlayer{0, blow, 0}))
      << "the victim is shown the damage";
  const auto others = b.of(Cmd::MonsterAttacksOther);
  ASSERT_EQ(others.size(), static_cast<size_t>(blows));
  EXPECT_EQ(decoded<smsg::MonsterAttacksOther>(others.back()), (smsg::MonsterAttacksOther{0, a.charId, 0, Players::kKi}))
      << "the others see its HP";
  ASSERT_EQ(a.of(Cmd::Died).size(), 1u);
  EXPECT_EQ(decoded<smsg::Died>(a.of(Cmd::Died)[0]), (smsg::Died{0, 130, 168, 0}));
  // The dead are struck no more, and do not fight.
  now += 10 * World::kMobBlowEveryMs;
  world->tick(now);
  EXPECT_EQ(a.of(Cmd::MonsterAttacksPlayer).size(), static_cast<size_t>(blows));
  EXPECT_EQ(hitMob(1, 0).refusal, combat::Refusal::AttackerDead);

  // Waking up in place: one gem; the player lives (-16), the zone sees it stand up (84).
  a.drop();
  b.drop();
  EXPECT_EQ(world->handle(*a.conn, req::WakeUpFromDead{}, now), combat::ReviveRefusal::None);
  EXPECT_EQ(a.of(Cmd::RevivedInPlace).size(), 1u);
  EXPECT_EQ(decoded<smsg::Money>(a.of(Cmd::Money).at(0)).luong, 0);
  EXPECT_EQ(decoded<smsg::OtherRevives>(b.of(Cmd::OtherRevives).at(0)), (smsg::OtherRevives{a.charId, Players::kHp, 130, 168}));
  EXPECT_EQ(world->lifeOn(1)->hp, Players::kHp);
  EXPECT_EQ(world->lifeOn(1)->mp, Players::kKi);
  EXPECT_EQ(world->handle(*a.conn, req::WakeUpFromDead{}, now), combat::ReviveRefusal::NotDead);

  // Killed again: leaving and coming back does not revive it; it is told it lies dead.
  while (!world->lifeOn(1)->dead) {
    now += World::kMobBlowEveryMs;
    world->tick(now);
  }
  Client& back = reenter(1);
  EXPECT_EQ(decoded<smsg::Statistics>(back.of(Cmd::Statistics).at(0)).cHP, 0);
  EXPECT_EQ(decoded<smsg::Died>(back.of(Cmd::Died).at(0)), (smsg::Died{0, 130, 168, 0}));
  EXPECT_TRUE(world->lifeOn(1)->dead);
  // No gem left, so no waking up (nothing sent), but home is free.
  back.drop();
  b.drop();
  EXPECT_EQ(world->handle(*back.conn, req::WakeUpFromDead{}, now), combat::ReviveRefusal::NoGems);
  EXPECT_EQ(back.count() + b.count(), 0u);
  EXPECT_EQ(world->handle(*back.conn, req::ReturnTownFromDead{}, now), combat::ReviveRefusal::None);
  ASSERT_EQ(back.count(), 3u);
  EXPECT_EQ(back.frames[0].command, code(Cmd::RevivedInPlace));
  EXPECT_EQ(back.frames[1].command, code(smsg::MapChangeBegins::kCommand));
  const auto home = decoded<smsg::MapInfo>(back.frames[2]);
  EXPECT_EQ(home.mapID, realContent().world.homes[0].map);
  EXPECT_EQ(home.body.x, realContent().world.homes[0].x);
  EXPECT_EQ(world->placeOn(1)->map, realContent().world.homes[0].map);
  EXPECT_EQ(world->lifeOn(1)->hp, Players::kHp);
  EXPECT_FALSE(world->lifeOn(1)->dead);
}

TEST_F(WorldFight, PlayersFightOnlyWhereTheRulesLetThem) {
  Client& a = enter(1, kMap, 300, 200);
  Client& b = enter(2, kMap, 320, 200);
  // Both peaceful: refused, nothing sent.
  EXPECT_EQ(hitChar(1, 2).refusal, combat::Refusal::PkForbidden);
  EXPECT_EQ(a.count() + b.count(), 0u);
  // Both in mode 3: every blow goes to both, each in its own form, until the victim dies.
  world->setFightMode(1, 3, 0);
  world->setFightMode(2, 3, 0);
  int blows = 0;
  while (!world->lifeOn(2)->dead) {
    ASSERT_LT(blows, 20);
    now += 600;
    forced = {99, 10, 0};  // no miss, no spread, a critical
    ASSERT_TRUE(hitChar(1, 2).ok());
    ++blows;
  }
  EXPECT_EQ(blows, Players::kHp / (2 * Players::kDamage));
  const auto seenByA = a.of(Cmd::SkillOnCharacters), seenByB = b.of(Cmd::SkillOnCharacters);
  ASSERT_EQ(seenByA.size(), static_cast<size_t>(blows));
  ASSERT_EQ(seenByB.size(), static_cast<size_t>(blows));
  myReader ra(seenByA.back().payload), rb(seenByB.back().payload);
  const auto mine = smsg::SkillOnCharacters::decode(ra, a.charId), theirs = smsg::SkillOnCharacters::decode(rb, b.charId);
  EXPECT_EQ(mine.targets, std::vector<int32_t>{b.charId});
  EXPECT_EQ(theirs.targets, std::vector<int32_t>{b.charId});
  ASSERT_TRUE(theirs.damage.has_value());
  EXPECT_EQ(*theirs.damage, (smsg::CharacterDamage{0, 2 * Players::kDamage, true, true}));
  EXPECT_EQ(b.of(Cmd::Died).size(), 1u);
  EXPECT_TRUE(a.of(Cmd::Died).empty());

  // On a home map the same modes fight nobody.
  fresh();
  Client& c = enter(1, 21, 300, 240);
  Client& d = enter(2, 21, 320, 240);
  world->setFightMode(1, 3, 0);
  world->setFightMode(2, 3, 0);
  EXPECT_EQ(hitChar(1, 2).refusal, combat::Refusal::NoFightMap);
  EXPECT_EQ(c.count() + d.count(), 0u);
}

// The task line through the world: the talk at home (41 and the reward), leaving the house
// (a new task, 40 in full), kills counted by the fight (43 with each count, 41 when enough), the talk at home that frees the skills; the progress, HP and ki come back from
// the database on the next entry.
TEST_F(WorldFight, TheTaskLineFollowsTalksArrivalsAndKillsAndComesBackFromTheDatabase) {
  constexpr int kHome = 21;  // NPC 13 at (480, 240)
  Client& a = enter(1, kHome, 450, 240);
  auto tasks = [&](Client& c) {
    std::vector<smsg::TaskInfo> out;
    for (const net::Frame& f : c.of(Cmd::Task)) out.push_back(decoded<smsg::TaskInfo>(f));
    return out;
  };
  world->handle(*a.conn, req::OpenMenu{.npcId = 13}, now);
  world->handle(*a.conn, req::ConfirmMenu{.npcID = 13, .select = 0}, now);
  EXPECT_EQ(a.of(Cmd::NextTaskStep).size(), 1u);
  EXPECT_EQ(a.of(Cmd::GroundItemAppears).size(), 1u) << "the reward at the player's feet";

  // Out of the house, beside the monsters.
  const Character me = a.character;
  world->leave(1);
  PlaceStore(db).store({{me.id, Place{kMap, 0, 150, 168}}});
  Client& out = *(clients[1] = std::make_unique<Client>(1, log));
  out.charId = static_cast<int32_t>(me.id);
  out.character = me;
  world->enter(*out.conn, out.character);
  world->handle(*out.conn, req::FinishLoadMap{}, now);
  ASSERT_EQ(tasks(out).size(), 1u);
  EXPECT_EQ(tasks(out)[0].taskId, 1) << "arriving away finished the introduction";
  EXPECT_EQ(tasks(out)[0].count, 0);

  // Three kills of the same monster, each time it is back.
  for (int k = 0; k < 3; ++k) {
    now += World::kMobBlowEveryMs;
    world->tick(now);  // the monster strikes once
    const size_t died = out.of(Cmd::MonsterDies).size();
    for (int blows = 0; out.of(Cmd::MonsterDies).size() == died; ++blows) {
      ASSERT_LT(blows, 40) << "kill " << k;
      now += 600;
      hitMob(1, 0);
    }
    now += Monsters::kRespawnMs;
  }
  EXPECT_EQ(tasks(out).size(), 1u) << "the task is not sent again for a count";
  std::vector<int16_t> counts;
  for (const net::Frame& f : out.of(Cmd::TaskProgress)) counts.push_back(decoded<smsg::TaskProgress>(f).count);
  EXPECT_EQ(counts, (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(out.of(Cmd::NextTaskStep).size(), 1u) << "the third kill ends the step";
  EXPECT_EQ(world->placeOn(1)->map, kMap);

  // Hurt and tired, it leaves; the next entry brings the task, HP and ki back.
  const combat::Life life = *world->lifeOn(1);
  world->leave(1);
  Client& back = *(clients[1] = std::make_unique<Client>(1, log));
  back.charId = static_cast<int32_t>(me.id);
  back.character = me;
  world->enter(*back.conn, back.character);
  world->handle(*back.conn, req::FinishLoadMap{}, now);
  ASSERT_EQ(tasks(back).size(), 1u);
  EXPECT_EQ(tasks(back)[0].taskId, 1);
  EXPECT_EQ(tasks(back)[0].index, 1);
  const auto stats = decoded<smsg::Statistics>(back.of(Cmd::Statistics).at(0));
  EXPECT_EQ(stats.cHP, life.hp);
  EXPECT_EQ(stats.cMP, life.mp);
  EXPECT_LT(life.hp, Players::kHp) << "the monsters struck back";
}

// Ki comes back over time to the living, and the player is told (-30/6).
TEST_F(WorldFight, KiComesBackOverTime) {
  Client& a = enter(1, kMap, 150, 168);
  for (int i = 0; i < 5; ++i) {
    now += 600;
    ASSERT_TRUE(hitMob(1, 0).ok());
  }
  const int64_t spent = world->lifeOn(1)->mp;
  ASSERT_LT(spent, Players::kKi);
  a.drop();
  now += World::kKiBackEveryMs;
  world->tick(now);
  EXPECT_EQ(world->lifeOn(1)->mp, std::min(Players::kKi, spent + Players::kKi * World::kKiBackPercent / 100));
  std::vector<int64_t> told;
  for (const net::Frame& f : a.of(Cmd::MessageSubCommand))
    if (!f.payload.empty() && f.payload[0] == static_cast<int8_t>(SubCommand::KiChanges)) {
      myReader r(f.payload);
      r.readByte();
      told.push_back(smsg::OwnKi::decode(r).value);
    }
  EXPECT_EQ(told, std::vector<int64_t>{world->lifeOn(1)->mp});
  world->tick(now + World::kKiBackEveryMs / 2);
  EXPECT_EQ(world->lifeOn(1)->mp, told.back()) << "not more often";
}

// HP comes back too, but only once no blow has struck the player for a while.
TEST_F(WorldFight, HpComesBackWellAfterTheLastBlow) {
  enter(1, kMap, 150, 168);
  while (world->lifeOn(1)->hp == Players::kHp) {
    now += World::kMobBlowEveryMs;
    world->tick(now);
  }
  const int64_t struckAt = now;
  // Out of the monster's reach along the ledge.
  for (int x = 170; x <= 250; x += 20) {
    world->handle(*clients[1]->conn, req::CharMove{.x = static_cast<int16_t>(x), .y = 168}, now);
    ASSERT_EQ(world->placeOn(1)->x, x);
  }
  const int64_t hurt = world->lifeOn(1)->hp;
  while (now + World::kKiBackEveryMs < struckAt + World::kHpBackAfterMs) {
    now += World::kKiBackEveryMs;
    world->tick(now);
    ASSERT_EQ(world->lifeOn(1)->hp, hurt) << "too soon after the blow";
  }
  now = struckAt + World::kHpBackAfterMs;
  world->tick(now);
  EXPECT_EQ(world->lifeOn(1)->hp, hurt + Players::kHp * World::kHpBackPercent / 100);
}

// The energy wave (class 0's second skill: 10 ki a shot, 150 %) kills a 200-HP monster in
// more shots than a full ki pays for: only the ki coming back between shots lets it finish.
TEST_F(WorldFight, AFarSkillOutlastsAFullKiBecauseKiComesBack) {
  const content::SkillKind& wave = realContent().classes[0].skills[1];
  ASSERT_EQ(wave.type, 1);
  const content::SkillLevel& level = wave.levels[0];
  Client& a = enter(1, kMap, 250, 168);  // beyond the monster's reach, within the wave's
  ASSERT_TRUE(world->handle(*a.conn, req::SelectSkill{.skillTemplateId = static_cast<int16_t>(wave.id)}, now));
  int shots = 0;
  while (a.of(Cmd::MonsterDies).empty()) {
    ASSERT_LT(shots, 40) << "the monster never died";
    now += level.coolDown;
    world->tick(now);
    ASSERT_TRUE(hitMob(1, 0).ok()) << "shot " << shots << " with " << world->lifeOn(1)->mp << " ki";
    ++shots;
  }
  EXPECT_GT(shots * level.manaUse, Players::kKi) << "more ki than one full bar";
  EXPECT_EQ(world->lifeOn(1)->hp, Players::kHp) << "struck by nothing from there";
}

// One statement writes a batch row after row: every row arrives (a statement run to its end
// is bound again for the next).
TEST_F(WorldFight, ABatchOfPlacesAndWhatTheyCarryIsWrittenWhole) {
  Client& a = enter(1, kMap, 150, 168);
  Client& b = enter(2, kMap, 480, 216);
  const int64_t ia = a.charId, ib = b.charId;
  PlaceStore store(db);
  store.storeRows({{ia, Place{kMap, 1, 160, 168}, Carried{{1, 0, 2}, 40, 30, false}},
                   {ib, Place{kMap, 2, 470, 216}, Carried{{2, 0, 0}, 0, 100, true}}});
  EXPECT_EQ(store.load(ia), (Place{kMap, 1, 160, 168}));
  EXPECT_EQ(store.load(ib), (Place{kMap, 2, 470, 216}));
  EXPECT_EQ(store.loadCarried(ia), (Carried{{1, 0, 2}, 40, 30, false}));
  EXPECT_EQ(store.loadCarried(ib), (Carried{{2, 0, 0}, 0, 100, true}));
  // A store's own transaction inside another is part of it: rolled back with it.
  {
    Database::Transaction outer(db);
    store.storeRows({{ia, Place{kMap, 0, 100, 168}, Carried{{2, 0, 0}, 100, 100, false}}});
  }
  EXPECT_EQ(store.load(ia), (Place{kMap, 1, 160, 168}));
  EXPECT_EQ(store.loadCarried(ia), (Carried{{1, 0, 2}, 40, 30, false}));
}

}  // namespace
}  // namespace rs::world
