// Engine fonts through SDL_ttf.
#include <SDL_ttf.h>

#include <string>

#include "platform/sdl/Sdl.h"

namespace rs::plat {

namespace {

class TtfFont final : public Font {
 public:
  explicit TtfFont(TTF_Font* f) : font_(f) {}
  ~TtfFont() override { TTF_CloseFont(font_); }

  bool measure(std::string_view utf8, int& w, int& h) const override {
    // SDL_ttf wants a zero-terminated string, which a string_view does not promise, so the text is
    // copied first. A zero byte inside it ends the measured text early.
    const std::string text(utf8);
    return TTF_SizeUTF8(font_, text.c_str(), &w, &h) == 0;
  }

  std::optional<Picture> render(std::string_view utf8) const override {
    const std::string text(utf8);
    SDL_Surface* s = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return std::nullopt;
    Picture p = sdl::pictureFromSurface(s);
    // The surface is ours to free, and only after the picture has been taken from it; the empty
    // check comes later so that both outcomes free it.
    SDL_FreeSurface(s);
    if (p.empty()) return std::nullopt;
    return p;
  }

 private:
  TTF_Font* font_;
};

}  // namespace

FontPtr openFont(const std::filesystem::path& file, int pixelSize) {
  // The first font opened starts SDL_ttf; later calls find it running and skip TTF_Init.
  if (TTF_WasInit() == 0 && TTF_Init() != 0) return nullptr;
  TTF_Font* f = TTF_OpenFont(file.string().c_str(), pixelSize);
  if (!f) return nullptr;
  return std::make_unique<TtfFont>(f);
}

}  // namespace rs::plat
