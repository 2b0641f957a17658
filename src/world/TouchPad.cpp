/*
 * Turns a pointer held on one of three screen buttons into the logical keys for left, right and
 * up. update() compares the pointer with the boxes from box() and remembers in `held` which keys
 * the pad pressed; paint() draws the same boxes from that state. tapMap() handles finished taps,
 * in the order zone dialog, buttons, exit labels.
 */
#include "world/TouchPad.h"

#include "ui/Camera.h"
#include "ui/CanvasState.h"
#include "ui/mGraphics.h"
#include "world/Waypoint.h"
#include "world/ZoneDialog.h"

namespace rs {

namespace {

constexpr int kKeys[3] = {TouchPad::kLeft, TouchPad::kRight, TouchPad::kUp};

bool inside(int px, int py, int x, int y, int w, int h) { return px >= x && px < x + w && py >= y && py < y + h; }

}  // namespace

void TouchPad::box(int which, int& x, int& y, int& w, int& h) {
  const CanvasState::Statics& c = CanvasState::S();
  w = h = kButton;
  // On a canvas 320 high the buttons start at y 226 and end 50 pixels above the bottom.
  y = c.h - kButton - 50;
  if (which == 0) x = 8;
  else if (which == 1) x = 8 + kButton + 12;
  else x = c.w - kButton - 8;
}

void TouchPad::update() {
  CanvasState::Statics& c = CanvasState::S();
  Statics& s = S();
  for (int i = 0; i < 3; ++i) {
    int x, y, w, h;
    box(i, x, y, w, h);
    // Turning touch control off also makes this false, so a held key is released below.
    const bool now = c.isTouchControl && c.isPointerDown && inside(c.px, c.py, x, y, w, h);
    // Only the keys the pad itself holds are let go, never a key the keyboard holds.
    if (now) {
      c.keyHold[kKeys[i]] = true;
      // Only the first frame of a touch counts as a press; later frames just hold.
      if (!s.held[i]) c.keyPressed[kKeys[i]] = true;
    } else if (s.held[i]) {
      c.keyHold[kKeys[i]] = false;
    }
    s.held[i] = now;
  }
}

bool TouchPad::tapMap() {
  CanvasState::Statics& c = CanvasState::S();
  if (!c.isPointerJustRelease || !c.isPointerClick) return false;
  if (ZoneDialog::tap()) return true;
  if (c.isTouchControl) {
    for (int i = 0; i < 3; ++i) {
      int x, y, w, h;
      box(i, x, y, w, h);
      // A tap on a button is taken here, so it cannot also perform a label lying under it.
      if (inside(c.px, c.py, x, y, w, h)) return true;
    }
  }
  const Camera& cam = Camera::S();
  if (!Waypoint::tapLabel(c.px + cam.cmx, c.py + cam.cmy)) return false;
  CanvasState::clearAllPointerEvent();
  return true;
}

void TouchPad::paint(mGraphics& g) {
  const CanvasState::Statics& c = CanvasState::S();
  if (!c.isTouchControl) return;
  const Statics& s = S();
  for (int i = 0; i < 3; ++i) {
    int x, y, w, h;
    box(i, x, y, w, h);
    g.fillRect(x, y, w, h, s.held[i] ? 0xffffff : 0x202020, s.held[i] ? 140 : 110);
    g.setColor(0xffffff);
    // A triangle of lines pointing left, right or up.
    const int cx = x + w / 2, cy = y + h / 2;
    // Ten lines growing from 1 to 19 pixels form the arrow, starting at its tip.
    for (int k = 0; k < 10; ++k) {
      if (i == 0) g.fillRect(cx - 6 + k, cy - k, 1, 2 * k + 1);
      else if (i == 1) g.fillRect(cx + 6 - k, cy - k, 1, 2 * k + 1);
      else g.fillRect(cx - k, cy - 6 + k, 2 * k + 1, 1);
    }
  }
}

}  // namespace rs
