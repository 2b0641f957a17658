// Inside the SDL backend: what its files share. Nothing outside platform/sdl/ (and the tests
// of this folder) includes it.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/backend.h"

namespace rs::plat::sdl {

// Our key codes and modifiers to SDL's and back; keys SDL has and we do not name are Unknown.
Key keyFromSdl(SDL_Keycode k);
SDL_Keycode keyToSdl(Key k);
uint16_t modFromSdl(uint16_t m);
uint16_t modToSdl(uint16_t m);

// Starts or stops SDL's text input to match the keyboard state (TextInput.h).
void setPlatformTextInput(bool on);

// Pixels of a surface (any format) as a Picture; empty when the surface is null.
Picture pictureFromSurface(SDL_Surface* surface);

}  // namespace rs::plat::sdl
