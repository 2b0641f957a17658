/*
 * Hands the URL to SDL and passes back SDL's message on failure.
 */
#include "platform/Url.h"

#include <SDL.h>

namespace rs::plat {

bool openUrl(const std::string& url, std::string& error) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  error = SDL_GetError();
  return false;
}

}  // namespace rs::plat
