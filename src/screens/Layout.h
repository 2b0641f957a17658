// What a front screen lays out, as boxes in logical pixels: every text, field, button and
// picture it paints, each inside the frame (pop-up, panel) it belongs to. The screens report
// them (laidOut()) from the same numbers they paint with, so a test can hold every screen at
// every size to the rule that nothing covers anything else.
#pragma once

#include <string>
#include <vector>

namespace rs {

class Command;
class mFont;
class mScreen;
class TField;

struct LayoutBox {
  std::string what;
  int x = 0, y = 0, w = 0, h = 0;
  std::string inside;  // the frame holding it (another box's `what`); empty: the screen
};
using Layout = std::vector<LayoutBox>;

// What is wrong with a layout on a screen of w × h: two boxes of one frame sharing a pixel,
// a box on or outside its frame's border (4 pixels) or off the screen, a box of no size.
// Empty when all is well.
std::vector<std::string> layoutFaults(const Layout& layout, int screenW, int screenH);

namespace layout {
// The box a command paints (its button), or none for a command without a caption.
void add(Layout& out, const std::string& what, const Command& c, const std::string& inside = {});
// A text drawn at (x, y) with `align` (mFont::LEFT, RIGHT, CENTER).
void addText(Layout& out, const std::string& what, const mFont* font, const std::string& text, int x, int y,
             int align, const std::string& inside = {});
// A field and the title it draws above itself.
void addField(Layout& out, const std::string& what, const TField& f, const std::string& inside = {});
// The screen's soft keys as the bar paints them.
void addSoftKeys(Layout& out, const mScreen& screen);
// The open canvas menu's entries, when it is open over `screen`.
void addMenu(Layout& out, const mScreen& screen);
// The height a field's title takes above it (text and gap).
int fieldTitleHeight();
}  // namespace layout

}  // namespace rs
