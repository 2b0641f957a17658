#include "ui/Image.h"

#include <cstring>
#include <stdexcept>

#include "base/ClientInstance.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "ui/mGraphics.h"

namespace rs {

Image::Statics& Image::S() { return per<Image::Statics>(); }

void Image::setTextureQuality(SDL_Texture* texture) {
  if (!texture) return;
  // SDL samples clamped to the edge already; only the filter needs setting.
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
}

ImagePtr Image::fromSurface(plat::SurfacePtr surface) {
  if (!surface) return nullptr;
  if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    plat::SurfacePtr converted(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) return nullptr;
    surface = std::move(converted);
  }
  auto img = std::make_shared<Image>();
  img->w = surface->w;
  img->h = surface->h;
  img->surface = std::move(surface);
  img->tex();  // now when a display exists, else on first draw
  return img;
}

SDL_Texture* Image::tex() {
  if (!texture && surface && plat::display()) {
    texture = plat::textureFromSurface(surface.get());
    setTextureQuality(texture.get());
  }
  return texture.get();
}

SDL_Surface* Image::pixels() { return surface.get(); }

ImagePtr Image::createImage(const std::string& path) {
  const std::string error = "NULL POINTER EXCEPTION AT Image __createImage " + path;
  auto bytes = plat::readAsset(path, mGraphics::S().zoomLevel);
  if (!bytes) throw std::runtime_error(error);
  ImagePtr img = fromSurface(plat::decodeImage(bytes->data(), bytes->size()));
  if (!img) {
    plat::logError("undecodable picture ", path, ": ", SDL_GetError());
    throw std::runtime_error(error);
  }
  return img;
}

ImagePtr Image::createImage(std::span<const uint8_t> bytes) {
  if (bytes.empty()) {
    plat::logWarn("Create Image from byte array fail");
    return nullptr;
  }
  ImagePtr img = fromSurface(plat::decodeImage(bytes.data(), bytes.size()));
  if (!img) plat::logError("CREAT IMAGE FROM ARRAY FAIL \n", SDL_GetError());
  return img;
}

ImagePtr Image::createImage(const std::vector<int8_t>& data, int offset, int length) {
  if (offset < 0 || length < 0 || static_cast<int64_t>(offset) + length > static_cast<int64_t>(data.size()))
    return nullptr;
  std::vector<uint8_t> slice(static_cast<size_t>(length));
  if (length > 0) std::memcpy(slice.data(), data.data() + offset, static_cast<size_t>(length));
  return createImage(std::span<const uint8_t>(slice));
}

ImagePtr Image::createImage(int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  return fromSurface(plat::makeSurface(w, h));
}

ImagePtr Image::createRGBImage(const std::vector<int>& rgb, int w, int h, bool) {
  if (w <= 0 || h <= 0 || rgb.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) return nullptr;
  plat::SurfacePtr s = plat::makeSurface(w, h);
  if (!s) return nullptr;
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    s.reset(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!s) return nullptr;
  }
  SDL_LockSurface(s.get());
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | (static_cast<uint32_t>(rgb[static_cast<size_t>(y) * w + x]) & 0xFFFFFFu);
  }
  SDL_UnlockSurface(s.get());
  return fromSurface(std::move(s));
}

void Image::getRGB(std::vector<int>& out, int, int, int x, int y, int, int) const {
  if (out.empty()) return;
  const uint32_t argb = plat::surfacePixel(surface.get(), x, y);
  out[0] = static_cast<int>(argb & 0xFFFFFFu);
}

int Image::getWidth() const { return w / mGraphics::S().zoomLevel; }
int Image::getHeight() const { return h / mGraphics::S().zoomLevel; }

void Image::post(std::function<void()> work) {
  if (work) S().pending.push_back(std::move(work));
}

void Image::update() {
  // Work queued while running is kept for the next step.
  std::vector<std::function<void()>> batch;
  batch.swap(S().pending);
  for (auto& work : batch) {
    try {
      work();
    } catch (const std::exception& e) {
      plat::logError("image work failed: ", e.what());
    }
  }
}

}  // namespace rs
