// The task line every character walks, defined once in a table (TaskLine.cpp): each task is a
// list of steps, each step waits for one kind of event. A character's progress (task, step,
// count) is kept with its other state in the database; advance() is pure, so the line can be
// checked event by event.
//
// The client learns the line through 40 (the task in full), 41 (the next step) and 43 (the
// count of the current step).
#pragma once

#include <cstdint>

#include "wire/PlayMessages.h"

namespace rs::world::task {

// What a player did that a step may be waiting for.
enum class Event : uint8_t {
  TalkAtHome,  // chose to talk to an NPC on a home map
  TalkAway,    // chose to talk to an NPC elsewhere
  EnterAway,   // arrived on a map that is no home
  EnterHome,   // arrived on a home map
  Kill,        // killed a monster
};

struct Progress {
  int16_t task = 0;
  int8_t step = 0;
  int16_t count = 0;  // of the current step, for a step that counts
  bool operator==(const Progress&) const = default;
};

// What an event did to the progress, and what the client is told.
enum class Outcome : uint8_t {
  None,      // nothing: the step waits for something else
  Counted,   // the count rose (43)
  NextStep,  // the next step of the same task (41)
  NextTask,  // a new task (40 in full)
};

Outcome advance(Progress& p, Event e);
// The task as 40 shows it, at the progress given. A progress the line does not have (an old
// or damaged row) is shown, and treated, as the last task's last step.
smsg::TaskInfo infoOf(const Progress& p);
// The progress clamped into the line.
Progress clamp(Progress p);
// Reward in gold for finishing the step the progress stands on (before advancing): 0 for none.
int32_t rewardOf(const Progress& p);
// From this task on the client lets the player pick another skill.
inline constexpr int16_t kSkillsFree = smsg::kSkillsFromTask;

}  // namespace rs::world::task
