/*
 * Puts one drawing interface over two SDL targets, a memory surface and a desktop window, and adds
 * the image and surface helpers that go with them. The calls follow an order: SDL is brought up, a
 * factory makes a display, setDisplay() publishes it, and only then can textureFromSurface()
 * produce anything, because it takes the renderer from that shared pointer. Surfaces made, decoded
 * or read back here are 32-bit ARGB.
 */
#include "platform/Display.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include "platform/Log.h"

#include <cstring>

namespace rs::plat {

namespace {

// Not owned: nothing here frees it, so whoever destroys the display must replace or clear this
// pointer first.
Display* gDisplay = nullptr;

class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay(SurfacePtr surface, SDL_Renderer* renderer)
      : surface_(std::move(surface)), renderer_(renderer) {}
  // The renderer draws into the pixels of surface_, so it goes first; the member is freed only
  // after this body has run.
  ~HeadlessDisplay() override { SDL_DestroyRenderer(renderer_); }
  SDL_Renderer* renderer() override { return renderer_; }
  int width() const override { return surface_->w; }
  int height() const override { return surface_->h; }
  void present() override { SDL_RenderFlush(renderer_); }
  SurfacePtr readFrame() override {
    // SDL may batch draw calls, and the flush makes them land in the surface before it is copied.
    // The caller owns the copy, which later drawing does not change.
    SDL_RenderFlush(renderer_);
    return SurfacePtr(SDL_ConvertSurfaceFormat(surface_.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  }
  bool isHeadless() const override { return true; }

 private:
  SurfacePtr surface_;
  SDL_Renderer* renderer_;
};

class WindowDisplay final : public Display {
 public:
  WindowDisplay(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
  ~WindowDisplay() override {
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
  }
  SDL_Renderer* renderer() override { return renderer_; }
  int width() const override {
    int w = 0, h = 0;
    // Output size rather than window size, since the two differ on a high-DPI screen. If the query
    // fails the zeros stay, and readFrame() then gets no surface and returns null.
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
  }
  int height() const override {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
  }
  void present() override { SDL_RenderPresent(renderer_); }
  SurfacePtr readFrame() override {
    SurfacePtr frame = makeSurface(width(), height());
    if (!frame) return nullptr;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, frame->pixels, frame->pitch) != 0) {
      logWarn("read frame failed: ", SDL_GetError());
      return nullptr;
    }
    return frame;
  }
  SDL_Window* window() override { return window_; }
  bool isHeadless() const override { return false; }

 private:
  SDL_Window* window_;
  SDL_Renderer* renderer_;
};

}  // namespace

bool initSdl(bool headless) {
  static bool done = false;  // SDL itself is process-wide
  if (done) return true;
  // The driver hint counts only when set before SDL_Init. After one success later calls return
  // early, so their `headless` value has no effect; after a failure the next call tries again.
  if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    logError("SDL init failed: ", SDL_GetError());
    return false;
  }
  if ((IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) & IMG_INIT_PNG) == 0) logWarn("PNG loader: ", IMG_GetError());
  if (TTF_WasInit() == 0 && TTF_Init() != 0) logWarn("font engine: ", TTF_GetError());
  done = true;
  return true;
}

std::unique_ptr<Display> createHeadlessDisplay(int width, int height) {
  SurfacePtr surface = makeSurface(width, height);
  if (!surface) return nullptr;
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface.get());
  if (!renderer) {
    logError("software renderer: ", SDL_GetError());
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  // Moving the pointer leaves the SDL surface at the same address, so the renderer's target stays
  // valid.
  return std::make_unique<HeadlessDisplay>(std::move(surface), renderer);
}

std::unique_ptr<Display> createWindowDisplay(int width, int height, const std::string& title) {
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                        height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    logError("window: ", SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    logError("renderer: ", SDL_GetError());
    // No WindowDisplay owns the window yet, so this path has to destroy it by hand.
    SDL_DestroyWindow(window);
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  return std::make_unique<WindowDisplay>(window, renderer);
}

Display* display() { return gDisplay; }
void setDisplay(Display* d) { gDisplay = d; }

TexturePtr textureFromSurface(SDL_Surface* surface) {
  Display* d = gDisplay;
  if (!surface || !d) return nullptr;
  // The texture belongs to this renderer and must be released before the display is destroyed.
  TexturePtr texture(SDL_CreateTextureFromSurface(d->renderer(), surface));
  if (!texture) return nullptr;
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  return texture;
}

SurfacePtr decodeImage(const uint8_t* data, size_t size) {
  if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) return nullptr;
  // The 1 makes SDL_image close `rw` even when decoding fails. The stream reads the caller's bytes
  // in place, but the converted surface does not refer to them.
  SurfacePtr raw(IMG_Load_RW(rw, 1));
  if (!raw) return nullptr;
  return SurfacePtr(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

SurfacePtr makeSurface(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (s) SDL_FillRect(s.get(), nullptr, 0);
  return s;
}

bool savePng(SDL_Surface* surface, const std::filesystem::path& file) {
  if (!surface) return false;
  return IMG_SavePNG(surface, file.string().c_str()) == 0;
}

uint32_t surfacePixel(SDL_Surface* surface, int x, int y) {
  if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0;
  if (surface->format->BytesPerPixel != 4) return 0;
  SDL_LockSurface(surface);
  // Rows are `pitch` bytes apart, which can be more than width * 4. With a pitch of 16, pixel (2,
  // 1) starts at byte 16 + 8 = 24.
  const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
  uint32_t raw = 0;
  std::memcpy(&raw, row + static_cast<size_t>(x) * 4, 4);
  SDL_UnlockSurface(surface);
  uint8_t r, g, b, a;
  SDL_GetRGBA(raw, surface->format, &r, &g, &b, &a);
  // Packed from separate channels, so the result does not depend on the surface's own layout: a
  // 255, r 16, g 32, b 48 gives 0xFF102030.
  return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

}  // namespace rs::plat
