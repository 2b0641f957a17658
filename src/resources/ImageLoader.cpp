/*
 * Finds pictures through a chain of sources, from in-memory tables through the disk cache,
 * packaged files and stored records to double-size art that is scaled down or up. loadImage and
 * loadImageRMS both end in loadImageResize when their own sources have nothing. The tables belong
 * to the client instance, and an entry counts only while its Image still has a picture. Map
 * pictures also pass through MapAssetCache, whose reset calls back into resetMapImageCache here.
 */
#include "resources/ImageLoader.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "resources/MapAssetCache.h"
#include "store/Rms.h"
#include "ui/Scenery.h"
#include "ui/mGraphics.h"

namespace rs {

namespace {

constexpr std::string_view kRes = "res";

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Scenery and tile sets: the pictures the disk cache keeps.
bool isDiskCached(std::string_view path) { return startsWith(path, "/bg/") || startsWith(path, "/t/"); }

int zoom() { return mGraphics::S().zoomLevel; }

// The packaged picture of `path` at `zoomLevel`; null when there is none (or it does not decode).
ImagePtr packaged(const std::string& path, int zoomLevel) {
  // Only the zoom's own folder: a zoom-independent file is not a picture of this zoom.
  std::string_view rel = path;
  while (!rel.empty() && rel.front() == '/') rel.remove_prefix(1);
  const auto file = plat::findAsset("x" + std::to_string(zoomLevel) + "/" + std::string(rel), 0);
  if (!file) return nullptr;
  const auto bytes = plat::readFile(*file);
  if (!bytes) return nullptr;
  auto picture = plat::decodeImage(*bytes);
  if (!picture) {
    plat::logError("undecodable picture ", path, ": ", plat::backendError());
    return nullptr;
  }
  ++ImageLoader::S().packagedLoads;
  return Image::fromPicture(std::move(*picture));
}

// A table entry can outlive its picture, because MapAssetCache::reset() releases pictures inside
// Image objects that others still hold. Such an entry is treated as a miss and loaded again.
bool live(const ImagePtr& img) { return MapAssetCache::hasTexture(img); }

// The pixels of a picture: kept with it, else read back from its texture.
std::optional<plat::Picture> pixelsOf(Image& image) {
  if (const plat::Picture* p = image.pixels()) return *p;
  return std::nullopt;
}

}  // namespace

bool ImageLoader::isMapPicture(std::string_view path) {
  return startsWith(path, "/bg/") || startsWith(path, "/t/") || startsWith(path, "/tWater/");
}

std::string ImageLoader::cutPng(std::string_view path) {
  std::string out(path);
  // Each search starts from the beginning, so an extension formed by joining the two sides of a
  // removed one goes too: "a.p.pngng" becomes "a".
  for (size_t at; (at = out.find(".png")) != std::string::npos;) out.erase(at, 4);
  return out;
}

int ImageLoader::scaledSize(int size, int zoomLevel) {
  // zoom / 2 × size; a half goes to the even neighbour.
  const int64_t twice = int64_t{zoomLevel} * size;  // 2 × the exact value
  int64_t v = twice / 2;
  // An odd doubled value means an exact half, and only an odd quotient moves up. At zoom 1, size 5
  // is 2.5 and gives 2, while size 7 is 3.5 and gives 4. Size 1 gives 0 here and is raised to 1
  // below.
  if (twice % 2 != 0 && v % 2 != 0) ++v;
  return static_cast<int>(std::max<int64_t>(1, v));
}

plat::Picture ImageLoader::Resize(const plat::Picture& src, int width, int height) {
  plat::Picture out = plat::Picture::blank(width, height);
  if (src.empty() || out.empty()) return out;
  for (int y = 0; y < height; ++y) {
    // The source pixel under the centre of the target pixel.
    const int sy = std::min(src.h - 1, static_cast<int>((int64_t{2 * y + 1} * src.h) / (2 * int64_t{height})));
    // Centres are compared in doubled integers to avoid fractions. Shrinking width 4 to 2 takes
    // source columns 1 and 3; growing 2 to 4 takes 0, 0, 1, 1.
    const uint32_t* from = src.row(sy);
    uint32_t* to = out.row(y);
    for (int x = 0; x < width; ++x)
      to[x] = from[std::min(src.w - 1, static_cast<int>((int64_t{2 * x + 1} * src.w) / (2 * int64_t{width})))];
  }
  return out;
}

// Changes the Image itself, so everyone holding the pointer sees the new size. It assumes
// double-size input each time: at zoom 1 a width of 40 becomes 20, and a second call would make it
// 10.
void ImageLoader::resizeImage(Image& image) {
  std::optional<plat::Picture> pixels = pixelsOf(image);
  if (!pixels || pixels->empty()) return;
  const int z = zoom();
  plat::Picture scaled = Resize(*pixels, scaledSize(pixels->w, z), scaledSize(pixels->h, z));
  ++S().resizes;
  image.replacePicture(std::move(scaled));
}

void ImageLoader::resetMapImageCache() {
  auto& s = S();
  s.resourceImages.clear();
  s.resizedBaseImages.clear();
  Scenery::gI().forgetPictures();
}

// ---------------------------------------------------------------- the disk cache

std::filesystem::path ImageLoader::GetResizedTextureCachePath(std::string_view cacheKey) {
  return TextureDiskCache::pathOf(cacheKey, zoom());
}

bool ImageLoader::TryLoadResizedTextureFromDisk(std::string_view cacheKey, ImagePtr& out) {
  // Cleared first, so a miss leaves the caller with null and not an older picture.
  out = nullptr;
  if (!CanUseResizedTextureDiskCache()) return false;
  std::optional<plat::Picture> picture = S().disk.load(cacheKey, zoom());
  if (!picture) return false;
  out = Image::fromPicture(std::move(*picture));
  ++S().diskHits;
  return out != nullptr;
}

void ImageLoader::SaveResizedTextureToDisk(std::string_view cacheKey, const ImagePtr& image) {
  if (!CanUseResizedTextureDiskCache() || !image) return;
  try {
    const std::optional<plat::Picture> pixels = pixelsOf(*image);
    if (pixels) S().disk.save(cacheKey, zoom(), *pixels);
  } catch (const std::exception& e) {
    // A failed write only costs the cached copy; the picture in memory stays usable, so the error
    // ends here.
    plat::logWarn("resized-texture cache: ", e.what());
  }
}

// ---------------------------------------------------------------- the loaders

ImagePtr ImageLoader::loadImage(const std::string& path) {
  auto& s = S();
  const int z = zoom();
  // At zoom 1, "/bg/b10.png" is keyed "res/x1/bg/b10".
  const std::string key = cutPng(std::string(kRes) + "/x" + std::to_string(z) + path);
  if (auto it = s.resourceImages.find(key); it != s.resourceImages.end() && live(it->second)) return it->second;
  if (ImagePtr img = packaged(path, z)) {
    if (live(img)) s.resourceImages[key] = img;
    return img;
  }
  return loadImageResize(path);
}

ImagePtr ImageLoader::loadImageRMS(const std::string& path) {
  const bool map = isMapPicture(path);
  ImagePtr img;
  if (map && MapAssetCache::TryGetImage(path, img)) return img;
  std::string cacheKey;
  if (isDiskCached(path)) {
    // StorageKey checks the scope first, so the disk name belongs to the current server, zoom and
    // resource version.
    cacheKey = "map:" + MapAssetCache::StorageKey(path);
    if (!MapAssetCache::S().SkipDiskCacheAfterRefresh && TryLoadResizedTextureFromDisk(cacheKey, img)) {
      // Owned before it is remembered, so that a scope reset can release the picture even for
      // holders outside the table.
      MapAssetCache::Own(img);
      return MapAssetCache::RememberImage(path, img);
    }
  }
  const int z = zoom();
  img = packaged(path, z);
  if (!img) {
    const size_t slash = path.rfind('/');
    const std::string last = cutPng(slash == std::string::npos ? path : path.substr(slash + 1));
    std::optional<Rms::Bytes> record;
    // Only the last path element names the record: at zoom 2, "/bg/b10.png" reads "x2b10". Paths
    // that differ only in their folders therefore share one record.
    if (!last.empty()) record = Rms::loadRMS("x" + std::to_string(z) + last);
    if (!record) return loadImageResize(path);
    img = Image::createImage(*record, 0, static_cast<int>(record->size()));
    // A record that exists but does not decode ends the lookup; the double-size art is tried only
    // when there is no record.
    if (!img) return nullptr;
    ++S().recordDecodes;
    // A packaged picture skips this step: it is remembered below but not owned, so a reset forgets
    // it without releasing it.
    if (map) MapAssetCache::Own(img);
  }
  // Written even while the cache is skipped after a refresh: the files are renewed then.
  if (isDiskCached(path) && live(img)) SaveResizedTextureToDisk(cacheKey, img);
  if (map) MapAssetCache::RememberImage(path, img);
  return img;
}

ImagePtr ImageLoader::loadImageResize(const std::string& path) {
  auto& s = S();
  const int z = zoom();
  const std::string source = cutPng(std::string(kRes) + "/x2" + path);
  // The zoom is part of the key because the source always names the x2 folder: zoom 1 gives
  // "1:res/x2/bg/b10".
  const std::string key = std::to_string(z) + ":" + source;
  if (auto it = s.resizedBaseImages.find(key); it != s.resizedBaseImages.end() && live(it->second)) return it->second;
  ImagePtr img;
  try {
    // At zoom 2 the art already has the right size, so neither the disk cache nor scaling is used.
    if (z != 2 && TryLoadResizedTextureFromDisk(key, img)) {
      s.resizedBaseImages[key] = img;
      return img;
    }
    img = packaged(path, 2);
    if (!img) return nullptr;
    if (z != 2) {
      resizeImage(*img);
      SaveResizedTextureToDisk(key, img);
    }
    // Reached only after scaling, so an exception in the steps above adds no entry and the next
    // call starts over.
    s.resizedBaseImages[key] = img;
  } catch (const std::exception& e) {
    plat::logWarn("loadImageResize ", path, ": ", e.what());
  }
  return img;
}

}  // namespace rs
