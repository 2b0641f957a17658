// SDL events into the platform's input and application events. The displays' pumpEvents
// drain SDL's queue through here, and injected input travels the same way.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/backend.h"

namespace rs::plat::sdl {

// Feeds one SDL event to deliverInput (input events) or turns it into the application event it
// stands for (true, in `out`). `scaleX`/`scaleY` turn window coordinates into device
// (renderer output) pixels.
bool translateEvent(const SDL_Event& event, float scaleX, float scaleY, AppEvent& out);

// Events as a device would deliver them (device pixels, scale 1).
SDL_Event makeKeyEvent(bool down, SDL_Keycode key, uint16_t sdlMod);
SDL_Event makeButtonEvent(bool down, int x, int y);
// Text input events carry at most 31 bytes; longer text is split between code points.
std::vector<SDL_Event> makeTextEvents(const std::string& text);

// Polls every pending event. The window (may be null) gives the window-to-device scale.
std::vector<AppEvent> pumpEvents(SDL_Window* window);

}  // namespace rs::plat::sdl
