#include "TaskLine.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace rs::world::task {

namespace {

struct Step {
  const char* name;
  const char* content;  // a text beginning with '#' is spoken by the guide
  std::optional<Event> waits;  // none: the step stays open
  int16_t times = 0;           // > 0: a counting step, done after this many events
  int32_t reward = 0;          // gold handed over when the step is done
};

struct Task {
  const char* name;
  const char* detail;
  std::vector<Step> steps;
};

// The whole line. Append only: stored progress points into it by position.
const std::vector<Task>& line() {
  static const std::vector<Task> kLine = {
      {"Làm quen",
       "Làm quen với thế giới: gặp người trong nhà, rồi ra ngoài làng.",
       {
           {"Nói chuyện với người trong nhà", "#Lại đây nói chuyện với ta nào.", Event::TalkAtHome, 0, 50},
           {"Ra ngoài làng", "Ra khỏi nhà, đi tìm quái vật ngoài đồi.", Event::EnterAway},
       }},
      {"Luyện tập",
       "Ra ngoài làng đánh bại vài con quái để luyện võ, rồi về nhà kể lại.",
       {
           {"Đánh bại 3 con quái", "Hạ gục quái vật ngoài làng.", Event::Kill, 3},
           {"Về nhà gặp người trong nhà", "#Giỏi lắm! Về nhà kể cho ta nghe nào.", Event::TalkAtHome, 0, 100},
       }},
      {"Tự do luyện võ",
       "Cháu đã dùng được mọi chiêu thức. Hãy tự luyện tập thêm.",
       {
           {"Luyện các chiêu thức", "Giờ cháu đã chọn được chiêu khác.", std::nullopt},
       }},
  };
  return kLine;
}

}  // namespace

Progress clamp(Progress p) {
  const auto& l = line();
  if (p.task < 0 || static_cast<size_t>(p.task) >= l.size()) {
    const auto last = static_cast<int16_t>(l.size() - 1);
    return {last, static_cast<int8_t>(l.back().steps.size() - 1), 0};
  }
  const auto& steps = l[static_cast<size_t>(p.task)].steps;
  if (p.step < 0 || static_cast<size_t>(p.step) >= steps.size())
    return {p.task, static_cast<int8_t>(steps.size() - 1), 0};
  const Step& s = steps[static_cast<size_t>(p.step)];
  p.count = s.times > 0 ? std::clamp<int16_t>(p.count, 0, static_cast<int16_t>(s.times - 1)) : int16_t{0};
  return p;
}

Outcome advance(Progress& p, Event e) {
  p = clamp(p);
  const Task& t = line()[static_cast<size_t>(p.task)];
  const Step& s = t.steps[static_cast<size_t>(p.step)];
  if (!s.waits || *s.waits != e) return Outcome::None;
  if (s.times > 0 && p.count + 1 < s.times) {
    ++p.count;
    return Outcome::Counted;
  }
  p.count = 0;
  if (static_cast<size_t>(p.step) + 1 < t.steps.size()) {
    ++p.step;
    return Outcome::NextStep;
  }
  // The last task's steps never all close (its last one waits for nothing).
  ++p.task;
  p.step = 0;
  return Outcome::NextTask;
}

int32_t rewardOf(const Progress& p) {
  const Progress c = clamp(p);
  return line()[static_cast<size_t>(c.task)].steps[static_cast<size_t>(c.step)].reward;
}

smsg::TaskInfo infoOf(const Progress& p) {
  const Progress c = clamp(p);
  const Task& t = line()[static_cast<size_t>(c.task)];
  smsg::TaskInfo info;
  info.taskId = c.task;
  info.index = c.step;
  info.name = t.name;
  info.detail = t.detail;
  for (size_t i = 0; i < t.steps.size(); ++i) {
    // The step's marker is its number; no step is tied to one map (-1).
    info.steps.push_back({t.steps[i].name, static_cast<int8_t>(i), -1, t.steps[i].content});
    info.counts.push_back(t.steps[i].times > 0 ? t.steps[i].times : int16_t{-1});
  }
  info.count = c.count;
  return info;
}

}  // namespace rs::world::task
