/*
 * Runs a text prompt above the soft-key bar. show() resets the field, wraps the message and sets
 * the commands; afterwards update() and keyPress() serve the field before the base dialog, and
 * paint() places the box up from the canvas bottom.
 */
#include "ui/InputDlg.h"

#include <algorithm>

#include "ui/mScreen.h"
#include "ui/MsgDlg.h"
#include "ui/Paint.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "ui/CanvasState.h"

namespace rs {

namespace {
int lineHeight() {
  const mFont* f = mFont::S().tahoma_8b;
  return f ? f->getHeight() : mScreen::S().ITEM_HEIGHT - 8;
}
}  // namespace

InputDlg::InputDlg() {
  padLeft = MsgDlg::padLeftFor(CanvasState::S().w);
  tfInput.setShownWith(static_cast<const Dialog*>(this));
}

void InputDlg::show(const std::string& s, Command* ok, int type) {
  auto& c = CanvasState::S();
  tfInput.clearAll();
  tfInput.setIputType(type);
  padLeft = MsgDlg::padLeftFor(c.w);
  if (const mFont* f = mFont::S().tahoma_8b)
    info = f->splitFontArray(s, c.w - 2 * padLeft - 20);
  else
    info = {s};
  left = ok;
  // The close command is a member refilled on each show, so right stays valid as long as this
  // dialog lives.
  cmdClose_ = Command(mResources::S().CLOSE, closeListener ? closeListener : c.listener, 8882, {});
  right = &cmdClose_;
  center = nullptr;
  tfInput.setFocus(true);
  Dialog::show();
}

void InputDlg::update() {
  tfInput.update();
  Dialog::update();
}

void InputDlg::keyPress(int keyCode) {
  tfInput.keyPressed(keyCode);
  Dialog::keyPress(keyCode);
}

void InputDlg::paint(mGraphics& g) {
  auto& c = CanvasState::S();
  g.translate(-g.getTranslateX(), -g.getTranslateY());
  g.setClip(0, 0, c.w, c.h);
  const int lh = lineHeight();
  const int n = static_cast<int>(info.size());
  const int fieldH = mScreen::S().ITEM_HEIGHT + 2;
  // The 24 px are 8 above the text, 8 between text and field and 8 below. With n = 4, lh = 12 and
  // fieldH = 22 the box is 94 high; a single line gives 58, raised to 80.
  const int boxH = std::max(80, n * lh + fieldH + 24);
  const int boxY = c.h - boxH - 38;
  Paint::paintPopUp(g, padLeft, boxY, c.w - 2 * padLeft, boxH);
  if (const mFont* f = mFont::S().tahoma_7b_dark)
    for (int i = 0; i < n; ++i) f->drawString(g, info[i], c.hw, boxY + 8 + i * lh, mFont::CENTER);
  tfInput.x = padLeft + 10;
  tfInput.y = boxY + boxH - fieldH - 8;
  tfInput.width = c.w - 2 * (padLeft + 10);
  tfInput.height = fieldH;
  tfInput.paint(g);
  Dialog::paint(g);
}

}  // namespace rs
