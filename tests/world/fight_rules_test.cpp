// The fighting rules (world/FightRules.h): whom the player may attack, the skill checks in
// their order, the standing distances with the ground test, and what the fire key does with
// each kind of focus.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "world/FightRules.h"

namespace rs::fight {
namespace {

// Mode and flag default to 0, so a call names only what matters for its case, and `fighter(1)` is
// a player with no mode and no flag. State, position and the duel and kill ids keep the defaults
// of FighterView until a test sets them on its copy.
FighterView fighter(int32_t id, int8_t pk = 0, int8_t flag = 0) {
  FighterView f;
  f.id = id;
  f.cTypePk = pk;
  f.cFlag = flag;
  return f;
}

TEST(FightRules, WhoMayAttackWhom) {
  const SkillView attack{.type = 1}, buff{.type = 2}, special{.type = 4};
  // The skill is a pointer because "no skill selected" is itself a case, while the fighters are
  // held by value so that each row has its own copy. `what` is printed when a row fails, since the
  // loop would otherwise not tell which one it was.
  struct Row {
    const char* what;
    FighterView me, other;
    const SkillView* skill;
    int map;
    bool want;
  };
  // Mode 5 alone would allow the attack, as the row "the other in mode 5" shows, so a refusal here
  // can come only from the state.
  FighterView dead = fighter(2, 5);
  dead.state = kStateDead;
  // Flag 3 meets flag 5 in its row, a pair that may fight, which leaves the thrown state as the
  // one reason to refuse.
  FighterView thrown = fighter(2, 0, 3);
  thrown.state = kStateThrown;
  // The duel row runs on map 22, which isLang accepts: a duel holds on a safe map, whereas the
  // killCharId rows are refused on maps 22 and 72.
  FighterView duel = fighter(1);
  duel.testCharId = 2;
  // killCharId counts in both directions. `killer` has it on the player's side, `victimOf` on the
  // other's side, and neither has a flag or mode that would allow the fight by itself.
  FighterView killer = fighter(1);
  killer.killCharId = 2;
  FighterView victimOf = fighter(2);
  victimOf.killCharId = 1;
  const Row rows[] = {
      {"different flags", fighter(1, 0, 3), fighter(2, 0, 5), &attack, 5, true},
      {"equal flags", fighter(1, 0, 3), fighter(2, 0, 3), &attack, 5, false},
      {"one without a flag", fighter(1, 0, 3), fighter(2), &attack, 5, false},
      {"no flags at all", fighter(1), fighter(2), &attack, 5, false},
      {"flag 8 against any flag", fighter(1, 0, 8), fighter(2, 0, 8), &attack, 5, true},
      {"any flag against flag 8", fighter(1, 0, 2), fighter(2, 0, 8), &attack, 5, true},
      {"flag 8 against none", fighter(1, 0, 8), fighter(2), &attack, 5, false},
      {"both in mode 3", fighter(1, 3), fighter(2, 3), &attack, 5, true},
      {"both in mode 1", fighter(1, 1), fighter(2, 1), &attack, 5, true},
      {"both in mode 4", fighter(1, 4), fighter(2, 4), &attack, 5, true},
      {"modes 1 and 3", fighter(1, 1), fighter(2, 3), &attack, 5, false},
      {"the player in mode 5", fighter(1, 5), fighter(2), &attack, 5, true},
      {"the other in mode 5", fighter(1), fighter(2, 5), &attack, 5, true},
      {"mode 5 but dead", fighter(1, 5), dead, &attack, 5, false},
      {"different flags but thrown back", fighter(1, 0, 5), thrown, &attack, 5, false},
      {"a buff selected", fighter(1, 5), fighter(2, 5), &buff, 5, false},
      {"a special skill selected", fighter(1, 5), fighter(2, 5), &special, 5, false},
      {"no skill selected", fighter(1, 5), fighter(2), nullptr, 5, true},
      {"the duel partner", duel, fighter(2), &attack, 22, true},
      {"the last victim, outside a safe map", killer, fighter(2), &attack, 5, true},
      {"the last victim, on a safe map", killer, fighter(2), &attack, 22, false},
      {"the last killer, outside a safe map", fighter(1), victimOf, &attack, 0, true},
      {"the last killer, on a safe map", fighter(1), victimOf, &attack, 72, false},
  };
  for (const Row& r : rows) EXPECT_EQ(isMeCanAttackOtherPlayer(r.me, &r.other, r.skill, r.map), r.want) << r.what;
  // The null target stands outside the table because each row passes the address of its own
  // `other`, which is never null.
  EXPECT_FALSE(isMeCanAttackOtherPlayer(fighter(1, 5), nullptr, &attack, 5));
  for (int map : {1, 10, 17, 22, 27, 32, 38, 43, 48, 72}) EXPECT_TRUE(isLang(map)) << map;
  // 21, 42 and 73 lie directly beside the listed maps 22, 43 and 72, so a range test in place of
  // the exact ids would show up here.
  for (int map : {0, 2, 21, 42, 73}) EXPECT_FALSE(isLang(map)) << map;
}

TEST(FightRules, WhichMonstersMayBeAttacked) {
  const SkillView attack{.type = 1};
  const MobView plain{.mobId = 3};
  const MobView summoned{.mobId = 7, .isMobMe = true};
  const MobView own{.mobId = 1, .isMobMe = true, .isOwnMobMe = true};
  // All three owners have id 7, the mobId of `summoned`, and differ only in mode and flag. The
  // results below therefore depend on whether the player could fight that owner.
  const FighterView peaceful = fighter(7), flagged = fighter(7, 0, 5), wild = fighter(7, 5);
  EXPECT_TRUE(isMeCanAttackMob(fighter(1), &plain, nullptr, &attack, 5));
  EXPECT_FALSE(isMeCanAttackMob(fighter(1), nullptr, nullptr, &attack, 5));
  EXPECT_FALSE(isMeCanAttackMob(fighter(1, 3), &plain, nullptr, &attack, 5)) << "mode 3: summoned monsters only";
  EXPECT_FALSE(isMeCanAttackMob(fighter(1, 4), &plain, nullptr, &attack, 5));
  EXPECT_TRUE(isMeCanAttackMob(fighter(1, 5), &plain, nullptr, &attack, 5)) << "mode 5 attacks everything";
  EXPECT_FALSE(isMeCanAttackMob(fighter(1), &own, nullptr, &attack, 5)) << "never the player's own";
  // A summoned monster's owner decides.
  EXPECT_FALSE(isMeCanAttackMob(fighter(1), &summoned, &peaceful, &attack, 5));
  // Flags 3 and 5 differ, so the owner may be fought and so may its monster. The peaceful owner
  // above gives the opposite answer for the same monster.
  EXPECT_TRUE(isMeCanAttackMob(fighter(1, 0, 3), &summoned, &flagged, &attack, 5));
  EXPECT_TRUE(isMeCanAttackMob(fighter(1), &summoned, &wild, &attack, 5));
  // Mode 3 refuses the plain monster above but not this one, because its owner is in mode 5.
  EXPECT_TRUE(isMeCanAttackMob(fighter(1, 3), &summoned, &wild, &attack, 5));
}

TEST(FightRules, SkillChecksInTheirOrderAndTheKiSpent) {
  // The three cost kinds: type 0 takes manaUse as it is, type 1 takes it as a percentage of the
  // full ki (25 percent of 200 is 50), and type 2 leaves 1 whatever manaUse says.
  const SkillView fixed{.manaUseType = 0, .maxPoint = 3, .point = 1, .manaUse = 10};
  const SkillView percent{.manaUseType = 1, .maxPoint = 3, .point = 1, .manaUse = 25};
  const SkillView allBut1{.manaUseType = 2, .maxPoint = 3, .point = 1, .manaUse = 5};
  SkillView unlearned = fixed;
  unlearned.point = 0;
  // Copied from `unlearned`, so point is 0 in both, and only maxPoint decides whether that counts
  // as not learned.
  SkillView noLevels = unlearned;
  noLevels.maxPoint = 0;
  EXPECT_EQ(checkSkillValid(&fixed, 10, 100), SkillCheck::Ok);
  EXPECT_EQ(checkSkillValid(&fixed, 9, 100), SkillCheck::NotEnoughMp);
  EXPECT_EQ(checkSkillValid(&percent, 50, 200), SkillCheck::Ok);
  EXPECT_EQ(checkSkillValid(&percent, 49, 200), SkillCheck::NotEnoughMp);
  EXPECT_EQ(checkSkillValid(&unlearned, 100, 100), SkillCheck::SkillFail);
  // Both checks would fail here, with 0 ki against a cost of 10 and point 0, so the result shows
  // which comes first. With 100 ki the same skill gives SkillFail.
  EXPECT_EQ(checkSkillValid(&unlearned, 0, 100), SkillCheck::NotEnoughMp) << "the ki is checked first";
  EXPECT_EQ(checkSkillValid(&noLevels, 100, 100), SkillCheck::Ok) << "a skill without levels needs no learning";
  EXPECT_EQ(checkSkillValid(nullptr, 100, 100), SkillCheck::SkillFail);

  EXPECT_EQ(kiAfterUse(fixed, 30, 100), 20);
  // 4 - 10 would be -6, which is held at 0.
  EXPECT_EQ(kiAfterUse(fixed, 4, 100), 0) << "never below 0";
  EXPECT_EQ(kiAfterUse(percent, 100, 200), 50);
  EXPECT_EQ(kiAfterUse(allBut1, 87, 100), 1) << "all ki but 1";
}

TEST(FightRules, ASkillLevelAndItsTemplateMakeTheView) {
  // The level supplies point and manaUse, the template supplies the id, the cost type and
  // maxPoint. The ki check needs values from both, so running it on the view proves that they were
  // joined correctly.
  Skill s;
  s.point = 2, s.manaUse = 12, s.dx = 160, s.dy = 80;
  SkillTemplate t;
  t.id = 1, t.type = 1, t.manaUseType = 1, t.maxPoint = 3;
  const SkillView v = viewOf(s, t);
  EXPECT_EQ(v.templateId, 1);
  EXPECT_EQ(v.manaUseType, 1);
  EXPECT_EQ(v.point, 2);
  EXPECT_EQ(v.manaUse, 12);
  EXPECT_EQ(checkSkillValid(&v, 6, 50), SkillCheck::Ok) << "12 percent of 50 is 6";
  EXPECT_EQ(checkSkillValid(&v, 5, 50), SkillCheck::NotEnoughMp);
}

TEST(FightRules, StandingDistances) {
  // Arguments are the reach, whether the target is a monster, and whether it is a big boss. The
  // distance goes from 20 to 60 above a reach of 100 for monsters, but already above 60 for
  // characters. A big boss adds 30, so 20 becomes 50 and 60 becomes 90.
  EXPECT_EQ(standDistance(40, true, false), 20);
  EXPECT_EQ(standDistance(100, true, false), 20);
  EXPECT_EQ(standDistance(101, true, false), 60);
  EXPECT_EQ(standDistance(40, true, true), 50);
  EXPECT_EQ(standDistance(160, true, true), 90);
  EXPECT_EQ(standDistance(60, false, false), 20);
  EXPECT_EQ(standDistance(61, false, true), 60) << "no big-boss bonus against characters";
  // Closer than 10 pixels, the first position moves 10 away from the other, measured from where it
  // stands: 100 against 91 gives 110, not 101. Equal positions move right, and a gap of exactly 10
  // is left alone.
  EXPECT_EQ(keepApart(100, 100), 110);
  EXPECT_EQ(keepApart(100, 91), 110);
  EXPECT_EQ(keepApart(100, 109), 90);
  EXPECT_EQ(keepApart(100, 110), 100);
}

// A flat floor at y 240 from x 0 to 299: a ledge at x 300. A ceiling cell at (x 50, y 200).
bool floorTiles(int x, int y, int flags) {
  // The floor's top is 3 pixels below the default cy of 237 in Fire, and it has no cells from x
  // 300 on. The ledge case relies on that end.
  if (flags == kFlagGround) return y >= 240 && y < 264 && x >= 0 && x < 300;
  if (flags == kFlagCeiling) return x >= 48 && x < 72 && y >= 192 && y < 216;
  return false;
}

// A decision input that attacks as it stands, so each test changes just what it is about.
// `in.skill` points at the member `skill`, which lets later changes to `f.skill` reach the
// decision. A copied Fire would still point at the skill of the object it was copied from.
struct Fire {
  // Point 1 of 3 and a cost of 1 pass the skill check with the 100 ki set below. A reach of 40
  // gives a standing distance of 20.
  SkillView skill{.templateId = 0, .type = 1, .maxPoint = 3, .point = 1, .manaUse = 1, .dx = 40, .dy = 40};
  FireInput in;
  Fire(int cx, int cy = 237) {
    in.me = fighter(1);
    in.me.cx = cx;
    in.me.cy = cy;
    in.skill = &skill;
    in.cMP = in.cMPFull = 100;
    in.mapId = 5;
    in.cmx = 0;
    in.tiles = floorTiles;
    // The highest value a draw can give makes random stops exact: the walk to a character then
    // ends 39 pixels short of it.
    in.random = [](int n) { return n - 1; };
  }
  // `in.mob` keeps the address after the call, so a temporary monster serves only for the
  // statement it is passed in.
  Decision at(const MobView& m) {
    in.mob = &m;
    return isAttack(in);
  }
};

TEST(FightRules, AMeleeStrikeStepsToItsDistanceWhereTheGroundGoesOn) {
  const MobView mob{.mobId = 0, .x = 150, .y = 237};
  {
    // The reach of 40 asks for a distance of 20, and the player is on the left, so 150 - 20 = 130,
    // facing right.
    Fire f(145);  // 5 pixels left of the monster
    const Decision d = f.at(mob);
    EXPECT_EQ(d.kind, Decision::Attack);
    EXPECT_EQ(d.placeX, 130);
    EXPECT_TRUE(d.reportMove);
    EXPECT_EQ(d.cdir, 1);
    EXPECT_TRUE(d.setAutoPlay);
    EXPECT_FALSE(d.shadow);
  }
  {
    Fire f(155);  // right of it: stays on its side
    const Decision d = f.at(mob);
    EXPECT_EQ(d.placeX, 170);
    EXPECT_EQ(d.cdir, -1);
  }
  {
    // The big-boss bonus makes the distance 20 + 30 = 50, hence 150 - 50 = 100.
    MobView boss = mob;
    boss.isBigBoss = true;
    Fire f(145);
    EXPECT_EQ(f.at(boss).placeX, 100);
  }
  {
    const MobView atLedge{.mobId = 0, .x = 290, .y = 237};
    // 290 + 20 = 310 has no floor, which ends before x 300. The strike still happens, only without
    // the step and its move report.
    Fire f(295);  // 20 to the right would be past the ledge
    const Decision d = f.at(atLedge);
    EXPECT_EQ(d.kind, Decision::Attack);
    EXPECT_FALSE(d.placeX);
    EXPECT_FALSE(d.reportMove);
  }
  {
    const MobView atLedge{.mobId = 0, .x = 290, .y = 160};
    // At y 160 the player is far above the floor at 240, so the missing ground at 310 no longer
    // holds back the step.
    Fire f(295, 160);  // in the air the step is always taken
    f.skill.dy = 100;
    EXPECT_EQ(f.at(atLedge).placeX, 310);
  }
  {
    // 25 pixels away lies between the distance of 20 and the reach of 40.
    Fire f(125);  // in reach, farther than the distance: no step
    const Decision d = f.at(mob);
    EXPECT_EQ(d.kind, Decision::Attack);
    EXPECT_FALSE(d.placeX);
  }
  {
    Fire f(145);
    // 160 is over the monster limit of 100, so the distance becomes 60 and the step goes to 150 -
    // 60 = 90.
    f.skill.dx = 160;  // a long skill keeps 60 and leaves an after-image from close by
    const Decision d = f.at(mob);
    EXPECT_EQ(d.placeX, 90);
    EXPECT_TRUE(d.shadow);
  }
}

TEST(FightRules, OutOfReachThePlayerWalksUpAndFiresOnArrival) {
  const MobView mob{.mobId = 0, .x = 200, .y = 237};
  // The walk ends inside the reach, at 200 - (40 - 20) = 180. For the big boss 40 - 50 is -10,
  // which puts the goal at 210, on the monster's far side.
  Fire f(130);  // 70 away, reach 40: 30 out of reach
  Decision d = f.at(mob);
  EXPECT_EQ(d.kind, Decision::Walk);
  EXPECT_EQ(d.x, 180) << "reach - 20 from it";
  EXPECT_EQ(d.y, 237);
  EXPECT_TRUE(d.clearKeys);
  MobView boss = mob;
  boss.isBigBoss = true;
  EXPECT_EQ(f.at(boss).x, 210) << "reach - 50 from a big boss: past its middle, into its body";
  MobView above = mob;
  above.x = 150;
  above.y = 150;  // in horizontal reach, too high
  // 20 pixels across is within reach, but 87 up is more than the dy of 40. The goal is then the
  // monster's own position, with no distance kept.
  d = Fire(130).at(above);
  EXPECT_EQ(d.kind, Decision::Walk);
  EXPECT_EQ(d.x, 150);
  EXPECT_EQ(d.y, 150);
}

// Most blocks start from the player at 145 and the monster at 150, a pair that attacks, and change
// one input. A different result is thus due to that input.
TEST(FightRules, WhatKeepsTheFireKeyFromAttackingAMonster) {
  const MobView mob{.mobId = 0, .x = 150, .y = 237};
  {
    Fire f(145);
    f.skill.type = 4;  // special: turn and select
    const Decision d = f.at(mob);
    EXPECT_EQ(d.kind, Decision::SelectSpecial);
    EXPECT_EQ(d.cdir, 1);
  }
  {
    MobView dying = mob;
    dying.status = 1;
    EXPECT_EQ(Fire(145).at(dying).kind, Decision::Nothing);
  }
  {
    Fire f(145);
    // The player is 2 pixels from the view's left edge, while the monster is 5 pixels away from
    // the player.
    f.in.cmx = 143;  // the monster is farther than the view's left edge
    EXPECT_EQ(f.at(mob).kind, Decision::Nothing);
  }
  {
    Fire f(145);
    // Unlike the other refusals here, this one carries its reason in `refused` and also stops the
    // automatic attack.
    f.in.cMP = 0;
    const Decision d = f.at(mob);
    EXPECT_EQ(d.kind, Decision::Nothing);
    EXPECT_EQ(d.refused, SkillCheck::NotEnoughMp);
    EXPECT_TRUE(d.resetAuto);
  }
  {
    Fire f(145);
    // fireKey handles this type before the target decision, giving UseAlone when the focus can be
    // attacked.
    f.skill.type = 3;  // used alone: not through the target decision
    EXPECT_EQ(f.at(mob).kind, Decision::Nothing);
  }
  {
    Fire f(145);
    f.in.animationRunning = true;
    EXPECT_EQ(f.at(mob).kind, Decision::Nothing);
  }
  {
    Fire f(145);
    f.in.blocked = true;
    EXPECT_EQ(f.at(mob).kind, Decision::Nothing);
  }
  {
    MobView gone = mob;
    gone.isBigBoss = true;
    gone.status = 4;
    EXPECT_EQ(Fire(145).at(gone).kind, Decision::DropFocus);
  }
  {
    // A ceiling between the player and a monster above it blocks, before anything else.
    const MobView high{.mobId = 0, .x = 60, .y = 150};
    // The ceiling cell spans x 48 to 71 and y 192 to 215, between the player at y 237 and the
    // monster at y 150. A dy of 100 covers the 87 pixels, so height is not the cause. The second
    // player at x 100 is outside the cell and attacks from the same height.
    Fire f(60);
    f.skill.dy = 100;
    const Decision d = f.at(high);
    EXPECT_EQ(d.kind, Decision::Nothing);
    EXPECT_TRUE(d.cancelAttack);
    Fire clear(100);
    clear.skill.dy = 100;
    EXPECT_EQ(clear.at(MobView{.mobId = 0, .x = 100, .y = 150}).kind, Decision::Attack);
  }
  {
    // A flying monster far above goes first to its height.
    const MobView bird{.mobId = 0, .x = 150, .y = 180, .templateType = 4};
    Fire f(140);
    // 80 covers the 57 pixels of height and 10 across is in reach, so an ordinary monster there
    // would be struck. The goal's x is one pixel from the player, not the monster's 150.
    f.skill.dy = 80;
    const Decision d = f.at(bird);
    EXPECT_EQ(d.kind, Decision::Walk);
    EXPECT_EQ(d.x, 141);
    EXPECT_EQ(d.y, 180);
  }
  {
    Fire f(145);
    // With template 0 the same positions give a step to 130.
    f.skill.templateId = 20;  // strikes at once, no step
    const Decision d = f.at(mob);
    EXPECT_EQ(d.kind, Decision::Attack);
    EXPECT_FALSE(d.placeX);
  }
}

TEST(FightRules, NpcsAreWalkedUpToAndTalkedToOnce) {
  const NpcView npc{.templateId = 5, .cx = 200, .cy = 237};
  std::set<int> stops;
  for (int pick = 0; pick < 20; ++pick) {
    Fire f(130);  // 70 away
    f.in.npc = &npc;
    // The bound is ignored and the pick returned as it is, so the loop feeds in 0 to 19. The stops
    // then run from 20 to 39 pixels short of the NPC.
    f.in.random = [pick](int) { return pick; };
    const Decision d = isAttack(f.in);
    ASSERT_EQ(d.kind, Decision::Walk);
    stops.insert(200 - d.x);
  }
  EXPECT_EQ(*stops.begin(), 20);
  EXPECT_EQ(*stops.rbegin(), 39);
  // 50 pixels away is near enough to talk, where 70 above still led to a walk.
  Fire near(150);
  near.in.npc = &npc;
  EXPECT_EQ(isAttack(near.in).kind, Decision::OpenNpcMenu);
  near.in.tMenuDelay = 50;
  EXPECT_EQ(isAttack(near.in).kind, Decision::Nothing) << "not again while the menu delay runs";
  const NpcView guide{.templateId = 4, .cx = 160, .cy = 237};
  near.in.tMenuDelay = 0;
  near.in.npc = &guide;
  near.in.taskId = 0;
  // Only taskIndex changes between the two calls, so the silence ends between 3 and 4 while taskId
  // is 0.
  near.in.taskIndex = 3;
  EXPECT_EQ(isAttack(near.in).kind, Decision::Nothing) << "the guide is silent early in the first task";
  near.in.taskIndex = 4;
  EXPECT_EQ(isAttack(near.in).kind, Decision::OpenNpcMenu);
  const NpcView above{.templateId = 5, .cx = 160, .cy = 150};
  near.in.npc = &above;
  // The player is placed 40 above the NPC's cy of 150.
  EXPECT_EQ(isAttack(near.in).placeY, 110);
}

// One Fire is used throughout and `in.character` points at `other`, so every change stays in force
// for the steps after it. Moving or adding a step changes what the later ones test.
TEST(FightRules, CharactersAreMenuedOrFoughtByTheRules) {
  FighterView other = fighter(2, 0, 5);
  other.cx = 170;
  other.cy = 237;
  Fire f(150);
  f.in.character = &other;
  EXPECT_EQ(isAttack(f.in).kind, Decision::PlayerMenu) << "the player has no flag";
  other.cx = 260;
  Decision d = isAttack(f.in);
  EXPECT_EQ(d.kind, Decision::Walk);
  // A character that may not be fought is approached like an NPC, to 20 plus the draw of 19.
  EXPECT_EQ(d.x, 260 - 39);
  // Flags 3 and 5 differ, which turns the same walk into an attack approach: 260 - (40 - 20) =
  // 240.
  f.in.me.cFlag = 3;  // now they may fight
  d = isAttack(f.in);
  EXPECT_EQ(d.kind, Decision::Walk);
  EXPECT_EQ(d.x, 240) << "reach - 20 from it";
  other.cx = 155;
  d = isAttack(f.in);
  EXPECT_EQ(d.kind, Decision::Attack);
  EXPECT_EQ(d.placeX, 135);
  EXPECT_EQ(d.cdir, 1);
  // One above the character limit of 60, so the distance is 60 and 155 - 60 = 95.
  f.skill.dx = 61;
  EXPECT_EQ(isAttack(f.in).placeX, 95) << "60 for a reach of 61";
  // A buff skill goes to its check whatever the focus.
  f.skill.type = 2;
  // Without a flag the character could not be attacked, yet the buff still goes through, with the
  // ki check as its remaining hurdle.
  f.in.me.cFlag = 0;
  EXPECT_EQ(isAttack(f.in).kind, Decision::Attack);
  f.in.cMP = 0;
  EXPECT_EQ(isAttack(f.in).refused, SkillCheck::NotEnoughMp);
}

TEST(FightRules, ItemsArePickedUp) {
  Fire f(150);
  f.in.item = true;
  EXPECT_EQ(isAttack(f.in).kind, Decision::PickItem);
  f.skill.templateId = 6;
  f.in.animationRunning = true;  // the pick-up skill picks up even during an animation
  EXPECT_EQ(isAttack(f.in).kind, Decision::PickItem);
  f.in.item = false;
  EXPECT_EQ(isAttack(f.in).kind, Decision::Nothing) << "no focus at all";
}

// The same input is changed step by step. `lastSkillTemplate` tells whether the key belongs to the
// skill already selected, and -1 means that none is.
TEST(FightRules, SkillKeysSelectFirstAndFireOnTheSecondPress) {
  SelectInput in;
  in.taskId = 2;
  in.skill = {.templateId = 1, .type = 1};
  in.lastSkillTemplate = 0;
  in.focusToAttack = true;
  Selection s = selectSkill(in);
  EXPECT_TRUE(s.select);
  EXPECT_TRUE(s.sendSelect);
  EXPECT_TRUE(s.resetAuto);
  EXPECT_FALSE(s.fire) << "another skill's key only switches";
  in.lastSkillTemplate = 1;
  s = selectSkill(in);
  EXPECT_FALSE(s.sendSelect);
  EXPECT_TRUE(s.fire) << "the same key again fires";
  in.focusToAttack = false;
  EXPECT_FALSE(selectSkill(in).fire);
  in.lastSkillTemplate = -1;
  in.focusToAttack = true;
  s = selectSkill(in);
  EXPECT_TRUE(s.sendSelect && s.fire) << "a first selection is sent and fires";
  // `lastSkillTemplate` is still -1, the case that fired just above, so the missing character
  // focus is what stops it.
  in.skill.type = 2;  // a buff without a character focus stops after selecting
  EXPECT_FALSE(selectSkill(in).fire);
  in.hasCharFocus = true;
  EXPECT_TRUE(selectSkill(in).fire);
  in.skill.type = 3;
  s = selectSkill(in);
  EXPECT_TRUE(s.useAlone);
  EXPECT_FALSE(s.fire);
  in.skill.type = 4;
  // The key matches the last skill, which for an attack skill means no new select message. The
  // special skill sends it all the same, as checked below.
  in.lastSkillTemplate = 1;
  s = selectSkill(in);
  // Without an aim the attack goes out with -1, -1. The extra parentheses keep the comma from
  // splitting the macro's arguments.
  EXPECT_EQ(s.sendNewAttack, (std::pair{-1, -1}));
  in.aim = std::pair{300, 240};
  s = selectSkill(in);
  EXPECT_EQ(s.sendNewAttack, (std::pair{300, 240}));
  EXPECT_TRUE(s.sendSelect && s.resetAuto);
  for (int task : {0, 1}) {
    in.taskId = task;
    EXPECT_TRUE(selectSkill(in).ignored) << "task " << task;
  }
  // Tasks 0 and 1 ignore every key, so the task is put back to leave `busy` as the only reason.
  in.taskId = 2;
  in.busy = true;
  EXPECT_TRUE(selectSkill(in).ignored);
}

// fireKey runs first and either settles the press or answers TargetDecision, which hands over to
// isAttack. afterTargetDecision then picks how the blow starts. `form` is 0 on the ground and 1 in
// the air.
TEST(FightRules, TheFireKeyBeforeAndAfterTheTargetDecision) {
  SkillView alone{.templateId = 2, .type = 3}, punch{.templateId = 0, .type = 1}, charge{.templateId = 10, .type = 1},
      buff{.templateId = 1, .type = 2};
  FireKeyInput in;
  in.skill = &alone;
  in.focusToAttack = true;
  in.onGround = true;
  FireAction a = fireKey(in);
  EXPECT_EQ(a.kind, FireAction::UseAlone);
  EXPECT_EQ(a.form, 0);
  EXPECT_TRUE(a.stopMoving);
  in.onGround = false;
  EXPECT_EQ(fireKey(in).form, 1);
  in.valid = SkillCheck::NotEnoughMp;
  EXPECT_EQ(fireKey(in).kind, FireAction::Nothing);
  EXPECT_EQ(fireKey(in).refused, SkillCheck::NotEnoughMp);
  in.valid = SkillCheck::Ok;
  in.focusToAttack = false;
  EXPECT_EQ(fireKey(in).kind, FireAction::TargetDecision) << "alone without an attackable focus";
  in.dead = true;
  EXPECT_EQ(fireKey(in).kind, FireAction::Nothing);
  // Cleared so that the next Nothing comes from the NPC focus on map 51 and not from the dead
  // player.
  in.dead = false;
  in.mapId = 51;
  in.npcFocus = true;
  EXPECT_EQ(fireKey(in).kind, FireAction::Nothing);

  // A fresh input, because the first one still carries the map and the NPC focus.
  FireKeyInput after;
  after.skill = &punch;
  after.onGround = true;
  a = afterTargetDecision(after);
  EXPECT_EQ(a.kind, FireAction::StartAttack);
  EXPECT_EQ(a.form, 0);
  EXPECT_TRUE(a.delayFall);
  after.onGround = false;
  a = afterTargetDecision(after);
  EXPECT_EQ(a.form, 1);
  EXPECT_FALSE(a.delayFall);
  after.skill = &charge;
  after.focusToAttack = true;
  EXPECT_EQ(afterTargetDecision(after).kind, FireAction::Charge);
  after.valid = SkillCheck::NotEnoughMp;
  EXPECT_EQ(afterTargetDecision(after).kind, FireAction::StopCharge);
  // `valid` is still NotEnoughMp, but `chargeAfter` turns the StopCharge into a normal start.
  after.chargeAfter = true;
  EXPECT_EQ(afterTargetDecision(after).kind, FireAction::StartAttack);
  after.skill = &buff;
  EXPECT_TRUE(afterTargetDecision(after).resetAuto);
}

TEST(FightRules, TheChargeSkillsChargeStandingOrFlyingUnlessFrozenOrCoolingDown) {
  // The row that is both frozen and not cooled down expects ResetAuto, so the frozen check comes
  // before the cool-down. Skill 10 charges standing, 11 flying.
  const struct {
    int templateId;
    bool frozen, plane, cooled;
    ChargeStart out;
  } rows[] = {
      {10, false, false, true, ChargeStart::Stand}, {11, false, false, true, ChargeStart::Fly},
      {10, true, false, true, ChargeStart::ResetAuto}, {11, false, true, true, ChargeStart::ResetAuto},
      {10, true, false, false, ChargeStart::ResetAuto}, {10, false, false, false, ChargeStart::CoolDown},
  };
  for (const auto& r : rows)
    EXPECT_EQ(sendUseChargeSkill({r.templateId, r.frozen, r.plane, r.cooled}), r.out)
        << r.templateId << r.frozen << r.plane << r.cooled;
  EXPECT_TRUE(isChargeSkill(10) && isChargeSkill(11));
  EXPECT_FALSE(isChargeSkill(14)) << "its charge is the server's (status 7)";
}

TEST(FightRules, ASkillUsedAloneOrAChargeHandsTheSelectionBeforeItBack) {
  SkillView alone, charge, attack;
  alone.type = 3;
  charge.type = 1;
  charge.templateId = 10;
  attack.type = 1;
  EXPECT_TRUE(handsBackSelection(alone));
  // Wider than isChargeSkill, which refuses 14: that skill hands the selection back too.
  for (int t : {8, 10, 11, 14}) {
    charge.templateId = t;
    EXPECT_TRUE(handsBackSelection(charge)) << t;
  }
  EXPECT_FALSE(handsBackSelection(attack));

  Skill a, b, c;
  a.skillId = 1;
  b.skillId = 2;
  c.skillId = 3;
  PreviousSkill p;
  // The arguments are the skill selected before, whether that one hands the selection back, and
  // whether the new one does. A skill is saved only when an ordinary one gives way to one that
  // hands back.
  p.selected(std::nullopt, false, true);
  EXPECT_FALSE(p.saved()) << "nothing was selected before";
  p.selected(a, false, true);
  ASSERT_TRUE(p.saved());
  EXPECT_EQ(p.saved()->skillId, 1);
  // `b` itself hands back, so saving it would lose `a`, the selection to return to.
  p.selected(b, true, true);
  EXPECT_EQ(p.saved()->skillId, 1) << "a chain of them keeps the first one's";
  // take() empties the store as it returns, so the selection cannot be restored twice.
  EXPECT_EQ(p.take()->skillId, 1);
  EXPECT_FALSE(p.take()) << "taken once";
  // Saved anew so that the next call has something to forget.
  p.selected(a, false, true);
  p.selected(b, true, false);
  EXPECT_FALSE(p.saved()) << "a new choice of another skill forgets it";
  p.selected(c, false, false);
  EXPECT_FALSE(p.saved());
}

}  // namespace
}  // namespace rs::fight
