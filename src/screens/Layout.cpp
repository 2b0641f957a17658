/*
 * Measures the boxes that a front screen's commands, texts, fields, soft keys and menu entries
 * take up, and checks such a list for faults. A screen passes one Layout through the add
 * functions, which append to it and skip an empty caption or a missing font. layoutFaults then
 * tests each box alone, against its frame and against the boxes beside it. Nothing is drawn here.
 */
#include "screens/Layout.h"

#include <map>

#include "ui/CanvasState.h"
#include "ui/Command.h"
#include "ui/Menu.h"
#include "ui/Paint.h"
#include "ui/TField.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mScreen.h"

namespace rs {

namespace {

// What the button pieces and the soft-key bar paint (ui/Command.cpp, ui/Paint.cpp).
constexpr int kButtonH = 24;
constexpr int kSoftKeyW = 76;
// A frame's border: what lies inside a frame keeps off it.
constexpr int kRim = 4;

std::string boxText(const LayoutBox& b) {
  return b.what + " (" + std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.w) + "x" +
         std::to_string(b.h) + ")";
}

// Edges that only touch do not count: a box at x 0 and 76 wide ends where one at x 76 begins, and
// the strict comparisons call them separate.
bool overlap(const LayoutBox& a, const LayoutBox& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool within(const LayoutBox& a, int x, int y, int w, int h) {
  return a.x >= x && a.y >= y && a.x + a.w <= x + w && a.y + a.h <= y + h;
}

const mFont* fieldFont() {
  const auto& f = mFont::S();
  return f.tahoma_7 ? f.tahoma_7 : f.tahoma_7b_dark;
}

}  // namespace

std::vector<std::string> layoutFaults(const Layout& layout, int screenW, int screenH) {
  std::vector<std::string> faults;
  std::map<std::string, const LayoutBox*> byName;
  // If two boxes share a name, the later one is taken as the frame. The pointers stay valid
  // because layout is not changed here.
  for (const LayoutBox& b : layout) byName[b.what] = &b;
  for (size_t i = 0; i < layout.size(); ++i) {
    const LayoutBox& a = layout[i];
    if (a.w <= 0 || a.h <= 0) faults.push_back(boxText(a) + " has no size");
    if (!within(a, 0, 0, screenW, screenH)) faults.push_back(boxText(a) + " leaves the screen");
    // A frame at x 10 and 100 wide leaves its contents the range from 14 to 106.
    if (!a.inside.empty()) {
      const auto frame = byName.find(a.inside);
      if (frame == byName.end())
        faults.push_back(boxText(a) + " is inside " + a.inside + ", which is not laid out");
      else if (const LayoutBox& f = *frame->second; !within(a, f.x + kRim, f.y + kRim, f.w - 2 * kRim, f.h - 2 * kRim))
        faults.push_back(boxText(a) + " is not inside the rim of " + boxText(f));
    }
    for (size_t j = i + 1; j < layout.size(); ++j) {
      const LayoutBox& b = layout[j];
      // Only boxes of the same frame are compared. A child that keeps inside its rim needs no test
      // against the frame's neighbours, since the frame itself is tested against them.
      if (a.inside == b.inside && overlap(a, b)) faults.push_back(boxText(a) + " overlaps " + boxText(b));
    }
  }
  return faults;
}

namespace layout {

void add(Layout& out, const std::string& what, const Command& c, const std::string& inside) {
  if (c.img) {
    out.push_back({what, c.x, c.y, mGraphics::getImageWidth(c.img), mGraphics::getImageHeight(c.img), inside});
    return;
  }
  if (c.caption.empty()) return;
  const int w = c.type == 1 ? 160 : c.type == 2 ? c.w : kSoftKeyW;
  out.push_back({what, c.x, c.y, w, kButtonH, inside});
}

void addText(Layout& out, const std::string& what, const mFont* font, const std::string& text, int x, int y,
             int align, const std::string& inside) {
  if (!font || text.empty()) return;
  const int w = font->getWidth(text);
  // An align other than RIGHT or LEFT centres the text: 51 pixels at x 100 start at 75, the half
  // being rounded down.
  const int left = align == mFont::RIGHT ? x - w : align == mFont::LEFT ? x : x - w / 2;
  out.push_back({what, left, y, w, font->getHeight(), inside});
}

int fieldTitleHeight() {
  const mFont* f = fieldFont();
  return f ? f->getHeight() + 2 : 0;
}

void addField(Layout& out, const std::string& what, const TField& f, const std::string& inside) {
  // TField::paint draws the title one line above the box.
  if (!f.title.empty())
    addText(out, what + " label", fieldFont(), f.title, f.x, f.y - fieldTitleHeight(), mFont::LEFT, inside);
  out.push_back({what, f.x, f.y, f.width, f.height, inside});
}

void addSoftKeys(Layout& out, const mScreen& screen) {
  const auto& c = CanvasState::S();
  const int y = Paint::cmdY() + (mScreen::S().cmdH - kButtonH) / 2;
  const int xs[3] = {0, c.hw - kSoftKeyW / 2, c.w - kSoftKeyW};
  const Command* keys[3] = {screen.left, screen.center, screen.right};
  const char* names[3] = {"left soft key", "centre soft key", "right soft key"};
  for (int i = 0; i < 3; ++i) {
    if (!keys[i]) continue;
    // A key at (0, 0) counts as unplaced and gets its slot in the bar; otherwise its own position
    // holds. With w 320 and hw 160 the slots start at 0, 122 and 244.
    if (keys[i]->x != 0 || keys[i]->y != 0) {
      add(out, names[i], *keys[i]);
    } else if (!keys[i]->caption.empty()) {
      out.push_back({names[i], xs[i], y, kSoftKeyW, kButtonH, {}});
    }
  }
}

void addMenu(Layout& out, const mScreen& screen) {
  const auto& c = CanvasState::S();
  if (!c.menu.showMenu || c.currentScreen != &screen) return;
  for (int i = 0; i < static_cast<int>(c.menu.commands().size()); ++i) {
    const Menu::Box b = c.menu.entryBox(i);
    out.push_back({"menu entry " + std::to_string(i), b.x, b.y, b.w, b.h, {}});
  }
}

}  // namespace layout

}  // namespace rs
