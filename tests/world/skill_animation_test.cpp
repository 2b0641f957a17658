// Attacks as they are played (world/SkillAnimation.h, world/FlyText.h): the remaps and the
// variant drawn, the player's start with its refusals and costs, the frames with their
// effects and projectiles, the single hit report, cancel versus normal end, the cool-downs the
// server restarts, the text a hit shows and the death throw.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ui/mFont.h"
#include "world/FlyText.h"
#include "world/SkillAnimation.h"

namespace rs::fight {
namespace {

// A random source that returns `v` clamped into [a, b).
Random fixedRandom(int v) {
  // std::clamp needs its low bound to be no higher than its high one, so an empty range returns a
  // before the clamp is reached. In [0, 3) an offset of 1 gives 1, and an offset of 7 gives 2, the
  // top of the range.
  return [v](int a, int b) { return b <= a ? a : std::clamp(a + v, a, b - 1); };
}

TEST(SkillAnimation, RemapsAndVariants) {
  EXPECT_EQ(chooseAnimation(35, true), (AnimationChoice{106, false, false}));
  EXPECT_EQ(chooseAnimation(35, false), (AnimationChoice{35, false, false}));
  EXPECT_EQ(chooseAnimation(165, false), (AnimationChoice{106, false, false}));
  // 63 and 69 are each reached from two sides, and the flags tell the sources apart: 128 and 134
  // drop by 65 and set the second field, 107 and 113 drop by 44 and set the third.
  EXPECT_EQ(chooseAnimation(128, false), (AnimationChoice{63, true, false}));
  EXPECT_EQ(chooseAnimation(134, false), (AnimationChoice{69, true, false}));
  EXPECT_EQ(chooseAnimation(107, false), (AnimationChoice{63, false, true}));
  EXPECT_EQ(chooseAnimation(113, false), (AnimationChoice{69, false, true}));
  EXPECT_EQ(chooseAnimation(3, true), (AnimationChoice{3, false, false}));

  // Every random value an animation can draw, as the set of variants drawn.
  const auto drawnSet = [](int id, bool transformed) {
    // Each pass builds a source with one fixed offset. Offsets past the end of a range repeat its
    // last value, so 200 of them cover any range of up to 200 values and the set does not depend
    // on chance.
    std::set<int> out;
    for (int v = 0; v < 200; ++v) out.insert(drawnVariant(id, transformed, fixedRandom(v)));
    return out;
  };
  // The draw is weighted: offsets 0 and 1 both land on 14, while 15 and 16 take one offset each.
  // The sets further down would not notice a change in these weights.
  EXPECT_EQ(drawnVariant(14, false, fixedRandom(0)), 14);
  EXPECT_EQ(drawnVariant(14, false, fixedRandom(1)), 14);
  EXPECT_EQ(drawnVariant(14, false, fixedRandom(2)), 15);
  EXPECT_EQ(drawnVariant(14, false, fixedRandom(3)), 16);
  EXPECT_EQ(drawnSet(14, false), (std::set<int>{14, 15, 16}));
  // Variants can lie below the requested animation too: 20 reaches down to 14, and 2 spans 0 to 4.
  EXPECT_EQ(drawnSet(20, false), (std::set<int>{14, 15, 16, 17, 18, 19, 20}));
  EXPECT_EQ(drawnSet(0, false), (std::set<int>{0, 1, 2}));
  EXPECT_EQ(drawnSet(2, false), (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(drawnSet(63, false), (std::set<int>{63, 64, 65}));
  EXPECT_EQ(drawnSet(109, false), (std::set<int>{107, 108, 109, 110, 111}));
  // With the transformed flag these four ignore the random value and give 105 for all 200 offsets.
  for (int id : {28, 31, 34, 164}) EXPECT_EQ(drawnSet(id, true), std::set<int>{105}) << id;
  EXPECT_EQ(drawnSet(30, false), (std::set<int>{28, 29, 30, 31, 32}));
  EXPECT_EQ(drawnSet(40, false), std::set<int>{40});
  // A variant the world has no paint for draws the animation itself.
  EXPECT_EQ(drawnVariant(14, false, fixedRandom(3), [](int id) { return id != 16; }), 14);
  // The predicate rejects 16 alone, so the 15 drawn at offset 2 stands, while the 16 drawn at
  // offset 3 gave way to the requested 14.
  EXPECT_EQ(drawnVariant(14, false, fixedRandom(2), [](int id) { return id != 16; }), 15);
}

// The baseline that the start tests alter: the last use lies 10,000 ms back against a cool-down of
// 500, and 50 ki covers the cost of 10. A test changes a few fields of a copy, so a different
// outcome can be put down to those fields.
StartInput ready() {
  StartInput in;
  in.templateId = 0;
  in.manaUse = 10;
  in.coolDown = 500;
  in.lastTimeUseThisSkill = 0;
  in.now = 10'000;
  in.cHP = in.cHPFull = 100;
  in.cMP = in.cMPFull = 50;
  in.cStamina = 10;
  in.hasMobFocus = true;
  return in;
}

TEST(SkillAnimation, TheStartRefusesInOrderAndThenPays) {
  // A start costs 10 of the 50 ki and one point of stamina, and stamps the skill with the current
  // time, which is what the next cool-down check measures from.
  StartResult r = startAttack(ready());
  EXPECT_EQ(r.outcome, StartResult::Started);
  EXPECT_EQ(r.cMP, 40);
  EXPECT_EQ(r.cStamina, 9);
  EXPECT_EQ(r.lastTimeUseThisSkill, 10'000);
  EXPECT_TRUE(r.animates);
  EXPECT_FALSE(r.notFocusStatus);
  EXPECT_FALSE(r.stopCharge);

  StartInput in = ready();
  // At 10,000 a last use at 9,600 is 400 old, short of 500, while one at 9,500 is exactly 500 old.
  // The limit is therefore inclusive.
  in.lastTimeUseThisSkill = 9'600;
  EXPECT_EQ(startAttack(in).outcome, StartResult::CoolDown);
  in.lastTimeUseThisSkill = 9'500;
  EXPECT_EQ(startAttack(in).outcome, StartResult::Started) << "usable exactly when the cool-down has run";

  in = ready();
  in.manaUseType = 2;
  EXPECT_EQ(startAttack(in).cMP, 1) << "all ki but 1";
  // Taken as a percentage of the full 200, a use of 30 costs 60, more than the 50 left, so the
  // result stops at 0. A flat cost of 30 would have left 20, which is how this case tells the two
  // apart.
  in.manaUseType = 1;
  in.manaUse = 30;
  in.cMPFull = 200;
  in.cMP = 50;
  EXPECT_EQ(startAttack(in).cMP, 0) << "never below 0";

  // The lambdas capture nothing, so they convert to plain function pointers and the table needs no
  // std::function. Each one alters a fresh ready() input, so the refusals cannot mask one another.
  const struct {
    const char* what;
    void (*change)(StartInput&);
  } refusals[] = {
      {"turned to stone", [](StartInput& i) { i.stone = true; }},
      {"an offline map", [](StartInput& i) { i.offlineMap = true; }},
      {"template 9 at a tenth of the HP", [](StartInput& i) { i.templateId = 9, i.cHP = 10; }},
      {"template 23 while held", [](StartInput& i) { i.templateId = 23, i.anyHeld = true; }},
      {"asleep or blind", [](StartInput& i) { i.asleepOrBlind = true; }},
      {"a dart still flying", [](StartInput& i) { i.dartFlying = true; }},
      {"a buff without a character", [](StartInput& i) { i.buffToPlayer = true; }},
  };
  for (const auto& x : refusals) {
    StartInput i = ready();
    i.lastTimeUseThisSkill = i.now;  // a refusal comes before the cool-down
    x.change(i);
    EXPECT_EQ(startAttack(i).outcome, StartResult::Refused) << x.what;
  }
  in = ready();
  // One point above the refused case: with 100 HP in full, 10 is turned down and 11 starts, so the
  // limit of a tenth is itself a refusal.
  in.templateId = 9;
  in.cHP = 11;
  EXPECT_EQ(startAttack(in).outcome, StartResult::Started);
  in = ready();
  in.hasMobFocus = false;
  EXPECT_TRUE(startAttack(in).stopCharge) << "no focus stops a charge";
  // A focus on a dead or dying monster counts as no focus here, although hasMobFocus is true
  // again.
  in.hasMobFocus = true;
  in.mobFocusDeadOrDying = true;
  EXPECT_TRUE(startAttack(in).stopCharge);

  // The skills with their own message.
  const std::map<int, std::pair<std::optional<int>, bool>> own = {
      {6, {0, true}}, {7, {std::nullopt, true}}, {12, {8, true}}, {14, {7, true}}, {19, {9, false}}, {21, {10, false}},
      {13, {6, false}},
  };
  // An empty optional means no status at all, which differs from status 0: template 7 animates
  // with none, template 6 with 0. Templates 13, 19 and 21 give a status but do not animate.
  for (const auto& [templ, want] : own) {
    StartInput i = ready();
    i.templateId = templ;
    r = startAttack(i);
    EXPECT_EQ(r.notFocusStatus, want.first) << templ;
    EXPECT_EQ(r.animates, want.second) << templ;
  }
  in = ready();
  in.templateId = 8;
  r = startAttack(in);
  EXPECT_EQ(r.notFocusStatus, 1);
  EXPECT_EQ(r.isCharge, true);
  // Template 8 is a toggle: the first start answers 1 and turns charging on, and a start while
  // charging answers 3 and turns it off. The result does not write back to the input, so the flag
  // is carried over by hand.
  in.isCharge = true;
  r = startAttack(in);
  EXPECT_EQ(r.notFocusStatus, 3);
  EXPECT_EQ(r.isCharge, false);
  in = ready();
  // As a monkey, template 13 gives up the status 6 checked in the table and asks for a reset of
  // the automatic play instead.
  in.templateId = 13;
  in.isMonkey = true;
  r = startAttack(in);
  EXPECT_FALSE(r.notFocusStatus);
  EXPECT_TRUE(r.resetAuto);
}

TEST(SkillAnimation, ServerCoolDownsRestartTheSkills) {
  std::vector<Skill> skills(3);
  skills[0].skillId = 3, skills[0].coolDown = 1000;
  skills[1].skillId = 4, skills[1].coolDown = 500;
  skills[2].skillId = 5, skills[2].coolDown = 2000, skills[2].lastTimeUseThisSkill = 77;
  // The server sends the time left, and the last use is worked back from it: 400 left of 1,000
  // means the skill was used 600 ago. Id 9 matches no skill and is passed over, and skill 5, which
  // is not in the list, keeps its 77.
  applyCooldowns(skills, smsg::SkillCooldowns{{{3, 400}, {4, 900}, {9, 1}}}, 100'000);
  EXPECT_EQ(skills[0].lastTimeUseThisSkill, 100'000 - 600);
  EXPECT_FALSE(cooledDown(skills[0], 100'399));
  EXPECT_TRUE(cooledDown(skills[0], 100'400));
  EXPECT_EQ(skills[1].lastTimeUseThisSkill, 0) << "more time left than the cool-down: unchanged";
  EXPECT_EQ(skills[2].lastTimeUseThisSkill, 77);
}

// Three frames standing: an effect on frame 0, an arrow and a second effect on frame 1,
// nothing on frame 2. Effects: 1 has two sub-frames, 2 one.
struct Fixture {
  // An effect runs one sub-frame per drawn frame, so effect 1 covers frames 0 and 1 and effect 2
  // covers frame 1 alone. That leaves frame 2 empty, which the drawing test relies on.
  std::vector<EffectCharPaint> efs = {{1, {{3000, 0, 0}, {3001, 2, -1}}}, {2, {{3010, 1, 1}}}};
  SkillPaint paint;
  Fixture() {
    paint.id = 3;
    paint.effectHappenOnMob = 2;
    SkillInfoPaint f0, f1, f2;
    f0.status = 15;
    f0.effS0Id = 1, f0.e0dx = 12, f0.e0dy = -12;
    f1.status = 16;
    f1.effS1Id = 2, f1.e1dx = 5, f1.e1dy = 0;
    f1.arrowId = 1, f1.adx = 20, f1.ady = -12;
    f2.status = 16;
    paint.skillStand = {f0, f1, f2};
    SkillInfoPaint fly;
    fly.status = 21;
    // The arrow number decides the kind of projectile: 102 comes out as a dart of kind 2, while
    // the 1 on the standing frame comes out as an arrow of kind 0.
    fly.arrowId = 102;
    paint.skillfly = {fly};
  }
};

TEST(SkillAnimation, FramesStartTheirEffectsAndProjectilesOnceAndDrawThem) {
  Fixture fx;
  SkillAnimation a;
  a.start(fx.paint, fx.paint, 0);
  SkillAnimation::Situation s;
  s.isPlayer = true;
  s.hasMobFocus = true;
  // update starts what belongs to the current frame and draw moves on to the next one, so the two
  // must alternate. The test follows that rhythm and repeats an update now and then to show that
  // it changes nothing.
  SkillAnimation::Step st = a.update(s, fx.efs);
  EXPECT_EQ(st.end, SkillAnimation::Step::Running);
  EXPECT_EQ(st.effectsStarted, (std::array<int, 3>{1, 0, 0}));
  EXPECT_FALSE(st.projectile);
  EXPECT_FALSE(st.hit);
  // A second update before the frame is drawn starts nothing again.
  EXPECT_EQ(a.update(s, fx.efs).effectsStarted, (std::array<int, 3>{}));
  auto d = a.draw(100, 200, 1);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->status, 15);
  // Facing right, the frame's offset and the sub-frame's offset are added to the character's
  // position: 100 + 12 + 0 = 112 and 200 - 12 + 0 = 188.
  EXPECT_EQ(d->sprites, (std::vector<SkillAnimation::Sprite>{{3000, 112, 188, false}}));

  st = a.update(s, fx.efs);
  EXPECT_EQ(st.effectsStarted, (std::array<int, 3>{0, 2, 0}));
  EXPECT_EQ(st.projectile, (Projectile{false, 0, 20, -12}));
  EXPECT_FALSE(a.update(s, fx.efs).projectile) << "one arrow per frame";
  d = a.draw(100, 200, -1);  // facing left: mirrored, offsets the other way
  EXPECT_EQ(d->status, 16);
  // Effect 1 is on its second sub-frame but keeps the offset of frame 0, where it started. Facing
  // left flips only the x offsets: 100 - 12 - 2 = 86 for the first sprite and 100 - 5 - 1 = 94 for
  // the second.
  EXPECT_EQ(d->sprites, (std::vector<SkillAnimation::Sprite>{{3001, 100 - 12 - 2, 188 - 1, true}, {3010, 94, 201, true}}));

  st = a.update(s, fx.efs);
  EXPECT_TRUE(st.hit) << "the last frame hits the focused monster";
  EXPECT_FALSE(a.update(s, fx.efs).hit) << "once";
  d = a.draw(100, 200, 1);
  EXPECT_TRUE(d->sprites.empty()) << "both effects ran out";
  EXPECT_FALSE(a.draw(100, 200, 1)) << "all frames drawn";

  // The end waits for the arrow.
  s.projectileFlying = true;
  EXPECT_EQ(a.update(s, fx.efs).end, SkillAnimation::Step::Running);
  s.projectileFlying = false;
  // Ended is reported by one update; the next one finds nothing running and says Idle, so work
  // tied to the end of an attack is not repeated.
  EXPECT_EQ(a.update(s, fx.efs).end, SkillAnimation::Step::Ended);
  EXPECT_FALSE(a.running());
  EXPECT_EQ(a.update(s, fx.efs).end, SkillAnimation::Step::Idle);

  // The flying form starts a dart of kind 2.
  a.start(fx.paint, fx.paint, 1);
  EXPECT_EQ(a.update(s, fx.efs).projectile, (Projectile{true, 2, 0, 0}));
}

TEST(SkillAnimation, TheHitIsReportedOnceAndOnlyWhereTheRulesAllow) {
  Fixture fx;
  // Cut down to one plain frame, the first update is already on the last frame, and no effect or
  // arrow interferes with the hit.
  fx.paint.skillStand.resize(1);
  fx.paint.skillStand[0] = {};
  // A new animation per call gives each situation an unused hit report; a shared one would answer
  // false after the first hit.
  const auto hitOnLastFrame = [&](SkillAnimation::Situation s) {
    SkillAnimation a;
    a.start(fx.paint, fx.paint, 0);
    return a.update(s, fx.efs).hit;
  };
  SkillAnimation::Situation player;
  player.isPlayer = true;
  player.hasCharFocus = true;
  EXPECT_FALSE(hitOnLastFrame(player)) << "a character the rules do not allow";
  player.charFocusHittable = true;
  EXPECT_TRUE(hitOnLastFrame(player));
  player.projectileFlying = true;
  EXPECT_FALSE(hitOnLastFrame(player)) << "the projectile reports the hit when it ends";
  SkillAnimation::Situation other;
  other.hasCharFocus = true;
  EXPECT_TRUE(hitOnLastFrame(other)) << "another character's attack always shows its hit";
  EXPECT_FALSE(hitOnLastFrame({})) << "no focus, no hit";

  // Whichever of the frame, the arrow or the dart claims it first reports; the others do not.
  SkillAnimation a;
  a.start(fx.paint, fx.paint, 0);
  EXPECT_TRUE(a.claimHitReport());
  EXPECT_FALSE(a.claimHitReport());
  a.start(fx.paint, fx.paint, 0);
  EXPECT_TRUE(a.claimHitReport()) << "a new attack reports again";
}

TEST(SkillAnimation, CancelClearsAtOnceAndTheOutsideViewSkips) {
  Fixture fx;
  SkillAnimation a;
  a.start(fx.paint, fx.paint, 0);
  SkillAnimation::Situation s;
  s.hasMobFocus = true;
  a.update(s, fx.efs);
  a.draw(0, 0, 1);
  // One frame has been played, so the cancel arrives in mid-attack, and despite the focused
  // monster it brings no hit.
  s.cancel = true;
  const SkillAnimation::Step st = a.update(s, fx.efs);
  EXPECT_EQ(st.end, SkillAnimation::Step::Cancelled);
  EXPECT_FALSE(st.hit);
  EXPECT_FALSE(a.running());
  // Thrown back or dead: nothing at all, not even a cancel.
  a.start(fx.paint, fx.paint, 0);
  // The cancel flag is still set, so Idle proves that being thrown or dead is looked at first. The
  // attack stays loaded until skipOutsideView clears it.
  s.thrownOrDead = true;
  EXPECT_EQ(a.update(s, fx.efs).end, SkillAnimation::Step::Idle);
  EXPECT_TRUE(a.running());
  EXPECT_TRUE(a.skipOutsideView());
  EXPECT_FALSE(a.running());
  fx.paint.id = 75;
  a.start(fx.paint, fx.paint, 0);
  EXPECT_FALSE(a.skipOutsideView());
  EXPECT_TRUE(a.running()) << "animations 70-83 play on outside the view";
  // The view of 800 x 480 at (100, 50), give or take 60 pixels.
  EXPECT_TRUE(inView(40, 50, 100, 50, 800, 480, 60));
  // Both bounds are inclusive: 100 + 800 + 60 = 960 and 50 + 480 + 60 = 590 are still inside,
  // while 39 and 591 lie one pixel out.
  EXPECT_TRUE(inView(960, 590, 100, 50, 800, 480, 60));
  EXPECT_FALSE(inView(39, 200, 100, 50, 800, 480, 60));
  EXPECT_FALSE(inView(500, 591, 100, 50, 800, 480, 60));
}

TEST(SkillAnimation, AHeldLastFrameStaysUntilItsTimeAndTheServersAnimationsClaimNothing) {
  SkillPaint p;
  p.skillStand.resize(2);
  p.skillStand[1].status = 7;
  SkillAnimation a;
  a.start(p, p, 0);
  // Set after start, since a start drops any earlier hold, as the second attack below shows.
  a.holdLastFrame(500);
  SkillAnimation::Situation s;
  // This draw uses up frame 0, so the loop sees the second frame, recognised by its status 7.
  ASSERT_TRUE(a.draw(0, 0, 1, 0));
  for (int64_t t : {0, 100, 499}) {
    const auto d = a.draw(0, 0, 1, t);
    ASSERT_TRUE(d) << t;
    EXPECT_EQ(d->status, 7);
    EXPECT_EQ(a.update(s, {}).end, SkillAnimation::Step::Running) << t;
  }
  // At 500 the frame is still drawn once more, but the hold is over and the next update ends the
  // attack.
  ASSERT_TRUE(a.draw(0, 0, 1, 500));
  EXPECT_EQ(a.update(s, {}).end, SkillAnimation::Step::Ended);
  // The next attack holds nothing.
  a.start(p, p, 0);
  a.draw(0, 0, 1, 0);
  a.draw(0, 0, 1, 0);
  EXPECT_EQ(a.update(s, {}).end, SkillAnimation::Step::Ended);

  a.start(p, p, 0);
  // Must follow start, which makes the claims available again; showOnly then takes both away for
  // this run.
  a.showOnly();
  EXPECT_FALSE(a.claimHitReport());
  EXPECT_FALSE(a.claimHitEffect());
}

TEST(SkillAnimation, ItsVictimsShowTheHitOncePerAttack) {
  SkillPaint p;
  p.skillStand.resize(2);
  SkillAnimation a;
  a.start(p, p, 0);
  EXPECT_TRUE(a.claimHitEffect());
  EXPECT_FALSE(a.claimHitEffect()) << "the frame's hit and the projectile's landing show one";
  // Clearing leaves no claim behind: a late projectile of a cleared attack shows no effect until
  // another start.
  a.clear();
  EXPECT_FALSE(a.claimHitEffect());
  a.start(p, p, 0);
  EXPECT_TRUE(a.claimHitEffect()) << "the next attack shows its own";
}

TEST(SkillAnimation, DartsStartUpOrDownTowardsASteepTarget) {
  // The x is 20 pixels ahead in all four cases, to either side. The y is 190 when level; a steep
  // target shifts it by 3 towards itself, or by 20 in the case with the last argument true.
  EXPECT_EQ(dartStart(100, 200, 1, 30, -10, 300, 200, false), (std::array<int, 2>{120, 190})) << "far across: straight";
  EXPECT_EQ(dartStart(100, 200, -1, 30, -10, 0, 150, false), (std::array<int, 2>{80, 187}));
  EXPECT_EQ(dartStart(100, 200, 1, 30, -10, 110, 150, true), (std::array<int, 2>{120, 170}));
  EXPECT_EQ(dartStart(100, 200, 1, 30, -10, 110, 230, false), (std::array<int, 2>{120, 193})) << "below: down";
}

TEST(SkillAnimation, AHitShowsItsText) {
  InjuryInput in;
  in.cHP = 100, in.cMP = 20;
  in.hpShow = 30, in.mpShow = 25;
  in.cx = 50, in.cy = 200, in.ch = 40;
  // Losses are taken off and floored at 0: 100 - 30 leaves 70 HP, and 25 off 20 leaves no ki. The
  // text starts at the top of the character, 200 - 40 = 160.
  Injury j = doInjure(in, "Hụt");
  EXPECT_EQ(j.cHP, 70);
  EXPECT_EQ(j.cMP, 0);
  EXPECT_TRUE(j.hurt);
  ASSERT_TRUE(j.text);
  EXPECT_EQ(j.text->text, "-30");
  EXPECT_EQ(j.text->color, mFont::RED);
  EXPECT_EQ(j.text->y, 160);
  EXPECT_EQ(j.text->vy, -2);
  in.isCrit = true;
  EXPECT_EQ(doInjure(in, "Hụt").text->color, mFont::FATAL);
  // isCrit is still set here, so these checks also show that a hit of 0 takes the colour of a miss
  // and not that of a critical one.
  in.hpShow = 0;
  in.isPlayer = true;
  j = doInjure(in, "Hụt");
  EXPECT_FALSE(j.hurt);
  EXPECT_EQ(j.text->text, "Hụt");
  EXPECT_EQ(j.text->color, mFont::MISS_ME);
  in.isPlayer = false;
  EXPECT_EQ(doInjure(in, "Hụt").text->color, mFont::MISS);
  in.hpShow = 500;
  in.cTypePk = 4;
  j = doInjure(in, "Hụt");
  EXPECT_EQ(j.cHP, 0);
  EXPECT_FALSE(j.text) << "mode 4 shows no text for a character's hit";
  in.fromMob = true;
  EXPECT_TRUE(doInjure(in, "Hụt").text) << "but does for a monster's";

  FlyTexts texts;
  texts.add(*doInjure(in, "Hụt").text);
  // Stops one update short of the full life: the text has moved up 2 pixels per update and is
  // still listed, and the next update removes it.
  for (int i = 0; i < FlyText::kLife - 1; ++i) texts.update();
  ASSERT_EQ(texts.texts.size(), 1u);
  EXPECT_EQ(texts.texts[0].y, 160 - 2 * (FlyText::kLife - 1));
  texts.update();
  EXPECT_TRUE(texts.texts.empty());
}

TEST(SkillAnimation, TheDeathThrowRisesThenLandsOnTheSpot) {
  // Thrown from x 0 to x 100. The first step covers a quarter of the way and rises 9, upwards
  // being negative y.
  DeadFly f{0, 100, 0, 0, 0};
  f.step();
  EXPECT_EQ(f.cy, -9);
  EXPECT_EQ(f.cx, 25);
  int frames = 1;
  int prevCy = f.cy;
  // The limit of 100 keeps a throw that does not land from hanging the test. Up to frame 7 the
  // rise shrinks by one a frame, 8, 7, 6 down to 3, which puts the figure 42 pixels up.
  while (!f.landed && frames < 100) {
    f.step();
    ++frames;
    if (frames <= 7) {
      EXPECT_EQ(prevCy - f.cy, 9 - (frames - 1)) << frames;
    }
    prevCy = f.cy;
  }
  ASSERT_TRUE(f.landed);
  EXPECT_EQ(f.cx, 100);
  EXPECT_EQ(f.cy, 0);
  EXPECT_GT(frames, 7);
}

}  // namespace
}  // namespace rs::fight
