// The task line event by event: which event each step waits for, the counting step, the
// steps and tasks it leads through and what the client is told of each (41 for a step, 40
// in full for a count or a new task); progress the line does not have is clamped into it.
#include <gtest/gtest.h>

#include "TaskLine.h"

namespace rs::world::task {
namespace {

TEST(TaskLine, EventsLeadFromTheIntroductionToTheTaskWhereSkillsAreFree) {
  using E = Event;
  using O = Outcome;
  const struct {
    Event e;
    Outcome want;
    Progress after;
  } rows[] = {
      {E::Kill, O::None, {0, 0, 0}},        // nothing counts kills yet
      {E::EnterAway, O::None, {0, 0, 0}},   // out before talking: the talk comes first
      {E::TalkAway, O::None, {0, 0, 0}},    // the NPC at home, not elsewhere
      {E::TalkAtHome, O::NextStep, {0, 1, 0}},
      {E::EnterHome, O::None, {0, 1, 0}},
      {E::EnterAway, O::NextTask, {1, 0, 0}},
      {E::TalkAtHome, O::None, {1, 0, 0}},
      {E::Kill, O::Counted, {1, 0, 1}},
      {E::EnterHome, O::None, {1, 0, 1}},
      {E::Kill, O::Counted, {1, 0, 2}},
      {E::Kill, O::NextStep, {1, 1, 0}},
      {E::Kill, O::None, {1, 1, 0}},        // enough
      {E::TalkAway, O::None, {1, 1, 0}},
      {E::TalkAtHome, O::NextTask, {2, 0, 0}},
      {E::Kill, O::None, {2, 0, 0}},        // the last step stays open
      {E::TalkAtHome, O::None, {2, 0, 0}},
  };
  Progress p;
  int i = 0;
  for (const auto& r : rows) {
    EXPECT_EQ(advance(p, r.e), r.want) << "row " << i;
    EXPECT_EQ(p, r.after) << "row " << i;
    ++i;
  }
  EXPECT_GE(p.task, kSkillsFree);
}

TEST(TaskLine, TheTaskAsShownCarriesItsStepsAndTheCountOfTheCountingStep) {
  const smsg::TaskInfo intro = infoOf({});
  EXPECT_EQ(intro.taskId, 0);
  EXPECT_EQ(intro.name, "Làm quen");
  ASSERT_EQ(intro.steps.size(), 2u);
  EXPECT_EQ(intro.counts, (std::vector<int16_t>{-1, -1})) << "nothing to count";
  EXPECT_EQ(intro.steps[0].content[0], '#') << "the guide speaks the first step";

  const smsg::TaskInfo training = infoOf({1, 0, 2});
  EXPECT_EQ(training.taskId, 1);
  EXPECT_EQ(training.index, 0);
  EXPECT_EQ(training.count, 2);
  EXPECT_EQ(training.counts, (std::vector<int16_t>{3, -1})) << "the kills wanted";
  EXPECT_EQ(infoOf({1, 1, 0}).count, 0);

  EXPECT_GT(rewardOf({0, 0, 0}), 0) << "the first talk is paid";
  EXPECT_EQ(rewardOf({0, 1, 0}), 0);
}

TEST(TaskLine, ProgressTheLineDoesNotHaveIsClampedIntoIt) {
  const Progress last = clamp({99, 0, 0});
  EXPECT_EQ(last.task, 2);
  EXPECT_EQ(last.step, 0);
  EXPECT_EQ(clamp({-1, 0, 0}), last);
  EXPECT_EQ(clamp({0, 7, 0}), (Progress{0, 1, 0})) << "a step beyond the task: its last";
  EXPECT_EQ(clamp({1, 0, 500}), (Progress{1, 0, 2})) << "a count at most one short of done";
  EXPECT_EQ(clamp({1, 0, -4}), (Progress{1, 0, 0}));
  EXPECT_EQ(clamp({0, 0, 5}), (Progress{0, 0, 0})) << "a step that counts nothing";
  Progress odd{1, 0, 500};
  EXPECT_EQ(advance(odd, Event::Kill), Outcome::NextStep) << "a damaged count finishes, never overflows";
}

}  // namespace
}  // namespace rs::world::task
