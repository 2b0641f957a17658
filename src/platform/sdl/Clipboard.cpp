// The clipboard, the browser and the platform's text input: SDL's, once video is up.
#include <SDL.h>

#include "platform/backend.h"

namespace rs::plat {

namespace {

std::string gMemory;
bool gForceMemory = false;

bool videoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
// SDL's clipboard needs the video subsystem; without it we keep the text ourselves.
bool useSdl() { return !gForceMemory && videoUp(); }

}  // namespace

std::string clipboardText() {
  if (!useSdl()) return gMemory;
  char* raw = SDL_GetClipboardText();
  if (!raw) return {};
  std::string text(raw);
  SDL_free(raw);
  return text;
}

void setClipboardText(std::string_view text) {
  if (!useSdl()) {
    gMemory.assign(text);
    return;
  }
  std::string copy(text);
  SDL_SetClipboardText(copy.c_str());
}

void useMemoryClipboard(bool on) { gForceMemory = on; }

bool openUrl(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

}  // namespace rs::plat

namespace rs::plat::sdl {

void setPlatformTextInput(bool on) {
  // SDL starts text input by itself when video comes up, so compare with its own state.
  if (!videoUp()) return;
  if (on && !SDL_IsTextInputActive()) SDL_StartTextInput();
  if (!on && SDL_IsTextInputActive()) SDL_StopTextInput();
}

}  // namespace rs::plat::sdl
