// What the play screen shows beside the map: the map change that begins (-22), the
// information lines (-25 and 94) and the player's current task (40 in full, 41 the next
// step, 43 the progress of the step), and the zones of the map the player may change to
// (29). Layouts and the encode/decode convention:
// wire/ServerMessage.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/ServerMessage.h"

namespace rs::smsg {

// -22, a map change begins: no bytes.
struct MapChangeBegins {
  static constexpr Cmd kCommand = Cmd::MapChangeBegins;
  std::vector<int8_t> encode() const { return {}; }
  static MapChangeBegins decode(myReader&) { return {}; }
  bool operator==(const MapChangeBegins&) const = default;
};

// -25 (94 carries the same): UTF text, one information line.
struct InfoLine {
  static constexpr Cmd kCommand = Cmd::InfoLine;
  std::string text;
  std::vector<int8_t> encode() const;
  static InfoLine decode(myReader& r);
  bool operator==(const InfoLine&) const = default;
};

// The client lets the player choose skills from this task on; the server's task line opens
// them there.
inline constexpr int16_t kSkillsFromTask = 2;

// 40, the current task in full: int16 taskId, int8 index, UTF name, UTF detail, int8 n
// steps, per step (UTF sub-name, int8 task kind, int16 map, UTF content), int16 count,
// n × int16 counts.
struct TaskInfo {
  static constexpr Cmd kCommand = Cmd::Task;
  struct Step {
    std::string subName;
    int8_t task = 0;
    int16_t map = 0;
    std::string content;
    bool operator==(const Step&) const = default;
  };
  int16_t taskId = 0;
  int8_t index = 0;
  std::string name, detail;
  std::vector<Step> steps;
  int16_t count = 0;
  std::vector<int16_t> counts;  // one per step
  std::vector<int8_t> encode() const;
  static TaskInfo decode(myReader& r);
  bool operator==(const TaskInfo&) const = default;
};

// 41, the task goes to its next step: no bytes.
struct NextTaskStep {
  static constexpr Cmd kCommand = Cmd::NextTaskStep;
  std::vector<int8_t> encode() const { return {}; }
  static NextTaskStep decode(myReader&) { return {}; }
  bool operator==(const NextTaskStep&) const = default;
};

// 43, the progress of the current step: int16 count.
struct TaskProgress {
  static constexpr Cmd kCommand = Cmd::TaskProgress;
  int16_t count = 0;
  std::vector<int8_t> encode() const;
  static TaskProgress decode(myReader& r);
  bool operator==(const TaskProgress&) const = default;
};

// 29, the zones of the player's map, answer to openUIZone: int8 n, then per zone int8 zone,
// int16 players in it, int16 players it takes.
struct ZoneList {
  static constexpr Cmd kCommand = Cmd::ZoneList;
  struct Zone {
    int8_t zone = 0;
    int16_t players = 0, maxPlayers = 0;
    bool operator==(const Zone&) const = default;
  };
  std::vector<Zone> zones;
  std::vector<int8_t> encode() const;
  static ZoneList decode(myReader& r);
  bool operator==(const ZoneList&) const = default;
};

}  // namespace rs::smsg
