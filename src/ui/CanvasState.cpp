/*
 * Updates and queries the canvas state of the current client instance: size fractions, key and
 * pointer flags, hit tests and the forwarding of canvas actions. The clearing functions build on
 * each other, with endKey() combining the key and pointer ones.
 */
#include "ui/CanvasState.h"

#include "ui/IActionListener.h"

namespace rs {

void CanvasState::setSize(int w, int h) {
  auto& s = S();
  s.w = w;
  s.h = h;
  s.hw = w / 2;
  s.hh = h / 2;
  s.wd3 = w / 3;
  s.hd3 = h / 3;
  s.w2d3 = 2 * w / 3;
  s.h2d3 = 2 * h / 3;
  s.w3d4 = 3 * w / 4;
  s.h3d4 = 3 * h / 4;
  s.wd6 = w / 6;
  s.hd6 = h / 6;
}

void CanvasState::clearKeyHold() {
  for (bool& k : S().keyHold) k = false;
}

void CanvasState::clearKeyboardPressed() {
  for (bool& k : S().keyPressed) k = false;
}

// Of the pointer flags only the release is dropped, so a pointer still held down stays down.
void CanvasState::clearKeyPressed() {
  clearKeyboardPressed();
  S().isPointerJustRelease = false;
}

void CanvasState::endKey() {
  clearKeyPressed();
  clearKeyHold();
  clearAllPointerEvent();
}

void CanvasState::clearAllPointerEvent() {
  auto& s = S();
  s.isPointerClick = s.isPointerJustRelease = s.isPointerDown = s.isPointerJustDown = false;
  // The play screen's pending touch target and drag flag are cleared here once it exists.
}

bool CanvasState::isPointer(int x, int y, int w, int h) {
  auto& s = S();
  // Both edges count: x 10 with w 20 accepts 10 to 30.
  return s.px >= x && s.px <= x + w && s.py >= y && s.py <= y + h;
}

bool CanvasState::isPointerHoldIn(int x, int y, int w, int h) {
  auto& s = S();
  // The release also passes, so a widget can still react once the pointer is no longer down.
  if (!s.isPointerDown && !s.isPointerJustRelease) return false;
  return s.px >= x && s.px <= x + w && s.py >= y && s.py <= y + h;
}

bool CanvasState::isMouseFocus(int x, int y, int w, int h) {
  auto& s = S();
  return s.pxMouse >= x && s.pxMouse <= x + w && s.pyMouse >= y && s.pyMouse <= y + h;
}

bool CanvasState::isCurrent(const mScreen* screen) { return screen && S().currentScreen == screen; }

void CanvasState::performCanvasAction(int idAction) {
  // Without a listener the action is dropped silently.
  if (IActionListener* l = S().listener) l->perform(idAction, std::any{});
}

}  // namespace rs
