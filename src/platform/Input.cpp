#include "platform/Input.h"

#include <utility>

#include "platform/TextInput.h"

namespace rs::plat {

InputState& input() {
  static InputState state;  // platform-wide: one window, one set of devices
  return state;
}

void deliverInput(const InputEvent& e) {
  if (handleTextInputEvent(e)) return;
  InputState& in = input();
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::PointerDown:
      in.pointerX = e.x;
      in.pointerY = e.y;
      in.pointerHeld = true;
      in.pointerWentDown = true;
      break;
    case K::PointerUp:
      in.pointerX = e.x;
      in.pointerY = e.y;
      in.pointerHeld = false;
      in.pointerWentUp = true;
      break;
    case K::PointerMove:
      in.pointerX = e.x;
      in.pointerY = e.y;
      if (in.pointerHeld) in.pointerMoved = true;
      break;
    case K::Wheel:
      in.wheel += e.wheel;
      break;
    case K::KeyDown:
    case K::KeyUp:
      // Repeats count as presses: holding backspace in a text field keeps deleting.
      in.keys.push_back(KeyEvent{e.kind == K::KeyDown, e.key, e.mod});
      break;
    case K::Text: {
      // The platform's bytes are passed on as they are; the text field decodes and replaces
      // what is malformed.
      if (e.text.empty()) break;
      KeyEvent typed;
      typed.text = e.text;
      in.text += typed.text;
      in.keys.push_back(std::move(typed));
      break;
    }
  }
}

}  // namespace rs::plat
