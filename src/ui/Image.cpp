#include "ui/Image.h"

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "base/ClientInstance.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PictureLimits.h"
#include "ui/mGraphics.h"

namespace rs {

Image::Statics& Image::S() { return per<Image::Statics>(); }

namespace {

bool allOpaque(const plat::Picture& p) {
  for (uint32_t px : p.argb)
    if ((px >> 24) != 0xFF) return false;
  return true;
}

// The packaged pictures of the process, by zoom and path. Entries are complete when published
// and never change; a picture wanted for another renderer gets a new entry in its place.
class PackagedTable {
 public:
  std::shared_ptr<const PackagedPicture> find(const std::string& key, uint64_t renderer) {
    std::lock_guard<std::mutex> lock(m_);
    const auto it = map_.find(key);
    if (it == map_.end() || it->second->renderer != renderer) return nullptr;
    return it->second;
  }
  std::shared_ptr<const PackagedPicture> publish(const std::string& key, std::shared_ptr<const PackagedPicture> p) {
    std::lock_guard<std::mutex> lock(m_);
    ++decodes_;
    auto& slot = map_[key];
    // Two creations raced: the first one published stays, the same for everyone.
    if (slot && slot->renderer == p->renderer) return slot;
    slot = std::move(p);
    return slot;
  }
  Image::PackagedStats stats() {
    std::lock_guard<std::mutex> lock(m_);
    Image::PackagedStats out;
    out.pictures = map_.size();
    out.decodes = decodes_;
    for (const auto& [key, p] : map_) out.decodedBytes += static_cast<std::size_t>(p->w) * p->h * 4;
    return out;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(m_);
    map_.clear();
  }

 private:
  std::mutex m_;
  std::unordered_map<std::string, std::shared_ptr<const PackagedPicture>> map_;
  long long decodes_ = 0;
};

PackagedTable& packaged() {
  static PackagedTable table;  // process-wide, immutable entries (see Image.h)
  return table;
}

// The asset folder is set once per process by the host (tests point several at it in turn).
std::string packagedKey(const std::string& path, int zoom) {
  return plat::assetDir().string() + "|" + std::to_string(zoom) + "|" + path;
}

// Reads, decodes and uploads a packaged picture for `ren`; null when it is missing or bad.
std::shared_ptr<const PackagedPicture> loadPackaged(const std::string& path, int zoom, plat::Renderer& ren) {
  const std::string key = packagedKey(path, zoom);
  if (auto hit = packaged().find(key, ren.id())) return hit;
  auto bytes = plat::readAsset(path, zoom);
  if (!bytes) return nullptr;
  std::optional<plat::Picture> pic = plat::decodeImage(*bytes);
  if (!pic) {
    plat::logError("undecodable picture ", path, ": ", plat::backendError());
    return nullptr;
  }
  auto entry = std::make_shared<PackagedPicture>();
  entry->w = pic->w;
  entry->h = pic->h;
  entry->opaque = allOpaque(*pic);
  entry->renderer = ren.id();
  entry->texture = ren.createTexture(*pic);
  if (!entry->texture) {
    plat::logError("no texture for ", path, ": ", plat::backendError());
    return nullptr;
  }
  return packaged().publish(key, std::move(entry));  // the decoded pixels go here
}

}  // namespace

Image::PackagedStats Image::packagedStats() { return packaged().stats(); }
void Image::forgetPackagedPictures() { packaged().clear(); }

ImagePtr Image::fromPicture(plat::Picture picture) {
  if (picture.empty()) return nullptr;
  auto img = std::make_shared<Image>();
  img->w = picture.w;
  img->h = picture.h;
  img->opaque_ = allOpaque(picture);
  img->pixels_ = std::move(picture);
  img->tex();  // now when a display exists, else on first draw
  return img;
}

ImagePtr Image::fromPackaged(std::shared_ptr<const PackagedPicture> p, std::string path, int zoom) {
  auto img = std::make_shared<Image>();
  img->w = p->w;
  img->h = p->h;
  img->opaque_ = p->opaque;
  img->shared_ = std::move(p);
  img->path_ = std::move(path);
  img->zoom_ = zoom;
  return img;
}

void Image::replacePicture(plat::Picture picture) {
  shared_.reset();
  own_.reset();
  path_.clear();
  w = picture.w;
  h = picture.h;
  opaque_ = allOpaque(picture);
  pixels_ = std::move(picture);
  tex();
}

plat::Texture* Image::tex() {
  plat::Display* d = plat::display();
  if (!d) return nullptr;
  plat::Renderer& ren = d->renderer();
  if (shared_) {
    // Another display since: the table has (or makes) the picture for this one.
    if (shared_->renderer != ren.id()) {
      if (auto again = loadPackaged(path_, zoom_, ren)) shared_ = std::move(again);
    }
    return shared_->renderer == ren.id() ? shared_->texture.get() : nullptr;
  }
  // Textures sample nearest with clamped edges: the pixel-art look at every zoom.
  if (!own_ && pixels_) {
    own_ = ren.createTexture(*pixels_);
    if (own_) pixels_.reset();  // uploaded: the texture is the picture now
  }
  return own_.get();
}

const plat::Picture* Image::pixels() const {
  if (pixels_) return &*pixels_;
  plat::Display* d = plat::display();
  plat::Texture* t = const_cast<Image*>(this)->tex();
  if (!d || !t) return nullptr;
  pixels_ = d->renderer().readTexture(*t);
  return pixels_ ? &*pixels_ : nullptr;
}

ImagePtr Image::createImage(const std::string& path) {
  const std::string error = "NULL POINTER EXCEPTION AT Image __createImage " + path;
  const int zoom = mGraphics::S().zoomLevel;
  if (plat::Display* d = plat::display()) {
    auto p = loadPackaged(path, zoom, d->renderer());
    if (!p) throw std::runtime_error(error);
    return fromPackaged(std::move(p), path, zoom);
  }
  // No display yet: a picture of its own, uploaded on its first draw.
  auto bytes = plat::readAsset(path, zoom);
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
  const plat::Picture* p = pixels();
  const uint32_t argb = p ? p->at(x, y) : 0;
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
