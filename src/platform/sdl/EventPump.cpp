/*
 * Turns SDL events into the client's own. Input goes straight to deliverInput(), while window and
 * application changes come back as AppEvents for the frame loop. pumpEvents() drains SDL's queue
 * with the window's pixel scale, and injectInput() builds equivalent SDL events and passes them to
 * the same translateEvent(), so synthetic and device input share one translation.
 */
#include "platform/sdl/EventPump.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/TextInput.h"
#include "platform/sdl/Sdl.h"

namespace rs::plat {

namespace sdl {

namespace {

// Truncates toward zero: 101 at scale 1.5 is 151.5 and becomes 151.
int toDevice(int v, float scale) { return static_cast<int>(static_cast<float>(v) * scale); }

InputEvent pointer(InputEvent::Kind kind, int x, int y, float sx, float sy) {
  InputEvent e;
  e.kind = kind;
  e.x = toDevice(x, sx);
  e.y = toDevice(y, sy);
  return e;
}

}  // namespace

// True means `out` was written and the caller should keep it. False covers both input already
// delivered and events nobody here handles, and leaves `out` untouched.
bool translateEvent(const SDL_Event& e, float scaleX, float scaleY, AppEvent& out) {
  using K = InputEvent::Kind;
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
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Called during translation, so text input learns of the loss before the frame loop sees
          // the returned event.
          textInputFocusLost();
          out = AppEvent::FocusLost;
          return true;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: out = AppEvent::Shown; return true;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED: out = AppEvent::Hidden; return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED: out = AppEvent::Resized; return true;
        case SDL_WINDOWEVENT_CLOSE: out = AppEvent::Quit; return true;
        default: return false;
      }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      deliverInput(pointer(e.type == SDL_MOUSEBUTTONDOWN ? K::PointerDown : K::PointerUp, e.button.x, e.button.y,
                           scaleX, scaleY));
      return false;
    case SDL_MOUSEMOTION:
      deliverInput(pointer(K::PointerMove, e.motion.x, e.motion.y, scaleX, scaleY));
      return false;
    case SDL_MOUSEWHEEL: {
      InputEvent w;
      w.kind = K::Wheel;
      // The precise value keeps the fractions of a step that touchpads send. SDL marks reversed
      // scrolling as flipped, and negating it gives one direction for both settings.
      w.wheel = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) w.wheel = -w.wheel;
      deliverInput(w);
      return false;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      InputEvent k;
      k.kind = e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
      k.key = keyFromSdl(e.key.keysym.sym);
      k.mod = modFromSdl(e.key.keysym.mod);
      deliverInput(k);
      return false;
    }
    case SDL_TEXTINPUT: {
      const char* t = e.text.text;
      // The search stops at the array's end, so text without a terminator is taken at full length
      // instead of being read past.
      const void* nul = std::memchr(t, 0, sizeof e.text.text);
      const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - t) : sizeof e.text.text;
      if (n == 0) return false;
      InputEvent typed;
      typed.kind = K::Text;
      typed.text.assign(t, n);
      deliverInput(typed);
      return false;
    }
    default:
      return false;
  }
}

SDL_Event makeKeyEvent(bool down, SDL_Keycode key, uint16_t sdlMod) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.keysym.mod = sdlMod;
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
  // One byte is kept for the terminator. With SDL's 32-byte array, 40 ASCII bytes become events of
  // 31 and 9 bytes.
  constexpr size_t kMax = sizeof(SDL_TextInputEvent::text) - 1;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = std::min(text.size(), i + kMax);
    // Back up to a code point boundary so no event carries half a character.
    while (end < text.size() && end > i && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // A run of continuation bytes in malformed text can push the end back to the start; cutting at
    // full length then keeps the loop moving.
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
  // Applied before polling, so a change since the last frame takes effect for this pump.
  setPlatformTextInput(platformTextInputRunning());
  float sx = 1.f, sy = 1.f;
  if (window) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (SDL_Renderer* r = SDL_GetRenderer(window)) SDL_GetRendererOutputSize(r, &dw, &dh);
    // SDL reports the mouse in window units. A window 800 wide with 1600 pixels of output gives a
    // scale of 2, so x 100 becomes 200. Without a window or with a zero size the scale stays 1,
    // which avoids dividing by zero.
    if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
      sx = static_cast<float>(dw) / static_cast<float>(ww);
      sy = static_cast<float>(dh) / static_cast<float>(wh);
    }
  }
  std::vector<AppEvent> events;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    AppEvent out;
    if (translateEvent(e, sx, sy, out)) events.push_back(out);
  }
  return events;
}

}  // namespace sdl

void injectInput(const InputEvent& event) {
  // Made into the SDL events a device would send, so they take the real path.
  using K = InputEvent::Kind;
  // The event types built below are all input, which translateEvent() delivers itself, so nothing
  // is ever written here. The calls bypass SDL's queue and run at scale 1, because injected
  // coordinates are already device pixels.
  AppEvent ignored;
  switch (event.kind) {
    case K::KeyDown:
    case K::KeyUp:
      sdl::translateEvent(sdl::makeKeyEvent(event.kind == K::KeyDown, sdl::keyToSdl(event.key),
                                            sdl::modToSdl(event.mod)),
                          1.f, 1.f, ignored);
      break;
    case K::Text:
      for (const SDL_Event& e : sdl::makeTextEvents(event.text)) sdl::translateEvent(e, 1.f, 1.f, ignored);
      break;
    case K::PointerDown:
    case K::PointerUp:
      sdl::translateEvent(sdl::makeButtonEvent(event.kind == K::PointerDown, event.x, event.y), 1.f, 1.f, ignored);
      break;
    case K::PointerMove: {
      SDL_Event e{};
      e.type = SDL_MOUSEMOTION;
      e.motion.x = event.x;
      e.motion.y = event.y;
      sdl::translateEvent(e, 1.f, 1.f, ignored);
      break;
    }
    case K::Wheel: {
      SDL_Event e{};
      e.type = SDL_MOUSEWHEEL;
      // translateEvent() reads this field; the whole-step y beside it loses fractions, so 0.5
      // becomes 0 there. The zeroed direction means normal, so the sign is kept.
      e.wheel.preciseY = event.wheel;
      e.wheel.y = static_cast<Sint32>(event.wheel);
      sdl::translateEvent(e, 1.f, 1.f, ignored);
      break;
    }
  }
}

}  // namespace rs::plat
