// Drains the SDL event queue once per loop pass: input goes into plat::input() (and typed
// text to the text-input bridge); window and application events come back to the caller,
// which forwards them to the client instances.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace rs::plat {

enum class AppEvent {
  Quit,
  FocusGained,
  FocusLost,
  Shown,     // the window became visible again (shown, restored from minimised)
  Hidden,    // hidden or minimised
  Paused,    // the application went to the background (mobile)
  Resumed,   // back in the foreground
  Resized,   // the device size changed; read the new one from the display
};

// Feeds one SDL event to the input state; returns the application event it stands for, if
// any. `scaleX`/`scaleY` turn window coordinates into device (renderer output) pixels.
// Exposed for tests, which push synthetic events.
bool translateEvent(const SDL_Event& event, float scaleX, float scaleY, AppEvent& out);

// The whole path of one event: the text-input bridge first (an open keyboard takes typed
// text, Return, Escape, Backspace), then translateEvent. The test driver feeds its
// synthetic events here so they travel exactly as real ones.
bool dispatchEvent(const SDL_Event& event, float scaleX, float scaleY, AppEvent& out);

// Synthetic events as a device would deliver them (device pixels, scale 1).
SDL_Event makeKeyEvent(bool down, SDL_Keycode key, uint16_t mod);
SDL_Event makeButtonEvent(bool down, int x, int y);
// Text input events carry at most 31 bytes; longer text is split between code points.
std::vector<SDL_Event> makeTextEvents(const std::string& text);

// Polls every pending event. The window (may be null) gives the window-to-device scale.
std::vector<AppEvent> pumpEvents(SDL_Window* window);

}  // namespace rs::plat
