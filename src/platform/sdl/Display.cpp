// The SDL display and renderer: a window with an accelerated renderer, or an offscreen
// surface with the software renderer (tests, benches, headless runs).
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstring>
#include <unordered_set>

#include "platform/Log.h"
#include "platform/sdl/EventPump.h"
#include "platform/sdl/Sdl.h"

namespace rs::plat {

namespace {

class SdlRenderer;

// Owns one SDL texture while its renderer lives. The renderer keeps a raw pointer to each wrapper
// in live_, so whichever dies first tells the other: the renderer calls orphan(), the texture
// calls forget(). owner_ and tex_ are therefore both set or both null.
class SdlTexture final : public Texture {
 public:
  SdlTexture(SdlRenderer* owner, SDL_Texture* tex, int w, int h) : Texture(w, h), owner_(owner), tex_(tex) {}
  ~SdlTexture() override;

  // Gone with its renderer: nothing to draw, nothing to free.
  void orphan() {
    tex_ = nullptr;
    owner_ = nullptr;
  }
  SDL_Texture* get() const { return tex_; }
  SdlRenderer* owner() const { return owner_; }

  // The texture's draw state as SDL last heard it (set only when a draw wants another).
  void apply(Blend blend, uint32_t tint) {
    const SDL_BlendMode mode = blend == Blend::None ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (mode != mode_) {
      SDL_SetTextureBlendMode(tex_, mode);
      mode_ = mode;
    }
    // A tint of 0x80FF0000 becomes colour factors 255, 0, 0 and alpha factor 128.
    if (tint != tint_) {
      SDL_SetTextureColorMod(tex_, (tint >> 16) & 0xFF, (tint >> 8) & 0xFF, tint & 0xFF);
      SDL_SetTextureAlphaMod(tex_, tint >> 24);
      tint_ = tint;
    }
  }

 private:
  SdlRenderer* owner_;
  SDL_Texture* tex_;
  // Starts as a value no draw asks for, so the first apply() sets the blend mode. tint_ starts at
  // white because that is SDL's own default for a new texture.
  SDL_BlendMode mode_ = SDL_BLENDMODE_INVALID;
  uint32_t tint_ = 0xFFFFFFFFu;
};

// Counts up and is not reused, so a new renderer cannot be mistaken for a destroyed one, as could
// happen with addresses.
uint64_t gNextRendererId = 1;

SDL_Rect toSdl(const Rect& r) { return SDL_Rect{r.x, r.y, r.w, r.h}; }

class SdlRenderer final : public Renderer {
 public:
  explicit SdlRenderer(SDL_Renderer* r) : ren_(r), id_(gNextRendererId++) {
    // A graphics card clears for nothing (and prefers to); the software renderer pays a
    // frame's worth of writes, so there the clear waits (beginFrame).
    SDL_RendererInfo info{};
    // When the query fails this stays false and beginFrame() clears at once.
    deferClear_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  ~SdlRenderer() override {
    // SDL frees a renderer's textures with it; the wrappers still around become inert.
    for (SdlTexture* t : live_) {
      // The handle must be destroyed before orphan() forgets it. orphan() also leaves live_ alone;
      // erasing from the set here would break the loop's iterator.
      SDL_DestroyTexture(t->get());
      t->orphan();
    }
    SDL_DestroyRenderer(ren_);
  }
  SDL_Renderer* get() const { return ren_; }
  void forget(SdlTexture* t) { live_.erase(t); }

  uint64_t id() const override { return id_; }

  TexturePtr createTexture(const Picture& p) override {
    if (p.empty()) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, p.w, p.h);
    if (!t) return nullptr;
    // The pitch is in bytes: four per pixel, with no padding between rows.
    SDL_UpdateTexture(t, nullptr, p.argb.data(), p.w * 4);
    return wrap(t, p.w, p.h);
  }

  TexturePtr createTarget(int w, int h) override {
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return nullptr;
    // A new target's contents are undefined, so it is cleared to transparent here. This goes to
    // SDL directly instead of through setTarget(), so onDisplay_ and clip_ keep describing the
    // caller's target, which is put back afterwards.
    SDL_Texture* before = SDL_GetRenderTarget(ren_);
    SDL_SetRenderTarget(ren_, t);
    SDL_SetRenderDrawColor(ren_, 0, 0, 0, 0);
    SDL_RenderClear(ren_);
    SDL_SetRenderTarget(ren_, before);
    return wrap(t, w, h);
  }

  bool setTarget(Texture* target) override {
    SDL_Texture* t = nullptr;
    if (target) {
      auto* st = static_cast<SdlTexture*>(target);
      // A texture of another renderer, or one whose renderer is gone, is refused before any state
      // changes.
      if (st->owner() != this || !st->get()) return false;
      t = st->get();
    }
    if (SDL_SetRenderTarget(ren_, t) != 0) return false;
    onDisplay_ = t == nullptr;
    SDL_RenderSetClipRect(ren_, nullptr);
    clip_.reset();
    return true;
  }

  void setClip(const Rect* clip) override {
    if (!clip) {
      SDL_RenderSetClipRect(ren_, nullptr);
      clip_.reset();
      return;
    }
    const SDL_Rect rc = toSdl(*clip);
    SDL_RenderSetClipRect(ren_, &rc);
    clip_ = *clip;
  }

  void clear(uint32_t argb) override {
    // SDL's clear ignores the clip and covers the whole target, so a clear of the display makes
    // the waiting one pointless. A clear of a target texture leaves it waiting.
    if (onDisplay_) pendingClear_.reset();
    SDL_SetRenderDrawColor(ren_, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
    SDL_RenderClear(ren_);
  }

  void beginFrame(uint32_t argb) override {
    if (!deferClear_) {
      // The frame colour belongs on the display even if a target texture is current, so the target
      // is switched for the clear and then restored.
      SDL_Texture* before = SDL_GetRenderTarget(ren_);
      if (before) SDL_SetRenderTarget(ren_, nullptr);
      SDL_SetRenderDrawColor(ren_, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
      SDL_RenderClear(ren_);
      if (before) SDL_SetRenderTarget(ren_, before);
      return;
    }
    pendingClear_ = argb;
  }

  // The frame's clear, unless the draw about to happen replaces every pixel of it.
  void settle(const Rect* replaced) {
    // Draws into a target texture leave the clear waiting for the display's turn. The onDisplay_
    // test also protects the size query below, because SDL reports the size of the current target
    // texture when one is set.
    if (!pendingClear_ || !onDisplay_) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(ren_, &w, &h);
    const Rect all{0, 0, w, h};
    Rect covered;
    // On an 800x600 display a rectangle at -10,-10 of 820x620 overlaps it in exactly 0,0,800,600
    // and counts as whole. The same rectangle under a 400x300 clip does not, since the pixels
    // outside the clip would keep the previous frame.
    const bool whole = replaced && intersect(*replaced, all, covered) && covered == all &&
                       (!clip_ || (intersect(*clip_, all, covered) && covered == all));
    const uint32_t argb = *pendingClear_;
    pendingClear_.reset();
    if (whole) return;
    SDL_SetRenderDrawColor(ren_, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
    SDL_RenderClear(ren_);
  }

  void fill(const Rect& rect, uint32_t argb, Blend blend) override {
    if (rect.empty()) return;
    // Must come before the colour is set: settle() may clear, and that changes SDL's draw colour.
    // A blended fill passes null because what lies below shows through it.
    settle(blend == Blend::None ? &rect : nullptr);
    SDL_SetRenderDrawBlendMode(ren_, blend == Blend::None ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(ren_, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
    const SDL_Rect rc = toSdl(rect);
    SDL_RenderFillRect(ren_, &rc);
  }

  void draw(Texture& texture, const Rect& src, const Rect& dst, const DrawMode& mode) override {
    SdlTexture* t = mine(texture);
    if (!t) return;
    // An unblended copy writes the source's alpha too, so even transparent texels replace what was
    // there. Tinted copies are not counted as replacing and get the clear first.
    settle(mode.blend == Blend::None && mode.tint == 0xFFFFFFFFu ? &dst : nullptr);
    t->apply(mode.blend, mode.tint);
    const SDL_Rect s = toSdl(src), d = toSdl(dst);
    if (mode.flip == kFlipNone)
      SDL_RenderCopy(ren_, t->get(), &s, &d);
    else
      SDL_RenderCopyEx(ren_, t->get(), &s, &d, 0.0, nullptr, flipOf(mode.flip));
  }

  void drawEx(Texture& texture, const Rect& src, const FRect& dst, double angle, const FPoint* pivot,
              const DrawMode& mode) override {
    SdlTexture* t = mine(texture);
    if (!t) return;
    // A turned or fractional destination may leave pixels uncovered, so the waiting clear is never
    // skipped here.
    settle(nullptr);
    t->apply(mode.blend, mode.tint);
    const SDL_Rect s = toSdl(src);
    const SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    if (angle == 0.0 && !pivot && mode.flip == kFlipNone) {
      SDL_RenderCopyF(ren_, t->get(), &s, &d);
      return;
    }
    const SDL_FPoint c = pivot ? SDL_FPoint{pivot->x, pivot->y} : SDL_FPoint{};
    SDL_RenderCopyExF(ren_, t->get(), &s, &d, angle, pivot ? &c : nullptr, flipOf(mode.flip));
  }

  std::optional<Picture> readTexture(Texture& texture) override {
    SdlTexture* t = mine(texture);
    if (!t) return std::nullopt;
    // Copied as it is into a target of its size, then read.
    TexturePtr scratch = createTarget(t->width(), t->height());
    if (!scratch) return std::nullopt;
    SDL_Texture* before = SDL_GetRenderTarget(ren_);
    // setTarget() drops the clip, so it is remembered here and put back after the read.
    const std::optional<Rect> clipBefore = clip_;
    if (!setTarget(scratch.get())) return std::nullopt;
    const Rect all{0, 0, t->width(), t->height()};
    // Blend::None with the default white tint copies colour and alpha unchanged. The current
    // target is the scratch texture, so this draw does not use up a clear waiting for the display.
    draw(*t, all, all, DrawMode{Blend::None});
    Picture out = Picture::blank(t->width(), t->height());
    const bool ok = SDL_RenderReadPixels(ren_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.argb.data(), out.w * 4) == 0;
    // The old target is set directly, so onDisplay_ has to be corrected by hand. Both happen
    // before the result is checked, so a failed read restores the caller's state as well, and
    // before scratch is destroyed on return.
    SDL_SetRenderTarget(ren_, before);
    onDisplay_ = before == nullptr;
    setClip(clipBefore ? &*clipBefore : nullptr);
    if (!ok) return std::nullopt;
    return out;
  }

  // Before the frame is shown or read: a frame nothing was drawn on is still cleared.
  void finishFrame() { settle(nullptr); }

 private:
  static SDL_RendererFlip flipOf(uint8_t flip) {
    return static_cast<SDL_RendererFlip>(((flip & kFlipH) ? SDL_FLIP_HORIZONTAL : 0) |
                                         ((flip & kFlipV) ? SDL_FLIP_VERTICAL : 0));
  }
  // The one place where wrappers are made: it fixes nearest sampling and registers the wrapper in
  // live_, without which the renderer's destructor could not orphan it.
  TexturePtr wrap(SDL_Texture* t, int w, int h) {
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    auto out = std::make_unique<SdlTexture>(this, t, w, h);
    live_.insert(out.get());
    return out;
  }
  // Null for a texture of another renderer or an orphaned one; the draw calls then do nothing and
  // readTexture() gives nullopt.
  SdlTexture* mine(Texture& texture) {
    auto* t = static_cast<SdlTexture*>(&texture);
    return t->owner() == this && t->get() ? t : nullptr;
  }

  SDL_Renderer* ren_;
  uint64_t id_;
  std::unordered_set<SdlTexture*> live_;
  // Follows SDL's render target and must change with it, since settle() and clear() decide by it.
  bool onDisplay_ = true;
  bool deferClear_ = false;
  // A copy of the clip last given to SDL, empty for none; settle() and readTexture() need it.
  std::optional<Rect> clip_;
  // The colour of a frame begun but not yet cleared. Only beginFrame() on a software renderer sets
  // it; a second call before the first draw just replaces the colour.
  std::optional<uint32_t> pendingClear_;
};

// Defined down here because forget() needs the complete SdlRenderer. An orphaned texture has
// nothing left to release.
SdlTexture::~SdlTexture() {
  if (owner_) {
    owner_->forget(this);
    SDL_DestroyTexture(tex_);
  }
}

class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay(SDL_Surface* surface, SDL_Renderer* renderer) : surface_{surface}, renderer_(renderer) {}
  Renderer& renderer() override { return renderer_; }
  int width() const override { return surface_.s->w; }
  int height() const override { return surface_.s->h; }
  void present() override {
    renderer_.finishFrame();
    SDL_RenderFlush(renderer_.get());
  }
  std::optional<Picture> readFrame() override {
    renderer_.finishFrame();
    // SDL may queue draw commands, and the surface is read straight from memory below, so the
    // queue has to be carried out first.
    SDL_RenderFlush(renderer_.get());
    Picture p = sdl::pictureFromSurface(surface_.s);
    if (p.empty()) return std::nullopt;
    return p;
  }
  bool isHeadless() const override { return true; }
  std::vector<AppEvent> pumpEvents() override { return sdl::pumpEvents(nullptr); }

 private:
  // The frame goes after the renderer that draws on it.
  struct Frame {
    SDL_Surface* s;
    ~Frame() { SDL_FreeSurface(s); }
  } surface_;
  SdlRenderer renderer_;
};

class WindowDisplay final : public Display {
 public:
  WindowDisplay(SDL_Window* window, SDL_Renderer* renderer) : window_{window}, renderer_(renderer) {}
  Renderer& renderer() override { return renderer_; }
  int width() const override { return size().w; }
  int height() const override { return size().h; }
  void present() override {
    renderer_.finishFrame();
    SDL_RenderPresent(renderer_.get());
  }
  std::optional<Picture> readFrame() override {
    renderer_.finishFrame();
    Picture frame = Picture::blank(width(), height());
    if (frame.empty()) return std::nullopt;
    // Reads the current render target, so the display must be the target, and the frame has to be
    // read before present(), after which SDL no longer guarantees the back buffer's contents.
    if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, frame.argb.data(), frame.w * 4) != 0) {
      logWarn("read frame failed: ", SDL_GetError());
      return std::nullopt;
    }
    return frame;
  }
  bool isHeadless() const override { return false; }
  void setVSync(bool on) override { SDL_RenderSetVSync(renderer_.get(), on ? 1 : 0); }
  std::vector<AppEvent> pumpEvents() override { return sdl::pumpEvents(window_.w); }

 private:
  Rect size() const {
    int w = 0, h = 0;
    // Output pixels, not window units: on a high-density screen an 800-unit window can be 1600
    // pixels wide.
    SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
    return Rect{0, 0, w, h};
  }
  // The window goes after its renderer.
  struct Window {
    SDL_Window* w;
    ~Window() { SDL_DestroyWindow(w); }
  } window_;
  SdlRenderer renderer_;
};

}  // namespace

namespace sdl {

Picture pictureFromSurface(SDL_Surface* surface) {
  Picture p;
  if (!surface) return p;
  // A surface already in ARGB8888 is used as it is; another format is converted into a temporary
  // copy, which is the only one freed at the end. The caller keeps its own surface.
  SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? surface
                          : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return p;
  p = Picture::blank(argb->w, argb->h);
  SDL_LockSurface(argb);
  // Copied row by row because a surface's pitch may be larger than its width times four, while a
  // Picture has no padding.
  for (int y = 0; y < argb->h; ++y)
    std::memcpy(p.row(y), static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch,
                static_cast<size_t>(argb->w) * 4);
  SDL_UnlockSurface(argb);
  if (argb != surface) SDL_FreeSurface(argb);
  return p;
}

}  // namespace sdl

bool initBackend(bool headless) {
  static bool done = false;  // SDL itself is process-wide
  // The first successful call decides between headless and windowed; later calls ignore their
  // argument. A failed SDL_Init leaves done false, so it can be tried again.
  if (done) return true;
  // SDL picks its video driver during SDL_Init, so the hint has to be set before it.
  if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    logError("SDL init failed: ", SDL_GetError());
    return false;
  }
  // A missing PNG loader or font engine is logged but does not fail the start.
  if ((IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) & IMG_INIT_PNG) == 0) logWarn("PNG loader: ", IMG_GetError());
  if (TTF_WasInit() == 0 && TTF_Init() != 0) logWarn("font engine: ", TTF_GetError());
  done = true;
  return true;
}

std::unique_ptr<Display> createHeadlessDisplay(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_FillRect(surface, nullptr, 0);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    logError("software renderer: ", SDL_GetError());
    // Until the display object takes both handles, this function owns the surface and must free it
    // on failure.
    SDL_FreeSurface(surface);
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  return std::make_unique<HeadlessDisplay>(surface, renderer);
}

std::unique_ptr<Display> createWindowDisplay(int width, int height, const std::string& title) {
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                        height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    logError("window: ", SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  // The fallback reports itself as software, so its frames take the deferred clear.
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    logError("renderer: ", SDL_GetError());
    SDL_DestroyWindow(window);
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  return std::make_unique<WindowDisplay>(window, renderer);
}

std::string backendError() { return SDL_GetError(); }

std::optional<Picture> decodeImage(std::span<const uint8_t> bytes) {
  // SDL takes the length as an int, so larger inputs are refused before the cast. The error is set
  // by hand because no SDL call has failed yet.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
    SDL_SetError("no picture bytes");
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return std::nullopt;
  // The 1 makes SDL_image close rw, on failure too, so it must not be closed again here.
  SDL_Surface* raw = IMG_Load_RW(rw, 1);
  if (!raw) return std::nullopt;
  Picture p = sdl::pictureFromSurface(raw);
  SDL_FreeSurface(raw);
  if (p.empty()) return std::nullopt;
  return p;
}

bool savePng(const Picture& picture, const std::filesystem::path& file) {
  if (picture.empty()) return false;
  // The surface borrows the picture's pixels without copying them; freeing it leaves them in
  // place. They are only read, which is why casting const away is acceptable.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture.argb.data()), picture.w,
                                                      picture.h, 32, picture.w * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace rs::plat
