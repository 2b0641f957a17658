#include "ui/mScreen.h"

#include "ui/Dialog.h"
#include "ui/Paint.h"
#include "ui/mGraphics.h"
#include "ui/CanvasState.h"

namespace rs {

mScreen::~mScreen() {
  // A screen that goes away must not stay current.
  if (CanvasState::S().currentScreen == this) CanvasState::S().currentScreen = nullptr;
}

void mScreen::switchToMe() {
  CanvasState::clearKeyPressed();
  CanvasState::clearKeyHold();
  auto& c = CanvasState::S();
  if (c.currentScreen) c.currentScreen->unLoad();
  c.currentScreen = this;
}

namespace {
// Fires `cmd` when its key or its soft key fired; true when it did.
bool fire(Command* cmd, int key) {
  auto& c = CanvasState::S();
  if (!cmd) return false;
  if (!c.keyPressed[key] && !mScreen::getCmdPointerLast(cmd)) return false;
  c.keyPressed[key] = false;
  mScreen::S().keyTouch = -1;
  c.isPointerJustRelease = false;
  cmd->performAction();
  return true;
}
}  // namespace

void mScreen::updateKey() {
  auto& c = CanvasState::S();
  mScreen* cur = c.currentScreen ? c.currentScreen : this;
  if (fire(cur->center, c.isTouch ? 5 : 25)) return;
  // The open chat input line performs its own left/right commands here once it exists.
  if (fire(cur->left, 12)) return;
  fire(cur->right, 13);
}

void mScreen::paint(mGraphics& g) {
  auto& c = CanvasState::S();
  g.translate(-g.getTranslateX(), -g.getTranslateY());
  g.setClip(0, 0, c.w, c.h);
  // The open chat input line on desktop also hides the bar once it exists.
  if (c.currentDialog) return;
  Paint::paintCmdBar(g, left, center, right);
}

bool mScreen::getCmdPointerLast(Command* cmd) {
  if (!cmd) return false;
  auto& c = CanvasState::S();
  auto& s = S();
  if (cmd->x != 0 || cmd->y != 0) return cmd->isPointerPressInside();
  // A soft key without its own position sits in its slot of the bar along the bottom.
  Command* slots[3] = {nullptr, nullptr, nullptr};
  if (c.currentDialog) {
    slots[0] = c.currentDialog->left;
    slots[1] = c.currentDialog->center;
    slots[2] = c.currentDialog->right;
  } else if (c.currentScreen) {
    slots[0] = c.currentScreen->left;
    slots[1] = c.currentScreen->center;
    slots[2] = c.currentScreen->right;
  }
  const int y = c.h - s.cmdH;
  const int xs[3] = {0, (c.w - s.cmdW) / 2, c.w - s.cmdW};
  for (int i = 0; i < 3; ++i) {
    if (slots[i] != cmd) continue;
    if (!CanvasState::isPointerHoldIn(xs[i], y, s.cmdW, s.cmdH)) return false;
    if (c.isPointerDown) s.keyTouch = i;
    return c.isPointerClick && c.isPointerJustRelease;
  }
  return false;
}

}  // namespace rs
