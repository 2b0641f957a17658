// The player's bars and skill bar: how the bars run down, how a cool-down shades its slot,
// a refused use flashing the slot that was refused, taps on the slots, and the layout beside
// the play screen's other controls at every size the game is played at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "screens/Layout.h"
#include "ui/CanvasState.h"
#include "world/Char.h"
#include "world/Hud.h"
#include "world/PlayInfo.h"
#include "world/TouchPad.h"
#include "world/ZoneDialog.h"
#include "../support/MadeInstance.h"
#include "../support/TempDataDir.h"

namespace rs {
namespace {

TEST(Hud, BarsRunTowardsTheValueAndTheShadeFollowsTheCoolDown) {
  const struct {
    int64_t shown, value, next;
  } steps[] = {
      {-1, 70, 70},    // nothing shown yet: the value at once
      {100, 60, 90},   // a quarter of the way down
      {100, 99, 99},   // at least a point, never past it
      {60, 100, 70},   // and up again
      {100, 100, 100},
  };
  for (const auto& s : steps) EXPECT_EQ(Hud::ease(s.shown, s.value), s.next) << s.shown << " -> " << s.value;

  Skill k;
  k.coolDown = 1000;
  k.lastTimeUseThisSkill = 5000;
  const struct {
    int64_t now;
    int shade;
  } shades[] = {{5000, 24}, {5500, 12}, {5999, 1}, {6000, 0}, {9000, 0}, {4000, 24}};  // a clock set back: full
  for (const auto& s : shades) EXPECT_EQ(Hud::coolDownShade(k, s.now, 24), s.shade) << s.now;
  k.coolDown = 0;
  EXPECT_EQ(Hud::coolDownShade(k, 5000, 24), 0);

  EXPECT_EQ(Hud::filled(0, 100, 136), 0);
  EXPECT_EQ(Hud::filled(1, 1000, 136), 1);  // a little life left still shows
  EXPECT_EQ(Hud::filled(50, 100, 136), 68);
  EXPECT_EQ(Hud::filled(150, 100, 136), 136);
  EXPECT_EQ(Hud::filled(50, 0, 136), 0);
}

class HudTest : public test::DataDirTest {
 protected:
  HudTest() : DataDirTest("rs-hud") {}
  void SetUp() override {
    DataDirTest::SetUp();
    Char& me = Char::myCharz();
    me.vSkill.assign(3, Skill{});
    for (int i = 0; i < 3; ++i) me.vSkill[static_cast<size_t>(i)].skillId = static_cast<int16_t>(10 * i);
    me.myskill = me.vSkill[1];
    Hud::S() = {};
  }

  test::MadeInstance instance_{0};
  InstanceScope scope_{instance_};
};

TEST_F(HudTest, ARefusedUseFlashesItsSlotForAWhile) {
  Char& me = Char::myCharz();
  me.myskill->paintCanNotUseSkill = true;
  Hud::update();
  EXPECT_FALSE(me.myskill->paintCanNotUseSkill);
  EXPECT_EQ(Hud::S().refused[1], Hud::kRefusedFrames);
  EXPECT_EQ(Hud::S().refused[0], 0);
  for (int i = 0; i < Hud::kRefusedFrames; ++i) Hud::update();
  EXPECT_EQ(Hud::S().refused[1], 0);
}

TEST_F(HudTest, ATapOnASlotTakesTheTapAndOneBesideTheBarDoesNot) {
  CanvasState::setSize(800, 480);
  CanvasState::Statics& c = CanvasState::S();
  const auto tapAt = [&](int x, int y) {
    c.px = x;
    c.py = y;
    c.isPointerJustRelease = c.isPointerClick = true;
    return Hud::tap();
  };
  const Hud::Box s = Hud::slot(4, c.w, c.h);  // an empty slot takes the tap too: it is no map
  EXPECT_TRUE(tapAt(s.x + 1, s.y + s.h - 1));
  EXPECT_FALSE(c.isPointerJustRelease);
  EXPECT_FALSE(tapAt(s.x + s.w + 1, s.y));
  EXPECT_FALSE(tapAt(s.x, s.y - 1));
}

TEST_F(HudTest, TheBarsAndSlotsCoverNoOtherControlAtEverySize) {
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{720, 320}, {800, 480}, {1024, 600}, {1920, 1080}}) {
    CanvasState::setSize(w, h);
    Layout laid;
    const auto add = [&](const std::string& what, int x, int y, int bw, int bh) { laid.push_back({what, x, y, bw, bh, ""}); };
    const Hud::Box b = Hud::bars(w, h);
    add("bars", b.x, b.y, b.w, b.h);
    for (int i = 0; i < Hud::kSlots; ++i) {
      const Hud::Box s = Hud::slot(i, w, h);
      add("slot " + std::to_string(i), s.x, s.y, s.w, s.h);
    }
    for (int i = 0; i < 3; ++i) {
      int x, y, bw, bh;
      TouchPad::box(i, x, y, bw, bh);
      add("pad " + std::to_string(i), x, y, bw, bh);
    }
    int x, y, bw, bh;
    ZoneDialog::button(x, y, bw, bh);
    add("zone", x, y, bw, bh);
    add("task", 4, PlayInfo::taskY(), 160, 24);
    const int lineW = std::min(w - 20, 360);  // the information lines
    add("info", (w - lineW) / 2, 4, lineW, 36);
    std::string all;
    for (const auto& f : layoutFaults(laid, w, h)) all += "\n  " + f;
    EXPECT_TRUE(all.empty()) << w << "x" << h << ":" << all;
  }
}

}  // namespace
}  // namespace rs
