// What lives on the maps of realmside-world, on its own clock: monsters wander within their
// range, die with a drop and come back; ground items are picked up only by whoever may and
// from within reach, and disappear in time; NPC menus answer only what was offered, to a
// player in reach. Driven directly with a clock of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GroundItems.h"
#include "Monsters.h"
#include "Npcs.h"
#include "wire/GroundItemMessages.h"
#include "wire/MobMessages.h"
#include "../support/RealContent.h"

namespace rs::world {
namespace {

using test::realContent;

// One call of the send callback, kept with its own copy of the payload so that a test can decode
// it long after the call has returned.
struct Sent {
  int map, zone, except;
  int8_t command;
  std::vector<int8_t> payload;
};

// Monsters and ground items share one send callback, so `sent` holds the messages of both in the
// order they went out. Members are destroyed in reverse order: the monsters go before the items
// they were given, and the items before the database.
struct Life : ::testing::Test {
  Database db;
  std::vector<Sent> sent;
  ZoneSend send = [this](int map, int zone, int except, int8_t command, const std::vector<int8_t>& payload) {
    sent.push_back({map, zone, except, command, payload});
  };
  std::unique_ptr<GroundItems> items;
  std::unique_ptr<Monsters> mobs;
  // Done here and not in a constructor because ASSERT_TRUE returns from the function it stands in,
  // which a constructor does not allow.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(db.open(":memory:", error)) << error;
    items = std::make_unique<GroundItems>(db, realContent(), send);
    mobs = std::make_unique<Monsters>(realContent(), *items, send, 7);
  }
  // The record is not emptied during a test, so the counts run from its start. The result is a
  // copy and stays valid while more messages are sent.
  std::vector<Sent> sentOf(Cmd c) const {
    std::vector<Sent> out;
    for (const Sent& s : sent)
      if (s.command == code(c)) out.push_back(s);
    return out;
  }
  // Does not look at the command: the caller has to pick messages of M's kind with sentOf first,
  // or the bytes are read as something else.
  template <class M>
  static M decoded(const Sent& s) {
    myReader r(s.payload);
    return M::decode(r);
  }
};

// Map 42: two walking monsters of kind 0 (range 60) at x 130 and 460.
constexpr int kMap = 42;

TEST_F(Life, MonstersWanderWithinTheirRangeOnlyWhileTheirZoneIsSteppedAndComeBackAfterDying) {
  EXPECT_EQ(mobs->zoneCount(), 0u) << "no zone lives before anyone stands in it";
  // Taken once and read after every later tick, so the test relies on the zone's list staying
  // where it is while its monsters move, die and revive.
  const auto& list = mobs->of(kMap, 0, 0);
  ASSERT_EQ(list.size(), 2u);
  const int range = realContent().mobs[0].rangeMove;
  std::vector<int> seen;
  for (int64_t t = 0; t <= 60 * Monsters::kStepMs; t += 50) {
    mobs->tick(kMap, 0, t);
    for (const Monster& m : list) EXPECT_LE(std::abs(m.x - m.spawnX), range) << "monster " << m.index << " at " << t;
    seen.push_back(list[0].x);
  }
  std::sort(seen.begin(), seen.end());
  // Staying in range would also hold for a monster that stands still; with a range of 60 the
  // lowest and highest x must lie more than 20 apart.
  EXPECT_GT(seen.back() - seen.front(), range / 3) << "the monster hardly moved";
  EXPECT_EQ(mobs->zoneCount(), 1u);

  // Pulled far out of its range by a fight, it walks back to its spawn point.
  int64_t t = 20'000;
  // The pull goes to the right of the spawn point, so heading back means that x falls.
  mobs->pull(kMap, 0, 0, list[0].spawnX + 5 * range, t);
  int before = list[0].x;
  // Ends at the edge of the range, not at the spawn point itself. The limit of 200 turns a monster
  // that never returns into a failed check instead of an endless loop.
  for (int i = 0; i < 200 && std::abs(list[0].x - list[0].spawnX) > range; ++i) {
    mobs->tick(kMap, 0, t += Monsters::kStepMs);
    EXPECT_LT(list[0].x, before) << "it heads back, step " << i;
    before = list[0].x;
  }
  EXPECT_LE(std::abs(list[0].x - list[0].spawnX), range);

  // A kill: -12 with a drop the killer owns, then nothing until the respawn time, then -13.
  const int64_t killedAt = 100'000;
  // Read before the first hit, since it is also the full health expected after the respawn.
  const int64_t hp = list[1].hp;
  // Leaves exactly one point: of 100, a hit of 99 leaves 1, and the next hit of 5 kills although
  // it exceeds what is left.
  auto hit = mobs->damage(kMap, 0, 1, hp - 1, 77, killedAt);
  ASSERT_TRUE(hit && !hit->died);
  hit = mobs->damage(kMap, 0, 1, 5, 77, killedAt);
  ASSERT_TRUE(hit && hit->died);
  EXPECT_FALSE(mobs->damage(kMap, 0, 1, 5, 77, killedAt)) << "a dead monster is not hit again";
  EXPECT_FALSE(mobs->damage(kMap, 0, 2, 5, 77, killedAt)) << "no third monster on map 42";
  // Two hits landed but only the first is reported as a hit; the fatal one goes out as a death,
  // and the two refused ones add nothing.
  ASSERT_EQ(sentOf(Cmd::MonsterHit).size(), 1u);
  const auto dies = sentOf(Cmd::MonsterDies);
  ASSERT_EQ(dies.size(), 1u);
  const auto died = decoded<smsg::MonsterDies>(dies[0]);
  EXPECT_EQ(died.index, 1);
  ASSERT_EQ(died.drops.size(), 1u);
  EXPECT_EQ(died.drops[0].playerId, 77);
  EXPECT_NE(items->find(kMap, 0, died.drops[0].itemMapID), nullptr) << "the drop lies on the ground";

  std::vector<smsg::MapMob> shown(2);
  mobs->describe(kMap, 0, shown);
  EXPECT_EQ(shown[1].status, 0) << "an arrival shows the dead monster dead";
  // One step short of the respawn time nothing may come; the tick at exactly kRespawnMs after the
  // kill must bring the monster back.
  mobs->tick(kMap, 0, killedAt + Monsters::kRespawnMs - Monsters::kStepMs);
  EXPECT_TRUE(sentOf(Cmd::MonsterRevives).empty());
  mobs->tick(kMap, 0, killedAt + Monsters::kRespawnMs);
  const auto back = sentOf(Cmd::MonsterRevives);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(decoded<smsg::MonsterRevives>(back[0]).hp, hp);
  EXPECT_EQ(list[1].x, list[1].spawnX);
  EXPECT_TRUE(list[1].alive());
}

TEST_F(Life, AGroundItemGoesOnlyToWhoeverMayTakeItFromWithinReach) {
  // Connection 5 plays character 77 with 100 gold, connection 6 plays character 88 with none.
  // Ownership goes by character, wallets by connection.
  items->enter(5, 77, Wallet{100, 0, 0});
  items->enter(6, 88, Wallet{0, 0, 0});
  const int16_t gold = items->goldKind();
  ASSERT_GE(gold, 0);
  const int16_t id = items->drop(kMap, 0, gold, 300, 216, 77, 40, 0, true).id;
  ASSERT_EQ(sentOf(Cmd::GroundItemAppears).size(), 1u);
  using R = GroundItems::Refusal;
  // The first two rows use character 88, who does not own the item, and still expect NoSuchItem:
  // the lookup is decided before ownership. The last three each miss by the smallest step, one
  // millisecond or one unit of distance.
  const struct {
    const char* what;
    int connection, zone;
    int16_t id;
    int32_t charId;
    int x, y;
    int64_t now;
    R want;
  } tries[] = {
      {"an id that is not there", 6, 0, static_cast<int16_t>(id + 1), 88, 300, 216, 0, R::NoSuchItem},
      {"another zone", 6, 1, id, 88, 300, 216, 0, R::NoSuchItem},
      {"someone else while it is owned", 6, 0, id, 88, 300, 216, GroundItems::kOwnedMs - 1, R::NotYours},
      {"the owner too far to the side", 5, 0, id, 77, 300 + GroundItems::kReachX + 1, 216, 0, R::TooFar},
      {"the owner too far above", 5, 0, id, 77, 300, 216 - GroundItems::kReachY - 1, 0, R::TooFar},
  };
  // A refusal must leave the item lying there, as the successful pick below takes the same one.
  for (const auto& t : tries)
    EXPECT_EQ(items->pick(t.connection, kMap, t.zone, t.id, t.charId, t.x, t.y, t.now).refusal, t.want) << t.what;
  EXPECT_TRUE(sentOf(Cmd::OtherPickedUp).empty());
  // Once the owner's time is over anyone in reach may.
  const auto got = items->pick(6, kMap, 0, id, 88, 300 + GroundItems::kReachX, 216, GroundItems::kOwnedMs);
  ASSERT_EQ(got.refusal, R::None);
  EXPECT_EQ(got.message.itemMapID, id);
  EXPECT_EQ(got.message.amount, 40);
  EXPECT_EQ(items->walletOf(6)->gold, 40);
  EXPECT_EQ(items->walletOf(5)->gold, 100);
  const auto flew = sentOf(Cmd::OtherPickedUp);
  ASSERT_EQ(flew.size(), 1u);
  EXPECT_EQ(flew[0].except, 6) << "the picker gets -20, the others -19";
  EXPECT_EQ(items->pick(5, kMap, 0, id, 77, 300, 216, GroundItems::kOwnedMs).refusal, R::NoSuchItem) << "twice";
}

TEST_F(Life, GroundItemsDisappearInTimeAndMoneyIsWritten) {
  // A character row to write the wallet to.
  db.prepare("INSERT INTO accounts (id, name, salt, hash, iterations, created_at) VALUES (1, 'a', x'00', x'00', 1, 0)")
      .step();
  db.prepare("INSERT INTO characters (id, account_id, name, gender, hair, created_at) VALUES (9, 1, 'c', 0, 0, 0)")
      .step();
  items->enter(3, 9, Wallet{10, 0, 0});
  // An owner of -1 leaves the item free for anyone, so character 9 may take it at once. The second
  // item is dropped at 1000, and its life counts from then.
  const int16_t a = items->drop(kMap, 0, items->goldKind(), 100, 216, -1, 25, 0, false).id;
  const int16_t b = items->drop(kMap, 0, items->goldKind(), 500, 216, -1, 25, 1000, false).id;
  EXPECT_EQ(items->pick(3, kMap, 0, a, 9, 100, 216, 10).refusal, GroundItems::Refusal::None);
  items->tick(kMap, 0, 1000 + GroundItems::kLifeMs - 1);
  EXPECT_NE(items->find(kMap, 0, b), nullptr);
  items->tick(kMap, 0, 1000 + GroundItems::kLifeMs);
  EXPECT_EQ(items->find(kMap, 0, b), nullptr);
  const auto gone = sentOf(Cmd::GroundItemGone);
  // Only the item that timed out is reported gone; the one picked up earlier is not.
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(decoded<smsg::GroundItemGone>(gone[0]).itemMapID, b);
  // The row is read after the connection has left, and must hold the 10 gold brought in plus the
  // 25 picked up.
  items->leave(3);
  Statement s = db.prepare("SELECT gold FROM characters WHERE id = 9");
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.getInt(0), 35);
}

// Map 21: NPC 13 at (480, 240), menu "Nói chuyện|Rời đi".
TEST_F(Life, AnNpcAnswersWhatItOfferedToAPlayerInReachAndRewardsTheFirstTalkOnce) {
  Npcs npcs(realContent(), *items);
  // Connection 4 plays character 77, 30 to the left of the NPC; the task is looked up by that
  // connection.
  const Npcs::Where near{4, 21, 0, 450, 240, 77};
  Npcs::Where far = near;
  far.x = 480 + Npcs::kReachX + 1;
  EXPECT_FALSE(npcs.openMenu(far, 13)) << "out of reach";
  EXPECT_FALSE(npcs.openMenu(near, 14)) << "an NPC of another map";
  EXPECT_TRUE(npcs.confirm(near, 13, 0, 0).chat == std::nullopt) << "a choice of a menu never opened";
  const auto menu = npcs.openMenu(near, 13);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->captions, (std::vector<std::string>{"Nói chuyện", "Rời đi"}));
  // The entries are 0 and 1, so 2 is the first one beyond the menu.
  EXPECT_FALSE(npcs.confirm(near, 13, 2, 0).chat) << "an entry beyond the menu";
  EXPECT_FALSE(npcs.confirm(near, 13, 0, 0).chat) << "the menu closed with the bad choice";
  ASSERT_TRUE(npcs.openMenu(near, 13));
  EXPECT_EQ(npcs.taskOf(4).index, 0);
  const auto talk = npcs.confirm(near, 13, 0, 0);
  ASSERT_TRUE(talk.chat);
  EXPECT_TRUE(talk.nextStep) << "the task line goes on (41)";
  EXPECT_EQ(npcs.taskStep(4), 1);
  EXPECT_EQ(npcs.taskOf(4).index, 1);
  const auto drops = sentOf(Cmd::GroundItemAppears);
  ASSERT_EQ(drops.size(), 1u);
  const auto reward = decoded<smsg::GroundItemAppears>(drops[0]);
  // The reward belongs to the character who talked and lands at the player's x of 450, not at the
  // NPC's 480.
  EXPECT_EQ(reward.playerId, 77);
  EXPECT_EQ(reward.x, 450);
  ASSERT_TRUE(npcs.openMenu(near, 13));
  // A repeated talk still gets its chat line, but moves no task on.
  const auto again = npcs.confirm(near, 13, 0, 0);
  EXPECT_TRUE(again.chat && !again.nextStep);
  EXPECT_EQ(sentOf(Cmd::GroundItemAppears).size(), 1u) << "the reward comes once";
  ASSERT_TRUE(npcs.openMenu(near, 13));
  EXPECT_FALSE(npcs.confirm(near, 13, 1, 0).chat) << "leaving says nothing";
}

}  // namespace
}  // namespace rs::world
