#include "platform/Clipboard.h"

#include <SDL.h>

namespace rs::plat {

namespace {

std::string gMemory;
bool gForceMemory = false;

// SDL's clipboard needs the video subsystem; without it we keep the text ourselves.
bool useSdl() { return !gForceMemory && SDL_WasInit(SDL_INIT_VIDEO) != 0; }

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

}  // namespace rs::plat
