/*
 * Holds and draws the play screen's notices: two queued information lines, the arrival banner, the
 * task box and the wait dots. Server events fill the shared state in S(), update() runs its
 * counters down once per call, and paint() only reads it. Task changes pass through taskAction,
 * which keeps the step index in range and turns the step's content into an information line. Each
 * line's paint also records its width, which the next update needs to know when a scroll is over.
 */
#include "world/PlayInfo.h"

#include <algorithm>

#include "ui/CanvasState.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "world/GameScr.h"
#include "world/Hud.h"

namespace rs {

// ---- information lines ----

void InfoMe::addInfo(const std::string& text, int type) {
  if (text.empty()) return;
  // The same text twice in a row says nothing new.
  if ((current_ && current_->text == text) || (!waiting_.empty() && waiting_.back().text == text)) return;
  // With eight texts waiting the oldest is lost, so the newest gets in.
  if (waiting_.size() >= kQueued) waiting_.pop_front();
  waiting_.push_back(Line{text, type, 0, 0});
  // An idle line takes the text at once instead of waiting for the next frame's update.
  if (!current_) update();
}

void InfoMe::update() {
  if (current_) {
    Line& l = *current_;
    ++l.time;
    const mFont* f = mFont::S().tahoma_7b_white;
    const int width = f ? f->getWidth(l.text) : 0;
    // The same limit as in paint: a text wider than the line less 8 scrolls. Before the first
    // paint the width is 0 and the text is only timed.
    const bool scrolls = lastWidth_ > 0 && width > lastWidth_ - 8;
    if (scrolls) l.scroll += 2;
    // A scrolling text ends once its tail has passed the left edge. A text 400 wide on a line of
    // 360 needs a scroll above 760, which is 381 updates at 2 pixels; a short one leaves after 90.
    const bool done = scrolls ? l.scroll > width + lastWidth_ : l.time >= kShowFrames;
    if (!done) return;
    current_.reset();
  }
  if (waiting_.empty()) return;
  current_ = std::move(waiting_.front());
  waiting_.pop_front();
  newest_ = current_->text;
}

void InfoMe::paint(mGraphics& g, int x, int y, int w) const {
  lastWidth_ = w;
  if (!current_) return;
  const mFont* f = current_->type == 1 ? mFont::S().tahoma_7b_yellow : mFont::S().tahoma_7b_white;
  if (!f) return;
  const int h = f->getHeight() + 4;
  g.fillRect(x, y, w, h, 0x000000, 150);
  const int width = f->getWidth(current_->text);
  // The clip keeps a scrolling text inside its box; it is set back to the whole canvas below, or
  // later drawing would be cut to this line.
  g.setClip(x, y, w, h);
  if (width <= w - 8)
    f->drawString(g, current_->text, x + w / 2, y + 2, mFont::CENTER);
  else
    f->drawString(g, current_->text, x + w - current_->scroll, y + 2, mFont::LEFT);
  g.setClip(0, 0, CanvasState::S().w, CanvasState::S().h);
}

// ---- tasks ----

int Task::max() const {
  if (index < 0 || static_cast<size_t>(index) >= counts.size()) return -1;
  return counts[static_cast<size_t>(index)];
}

std::string Task::stepLine() const {
  if (index < 0 || static_cast<size_t>(index) >= subNames.size()) return {};
  std::string s = subNames[static_cast<size_t>(index)];
  // The count is capped for display, so 12 of 10 reads (10/10). A step whose maximum is -1 or 0
  // shows its name alone.
  if (max() > 0) s += " (" + std::to_string(std::min(count, max())) + "/" + std::to_string(max()) + ")";
  return s;
}

void PlayInfo::setTask(const smsg::TaskInfo& t) {
  PlayInfo& s = S();
  s.taskTick = 150;
  Task task;
  task.taskId = t.taskId;
  task.index = t.index;
  task.name = t.name;
  task.detail = t.detail;
  s.tasks.clear();
  s.mapTasks.clear();
  for (const smsg::TaskInfo::Step& step : t.steps) {
    task.subNames.push_back(step.subName);
    task.contentInfo.push_back(step.content);
    s.tasks.push_back(step.task);
    s.mapTasks.push_back(step.map);
  }
  task.count = t.count;
  task.counts = t.counts;
  // taskAction works on taskMaint, so the task must be stored before the call. Passing false keeps
  // the step's plain content from being announced as new; a "#" text still is.
  s.taskMaint = std::move(task);
  // The focused NPC's task marker goes with the NPC model's focus.
  taskAction(false);
}

void PlayInfo::nextTaskStep() {
  PlayInfo& s = S();
  if (!s.taskMaint) return;
  s.taskTick = 100;
  // May run one past the last step; taskAction brings it back.
  ++s.taskMaint->index;
  s.taskMaint->count = 0;
  taskAction(true);
}

void PlayInfo::taskProgress(int count) {
  PlayInfo& s = S();
  if (!s.taskMaint) return;
  s.taskMaint->count = count;
  // Progress makes the box stand out for at least 60 frames without shortening a longer run from a
  // new task or step.
  s.taskTick = std::max(s.taskTick, 60);
}

void PlayInfo::taskAction(bool isNextStep) {
  PlayInfo& s = S();
  if (!s.taskMaint) return;
  Task& t = *s.taskMaint;
  const int last = static_cast<int>(t.subNames.size()) - 1;
  // With five steps an index of 5 becomes 4. With no steps it becomes 0, and the bounds check
  // below then finds no content.
  if (t.index > last) t.index = std::max(last, 0);
  if (t.index >= 0 && static_cast<size_t>(t.index) < t.contentInfo.size()) {
    const std::string& text = t.contentInfo[static_cast<size_t>(t.index)];
    if (!text.empty() && text.front() == '#') {
      // The guide's words; spoken on the play screen only.
      if (GameScr::isCurrent()) s.info2.addInfo(text.substr(1), 1);
    } else if (!text.empty() && isNextStep) {
      s.info1.addInfo(text, 0);
    }
  }
  // Set on each call, so a task numbered 2 or lower takes flight away again.
  s.canFly = t.taskId > 2;
}

// ---- the banner and the frame ----

void PlayInfo::showBanner(const std::string& title, const std::string& text) {
  PlayInfo& s = S();
  s.bannerTitle = title;
  s.bannerText = text;
  s.bannerTime = kBannerFrames;
}

void PlayInfo::update() {
  PlayInfo& s = S();
  s.info1.update();
  s.info2.update();
  if (s.bannerTime > 0) --s.bannerTime;
  if (s.taskTick > 0) --s.taskTick;
}

int PlayInfo::taskY() {
  const CanvasState::Statics& c = CanvasState::S();
  const Hud::Box b = Hud::bars(c.w, c.h);
  // Follows the height of the player's bars, so the box stays 6 pixels under them at each canvas
  // size.
  return b.y + b.h + 6;
}

void PlayInfo::paint(mGraphics& g) {
  const PlayInfo& s = S();
  const CanvasState::Statics& c = CanvasState::S();
  const mFont::Statics& fonts = mFont::S();
  // At most 360 wide: a canvas of 320 gives a line of 300 starting at x 10.
  const int lineW = std::min(c.w - 20, 360);
  s.info1.paint(g, (c.w - lineW) / 2, 4, lineW);
  s.info2.paint(g, (c.w - lineW) / 2, 24, lineW);

  if (s.taskMaint && fonts.tahoma_7b_yellow && fonts.tahoma_7_white) {
    const int kTaskY = taskY();
    // The task at the top left: its name, then the current step.
    const Task& t = *s.taskMaint;
    const std::string step = t.stepLine();
    const int w = std::max(fonts.tahoma_7b_yellow->getWidth(t.name), fonts.tahoma_7_white->getWidth(step)) + 10;
    const int h = fonts.tahoma_7b_yellow->getHeight() + fonts.tahoma_7_white->getHeight() + 6;
    // While taskTick runs the background switches between the two strengths every 5 frames; at 0
    // it rests at 120.
    g.fillRect(4, kTaskY, w, h, 0x000000, s.taskTick > 0 && (s.taskTick / 5) % 2 == 0 ? 200 : 120);
    fonts.tahoma_7b_yellow->drawString(g, t.name, 9, kTaskY + 2, mFont::LEFT);
    fonts.tahoma_7_white->drawString(g, step, 9, kTaskY + 4 + fonts.tahoma_7b_yellow->getHeight(), mFont::LEFT);
  }

  if (s.bannerTime > 0 && fonts.tahoma_7b_yellow && fonts.tahoma_7_white) {
    const int w = std::max(fonts.tahoma_7b_yellow->getWidth(s.bannerTitle), fonts.tahoma_7_white->getWidth(s.bannerText)) + 24;
    const int h = fonts.tahoma_7b_yellow->getHeight() + fonts.tahoma_7_white->getHeight() + 10;
    const int y = c.h / 4;
    g.fillRect((c.w - w) / 2, y, w, h, 0x000000, 170);
    fonts.tahoma_7b_yellow->drawString(g, s.bannerTitle, c.w / 2, y + 4, mFont::CENTER);
    fonts.tahoma_7_white->drawString(g, s.bannerText, c.w / 2, y + 6 + fonts.tahoma_7b_yellow->getHeight(), mFont::CENTER);
  }

  if (s.waiting && fonts.tahoma_7b_white) {
    // Three dots that take turns, where the banner goes.
    const int x = c.w / 2, y = c.h / 4 + 10;
    for (int i = 0; i < 3; ++i) {
      // Each dot is lit for 6 ticks, a round taking 18: tick 13 gives 2, the third dot.
      const bool on = (c.gameTick / 6) % 3 == i;
      g.fillRect(x - 14 + 10 * i, y, 7, 7, on ? 0xffffff : 0x808080, 230);
    }
  }
}

}  // namespace rs
