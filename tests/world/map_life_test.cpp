// Monsters, ground items and NPCs on the client: the moving kinds spread out at the arrival
// and keep to their range by type, a dying monster is thrown and waits for the server, the
// revival only for a dead one; a drop hops then falls, a pick-up flight reaches its picker
// and the item goes, money picked up is added by the item's kind; an NPC's menu opens from
// the server's message and its choice goes back as confirmMenu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "net/Sessions.h"
#include "protocol/ControllerMob.h"
#include "ui/CanvasState.h"
#include "wire/GroundItemMessages.h"
#include "wire/Message.h"
#include "wire/MobMessages.h"
#include "wire/NpcMessages.h"
#include "wire/RequestTable.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/ItemMap.h"
#include "world/MapContents.h"
#include "world/Mob.h"
#include "world/Npc.h"
#include "world/Templates.h"
#include "world/TileMap.h"
#include "../support/MadeInstance.h"
#include "../support/RecordingSession.h"
#include "../support/TempDataDir.h"

namespace rs {
namespace {

constexpr int T = TileMap::size;

class MapLifeTest : public test::DataDirTest {
 protected:
  MapLifeTest() : DataDirTest("rs-map-life", "data") {}
  void SetUp() override {
    DataDirTest::SetUp();
    Sessions::S().install(main_, second_);
    main_.connected = true;
    CanvasState::setSize(800, 480);
    // 40 × 12 cells, ground on row 10 (y 240..263): standing monsters' feet at y 240.
    TileMap::setGrid(40, 12, std::vector<int>(40 * 12, 0));
    for (int tx = 0; tx < 40; ++tx) TileMap::S().types[static_cast<size_t>(10 * 40 + tx)] = TileMap::T_TOP;
    // Templates by movement type: 0 stands, 1 walks (range 60, speed 2), 4 flies, 5 flies and lands.
    auto& mobs = Templates::S().maps.mobTemplates;
    mobs = {{0, Mob::TYPE_DUNG, "a", 100, 0, 0, 0},
            {1, Mob::TYPE_DI, "b", 100, 60, 2, 0},
            {2, Mob::TYPE_BAY, "c", 100, 80, 3, 0},
            {3, Mob::TYPE_BAY_DAU, "d", 100, 80, 3, 0}};
    ItemTemplate gold;
    gold.id = 23;
    gold.type = Item::TYPE_GOLD;
    Templates::S().itemTemplates.add(gold);
    ItemTemplate shirt;
    shirt.id = 0;
    shirt.type = Item::TYPE_AO;
    Templates::S().itemTemplates.add(shirt);
    Char::myCharz().placeAt(900, 240);  // far from everything
  }

  static smsg::MapMob spawn(int8_t templateId, int16_t x, int16_t y) {
    smsg::MapMob m;
    m.templateId = templateId;
    m.hp = m.maxHp = 100;
    m.x = x;
    m.y = y;
    m.status = templateId >= 2 ? Mob::MA_STANDFLY : Mob::MA_STANDWAIT;
    return m;
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) {
      ++CanvasState::S().gameTick;
      Mob::updateAll();
      ItemMap::updateAll();
    }
  }
  template <class M>
  static void deliver(void (*handler)(Message&), const M& m) {
    Message msg(code(M::kCommand), smsg::payloadOf(m));
    handler(msg);
  }
  template <class Q>
  std::vector<Q> sent() const {
    std::vector<Q> out;
    for (const test::Sent& s : main_.sent)
      if (auto q = s.as<Q>()) out.push_back(*q);
    return out;
  }

  test::RecordingSession main_, second_;
  test::MadeInstance instance_{0};
  InstanceScope scope_{instance_};
};

TEST_F(MapLifeTest, MovingMonstersSpreadOutAtTheArrivalAndAskForTheirPicturesOnce) {
  std::vector<smsg::MapMob> list(22, spawn(1, 300, 240));
  list[0] = spawn(0, 300, 240);
  MapContents::addMonsters(list);
  const auto& v = GameScr::S().vMob;
  ASSERT_EQ(v.size(), 22u);
  EXPECT_EQ(v[0]->x, 300) << "a standing monster stays where it was sent";
  EXPECT_EQ(v[20]->x, 310);
  EXPECT_EQ(v[20]->dir, 1);
  EXPECT_EQ(v[21]->x, 309);
  EXPECT_EQ(v[21]->dir, -1);
  EXPECT_EQ(v[21]->xFirst, 300) << "the spawn point stays the one sent";
  EXPECT_EQ(sent<req::RequestModTemplate>().size(), 2u) << "templates 0 and 1, once each";
}

TEST_F(MapLifeTest, EachMovementTypeKeepsToItsRange) {
  MapContents::addMonsters(std::vector<smsg::MapMob>{spawn(0, 200, 240), spawn(1, 400, 240), spawn(2, 600, 150)});
  const auto& v = GameScr::S().vMob;
  struct Seen {
    int minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
  };
  std::vector<Seen> seen(v.size());
  for (int f = 0; f < 1500; ++f) {
    frames(1);
    for (size_t i = 0; i < v.size(); ++i) {
      seen[i].minX = std::min(seen[i].minX, v[i]->x);
      seen[i].maxX = std::max(seen[i].maxX, v[i]->x);
      seen[i].minY = std::min(seen[i].minY, v[i]->y);
      seen[i].maxY = std::max(seen[i].maxY, v[i]->y);
    }
  }
  EXPECT_EQ(seen[0].minX, 200);
  EXPECT_EQ(seen[0].maxX, 200) << "type 0 stands still";
  // Type 1: both ends of its range reached, never more than a step past them; on the ground.
  EXPECT_LE(seen[1].maxX, 400 + 60 + 2);
  EXPECT_GE(seen[1].minX, 400 - 60 - 2);
  EXPECT_GT(seen[1].maxX, 400 + 50);
  EXPECT_LT(seen[1].minX, 400 - 50);
  EXPECT_EQ(seen[1].minY, 240);
  EXPECT_EQ(seen[1].maxY, 240);
  // Type 4 flies about its spawn height: up to 24 below, about 30 above.
  EXPECT_LE(seen[2].maxX, 600 + 80 + 4);
  EXPECT_GE(seen[2].minX, 600 - 80 - 4);
  EXPECT_LE(seen[2].maxY, 150 + 24 + 4);
  EXPECT_GE(seen[2].minY, 150 - 30 - 4);
  EXPECT_GT(seen[2].maxY - seen[2].minY, 20) << "a flying monster moves up and down";
}

TEST_F(MapLifeTest, ALandingFlierRestsOnTheGroundItReaches) {
  // Spawned just above the ground: its dive takes it to the tiles, where it lands.
  MapContents::addMonsters(std::vector<smsg::MapMob>{spawn(3, 400, 230)});
  Mob& m = *GameScr::S().vMob[0];
  bool landed = false;
  for (int f = 0; f < 2000 && !landed; ++f) {
    frames(1);
    landed = m.status == Mob::MA_STANDFLY && m.y % T == 0 && m.y >= 240;
  }
  EXPECT_TRUE(landed) << "at (" << m.x << ", " << m.y << ")";
}

TEST_F(MapLifeTest, ADyingMonsterIsThrownLiesStillAndOnlyTheDeadComeBack) {
  MapContents::addMonsters(std::vector<smsg::MapMob>{spawn(1, 400, 240), spawn(1, 500, 240)});
  auto& v = GameScr::S().vMob;
  // -13 for a living monster changes nothing.
  v[1]->x = 520;
  deliver(MobHandlers::revives, smsg::MonsterRevives{1, 0, 0, 999});
  EXPECT_EQ(v[1]->x, 520);
  EXPECT_EQ(v[1]->hp, 100);
  // -12 with a drop: thrown, then finished on the ground.
  deliver(MobHandlers::dies, smsg::MonsterDies{0, 100, false, {{7, 23, 430, 240, 5}}});
  EXPECT_EQ(v[0]->status, Mob::MA_DEADFLY);
  ASSERT_NE(ItemMap::find(7), nullptr);
  EXPECT_EQ(ItemMap::find(7)->playerId, 5);
  frames(120);
  EXPECT_EQ(v[0]->status, Mob::MA_INHELL);
  EXPECT_EQ(v[0]->x, 0);
  EXPECT_EQ(v[0]->hp, 100) << "the template's HP, waiting for the server";
  deliver(MobHandlers::revives, smsg::MonsterRevives{0, 1, 0, 150});
  EXPECT_EQ(v[0]->status, Mob::MA_WALK);
  EXPECT_EQ(v[0]->x, v[0]->xFirst);
  EXPECT_EQ(v[0]->maxHp, 150);
  // Unknown indices are ignored.
  deliver(MobHandlers::dies, smsg::MonsterDies{9, 1, false, {{8, 23, 0, 0, -1}}});
  EXPECT_EQ(ItemMap::find(8), nullptr);
}

TEST_F(MapLifeTest, AMonsterAttackingACharacterThatLeavesGoesBackToWaiting) {
  MapContents::addMonsters(std::vector<smsg::MapMob>{spawn(1, 400, 240)});
  auto other = std::make_unique<Char>();
  other->charID = 42;
  other->cHP = 500;
  other->placeAt(430, 240);
  GameScr::S().vCharInMap.push_back(std::move(other));
  deliver(MobHandlers::attacksOther, smsg::MonsterAttacksOther{0, 42, 380, 10});
  Mob& m = *GameScr::S().vMob[0];
  EXPECT_EQ(m.status, Mob::MA_ATTACK);
  EXPECT_EQ(m.dame, 120);
  EXPECT_EQ(GameScr::findCharInMap(42)->cHP, 380);
  GameScr::S().vCharInMap.clear();  // it leaves the map mid-attack
  frames(20);
  EXPECT_NE(m.status, Mob::MA_ATTACK);
  EXPECT_EQ(m.focus(), nullptr);
}

TEST_F(MapLifeTest, ADropHopsThenFallsAndAPickUpFlightReachesThePickerAndGoes) {
  ItemMap::add(std::make_unique<ItemMap>(1, 23, 100, 200, 140, 240));
  ItemMap& it = *ItemMap::find(1);
  EXPECT_EQ(it.x, 140) << "straight above its landing point from the start";
  EXPECT_EQ(it.y, 200);
  std::vector<int> ys;
  for (int f = 0; f < 6; ++f) {
    it.update();
    ys.push_back(it.y);
  }
  EXPECT_EQ(ys, (std::vector<int>{200, 200, 200, 188, 193, 198})) << "the hop on the fourth update, then 5 a frame";
  for (int f = 0; f < 20; ++f) it.update();
  EXPECT_EQ(it.y, 240);
  EXPECT_EQ(it.status, 1);

  // Picked up by the player 100 pixels away: 25 a frame, exactly there, then gone.
  Char::myCharz().placeAt(240, 250);
  deliver(MobHandlers::pickedUp, smsg::PickedUp{1, "Bạn nhặt được 30 Vàng", 1, 30});
  EXPECT_EQ(Char::myCharz().xu, 30) << "gold goes to xu";
  EXPECT_EQ(ItemMap::S().lastPickUp, "Bạn nhặt được 30 Vàng");
  std::vector<int> xs;
  for (int f = 0; f < 4; ++f) {
    frames(1);
    if (ItemMap::find(1)) xs.push_back(ItemMap::find(1)->x);
  }
  EXPECT_EQ(xs, (std::vector<int>{165, 190, 215}));
  EXPECT_EQ(ItemMap::find(1), nullptr) << "arrived at the picker on the fourth frame and removed";
}

TEST_F(MapLifeTest, APickUpOfANonMoneyItemCarriesNoAmountAndAnItemListedTwiceIsAddedOnce) {
  MapContents::addItems(std::vector<smsg::MapItem>{{4, 0, 100, 240, -1, 0}, {4, 0, 300, 240, -1, 0}});
  ASSERT_EQ(GameScr::S().vItemMap.size(), 1u);
  EXPECT_EQ(GameScr::S().vItemMap[0]->x, 100);
  // The shirt's -20 ends after the quantity; read as money it would fail.
  deliver(MobHandlers::pickedUp, smsg::PickedUp{4, "Áo", 1, std::nullopt});
  EXPECT_EQ(ItemMap::find(4)->status, 2);
  EXPECT_EQ(Char::myCharz().xu, 0);
  deliver(MobHandlers::itemGone, smsg::GroundItemGone{4});
  EXPECT_TRUE(GameScr::S().vItemMap.empty());
}

TEST_F(MapLifeTest, AnNpcsMenuOpensFromTheServerAndItsChoiceGoesBack) {
  Templates::S().maps.npcTemplates = {{0, "Trưởng làng", 200, 223, 233, {}}};
  MapContents::addNpcs(std::vector<smsg::MapNpc>{{1, 360, 237, 0, 0}, {1, 400, 237, 6, 0}});
  ASSERT_EQ(GameScr::S().vNpc.size(), 1u) << "template 6 is never shown";
  Npc& npc = *GameScr::S().vNpc[0];
  EXPECT_EQ(npc.cy, 240);
  EXPECT_EQ(npc.name, "Trưởng làng");

  // Fire next to it asks for its menu (reporting the place first).
  Char::myCharz().placeAt(320, 240);
  EXPECT_TRUE(Npc::actNearby());
  const auto opened = sent<req::OpenMenu>();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].npcId, 0);
  EXPECT_FALSE(Npc::actNearby()) << "not again while the menu delay runs";

  deliver(MobHandlers::npcDialogue, smsg::NpcDialogue{0, "Chào cháu", {"Nói chuyện", "Rời đi"}, 2300});
  Menu& menu = CanvasState::S().menu;
  EXPECT_TRUE(menu.showMenu);
  EXPECT_EQ(menu.captionsText(), "Nói chuyện|Rời đi");
  EXPECT_EQ(npc.chat, "Chào cháu");
  menu.performItem(1);
  const auto chosen = sent<req::ConfirmMenu>();
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].npcID, 0);
  EXPECT_EQ(chosen[0].select, 1);

  // A text from an NPC the map does not show: a speaker is made off the map.
  deliver(MobHandlers::npcChat, smsg::NpcChat{5, "Đi về phía tây", 2301});
  ASSERT_EQ(GameScr::S().vNpc.size(), 2u);
  EXPECT_EQ(Npc::S().lastTalk, "Đi về phía tây");
  deliver(MobHandlers::npcShown, smsg::NpcShown{0, 0});
  EXPECT_TRUE(npc.isHide);
}

}  // namespace
}  // namespace rs
