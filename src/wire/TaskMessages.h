// The player's current task: in full (40), its next step (41) and the progress of the step
// (43). Layouts and the encode/decode convention: wire/ServerMessage.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/ServerMessage.h"

namespace rs::smsg {

// 40: int16 taskId; int8 index (the current step); UTF name; UTF detail; int8 n steps, each
// UTF sub-name, int8 kind, int16 map, UTF content; int16 count; n × int16 counts.
struct TaskInFull {
  static constexpr Cmd kCommand = Cmd::Task;
  struct Step {
    std::string subName;
    int8_t kind = 0;
    int16_t map = -1;
    std::string content;
    int16_t count = 0;  // what the step asks for (-1: nothing to count)
    bool operator==(const Step&) const = default;
  };
  int16_t taskId = 0;
  int8_t index = 0;
  std::string name, detail;
  std::vector<Step> steps;
  int16_t count = 0;  // progress of the current step
  std::vector<int8_t> encode() const;
  static TaskInFull decode(myReader& r);
  bool operator==(const TaskInFull&) const = default;
};

// 41: no payload: the task goes on to its next step.
struct NextTaskStep {
  static constexpr Cmd kCommand = Cmd::NextTaskStep;
  std::vector<int8_t> encode() const { return {}; }
  static NextTaskStep decode(myReader&) { return {}; }
  bool operator==(const NextTaskStep&) const = default;
};

// 43: int16 count, the progress of the current step.
struct TaskProgress {
  static constexpr Cmd kCommand = Cmd::TaskProgress;
  int16_t count = 0;
  std::vector<int8_t> encode() const;
  static TaskProgress decode(myReader& r);
  bool operator==(const TaskProgress&) const = default;
};

}  // namespace rs::smsg
