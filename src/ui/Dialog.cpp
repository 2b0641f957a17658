#include "ui/Dialog.h"

#include "ui/mScreen.h"
#include "ui/Paint.h"
#include "ui/mGraphics.h"
#include "ui/CanvasState.h"
#include "base/mSystem.h"

namespace rs {

namespace {
// Desktop builds fire the centre command on enter (25), phones on the keypad's 5.
int centreKey() { return mSystem::S().isPC ? 25 : 5; }
}  // namespace

void Dialog::paint(mGraphics& g) {
  auto& c = CanvasState::S();
  g.translate(-g.getTranslateX(), -g.getTranslateY());
  g.setClip(0, 0, c.w, c.h);
  Paint::paintTabSoft(g);
  Paint::paintCmdBar(g, left, center, right);
}

void Dialog::keyPress(int keyCode) {
  auto& c = CanvasState::S();
  switch (keyCode) {
    case -6:
    case -21:
      c.keyPressed[12] = true;
      break;
    case -7:
    case -22:
      c.keyPressed[13] = true;
      break;
    default:
      break;
  }
}

bool Dialog::fireIfHit(Command* cmd, int key) {
  if (!cmd) return false;
  auto& c = CanvasState::S();
  if (!c.keyPressed[key] && !mScreen::getCmdPointerLast(cmd)) return false;
  c.keyPressed[key] = false;
  c.isPointerClick = false;
  c.isPointerJustRelease = false;
  mScreen::S().keyTouch = -1;
  cmd->performAction();
  return true;
}

void Dialog::update() {
  // One command per frame: the action may replace this dialog's commands.
  if (fireIfHit(center, centreKey())) return;
  if (fireIfHit(left, 12)) return;
  fireIfHit(right, 13);
}

void Dialog::show() { CanvasState::S().currentDialog = this; }

}  // namespace rs
