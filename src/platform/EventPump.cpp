/*
 * Sorts SDL events into two streams: pointer, wheel, key and text input accumulates in the shared
 * input() state, while window and application changes are returned as AppEvent values.
 * pumpEvents() works out the window-to-device scale, then sends each queued event through
 * dispatchEvent(), which offers it to the text-input bridge before translateEvent() sees it. The
 * make functions build events for that same path without a device.
 */
#include "platform/EventPump.h"

#include <cstring>
#include <utility>

#include "platform/Input.h"
#include "platform/TextInput.h"

namespace rs::plat {

namespace {

// The cast drops the fraction: 101 at scale 1.5 is 151.5 and becomes 151.
int toDevice(int v, float scale) { return static_cast<int>(static_cast<float>(v) * scale); }

void pointerAt(InputState& in, int x, int y) {
  in.pointerX = x;
  in.pointerY = y;
}

}  // namespace

// `out` is written only when the result is true. Input events return false even though they were
// handled, because their effect is in input().
bool translateEvent(const SDL_Event& e, float scaleX, float scaleY, AppEvent& out) {
  InputState& in = input();
  switch (e.type) {
    case SDL_QUIT:
      out = AppEvent::Quit;
      return true;
    case SDL_APP_WILLENTERBACKGROUND:
      out = AppEvent::Paused;
      return true;
    case SDL_APP_DIDENTERFOREGROUND:
      out = AppEvent::Resumed;
      return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: out = AppEvent::FocusGained; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out = AppEvent::FocusLost; return true;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: out = AppEvent::Shown; return true;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED: out = AppEvent::Hidden; return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED: out = AppEvent::Resized; return true;
        case SDL_WINDOWEVENT_CLOSE: out = AppEvent::Quit; return true;
        default: return false;
      }
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      pointerAt(in, toDevice(e.button.x, scaleX), toDevice(e.button.y, scaleY));
      in.pointerHeld = true;
      // The one-shot flag is kept apart from the held state so that a quick click is not lost:
      // after a press and release in one poll, pointerHeld is false but both went-down and went-up
      // are true.
      in.pointerWentDown = true;
      return false;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      pointerAt(in, toDevice(e.button.x, scaleX), toDevice(e.button.y, scaleY));
      in.pointerHeld = false;
      in.pointerWentUp = true;
      return false;
    case SDL_MOUSEMOTION:
      pointerAt(in, toDevice(e.motion.x, scaleX), toDevice(e.motion.y, scaleY));
      if (in.pointerHeld) in.pointerMoved = true;
      return false;
    case SDL_MOUSEWHEEL: {
      float dy = e.wheel.preciseY;
      // SDL reports a flipped direction under natural scrolling; negating it gives the same sign
      // for both settings.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
      in.wheel += dy;
      return false;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Repeats count as presses: holding backspace in a text field keeps deleting.
      in.keys.push_back(KeyEvent{e.type == SDL_KEYDOWN, e.key.keysym.sym, e.key.keysym.mod});
      return false;
    case SDL_TEXTINPUT: {
      // The platform's bytes are passed on as they are; the text field decodes and replaces
      // what is malformed.
      const char* t = e.text.text;
      // The search is bounded by the array, so text that fills it without a terminator is not read
      // past its end.
      const void* nul = std::memchr(t, 0, sizeof e.text.text);
      const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - t) : sizeof e.text.text;
      if (n == 0) return false;
      KeyEvent typed;
      typed.text.assign(e.text.text, n);
      in.text += typed.text;
      in.keys.push_back(std::move(typed));
      return false;
    }
    default:
      return false;
  }
}

bool dispatchEvent(const SDL_Event& e, float scaleX, float scaleY, AppEvent& out) {
  if (handleTextInputEvent(e)) return false;
  return translateEvent(e, scaleX, scaleY, out);
}

SDL_Event makeKeyEvent(bool down, SDL_Keycode key, uint16_t mod) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event makeButtonEvent(bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return e;
}

std::vector<SDL_Event> makeTextEvents(const std::string& text) {
  std::vector<SDL_Event> out;
  constexpr size_t kMax = sizeof(SDL_TextInputEvent::text) - 1;
  size_t i = 0;
  while (i < text.size()) {
    // With a limit of 31, 30 ASCII letters and a two-byte character first give end = 31, which
    // falls on the second byte of that character. The loop steps back to 30, and the whole
    // character goes into the next event.
    size_t end = std::min(text.size(), i + kMax);
    // Back up to a code point boundary so no event carries half a character.
    while (end < text.size() && end > i && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // A run of nothing but continuation bytes would back up all the way to i. Taking the full
    // chunk instead guarantees progress, so the outer loop ends.
    if (end == i) end = std::min(text.size(), i + kMax);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::memcpy(e.text.text, text.data() + i, end - i);
    e.text.text[end - i] = '\0';
    out.push_back(e);
    i = end;
  }
  return out;
}

std::vector<AppEvent> pumpEvents(SDL_Window* window) {
  float sx = 1.f, sy = 1.f;
  if (window) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (SDL_Renderer* r = SDL_GetRenderer(window)) SDL_GetRendererOutputSize(r, &dw, &dh);
    // The scale stays 1 unless all four sizes are known, which also avoids dividing by zero. An
    // 800-wide window with 1600 output pixels gives 2, so x = 100 becomes 200.
    if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
      sx = static_cast<float>(dw) / static_cast<float>(ww);
      sy = static_cast<float>(dh) / static_cast<float>(wh);
    }
  }
  std::vector<AppEvent> events;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    AppEvent out;
    if (dispatchEvent(e, sx, sy, out)) events.push_back(out);
  }
  return events;
}

}  // namespace rs::plat
