// The players' attack reports (server/Fight.h) against a small world: what is accepted is
// paid once, hurts each target by the formula and is shown to the zone; what is refused
// changes and sends nothing; targets are taken once each and no more than the skill hits.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Fight.h"
#include "SkillBook.h"
#include "../support/RealContent.h"
#include "wire/FightMessages.h"

namespace rs::combat {
namespace {

// One zone broadcast as the fake world caught it. The two kinds of id differ: except is a
// connection (-1 leaves nobody out), while the keys of byReceiver are character ids, so the
// attacker is 7 in the first and 1 in the second.
struct Sent {
  int except;
  int8_t command;
  std::map<int32_t, std::vector<int8_t>> byReceiver;
};

// One map, one zone: the attacker (character 1 on connection 7), a bystander (character 2),
// monsters by index.
struct World : Arena {
  // player() hands out pointers to skill and level, so a test may change them after the World is
  // built and the next report sees the change; the World has to outlive the Fight that uses it.
  content::SkillKind skill;
  content::SkillLevel level;
  Attacker me;
  std::map<int, Target> mobs;
  std::map<int32_t, Target> chars;
  std::vector<Sent> sent;
  std::vector<std::pair<int, Damage>> mobHurts;
  std::vector<std::pair<int32_t, Damage>> charHurts;
  int paidCount = 0;

  World() {
    // Type 1 passes as an attack; a row of the refusal test sets it to 0 to be refused with
    // NotAnAttack.
    skill.type = 1;
    level.skillId = 3;
    level.point = 1;
    // One accepted report takes the ki from 50 to 40, which is how the tests tell a single payment
    // from one per target.
    level.manaUse = 10;
    level.coolDown = 1000;
    // The attacker stands at x 100 and the monsters at 110 to 113, all on y 240, so each starts
    // within the 40 of reach; tests put a target out of reach by moving its x to 400 or 900.
    level.dx = level.dy = 40;
    level.maxFight = 1;
    // With this level damage the attacker's own 20 comes out as a blow of 20, the amount the tests
    // expect.
    level.damage = 100;
    me.id = 1;
    me.x = 100, me.y = 240;
    me.hp = 100, me.mp = 50, me.mpFull = 50;
    me.damage = 20;
    me.pk.id = 1;
    for (int i = 0; i < 4; ++i) mobs[i] = Target{Target::Mob, i, 0, 0, 110 + i, 240, 100, 0, {}};
    chars[2] = Target{Target::Char, 2, 0, 0, 120, 240, 80, 0, pk::Side{2}};
  }
  std::optional<Player> player(int connectionId) override {
    // Connection 7 is the one player; any other number stands for a connection with nobody playing
    // on it.
    if (connectionId != 7) return std::nullopt;
    return Player{me, &skill, &level};
  }
  // The lookup goes by index alone and ignores map and zone. The target is a copy, so a monster's
  // HP changes only through hurtMonster.
  std::optional<Target> monster(int map, int zone, int index) override {
    const auto it = mobs.find(index);
    return it == mobs.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<Target> character(int32_t id) override {
    // The attacker can be found as a target too, built from its present state. A report naming
    // oneself is therefore refused by the fighting rules and not because the target is missing.
    if (id == me.id) return Target{Target::Char, me.id, me.map, me.zone, me.x, me.y, me.hp, 0, me.pk};
    const auto it = chars.find(id);
    return it == chars.end() ? std::nullopt : std::optional(it->second);
  }
  // Writing the ki and the time of use back into me makes the next player() call return them;
  // without this the cool-down could not be seen from one report to the next.
  void paid(int, int64_t mpAfter, int64_t nowMs) override {
    me.mp = mpAfter;
    me.lastUseMs = nowMs;
    ++paidCount;
  }
  void hurtMonster(int, int, int index, const Damage& d, int32_t, int64_t) override {
    mobHurts.emplace_back(index, d);
    // The HP really falls here, so a monster hit twice goes from 100 to 80 to 60. hurtCharacter
    // only records the blow and leaves the character's HP as it was.
    mobs[index].hp -= d.amount;
  }
  void hurtCharacter(int32_t id, const Damage& d, int32_t, int64_t) override { charHurts.emplace_back(id, d); }
  std::optional<Dead> deadOne;
  std::vector<std::pair<Life, bool>> revivals;
  // Stays at -1 until revived() is called, which tells "never revived" from "no gems left".
  int32_t gemsLeft = -1;
  std::vector<std::pair<int, int8_t>> direct;
  std::optional<Dead> dead(int connectionId) override { return connectionId == 7 ? deadOne : std::nullopt; }
  // Only records the revival: deadOne stays as the test set it, so the character still counts as
  // dead on a further request until the test changes it.
  void revived(int, const Life& l, int32_t gemsAfter, bool home) override {
    revivals.emplace_back(l, home);
    gemsLeft = gemsAfter;
  }
  void send(int connectionId, int8_t command, const std::vector<int8_t>&) override { direct.emplace_back(connectionId, command); }
  void sendZone(int, int, int except, int8_t command,
                const std::function<std::vector<int8_t>(int32_t)>& payload) override {
    // The payload is built at once for both characters, even for the one whose connection is left
    // out, so a test can decode what each receiver would get when the form depends on the
    // receiver.
    Sent s{except, command, {}};
    for (int32_t receiver : {1, 2}) s.byReceiver[receiver] = payload(receiver);
    sent.push_back(std::move(s));
  }
};

// No miss, no spread, no critical.
int plain(int n) { return n == 21 ? 10 : n - 1; }

// The random source plain takes the top of each range, n - 1, except for 21, where it gives 10,
// the middle of 0 to 20. That fixes the blow at 20 and lets the test compare it exactly.
TEST(Fight, AMonsterInReachIsHurtOnceAndTheZoneSeesTheBlow) {
  World w;
  Fight f(w, plain);
  const Fight::Outcome o = f.handle(7, req::SendPlayerAttackMobs{.mobId = {0}, .summoned = {0}, .cdir = 1}, 10'000);
  EXPECT_TRUE(o.ok());
  EXPECT_EQ(w.paidCount, 1);
  EXPECT_EQ(w.me.mp, 40);
  ASSERT_EQ(w.mobHurts.size(), 1u);
  EXPECT_EQ(w.mobHurts[0].first, 0);
  EXPECT_EQ(w.mobHurts[0].second, (Damage{20, false, false, false}));
  ASSERT_EQ(w.sent.size(), 1u);
  EXPECT_EQ(w.sent[0].except, 7) << "the attacker's own animation already plays";
  EXPECT_EQ(w.sent[0].command, -4);
  myReader r(w.sent[0].byReceiver[2]);
  EXPECT_EQ(smsg::SkillOnMonsters::decode(r), (smsg::SkillOnMonsters{1, 3, {0}, {}}));

  // Within the cool-down the next report is refused: nothing paid, hurt or sent.
  const Fight::Outcome again = f.handle(7, req::SendPlayerAttackMobs{.mobId = {0}, .summoned = {0}, .cdir = 1}, 10'500);
  // Only 500 of the 1000 ms have passed since the accepted report at 10'000.
  EXPECT_EQ(again.refusal, Refusal::CoolingDown);
  EXPECT_EQ(w.paidCount, 1);
  EXPECT_EQ(w.mobHurts.size(), 1u);
  EXPECT_EQ(w.sent.size(), 1u);
  EXPECT_EQ(f.refused(), 1);
  // Exactly 1000 ms after the first blow is late enough. The refused report at 10'500 did not
  // restart the cool-down, or this one would have to wait until 11'500.
  EXPECT_TRUE(f.handle(7, req::SendPlayerAttackMobs{.mobId = {0}, .summoned = {0}, .cdir = 1}, 11'000).ok());
}

TEST(Fight, OnlyTheFirstTargetsOfAReportAreLookedAt) {
  // Thousands of names (a hostile client's) cost no quadratic pass: a target named past the
  // first kMostNamed is not looked at.
  World w;
  Fight f(w, plain);
  // Index 9 is not in the world, so the only real monster is the one named last, in place 20'001.
  std::vector<int> mobs(20'000, 9);
  mobs.push_back(0);
  const Fight::Outcome o = f.handle(7, req::SendPlayerAttackMobs{.mobId = mobs, .summoned = {}, .cdir = 1}, 10'000);
  EXPECT_EQ(o.refusal, Refusal::ElsewhereTarget);
  EXPECT_TRUE(w.mobHurts.empty() && w.sent.empty());
  // Now the real monster takes the last place that is still looked at. The same time of 10'000
  // works because the refused report before it paid nothing and started no cool-down.
  mobs.assign(Fight::kMostNamed - 1, 9);
  mobs.push_back(0);
  EXPECT_TRUE(f.handle(7, req::SendPlayerAttackMobs{.mobId = mobs, .summoned = {}, .cdir = 1}, 10'000).ok());
}

TEST(Fight, RefusedReportsChangeNothing) {
  const struct {
    const char* what;
    // A plain function pointer is enough since the lambdas capture nothing; each gets the fresh
    // World of its row, so no row sees the changes of another.
    void (*change)(World&);
    int connection;
    std::vector<int> mobs;
    Refusal want;
  } rows[] = {
      {"nobody on the connection", [](World&) {}, 8, {0}, Refusal::AttackerDead},
      {"no skill selected", [](World& w) { w.skill.type = 0; }, 7, {0}, Refusal::NotAnAttack},
      {"an unknown monster", [](World&) {}, 7, {9}, Refusal::ElsewhereTarget},
      {"a monster out of reach", [](World& w) { w.mobs[0].x = 400; }, 7, {0}, Refusal::OutOfReach},
      {"a dead monster", [](World& w) { w.mobs[0].hp = 0; }, 7, {0}, Refusal::TargetDead},
      {"no ki", [](World& w) { w.me.mp = 0; }, 7, {0}, Refusal::NotEnoughKi},
      {"a dead attacker", [](World& w) { w.me.hp = 0; }, 7, {0}, Refusal::AttackerDead},
  };
  // Each row breaks one condition of a report that would otherwise be accepted. An empty
  // connection and a dead attacker give the same refusal, AttackerDead.
  for (const auto& r : rows) {
    World w;
    r.change(w);
    Fight f(w, plain);
    const Fight::Outcome o = f.handle(r.connection, req::SendPlayerAttackMobs{.mobId = r.mobs, .summoned = {0}, .cdir = 1}, 10'000);
    EXPECT_FALSE(o.ok()) << r.what;
    EXPECT_EQ(o.refusal, r.want) << r.what << ": " << nameOf(o.refusal);
    EXPECT_EQ(w.paidCount, 0) << r.what;
    EXPECT_TRUE(w.sent.empty() && w.mobHurts.empty()) << r.what;
  }
}

TEST(Fight, TargetsOnceEachAndNoMoreThanTheSkillHits) {
  World w;
  Fight f(w, plain);
  // A summoned monster is none of this world's; a repeated one counts once; maxFight is 1.
  EXPECT_TRUE(f.handle(7, req::SendPlayerAttackMobs{.mobId = {9, 1, 1, 2}, .summoned = {1, 0, 0, 0}, .cdir = 1}, 10'000).ok());
  // Of 9, 1, 1, 2 the first is skipped by its summoned flag without failing the report, the second
  // is hit, the third is a repeat and the fourth is past maxFight.
  ASSERT_EQ(w.mobHurts.size(), 1u);
  EXPECT_EQ(w.mobHurts[0].first, 1);
  World many;
  many.level.maxFight = 3;
  Fight g(many, plain);
  // The first named is out of reach: the others are still hit, the skill paid once.
  many.mobs[0].x = 900;
  // Monster 0 is 800 away and uses up none of the three hits: 1, 2 and 3 are taken and the second
  // 2 is dropped as a repeat, which makes 3 accepted.
  EXPECT_EQ(g.handle(7, req::SendPlayerAttackMobs{.mobId = {0, 1, 2, 3, 2}, .summoned = {0, 0, 0, 0, 0}, .cdir = 1}, 10'000).accepted,
            3);
  EXPECT_EQ(many.paidCount, 1);
  // 50 less one manaUse of 10; paying per target would have left 20.
  EXPECT_EQ(many.me.mp, 40);
  ASSERT_EQ(many.sent.size(), 1u);
  myReader r(many.sent[0].byReceiver[2]);
  EXPECT_EQ(smsg::SkillOnMonsters::decode(r).mobs, (std::vector<int8_t>{1, 2, 3}));
}

TEST(Fight, CharactersAreFoughtByTheRulesAndEveryoneSeesTheDamage) {
  World w;
  Fight f(w, plain);
  const req::SendPlayerAttackChars q{.charID = {2}, .cdir = 1};
  EXPECT_EQ(f.handle(7, q, 10'000).refusal, Refusal::PkForbidden) << "no flags";
  EXPECT_EQ(f.handle(7, req::SendPlayerAttackChars{.charID = {1}, .cdir = 1}, 10'000).refusal, Refusal::PkForbidden)
      << "never oneself";
  // Two different flags allow the fight. The Fight reads the world anew for each report, so
  // changes made after it was built count, and the refusals above started no cool-down.
  w.me.pk.cFlag = 3;
  w.chars[2].pk.cFlag = 5;
  w.chars[2].hp = 20;  // the blow kills
  EXPECT_TRUE(f.handle(7, q, 10'000).ok());
  ASSERT_EQ(w.charHurts.size(), 1u);
  EXPECT_EQ(w.charHurts[0].first, 2);
  ASSERT_EQ(w.sent.size(), 1u);
  EXPECT_EQ(w.sent[0].except, -1) << "the attacker sees the damage too";
  EXPECT_EQ(w.sent[0].command, -60);
  for (int32_t receiver : {1, 2}) {
    myReader r(w.sent[0].byReceiver[receiver]);
    // The message has a form for each receiver, so decoding needs the id it was built for; nothing
    // left to read shows that the form matched.
    const auto m = smsg::SkillOnCharacters::decode(r, receiver);
    EXPECT_EQ(r.available(), 0) << receiver;
    EXPECT_EQ(m.targets, std::vector<int32_t>{2});
    ASSERT_TRUE(m.damage);
    EXPECT_EQ(m.damage->damage, 20);
    EXPECT_TRUE(m.damage->isDie);
  }
}

// Walks one request through its refusals by changing deadOne between calls: nobody there, alive,
// dead without gems, then dead with 3 gems. The refusals must leave no revival and no message
// behind.
TEST(Fight, TheDeadWakeUpInPlaceOrGoHome) {
  World w;
  Fight f(w, plain);
  EXPECT_EQ(f.handle(7, req::WakeUpFromDead{}, 0), ReviveRefusal::NotDead) << "nobody dead there";
  w.deadOne = Arena::Dead{1, 0, 0, 300, 240, Life{100, 100, 0, 40, false}, 3};
  EXPECT_EQ(f.handle(7, req::WakeUpFromDead{}, 0), ReviveRefusal::NotDead) << "alive";
  w.deadOne->life = Life{0, 100, 0, 40, true};
  w.deadOne->gems = 0;
  EXPECT_EQ(f.handle(7, req::WakeUpFromDead{}, 0), ReviveRefusal::NoGems);
  EXPECT_TRUE(w.revivals.empty() && w.direct.empty() && w.sent.empty());
  w.deadOne->gems = 3;
  EXPECT_EQ(f.handle(7, req::WakeUpFromDead{}, 0), ReviveRefusal::None);
  ASSERT_EQ(w.revivals.size(), 1u);
  // Life starts at 0 of 100 HP and 0 of 40 ki, and waking up fills both.
  EXPECT_EQ(w.revivals[0].first.hp, 100);
  EXPECT_EQ(w.revivals[0].first.mp, 40);
  EXPECT_FALSE(w.revivals[0].second);
  EXPECT_EQ(w.gemsLeft, 3 - kWakeUpGems);
  // The revived client gets its own message on connection 7, and the zone broadcast leaves that
  // connection out, so nobody is told twice.
  EXPECT_EQ(w.direct, (std::vector<std::pair<int, int8_t>>{{7, -16}}));
  ASSERT_EQ(w.sent.size(), 1u);
  EXPECT_EQ(w.sent[0].command, 84);
  EXPECT_EQ(w.sent[0].except, 7);
  myReader r(w.sent[0].byReceiver[2]);
  EXPECT_EQ(smsg::OtherRevives::decode(r), (smsg::OtherRevives{1, 100, 300, 240}));

  World home;
  // No gems at all, the state that refused a wake-up in place, does not stop the return home.
  home.deadOne = Arena::Dead{1, 0, 0, 300, 240, Life{0, 100, 0, 40, true}, 0};
  Fight g(home, plain);
  EXPECT_EQ(g.handle(7, req::ReturnTownFromDead{}, 0), ReviveRefusal::None) << "free";
  ASSERT_EQ(home.revivals.size(), 1u);
  EXPECT_TRUE(home.revivals[0].second);
  EXPECT_EQ(home.revivals[0].first.hp, 100);
}

TEST(SkillBook, ANewCharacterKnowsTheFirstLevelOfItsClassSkills) {
  const content::Content& c = test::realContent();
  for (const auto& k : c.classes) {
    SkillBook b = SkillBook::starting(c, k.id);
    ASSERT_EQ(b.skillIds().size(), k.skills.size()) << k.name;
    for (size_t i = 0; i < k.skills.size(); ++i) {
      const auto& levels = k.skills[i].levels;
      const auto first = std::find_if(levels.begin(), levels.end(), [](const auto& l) { return l.point == 1; });
      ASSERT_NE(first, levels.end());
      EXPECT_EQ(b.skillIds()[i], first->skillId) << k.name << " " << k.skills[i].name;
    }
    ASSERT_TRUE(b.selected());
    // Compares addresses: the book points into the loaded content instead of holding a copy, so
    // the content must outlive it.
    EXPECT_EQ(b.selected()->skill, &k.skills[0]) << "before any selection, the class's first skill";
  }
  SkillBook b = SkillBook::starting(c, 0);
  // select() takes the skill's own id, whereas skillIds() lists the ids of skill levels.
  EXPECT_TRUE(b.select(1));
  EXPECT_EQ(b.selected()->skill->id, 1);
  EXPECT_FALSE(b.select(99));
  EXPECT_EQ(b.selected()->skill->id, 1) << "an unknown skill changes nothing";
  EXPECT_EQ(b.lastUse(7), kNeverUsed);
  b.used(7, 1234);
  EXPECT_EQ(b.lastUse(7), 1234);
  // Levels named by id: the highest listed of each skill; ids of another class are dropped.
  SkillBook named = SkillBook::of(c, 0, {0, 4, 8, 14});
  EXPECT_EQ(named.skillIds(), (std::vector<int16_t>{4, 8}));
  // A class the content does not have gives an empty book with nothing selected, so callers must
  // check selected() before using it.
  EXPECT_TRUE(SkillBook::starting(c, 77).skillIds().empty());
  EXPECT_FALSE(SkillBook::starting(c, 77).selected());
}

}  // namespace
}  // namespace rs::combat
