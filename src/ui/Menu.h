// The canvas menu: a pop-up column of commands, one box per entry, opened by screens with
// CanvasState::S().menu.startAt(commands, pos). While it is shown it takes the step's keys
// and pointer events, so the screen underneath does not react to them.
#pragma once

#include <string>
#include <vector>

#include "ui/Command.h"

namespace rs {

class mGraphics;

class Menu {
 public:
  // Placements of startAt.
  static constexpr int kPosBottom = 2;  // centred column resting above the soft-key bar
  static constexpr int kPosCentre = 3;  // centred on the screen (also any other value)

  struct Box {
    int x = 0, y = 0, w = 0, h = 0;
  };

  // Shows `commands` (the menu owns them until it closes) with the first one selected,
  // over the current screen; switching to another screen closes it.
  // An empty list closes the menu instead. Each caption may hold "\n" line breaks; a
  // command with subCaption set shows those lines instead of its caption.
  void startAt(std::vector<Command> commands, int pos);
  // Pointer: a press highlights the entry under it, a drag scrolls a long list, the wheel
  // scrolls, a tap on an entry performs it, a tap outside the column closes the menu.
  void updateMenu();
  // Keys: up/left and down/right move with wrap-around; fire, the centre or left soft key
  // performs; the right soft key or the clear key closes. Always swallows the step's keys.
  void updateMenuKey();
  void paintMenu(mGraphics& g);
  // Hides the menu and drops its commands; menuSelectedItem keeps the last choice.
  void doCloseMenu();

  // Performs entry `i`: the menu closes first, then the command runs (it may open another
  // menu or a dialog). Out of range does nothing.
  void performItem(int i);

  const std::vector<Command>& commands() const { return items_; }
  // The lines drawn for entry `i`.
  const std::vector<std::string>& linesOf(int i) const {
    return entries_[static_cast<size_t>(i)].lines;
  }
  // Screen box of entry `i` at the current scroll; the visible column is viewport().
  Box entryBox(int i) const;
  Box viewport() const { return view_; }
  int scroll() const { return scroll_; }
  int maxScroll() const;
  // The shown captions joined by "|", line breaks as spaces; empty when closed.
  std::string captionsText() const;

  bool showMenu = false;
  // The entry under the cursor; after performing, the entry that was chosen (actions read it).
  int menuSelectedItem = 0;
  int pos = kPosCentre;

 private:
  struct Entry {
    std::vector<std::string> lines;
    int y = 0, h = 0;  // within the column, before scrolling
  };
  void layout();
  void relayoutIfResized();
  void scrollTo(int value);
  void ensureVisible(int i);
  int hitTest(int x, int y) const;
  bool inViewport(int x, int y) const;

  std::vector<Command> items_;
  std::vector<Entry> entries_;
  Box view_;         // the visible part of the column, screen pixels
  int boxW_ = 0;     // every entry box has this width
  int columnH_ = 0;  // all entries with their gaps
  int scroll_ = 0;
  int laidOutW_ = -1, laidOutH_ = -1;
  // Pointer gesture that started on the shown menu.
  bool tracking_ = false, moved_ = false;
  int pressScroll_ = 0;
  // The screen the menu was opened over: a switch away closes it, its entries belong there.
  const void* screen_ = nullptr;
};

}  // namespace rs
