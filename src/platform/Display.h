// The drawing target of the process: a real window or an offscreen surface, each with an
// SDL renderer. One display exists per process; both client instances paint through it.
// A new backend (mobile, say) is one more implementation of this interface.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace rs::plat {

struct SdlDeleter {
  void operator()(SDL_Texture* t) const { if (t) SDL_DestroyTexture(t); }
  void operator()(SDL_Surface* s) const { if (s) SDL_FreeSurface(s); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;

class Display {
 public:
  virtual ~Display() = default;
  virtual SDL_Renderer* renderer() = 0;
  // Device size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Shows the frame (a window) or does nothing (offscreen).
  virtual void present() = 0;
  // Reads the current frame back as 32-bit ARGB (for screenshots and tests).
  virtual SurfacePtr readFrame() = 0;
  // The window, or null offscreen.
  virtual SDL_Window* window() { return nullptr; }
  virtual bool isHeadless() const = 0;
};

// Offscreen: software renderer on a memory surface. Needs no display server.
std::unique_ptr<Display> createHeadlessDisplay(int width, int height);
// A resizable desktop window with an accelerated renderer (software when none).
std::unique_ptr<Display> createWindowDisplay(int width, int height, const std::string& title);

// The process's display; null until the host creates one.
Display* display();
void setDisplay(Display* d);

// Texture from a surface with the pixel-art settings: nearest sampling, alpha blending.
TexturePtr textureFromSurface(SDL_Surface* surface);
// Decodes PNG or JPEG bytes; null on failure (the SDL error explains why).
SurfacePtr decodeImage(const uint8_t* data, size_t size);
// A 32-bit ARGB surface of the given size, cleared to transparent.
SurfacePtr makeSurface(int width, int height);
bool savePng(SDL_Surface* surface, const std::filesystem::path& file);
// Pixel of a 32-bit surface as 0xAARRGGBB (0 outside the surface).
uint32_t surfacePixel(SDL_Surface* surface, int x, int y);

// Brings up the SDL subsystems the client uses (video with the given driver hint, image
// and font loaders). Safe to call more than once.
bool initSdl(bool headless);

}  // namespace rs::plat
