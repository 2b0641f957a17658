// The map asset cache of one client instance: decoded map pictures, tile sets and the data of
// the map's pinned effects kept across the maps of one scope, and the scope's prefix for every
// stored record of map assets.
//
// The scope is the instance, the selected server, the zoom factor and the resource version
// ("Game1:127.0.0.1:14445:x2:v7"). When it changes the tables empty, the textures the cache
// owns (pictures the client made from bytes, never packaged ones) are destroyed, and records
// of the old scope are no longer found, because their names start with another prefix:
// "mapcache2_" + the MD5 of the scope text in upper-case hexadecimal + "_".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/ClientInstance.h"
#include "ui/Image.h"

namespace rs {

// What the cache needs of an effect's animation data (the effect system's data implements it).
class CachedEffect {
 public:
  virtual ~CachedEffect() = default;
  virtual int effectId() const = 0;
  // Decodes data of the given format (0: the ordinary one); true when it holds frames.
  virtual bool readData(int8_t type, std::span<const int8_t> data) = 0;
  ImagePtr img;
};

class MapAssetCache {
 public:
  struct Statics {
    std::unordered_map<std::string, ImagePtr> images;
    std::unordered_map<std::string, std::vector<ImagePtr>> tiles;
    // Pictures whose textures the cache destroys on a scope change, by address.
    std::unordered_map<const Image*, std::weak_ptr<Image>> ownedTextures;
    std::set<int> mapEffects;
    std::map<int, std::shared_ptr<CachedEffect>> mapEffectData;
    std::optional<std::string> scope;
    std::string storagePrefix;
    int resourceVersion = -1;
    bool SkipDiskCacheAfterRefresh = false;
    int resets = 0;  // scope resets so far

    // Hooks of the layers above: the selected server as "address:port" (the front screen), the
    // effect table's data for an id, and what else forgets its map pictures on a reset.
    std::string (*serverText)() = nullptr;
    std::shared_ptr<CachedEffect> (*effectTableData)(int id) = nullptr;
    std::vector<void (*)()> onReset;
  };
  static Statics& S() { return per<Statics>(); }

  static void SetResourceVersion(int version, bool refresh);
  static void EnsureScope(bool refresh);
  // The scope text of the moment (instance, server, zoom, version).
  static std::string scopeText();
  static std::string StorageKey(std::string_view asset);

  static bool TryGetImage(const std::string& path, ImagePtr& out);
  static ImagePtr RememberImage(const std::string& path, ImagePtr image);
  static ImagePtr Own(ImagePtr image);
  static ImagePtr OwnEffect(int id, ImagePtr image);
  static bool IsMapEffect(int id);

  static bool TryGetTiles(const std::string& key, std::vector<ImagePtr>& out);
  static void RememberTiles(const std::string& key, std::vector<ImagePtr> pictures);

  static void PinMapEffect(int id);
  static std::shared_ptr<CachedEffect> GetMapEffect(int id);
  static void RememberEffect(const std::shared_ptr<CachedEffect>& data);
  // Effect data kept on disk under the scope: "effect" + id + "data" / "image" / "type".
  static bool TryLoadEffect(CachedEffect& effect, int sourceId);
  static void SaveEffect(int id, int8_t type, std::span<const int8_t> data, std::span<const int8_t> image);

  // A picture that can still be drawn (its pixels or its texture are there).
  static bool hasTexture(const ImagePtr& image);

 private:
  static void reset();
};

}  // namespace rs
