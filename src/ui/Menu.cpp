/*
 * Runs a modal pop-up column of commands from opening to choice. startAt takes over the commands
 * and layout turns them into wrapped entry boxes in column coordinates, which entryBox shifts by
 * the scroll for both painting and hit testing. updateMenu and updateMenuKey move the selection or
 * scroll and end in performItem, which closes the menu before running the command. items_ and
 * entries_ run in parallel, so both are filled and emptied together.
 */
#include "ui/Menu.h"

#include <algorithm>
#include <cstdlib>

#include "ui/mScreen.h"
#include "ui/Paint.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/CanvasState.h"

namespace rs {

namespace {

constexpr int kPadX = 14;      // text to box side
constexpr int kPadY = 8;       // text block to box top and bottom: clear of the frame edge
constexpr int kGap = 3;        // between boxes
constexpr int kMargin = 6;     // column to screen edge
constexpr int kMinBoxW = 90;
constexpr int kMaxBoxW = 240;
constexpr int kMinBoxH = 26;
constexpr int kBarW = 3;       // scroll indicator
constexpr int kDragSlop = 9;   // the canvas's own limit between a click and a drag
constexpr int kFill = 0xffffff;
constexpr int kFillSelected = 0x6a4424;  // dark: the yellow text of the chosen entry reads on it
constexpr int kFallbackLineH = 12;

const mFont* textFont(bool selected) {
  const auto& f = mFont::S();
  return selected ? f.tahoma_7b_yellow : f.tahoma_7b_dark;
}

int lineHeight() {
  const mFont* f = textFont(false);
  return f ? std::max(1, f->getHeight()) : kFallbackLineH;
}

// Measures with the unselected font even for the chosen entry, so moving the selection never
// changes the layout. Without a font each byte counts as 6 px.
int textWidth(const std::string& s) {
  const mFont* f = textFont(false);
  return f ? f->getWidth(s) : static_cast<int>(s.size()) * 6;
}

// Returns at least one line: an empty text gives one empty string, and a trailing line break gives
// an empty last line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

std::vector<std::string> sourceLines(const Command& cmd) {
  return cmd.subCaption.empty() ? splitLines(cmd.caption) : cmd.subCaption;
}

// The right and bottom edges are outside, so boxes that touch never both claim a point.
bool inBox(const Menu::Box& b, int x, int y) {
  return x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
}

}  // namespace

// Replaces whatever menu was open. Scroll and selection are reset before layout(), which reads
// both. The screen is kept only as a pointer to compare with, and is not followed.
void Menu::startAt(std::vector<Command> commands, int position) {
  if (commands.empty()) {
    doCloseMenu();
    return;
  }
  items_ = std::move(commands);
  pos = position;
  menuSelectedItem = 0;
  scroll_ = 0;
  tracking_ = moved_ = false;
  screen_ = CanvasState::S().currentScreen;
  showMenu = true;
  layout();
}

void Menu::doCloseMenu() {
  showMenu = false;
  items_.clear();
  entries_.clear();
  tracking_ = moved_ = false;
  scroll_ = 0;
  screen_ = nullptr;
}

// Rebuilds all geometry from items_ and the canvas size: box width first, then wrapping and entry
// heights, then the viewport, and the scroll last because its limit depends on the heights.
void Menu::layout() {
  const auto& c = CanvasState::S();
  laidOutW_ = c.w;
  laidOutH_ = c.h;
  const int lh = lineHeight();
  // Leaves room for both margins and for the scroll bar on either side: a 176 px canvas gives 176
  // - 12 - 10 = 154, a 320 px one is capped at 240. The lower bound of kMinBoxW keeps the clamp
  // below valid on tiny screens.
  const int widest = std::max(kMinBoxW, std::min(kMaxBoxW, c.w - 2 * kMargin - 2 * (kBarW + 2)));
  // Box width: the widest caption line, within the screen; longer lines wrap.
  int textW = 0;
  for (const Command& cmd : items_)
    for (const std::string& line : sourceLines(cmd)) textW = std::max(textW, textWidth(line));
  boxW_ = std::clamp(textW + 2 * kPadX, kMinBoxW, widest);
  const int wrapW = std::max(1, boxW_ - 2 * kPadX);
  const mFont* f = textFont(false);
  entries_.assign(items_.size(), Entry{});
  int y = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    Entry& e = entries_[i];
    for (const std::string& line : sourceLines(items_[i])) {
      if (f && f->getWidth(line) > wrapW) {
        for (std::string& part : f->splitFontArray(line, wrapW)) e.lines.push_back(std::move(part));
      } else {
        e.lines.push_back(line);
      }
    }
    e.y = y;
    // With 12 px lines, one line needs 12 + 16 = 28 px and two lines need 40.
    e.h = std::max(kMinBoxH, static_cast<int>(e.lines.size()) * lh + 2 * kPadY);
    y += e.h + kGap;
  }
  // The loop adds a gap after the last entry as well, which is taken off here.
  columnH_ = std::max(0, y - kGap);
  // Bottom placement keeps the soft-key bar (and what sits above it) clear.
  const int top = kMargin;
  const int bottom = pos == kPosBottom ? c.h - mScreen::S().cmdH - kMargin : c.h - kMargin;
  const int avail = std::max(kMinBoxH, bottom - top);
  view_.w = boxW_;
  view_.x = (c.w - boxW_) / 2;
  view_.h = std::min(columnH_, avail);
  if (columnH_ > avail)
    view_.y = top;
  else
    view_.y = pos == kPosBottom ? bottom - columnH_ : (c.h - columnH_) / 2;
  // The old scroll may exceed the new limit after a resize, so it is clamped before the selected
  // entry is brought into view.
  scrollTo(scroll_);
  ensureVisible(menuSelectedItem);
}

void Menu::relayoutIfResized() {
  const auto& c = CanvasState::S();
  if (c.w != laidOutW_ || c.h != laidOutH_) layout();
}

int Menu::maxScroll() const { return std::max(0, columnH_ - view_.h); }

// Writes go through this clamp, apart from the resets to 0, so scroll_ stays within
// 0..maxScroll().
void Menu::scrollTo(int value) { scroll_ = std::clamp(value, 0, maxScroll()); }

// Scrolls by the least amount: an entry cut off above is aligned to the top, one cut off below to
// the bottom.
void Menu::ensureVisible(int i) {
  if (i < 0 || i >= static_cast<int>(entries_.size())) return;
  const Entry& e = entries_[static_cast<size_t>(i)];
  if (e.y < scroll_) scrollTo(e.y);
  else if (e.y + e.h > scroll_ + view_.h) scrollTo(e.y + e.h - view_.h);
}

Menu::Box Menu::entryBox(int i) const {
  if (i < 0 || i >= static_cast<int>(entries_.size())) return {};
  const Entry& e = entries_[static_cast<size_t>(i)];
  return {view_.x, view_.y + e.y - scroll_, boxW_, e.h};
}

bool Menu::inViewport(int x, int y) const { return inBox(view_, x, y); }

int Menu::hitTest(int x, int y) const {
  // Entries scrolled out of view still have boxes beyond the viewport, so the point must lie in
  // the viewport first.
  if (!inViewport(x, y)) return -1;
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i)
    if (inBox(entryBox(i), x, y)) return i;
  return -1;  // a gap between boxes
}

void Menu::performItem(int i) {
  if (!showMenu || i < 0 || i >= static_cast<int>(items_.size())) return;
  menuSelectedItem = i;
  // Taken out before closing: the action may open a new menu over this one.
  Command picked = std::move(items_[static_cast<size_t>(i)]);
  doCloseMenu();
  picked.performAction();
}

// Handles one step of pointer input. A press starts a gesture, movement beyond kDragSlop turns it
// into a drag for good, and a release without a drag counts as a tap.
void Menu::updateMenu() {
  auto& c = CanvasState::S();
  if (showMenu && c.currentScreen != screen_) doCloseMenu();
  if (showMenu) {
    relayoutIfResized();
    // The wheel offset is subtracted, so a positive value moves towards the top of the column.
    if (c.pXYScrollMouse != 0) scrollTo(scroll_ - c.pXYScrollMouse);
    if (c.isPointerJustDown) {
      tracking_ = true;
      moved_ = false;
      pressScroll_ = scroll_;
      if (const int hit = hitTest(c.pxFirst, c.pyFirst); hit >= 0) menuSelectedItem = hit;
    }
    // A release without a press seen here (the press that opened the menu) is no tap.
    if (tracking_) {
      if (std::abs(c.px - c.pxFirst) > kDragSlop || std::abs(c.py - c.pyFirst) > kDragSlop)
        moved_ = true;
      // Measured from the scroll at the press, not from the last step, so rounding or clamping
      // cannot build up: pressed at y 200 with scroll 10 and now at 180, the target is 30.
      if (moved_ && inViewport(c.pxFirst, c.pyFirst)) scrollTo(pressScroll_ + c.pyFirst - c.py);
      if (c.isPointerJustRelease) {
        tracking_ = false;
        if (!moved_) {
          const int hit = hitTest(c.px, c.py);
          // Press and release must hit the same entry, so sliding onto a neighbour within the slop
          // performs nothing.
          if (hit >= 0 && hit == hitTest(c.pxFirst, c.pyFirst)) {
            CanvasState::clearAllPointerEvent();
            performItem(hit);
            // Leaves at once, since the action may already have opened another menu in this
            // object.
            return;
          }
          // A tap in the gap between two boxes is inside the viewport and leaves the menu open.
          if (!inViewport(c.px, c.py) && !inViewport(c.pxFirst, c.pyFirst)) doCloseMenu();
        }
      }
    }
  }
  // The screen underneath must not see this step's pointer.
  c.pXYScrollMouse = 0;
  CanvasState::clearAllPointerEvent();
}

void Menu::updateMenuKey() {
  auto& c = CanvasState::S();
  const auto* k = c.keyPressed;
  const int n = static_cast<int>(items_.size());
  if (showMenu && n > 0) {
    // The close keys win over movement and fire pressed in the same step.
    if (k[13] || k[14]) {
      doCloseMenu();
    } else {
      // menuSelectedItem is public, so it is brought into range before it is used as an index.
      int sel = std::clamp(menuSelectedItem, 0, n - 1);
      const bool back = k[21] || k[23] || k[2] || k[4];
      const bool next = k[22] || k[24] || k[8] || k[6] || k[16];
      if (back) {
        // Adding n before the modulo avoids a negative index: with 3 entries, going back from 0
        // gives (0 + 2) % 3 = 2.
        sel = (sel + n - 1) % n;
      } else if (next) {
        sel = (sel + 1) % n;
      }
      menuSelectedItem = sel;
      // Only a key move follows the selection: a drag may scroll it out of view.
      if (back || next) ensureVisible(sel);
      if (k[15] || k[25] || k[5] || k[12]) {
        CanvasState::clearKeyboardPressed();
        performItem(sel);
      }
    }
  }
  // Keys of this step were the menu's, whatever it did with them.
  CanvasState::clearKeyboardPressed();
  CanvasState::clearKeyHold();
}

void Menu::paintMenu(mGraphics& g) {
  const auto& c = CanvasState::S();
  // After a screen switch the menu stays flagged as shown until the next updateMenu, so painting
  // checks the screen itself.
  if (!showMenu || entries_.empty() || c.currentScreen != screen_) return;
  relayoutIfResized();
  // Undoes any translation left by the screen, because view_ is in screen pixels. The clip then
  // cuts entries that are partly scrolled out.
  g.translate(-g.getTranslateX(), -g.getTranslateY());
  g.setClip(view_.x, view_.y, view_.w, view_.h);
  const int lh = lineHeight();
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    const Box b = entryBox(i);
    if (b.y + b.h <= view_.y || b.y >= view_.y + view_.h) continue;
    const bool on = i == menuSelectedItem;
    PopUp::paintPopUp(g, b.x, b.y, b.w, b.h, on ? kFillSelected : kFill, false);
    const mFont* f = textFont(on);
    if (!f) continue;
    const auto& lines = entries_[static_cast<size_t>(i)].lines;
    const int top = b.y + (b.h - static_cast<int>(lines.size()) * lh) / 2;
    for (size_t j = 0; j < lines.size(); ++j)
      f->drawString(g, lines[j], b.x + b.w / 2, top + static_cast<int>(j) * lh, mFont::CENTER);
  }
  g.setClip(0, 0, c.w, c.h);
  if (const int ms = maxScroll(); ms > 0 && columnH_ > 0) {
    // Bar length is the visible share of the column, at least 8 px. With 200 px of a 400 px column
    // visible the bar is 100 px, and scroll 100 of 200 puts it 50 px down.
    const int barH = std::max(8, view_.h * view_.h / columnH_);
    const int barY = view_.y + (view_.h - barH) * scroll_ / ms;
    g.setColor(kFillSelected);
    g.fillRect(view_.x + view_.w + 2, barY, kBarW, barH);
  }
}

std::string Menu::captionsText() const {
  if (!showMenu) return {};
  std::string out;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) out += '|';
    const std::vector<std::string> lines = sourceLines(items_[i]);
    for (size_t j = 0; j < lines.size(); ++j) {
      if (j > 0) out += ' ';
      out += lines[j];
    }
  }
  return out;
}

}  // namespace rs
