// The freeze and charge clocks (world/FightClocks.h) on an injected time: the freeze counts
// whole seconds and ends by itself, the charge fills over its milliseconds and ends.
#include <gtest/gtest.h>

#include "world/FightClocks.h"

namespace rs::fight {
namespace {

TEST(FightClocks, AFreezeCountsItsSecondsDownAndEndsByItself) {
  FreezeClock f;
  EXPECT_FALSE(f.tick(5'000)) << "off: nothing to end";
  f.start(3, 10'000);
  EXPECT_TRUE(f.on);
  EXPECT_FALSE(f.tick(10'999));
  EXPECT_EQ(f.seconds, 3);
  EXPECT_FALSE(f.tick(11'000));
  EXPECT_EQ(f.seconds, 2);
  EXPECT_FALSE(f.tick(12'500));
  EXPECT_EQ(f.seconds, 1);
  EXPECT_EQ(f.last, 12'000) << "the half second left over counts towards the next";
  EXPECT_TRUE(f.tick(13'000));
  EXPECT_FALSE(f.on);
  EXPECT_FALSE(f.tick(14'000)) << "it ends once";

  // Updates far apart count every second that passed.
  f.start(5, 0);
  EXPECT_TRUE(f.tick(60'000));
  // A clock put back starts the count again rather than stalling it.
  f.start(2, 10'000);
  EXPECT_FALSE(f.tick(4'000));
  EXPECT_FALSE(f.tick(5'000));
  EXPECT_TRUE(f.tick(6'000));
  // No seconds, or fewer than none: it holds to the next second.
  for (int s : {0, -3}) {
    f.start(s, 0);
    EXPECT_FALSE(f.tick(999)) << s;
    EXPECT_TRUE(f.tick(1'000)) << s;
  }
}

TEST(FightClocks, AChargeFillsOverItsTimeAndEnds) {
  ChargeClock c;
  EXPECT_FALSE(c.tick(0));
  c.start(2'000, 1'000);
  EXPECT_EQ(c.permille(1'000), 0);
  EXPECT_EQ(c.permille(2'000), 500);
  EXPECT_EQ(c.permille(900), 0) << "before its start: empty";
  EXPECT_FALSE(c.tick(2'999));
  EXPECT_TRUE(c.tick(3'000));
  EXPECT_FALSE(c.on);
  EXPECT_EQ(c.permille(9'000), 1000);
  // A charge of no time (the player's value of 1000 or less) is over at once.
  c.start(-500, 0);
  EXPECT_EQ(c.permille(0), 1000);
  EXPECT_TRUE(c.tick(0));
  c.start(1'000, 0);
  c.stop();
  EXPECT_FALSE(c.on);
  EXPECT_FALSE(c.tick(5'000));
}

}  // namespace
}  // namespace rs::fight
