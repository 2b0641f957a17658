// The effect a blow shows on its victims (world/HitEffects.h): whom a hit names, which effect
// they get, one per victim, played sub-frame by sub-frame over a victim that may move or go.
#include <gtest/gtest.h>

#include <map>

#include "world/HitEffects.h"

namespace rs::fight {
namespace {

// Effect 1 has three sub-frames, effect 2 one, effect 3 none.
std::vector<EffectCharPaint> table() {
  return {EffectCharPaint{1, {{3010, 0, 0}, {3011, 2, -1}, {3012, 4, -2}}}, EffectCharPaint{2, {{3020, 0, 0}}},
          EffectCharPaint{3, {}}};
}

TEST(HitEffects, WhomAHitNamesAndWhichEffectTheyGet) {
  const Victim mob{Victim::Monster, 3}, own{Victim::Summoned, 0}, foe{Victim::Character, 1042};
  EXPECT_EQ(playerVictim(1042, mob), foe) << "a focused character comes first";
  EXPECT_EQ(playerVictim(std::nullopt, mob), mob);
  EXPECT_EQ(playerVictim(std::nullopt, own), own);
  EXPECT_EQ(playerVictim(std::nullopt, std::nullopt), std::nullopt);
  const std::vector<int> mobs{3, 4};
  const std::vector<int32_t> chars{1042};
  EXPECT_EQ(otherVictims(mobs, {}), (std::vector<Victim>{mob, {Victim::Monster, 4}}));
  EXPECT_EQ(otherVictims({}, chars), std::vector<Victim>{foe});

  SkillPaint drawn, dart;
  drawn.effectHappenOnMob = 2;
  dart.effectHappenOnMob = 9;
  EXPECT_EQ(hitEffectId(nullptr, &drawn), 2);
  EXPECT_EQ(hitEffectId(&dart, &drawn), 9) << "a dart's hit shows its own animation's effect";
  EXPECT_EQ(hitEffectId(nullptr, nullptr), 0);
}

TEST(HitEffects, EachVictimShowsItsEffectToTheLastSubFrameFollowingItAndGone) {
  const auto efs = table();
  const Victim mob{Victim::Monster, 0}, foe{Victim::Character, 7};
  std::map<int32_t, std::array<int, 2>> where{{0, {100, 200}}, {7, {300, 180}}};
  const HitEffects::Locate at = [&](const Victim& v) -> std::optional<std::array<int, 2>> {
    const auto it = where.find(v.id);
    if (it == where.end()) return std::nullopt;
    return it->second;
  };

  HitEffects fx;
  fx.add(mob, 1, efs);
  fx.add(foe, 2, efs);
  EXPECT_EQ(fx.draw(at, efs), (std::vector<HitEffects::Sprite>{{3010, 100, 200}, {3020, 300, 180}}));
  EXPECT_EQ(fx.size(), 1u) << "the one-sub-frame effect has ended";
  where[0] = {130, 190};  // the monster moves: its effect goes with it
  EXPECT_EQ(fx.draw(at, efs), (std::vector<HitEffects::Sprite>{{3011, 132, 189}}));
  EXPECT_EQ(fx.draw(at, efs), (std::vector<HitEffects::Sprite>{{3012, 134, 188}}));
  EXPECT_TRUE(fx.empty());
  EXPECT_TRUE(fx.draw(at, efs).empty());

  // One effect per victim: a second hit restarts it.
  fx.add(mob, 1, efs);
  fx.draw(at, efs);
  fx.add(mob, 1, efs);
  EXPECT_EQ(fx.size(), 1u);
  EXPECT_EQ(fx.draw(at, efs).front().idImg, 3010);

  // A victim that leaves the map ends its effect at once.
  where.erase(0);
  EXPECT_TRUE(fx.draw(at, efs).empty());
  EXPECT_TRUE(fx.empty());

  // Ids the table does not hold, and an effect without sub-frames, show nothing.
  for (int id : {0, -1, 3, 4, 80}) fx.add(foe, id, efs);
  EXPECT_TRUE(fx.empty());
  // A table replaced meanwhile ends what it no longer holds.
  fx.add(foe, 1, efs);
  EXPECT_TRUE(fx.draw(at, std::vector<EffectCharPaint>{}).empty());
  EXPECT_TRUE(fx.empty());

  // Bounded: the victims past the limit wait for the next hit.
  for (int32_t i = 0; i < 100; ++i) fx.add({Victim::Character, i}, 1, efs);
  EXPECT_EQ(fx.size(), HitEffects::kMax);
  fx.clear();
  EXPECT_TRUE(fx.empty());
}

}  // namespace
}  // namespace rs::fight
