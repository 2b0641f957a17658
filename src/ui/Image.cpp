#include "ui/Image.h"

#include <cstring>
#include <stdexcept>

#include "base/ClientInstance.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PictureLimits.h"
#include "ui/mGraphics.h"

namespace rs {

Image::Statics& Image::S() { return per<Image::Statics>(); }

ImagePtr Image::fromPicture(plat::Picture picture) {
  if (picture.empty()) return nullptr;
  auto img = std::make_shared<Image>();
  img->w = picture.w;
  img->h = picture.h;
  img->surface = std::move(picture);
  img->tex();  // now when a display exists, else on first draw
  return img;
}

plat::Texture* Image::tex() {
  // Textures sample nearest with clamped edges: the pixel-art look at every zoom.
  if (!texture && surface && plat::display()) texture = plat::display()->renderer().createTexture(*surface);
  return texture.get();
}

const plat::Picture* Image::pixels() const { return surface ? &*surface : nullptr; }

ImagePtr Image::createImage(const std::string& path) {
  const std::string error = "NULL POINTER EXCEPTION AT Image __createImage " + path;
  auto bytes = plat::readAsset(path, mGraphics::S().zoomLevel);
  if (!bytes) throw std::runtime_error(error);
  std::optional<plat::Picture> pic = plat::decodeImage(*bytes);
  ImagePtr img = pic ? fromPicture(std::move(*pic)) : nullptr;
  if (!img) {
    plat::logError("undecodable picture ", path, ": ", plat::backendError());
    throw std::runtime_error(error);
  }
  return img;
}

ImagePtr Image::createImage(std::span<const uint8_t> bytes) {
  if (bytes.empty()) {
    plat::logWarn("Create Image from byte array fail");
    return nullptr;
  }
  // Outside bytes: the decoder sees only pictures whose announced size is within limits.
  if (auto why = plat::refusePicture(bytes)) {
    plat::logError("CREAT IMAGE FROM ARRAY FAIL \n", *why);
    return nullptr;
  }
  std::optional<plat::Picture> pic = plat::decodeImage(bytes);
  ImagePtr img = pic ? fromPicture(std::move(*pic)) : nullptr;
  if (!img) plat::logError("CREAT IMAGE FROM ARRAY FAIL \n", plat::backendError());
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
  return fromPicture(plat::Picture::blank(w, h));
}

ImagePtr Image::createRGBImage(const std::vector<int>& rgb, int w, int h, bool) {
  if (w <= 0 || h <= 0 || rgb.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) return nullptr;
  plat::Picture p = plat::Picture::blank(w, h);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = p.row(y);
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | (static_cast<uint32_t>(rgb[static_cast<size_t>(y) * w + x]) & 0xFFFFFFu);
  }
  return fromPicture(std::move(p));
}

void Image::getRGB(std::vector<int>& out, int, int, int x, int y, int, int) const {
  if (out.empty()) return;
  const uint32_t argb = surface ? surface->at(x, y) : 0;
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
