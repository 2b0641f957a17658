// The world server's fighting checks and damage (server/Combat.h): each refusal in its place
// in the order, the reach and cool-down margins, the ki of each cost type, the fighting rules
// for characters, and the damage formula replayed with a scripted random source.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "Combat.h"

namespace rs::combat {
namespace {

// Type 1 is what check accepts as an attack. manaUseType decides how a level's manaUse is read: 0
// as a flat amount of ki, 1 as a percentage of full ki, 2 as everything but 1.
content::SkillKind attackSkill(int8_t manaUseType = 0) {
  content::SkillKind s;
  s.type = 1;
  s.manaUseType = manaUseType;
  return s;
}

// The tests' arithmetic rests on these numbers: a reach of 40 on each axis, a cost of 10, a
// cool-down of 1000 ms and 150 percent damage. Changing one shifts the expected values below.
content::SkillLevel level() {
  content::SkillLevel l;
  l.point = 1;
  l.manaUse = 10;
  l.coolDown = 1000;
  l.dx = 40;
  l.dy = 40;
  l.damage = 150;
  return l;
}

// Every check runs at time 10'000, by which a lastUseMs left at its default is past the cool-down.
// With a flat cost of 10, the 50 ki falls to 40.
Attacker attacker() {
  Attacker a;
  a.id = 1;
  a.map = 0;
  a.x = 100, a.y = 240;
  a.hp = 100, a.mp = 50, a.mpFull = 200;
  a.damage = 100;
  a.critical = 10;
  return a;
}

// Stands 30 to the right of attacker() at the same height, so inside the reach of 40. Its 500 HP
// outlasts even the 300 of a critical, so a blow kills only where a test lowers hp.
Target mob() {
  Target t;
  t.kind = Target::Mob;
  t.id = 3;
  t.map = 0;
  t.x = 130, t.y = 240;
  t.hp = 500;
  return t;
}

// The unchanged pair must pass first; only then does a row's refusal come from that row's change.
// The distance rows put the target 65 away, which refuses only while kReachSlack stays under 25,
// and the cool-down row leaves 800 of 1000 ms elapsed, which needs a grace under 200.
TEST(Combat, RefusalsComeInTheirOrder) {
  const content::SkillLevel lv = level();
  const content::SkillKind sk = attackSkill();
  EXPECT_TRUE(check(attacker(), mob(), sk, &lv, 10'000).ok());
  EXPECT_EQ(check(attacker(), mob(), sk, &lv, 10'000).mpAfter, 40);

  const struct {
    const char* what;
    // The level is a reference to a pointer so that a row can swap it for null, which is how a
    // skill not learned reaches check.
    void (*change)(Attacker&, Target&, content::SkillKind&, const content::SkillLevel*&);
    Refusal want;
  } rows[] = {
      {"a dead attacker", [](Attacker& a, Target&, content::SkillKind&, const content::SkillLevel*&) { a.hp = 0; },
       Refusal::AttackerDead},
      {"a home map", [](Attacker& a, Target& t, content::SkillKind&, const content::SkillLevel*&) { a.map = t.map = 22; },
       Refusal::NoFightMap},
      {"a buff skill", [](Attacker&, Target&, content::SkillKind& s, const content::SkillLevel*&) { s.type = 2; },
       Refusal::NotAnAttack},
      {"an unknown skill", [](Attacker&, Target&, content::SkillKind&, const content::SkillLevel*& l) { l = nullptr; },
       Refusal::NotLearned},
      {"another zone", [](Attacker&, Target& t, content::SkillKind&, const content::SkillLevel*&) { t.zone = 1; },
       Refusal::ElsewhereTarget},
      {"a dead target", [](Attacker&, Target& t, content::SkillKind&, const content::SkillLevel*&) { t.hp = 0; },
       Refusal::TargetDead},
      {"out of reach across", [](Attacker&, Target& t, content::SkillKind&, const content::SkillLevel*&) { t.x = 165; },
       Refusal::OutOfReach},
      {"out of reach up", [](Attacker&, Target& t, content::SkillKind&, const content::SkillLevel*&) { t.y = 175; },
       Refusal::OutOfReach},
      {"cooling down", [](Attacker& a, Target&, content::SkillKind&, const content::SkillLevel*&) { a.lastUseMs = 9'200; },
       Refusal::CoolingDown},
      {"short of ki", [](Attacker& a, Target&, content::SkillKind&, const content::SkillLevel*&) { a.mp = 9; },
       Refusal::NotEnoughKi},
      // Two faults at once: the earlier one is named.
      {"dead and short of ki", [](Attacker& a, Target&, content::SkillKind&, const content::SkillLevel*&) { a.hp = 0, a.mp = 0; },
       Refusal::AttackerDead},
      {"dead target out of reach", [](Attacker&, Target& t, content::SkillKind&, const content::SkillLevel*&) { t.hp = 0, t.x = 900; },
       Refusal::TargetDead},
  };
  // Each row works on fresh copies, so one row's fault can't carry into the next.
  for (const auto& r : rows) {
    Attacker a = attacker();
    Target t = mob();
    content::SkillKind s = sk;
    const content::SkillLevel* l = &lv;
    r.change(a, t, s, l);
    EXPECT_EQ(check(a, t, s, l, 10'000).refusal, r.want) << r.what << ": " << nameOf(check(a, t, s, l, 10'000).refusal);
  }
}

TEST(Combat, MarginsAndKiCosts) {
  const content::SkillLevel lv = level();
  Attacker a = attacker();
  Target t = mob();
  // Both axes sit exactly on the limit at once: the edge itself still counts as within reach.
  t.x = a.x + lv.dx + kReachSlack;  // at the edge of the slack
  t.y = a.y - lv.dy - kReachSlack;
  EXPECT_TRUE(check(a, t, attackSkill(), &lv, 10'000).ok());
  // A monster is reached wherever a client may show it on its wander.
  t = mob();
  t.wanderFrom = t.x - 90, t.wanderTo = t.x + 90;
  // The target itself is now 90 too far, but the near end of its wander, x - 90, lands exactly on
  // the limit of 100 + 40 + kReachSlack.
  t.x = a.x + lv.dx + kReachSlack + 90;
  t.wanderFrom = t.x - 90, t.wanderTo = t.x + 90;
  EXPECT_TRUE(check(a, t, attackSkill(), &lv, 10'000).ok()) << "its wander comes within reach";
  // All three move together, so the wander keeps its width and only its near end passes the limit,
  // by 1.
  t.x += 1, t.wanderFrom += 1, t.wanderTo += 1;
  EXPECT_EQ(check(a, t, attackSkill(), &lv, 10'000).refusal, Refusal::OutOfReach) << "a pixel beyond";
  // The wander shrinks to a single point 500 to the left. Neither that point nor the target is
  // within reach, but the stretch between them passes over the attacker at 100.
  t.wanderFrom = t.wanderTo = t.x - 500;
  EXPECT_TRUE(check(a, t, attackSkill(), &lv, 10'000).ok()) << "pulled far from its wander: it may be shown anywhere on its way back";
  t = mob();
  t.x = a.x + lv.dx + kReachSlack;
  t.y = a.y - lv.dy - kReachSlack;
  // The time elapsed is 1000 ms less the grace, the shortest wait allowed; one millisecond later
  // in lastUseMs is refused.
  a.lastUseMs = 10'000 - lv.coolDown + kCoolDownGraceMs;
  EXPECT_TRUE(check(a, t, attackSkill(), &lv, 10'000).ok());
  a.lastUseMs += 1;
  EXPECT_EQ(check(a, t, attackSkill(), &lv, 10'000).refusal, Refusal::CoolingDown);

  // A fresh attacker is needed, as the last one is still cooling down and would be refused before
  // its ki is looked at.
  a = attacker();
  EXPECT_EQ(check(a, mob(), attackSkill(1), &lv, 10'000).mpAfter, 50 - 20) << "10 percent of 200";
  EXPECT_EQ(check(a, mob(), attackSkill(2), &lv, 10'000).mpAfter, 1) << "all but 1";
  a.mp = 0;
  EXPECT_EQ(check(a, mob(), attackSkill(2), &lv, 10'000).refusal, Refusal::NotEnoughKi);
}

// The steps build on each other: flags, last victim and map carry over from one expectation to the
// next, so their order matters.
TEST(Combat, CharactersAreFoughtByTheSameRulesAsTheClientUses) {
  const content::SkillLevel lv = level();
  Attacker a = attacker();
  Target c = mob();
  c.kind = Target::Char;
  c.id = 2;
  c.pk.id = 2;
  a.pk.id = 1;
  EXPECT_EQ(check(a, c, attackSkill(), &lv, 10'000).refusal, Refusal::PkForbidden) << "no flags";
  // Flags that are set and differ allow the fight.
  a.pk.cFlag = 3, c.pk.cFlag = 5;
  EXPECT_TRUE(check(a, c, attackSkill(), &lv, 10'000).ok());
  c.pk.cFlag = 3;
  EXPECT_EQ(check(a, c, attackSkill(), &lv, 10'000).refusal, Refusal::PkForbidden) << "equal flags";
  a.pk.killCharId = 2;
  EXPECT_TRUE(check(a, c, attackSkill(), &lv, 10'000).ok()) << "the last victim";
  // Both move together; moving one alone would be refused as ElsewhereTarget instead.
  a.map = c.map = 10;
  EXPECT_EQ(check(a, c, attackSkill(), &lv, 10'000).refusal, Refusal::PkForbidden) << "not on a safe map";
  a.pk.cTypePk = 5;
  c.id = a.id;
  EXPECT_EQ(check(a, c, attackSkill(), &lv, 10'000).refusal, Refusal::PkForbidden) << "never oneself";
}

// Hands out the values it was given, in order.
Roll script(std::deque<int> values) {
  // The script must hold at least as many values as roll draws, since front() on an empty deque is
  // undefined. The bound check catches a value that is handed to the wrong draw.
  return [values](int n) mutable {
    const int v = values.front();
    values.pop_front();
    EXPECT_LT(v, n);
    return v;
  };
}

// The draws come in a fixed order: hit (below 5 misses and draws nothing more), spread (0 to 20,
// with 10 neutral), then critical. So 100 at 150 percent is 150, a spread of 0 makes it 90 percent
// of that, 135, and 20 makes it 110 percent, 165.
TEST(Combat, TheDamageFormula) {
  const content::SkillLevel lv = level();  // 150 percent
  Attacker a = attacker();                 // damage 100, critical 10 percent
  Target t = mob();
  EXPECT_EQ(roll(a, t, lv, script({4})), (Damage{0, true, false, false})) << "a miss below 5";
  EXPECT_EQ(roll(a, t, lv, script({5, 10, 10})), (Damage{150, false, false, false})) << "no spread at 10";
  EXPECT_EQ(roll(a, t, lv, script({99, 0, 50})), (Damage{135, false, false, false})) << "the low end of the spread";
  EXPECT_EQ(roll(a, t, lv, script({99, 20, 50})), (Damage{165, false, false, false})) << "the high end";
  EXPECT_EQ(roll(a, t, lv, script({99, 10, 9})), (Damage{300, false, true, false})) << "a critical below 10";
  t.defence = 100;
  // Defence is subtracted after the skill's percentage: 150 - 100 = 50.
  EXPECT_EQ(roll(a, t, lv, script({99, 10, 50})).amount, 50);
  t.defence = 1000;
  EXPECT_EQ(roll(a, t, lv, script({99, 10, 50})).amount, 1) << "a hit that lands does at least 1";
  t.defence = 0;
  t.hp = 150;
  // A blow equal to the HP left kills; with 151 HP the same 150 leaves 1.
  EXPECT_TRUE(roll(a, t, lv, script({99, 10, 50})).kills);
  t.hp = 151;
  EXPECT_FALSE(roll(a, t, lv, script({99, 10, 50})).kills);
}

}  // namespace
}  // namespace rs::combat

namespace rs::combat {
namespace {

// takeDamage returns true only for the blow that brings death, so a caller can act on a death
// exactly once. A refused revival leaves the Life as it was.
TEST(Combat, APlayerDiesAndComesBack) {
  Life l{100, 100, 20, 50, false};
  EXPECT_FALSE(takeDamage(l, Damage{0, true, false, false})) << "a miss";
  EXPECT_EQ(l.hp, 100);
  EXPECT_FALSE(takeDamage(l, Damage{60, false, false, false}));
  // 40 HP is left, so this blow of 60 overshoots, and HP stops at 0 rather than going negative.
  EXPECT_TRUE(takeDamage(l, Damage{60, false, true, true})) << "the killing blow";
  EXPECT_EQ(l.hp, 0);
  EXPECT_FALSE(takeDamage(l, Damage{60, false, false, true})) << "the dead die once";
  EXPECT_EQ(wakeUp(l, 0).refusal, ReviveRefusal::NoGems);
  EXPECT_TRUE(l.dead);
  const Revive r = wakeUp(l, 5);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.gemsAfter, 5 - kWakeUpGems);
  EXPECT_FALSE(l.dead);
  EXPECT_EQ(l.hp, 100);
  EXPECT_EQ(l.mp, 50);
  EXPECT_EQ(wakeUp(l, 5).refusal, ReviveRefusal::NotDead);
  EXPECT_EQ(returnToTown(l).refusal, ReviveRefusal::NotDead);
  // Dead again by hand, to show that the return to town needs no gems and also restores full HP.
  l.hp = 0, l.dead = true;
  EXPECT_TRUE(returnToTown(l).ok());
  EXPECT_EQ(l.hp, 100);
}

TEST(Combat, TheMessagesAFightSends) {
  // The attack as its victim and a bystander read it.
  const smsg::SkillOnCharacters m = attackOnCharacter(7, 16, 88, Damage{30, false, true, true}, true);
  // The encoding depends on who receives it, so decoding must be given the same receiver.
  for (int32_t receiver : {88, 99}) {
    const auto bytes = m.encode(receiver);
    myReader r(bytes);
    const auto back = smsg::SkillOnCharacters::decode(r, receiver);
    ASSERT_TRUE(back.damage);
    EXPECT_EQ(back.targets, std::vector<int32_t>{88});
    EXPECT_EQ(back.damage->damage, 30);
    EXPECT_TRUE(back.damage->isDie);
    EXPECT_TRUE(back.damage->isCrit);
    EXPECT_EQ(back.damage->kind, 0) << "kind 0: the damage is shown";
  }
  // The attacker's own copy carries its one target.
  const auto own = m.encode(7);
  myReader r(own);
  EXPECT_EQ(smsg::SkillOnCharacters::decode(r, 7), m);
  EXPECT_EQ(attackOnCharacter(7, 16, 88, Damage{0, true, false, false}, false).damage->damage, 0) << "a miss shows as 0";
  EXPECT_EQ(attackOnMonsters(7, 3, {2}).mobs, std::vector<int8_t>{2});
  EXPECT_EQ(died(0, 400, 240, 5000), (smsg::Died{0, 400, 240, 5000}));
  EXPECT_EQ(revived(88, Life{100, 100, 0, 0, false}, 312, 240), (smsg::OtherRevives{88, 100, 312, 240}));
  // A monster's blow: its damage, spread, no critical.
  EXPECT_EQ(monsterDamage(800), 40);
  EXPECT_EQ(monsterDamage(10), 1);
  Attacker monster;
  monster.damage = monsterDamage(800);
  Target player;
  player.kind = Target::Char;
  player.hp = 100;
  player.defence = 5;
  // The bound of 21 marks the spread draw, answered with the neutral 10; the other draws get 50,
  // neither a miss nor a critical. The plain blow leaves the damage unscaled: 40 - 5 = 35.
  EXPECT_EQ(roll(monster, player, plainBlow(), [](int n) { return n == 21 ? 10 : 50; }).amount, 35);
}

}  // namespace
}  // namespace rs::combat
