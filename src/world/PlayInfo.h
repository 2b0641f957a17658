// What the play screen tells the player beside the world: the two information lines (info1
// for the game's notices, info2 for the second row), the banner with the map's name and
// zone after an arrival, the wait indicator while a map change is pending, and the current
// task with its steps (commands 40, 41, 43).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "wire/PlayMessages.h"

namespace rs {

class mGraphics;

// One information line: texts shown one after the other, each for a while; a long text
// scrolls through the line instead.
class InfoMe {
 public:
  static constexpr size_t kQueued = 8;    // texts waiting beyond this drop the oldest
  static constexpr int kShowFrames = 90;  // a short text's time on the line

  void addInfo(const std::string& text, int type);
  void update();
  // The line across (x, y) .. (x + w), text centred while it fits.
  void paint(mGraphics& g, int x, int y, int w) const;
  // The text on the line now (or the last shown), "" before any.
  const std::string& newest() const { return newest_; }
  bool isShowing() const { return current_.has_value(); }

 private:
  struct Line {
    std::string text;
    int type = 0;
    int time = 0;    // frames shown
    int scroll = 0;  // pixels scrolled, for texts wider than the line
  };
  std::deque<Line> waiting_;
  std::optional<Line> current_;
  std::string newest_;
  mutable int lastWidth_ = 0;  // the line's width at the last paint, for the scroll's end
};

struct Task {
  int16_t taskId = 0;
  int index = 0;  // the current step
  std::string name, detail;
  std::vector<std::string> subNames, contentInfo;
  std::vector<int16_t> counts;
  int count = 0;
  // The current step's count to reach, -1 when the step counts nothing.
  int max() const;
  // The current step's line: its name, with the progress when it counts.
  std::string stepLine() const;
};

class PlayInfo {
 public:
  static constexpr int kBannerFrames = 30;

  static PlayInfo& S() { return per<PlayInfo>(); }

  InfoMe info1, info2;

  // The banner of an arrival: title and second line, frames left.
  std::string bannerTitle, bannerText;
  int bannerTime = 0;
  // The wait indicator (a map change is pending).
  bool waiting = false;

  // The player's current task and, per step, its kind and map.
  std::optional<Task> taskMaint;
  std::vector<int8_t> tasks;
  std::vector<int16_t> mapTasks;
  int taskTick = 0;  // the task display stands out while this runs down
  bool canFly = false;

  // InfoDlg.show: the banner for kBannerFrames frames.
  static void showBanner(const std::string& title, const std::string& text);
  static void showWait() { S().waiting = true; }
  static void hideWait() { S().waiting = false; }

  // 40, 41, 43.
  static void setTask(const smsg::TaskInfo& t);
  static void nextTaskStep();
  static void taskProgress(int count);
  // Shows the step's content (a "#" text is the guide's; another one an info line when the
  // step is new), and what the task opens: flight from task 3.
  static void taskAction(bool isNextStep);

  static void update();
  // Over the world, under the screen's own controls: the lines, the banner, the task, the
  // wait indicator.
  static void paint(mGraphics& g);
  // The top of the task box, under the player's bars.
  static int taskY();
};

}  // namespace rs
