// The canvas's picture loaders of one client instance and the tables they keep:
//  - loadImage: a packaged picture of the current zoom, else one made from the double-size art;
//  - loadImageRMS: a picture that may have been downloaded. Map pictures ("/bg/", "/t/",
//    "/tWater/") come from the map asset cache first, scenery and tile sets ("/bg/", "/t/")
//    then from the resized-texture disk cache; otherwise the packaged picture, else the stored
//    record "x" + zoom + the path's last element, else one made from the double-size art;
//  - loadImageResize: the double-size art scaled to the current zoom (cached on disk too).
// Paths are packaged names with their ".png" ("/bg/b10.png"); the tables key them as the
// packaged resources are addressed, without the extension.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/ClientInstance.h"
#include "resources/TextureDiskCache.h"
#include "ui/Image.h"

namespace rs {

class ImageLoader {
 public:
  static constexpr int RESIZED_TEXTURE_CACHE_VERSION = texcache::kVersion;
  static constexpr uint32_t RESIZED_TEXTURE_CACHE_MAGIC = texcache::kMagic;
  static constexpr int MAX_PENDING_TEXTURE_CACHE_WRITES = texcache::kMaxPendingWrites;

  struct Statics {
    std::unordered_map<std::string, ImagePtr> resourceImages;
    std::unordered_map<std::string, ImagePtr> resizedBaseImages;
    TextureDiskCache disk;
    // What the loaders did, for tests and benches.
    int packagedLoads = 0, recordDecodes = 0, diskHits = 0, resizes = 0;
  };
  static Statics& S() { return per<Statics>(); }

  static ImagePtr loadImage(const std::string& path);
  static ImagePtr loadImageRMS(const std::string& path);
  static ImagePtr loadImageResize(const std::string& path);
  // Scales the picture in place from double size to the current zoom factor.
  static void resizeImage(Image& image);
  // Nearest-neighbour scaling of the pixels to width × height, edges clamped.
  static plat::Picture Resize(const plat::Picture& source, int width, int height);
  // The size a double-size picture has at `zoom`: max(1, zoom/2 × size, halves to even).
  static int scaledSize(int size, int zoom);
  // The path with every ".png" removed.
  static std::string cutPng(std::string_view path);
  // Forgets the packaged and resized pictures and the scenery's pictures (loaded again when
  // next needed).
  static void resetMapImageCache();

  static bool CanUseResizedTextureDiskCache() { return true; }
  static std::filesystem::path GetResizedTextureCachePath(std::string_view cacheKey);
  static bool TryLoadResizedTextureFromDisk(std::string_view cacheKey, ImagePtr& out);
  static void SaveResizedTextureToDisk(std::string_view cacheKey, const ImagePtr& image);

  static bool isMapPicture(std::string_view path);
};

}  // namespace rs
