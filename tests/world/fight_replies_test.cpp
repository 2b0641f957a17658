// The server's fighting messages as the client plays them (world/FightReplies.h): each status
// of a skill without a target for the player and for another character, the freezing
// animations, whom an attacker faces, and when the hunted player changes zone.
#include <gtest/gtest.h>

#include <vector>

#include "world/FightReplies.h"

namespace rs::fight {
namespace {

using S = smsg::UntargetedSkill;
using P = UntargetedPlan;

S message(int8_t status, int16_t animation = 5, int16_t value = 0) {
  S m;
  m.status = status;
  m.animationId = animation;
  m.value = value;
  return m;
}

TEST(FightReplies, SkillsWithoutATargetForThePlayerAndForOthers) {
  const struct {
    int8_t status;
    P::Kind player, other;
  } rows[] = {
      {S::kFreeze, P::RestoreSkill, P::Play},     {S::kChargeStart, P::Nothing, P::StartCharge},
      {S::kChargeEnd, P::EndCharge, P::EndCharge}, {S::kChargeTimed, P::ChargeClock, P::UseCharge},
      {S::kChargeStop, P::StopCharge, P::StopCharge}, {S::kPlay, P::PlayUnchecked, P::PlayUnchecked},
      {S::kChargeTimedSound, P::ChargeClock, P::UseCharge}, {S::kPlayOther, P::Nothing, P::PlayUnchecked},
      {S::kNewPaint, P::NewPaint, P::NewPaint},   {S::kAreaPaint, P::AreaPaint, P::AreaPaint},
      {S::kHide, P::Hide, P::Hide},               {S::kShow, P::Show, P::Show},
      {2, P::Nothing, P::Nothing},                {99, P::Nothing, P::Nothing},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(planUntargeted(message(r.status), true, false, 0).kind, r.player) << int(r.status);
    EXPECT_EQ(planUntargeted(message(r.status), false, false, 0).kind, r.other) << int(r.status);
  }
  // Another character plays status 0 flying in the air, and its fall waits.
  P p = planUntargeted(message(S::kFreeze), false, true, 0);
  EXPECT_EQ(p.form, 1);
  EXPECT_EQ(p.delayFall, 20);
  EXPECT_EQ(planUntargeted(message(S::kFreeze), false, false, 0).form, 0);
  // Only animations 42-48 freeze.
  for (int16_t a : {41, 42, 45, 48, 49})
    EXPECT_EQ(planUntargeted(message(S::kFreeze, a), true, false, 0).freeze, a >= 42 && a <= 48) << a;
  // The charge clocks: the player's timed charge counts 1000 less; another's charge flies
  // for class 1 only, and always with status 7.
  EXPECT_EQ(planUntargeted(message(S::kChargeTimed, 5, 3000), true, false, 0).seconds, 2000);
  p = planUntargeted(message(S::kChargeTimed, 5, 3000), false, false, 1);
  EXPECT_EQ(p.seconds, 3000);
  EXPECT_TRUE(p.flying);
  EXPECT_TRUE(p.afterCharge) << "status 4: the animation's skill fires once charged";
  EXPECT_FALSE(planUntargeted(message(S::kChargeTimed, 5, 3000), false, false, 0).flying);
  p = planUntargeted(message(S::kChargeTimedSound, 5, 700), false, false, 0);
  EXPECT_TRUE(p.flying && p.sound);
  EXPECT_FALSE(p.afterCharge);
  EXPECT_EQ(p.seconds, 700);
  EXPECT_EQ(planUntargeted(message(S::kChargeTimedSound, 5, 700), true, false, 0).seconds, 700);
  EXPECT_TRUE(planUntargeted(message(S::kPlay), false, false, 0).sound);
  EXPECT_FALSE(planUntargeted(message(S::kPlay), true, false, 0).sound);
}

TEST(FightReplies, TheNewerAnimationsPlayAsThisClientDefinesThem) {
  S m = message(S::kNewPaint);
  m.fly = 1;
  m.dir = -1;
  m.timeGong = 800;
  NewPaintPlan n = planNewPaint(m);
  EXPECT_TRUE(n.flying);
  EXPECT_EQ(n.dir, -1);
  EXPECT_EQ(n.holdMs, 800);
  m.fly = 0;
  m.dir = 0;
  m.timeGong = -5;
  n = planNewPaint(m);
  EXPECT_FALSE(n.flying);
  EXPECT_EQ(n.dir, std::nullopt) << "a direction other than 1 or -1 keeps the facing";
  EXPECT_EQ(n.holdMs, 0);

  S a = message(S::kAreaPaint);
  a.x = 300;
  a.y = 240;
  a.timeDame = 1500;
  a.rangeDame = 60;
  a.points = {{0, 2}, {1, 1042}, {5, -7}};
  AreaPlan ar = planArea(a, 200, 10'000);
  EXPECT_EQ(ar.mark.x, 300);
  EXPECT_EQ(ar.mark.y, 240);
  EXPECT_EQ(ar.mark.range, 60);
  EXPECT_EQ(ar.mark.until, 11'500);
  EXPECT_EQ(ar.dir, 1);
  EXPECT_EQ(ar.victims, (std::vector<Victim>{{Victim::Monster, 2}, {Victim::Character, 1042}, {Victim::Character, -7}}));
  EXPECT_EQ(planArea(a, 400, 0).dir, -1);
  // Ranges and times beyond sense are held to what a view can show.
  a.rangeDame = 30'000;
  a.timeDame = -1;
  ar = planArea(a, 0, 5);
  EXPECT_EQ(ar.mark.range, kMaxAreaRange);
  EXPECT_EQ(ar.mark.until, 5);
  a.rangeDame = -3;
  EXPECT_EQ(planArea(a, 0, 0).mark.range, 0);
}

TEST(FightReplies, FacingAndFleeing) {
  const std::vector<int> xs = {300, 50};
  EXPECT_EQ(faceTargets(100, xs), -1) << "the last target decides";
  EXPECT_EQ(faceTargets(50, xs), 1) << "at its x: right";
  EXPECT_EQ(faceTargets(100, {}), std::nullopt);
  EXPECT_TRUE(fleeZone(true, true, true, false));
  EXPECT_FALSE(fleeZone(true, true, true, true)) << "a zone change is pending";
  EXPECT_FALSE(fleeZone(true, true, false, false));
  EXPECT_FALSE(fleeZone(true, false, true, false));
  EXPECT_FALSE(fleeZone(false, true, true, false));
}

}  // namespace
}  // namespace rs::fight
