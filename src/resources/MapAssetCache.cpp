/*
 * Keeps map pictures, tile sets and effects for one scope, a text made of the client instance,
 * server, zoom and resource version. The main lookups call EnsureScope first; when the text has
 * changed it sets a new storage prefix and resets everything held in memory. Stored records are
 * not deleted: they merely stop matching the new prefix. Pictures registered through Own are
 * tracked weakly, so a reset can empty them wherever they are still held.
 */
#include "resources/MapAssetCache.h"

#include <exception>

#include "net/Sessions.h"
#include "platform/Crypto.h"
#include "platform/Log.h"
#include "resources/ImageLoader.h"
#include "store/Rms.h"
#include "ui/mGraphics.h"

namespace rs {

namespace {

std::string upperHex(std::span<const uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string effectKey(int id, const char* part) { return "effect" + std::to_string(id) + part; }

std::vector<int8_t> copyOf(std::span<const int8_t> s) { return {s.begin(), s.end()}; }

}  // namespace

bool MapAssetCache::hasTexture(const ImagePtr& image) { return image && image->hasPicture(); }

std::string MapAssetCache::scopeText() {
  const auto& s = S();
  std::string server;
  if (s.serverText) {
    server = s.serverText();
  } else {
    const auto& net = Sessions::S();
    server = net.IP + ":" + std::to_string(net.PORT);
  }
  // Instance 0 at zoom 2 with version 7 gives "Game1:", the server text, then ":x2:v7". A change
  // in any part starts a new scope.
  return "Game" + std::to_string(ClientInstance::requireCurrent().index() + 1) + ":" + server + ":x" +
         std::to_string(mGraphics::S().zoomLevel) + ":v" + std::to_string(s.resourceVersion);
}

void MapAssetCache::SetResourceVersion(int version, bool refresh) {
  auto& s = S();
  if (refresh) s.SkipDiskCacheAfterRefresh = true;
  // Set before EnsureScope, which builds the scope text from it. A refresh resets even when the
  // version, and so the text, is the same.
  s.resourceVersion = version;
  EnsureScope(refresh);
}

void MapAssetCache::EnsureScope(bool refresh) {
  auto& s = S();
  std::string text = scopeText();
  if (!refresh && s.scope && *s.scope == text) return;
  const auto digest = plat::md5(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  // Scope and prefix are in place before reset() runs, so a reset callback that asks for a storage
  // key gets the new prefix and does not start another reset. The digest is taken earlier because
  // the move gives the text away.
  s.scope = std::move(text);
  s.storagePrefix = "mapcache2_" + upperHex(digest) + "_";
  reset();
}

void MapAssetCache::reset() {
  auto& s = S();
  ++s.resets;
  s.images.clear();
  s.tiles.clear();
  s.mapEffects.clear();
  s.mapEffectData.clear();
  // Whoever still holds one of these pictures draws nothing from now on; the holders below
  // let go of theirs and load them again under the new scope.
  for (auto& [address, weak] : s.ownedTextures) {
    // Images that have already been destroyed fail to lock and are skipped.
    if (ImagePtr img = weak.lock()) img->releasePicture();
  }
  s.ownedTextures.clear();
  ImageLoader::resetMapImageCache();
  for (void (*forget)() : s.onReset)
    if (forget) forget();
}

std::string MapAssetCache::StorageKey(std::string_view asset) {
  EnsureScope(false);
  return S().storagePrefix + std::string(asset);
}

bool MapAssetCache::TryGetImage(const std::string& path, ImagePtr& out) {
  EnsureScope(false);
  const auto& images = S().images;
  const auto it = images.find(path);
  // An entry whose picture was released counts as a miss, so the caller loads it again.
  if (it == images.end() || !hasTexture(it->second)) return false;
  out = it->second;
  return true;
}

ImagePtr MapAssetCache::RememberImage(const std::string& path, ImagePtr image) {
  if (hasTexture(image)) S().images[path] = image;
  return image;
}

ImagePtr MapAssetCache::Own(ImagePtr image) {
  // The weak reference does not keep the image alive. If a later image gets the same address, its
  // entry replaces the expired one.
  if (hasTexture(image)) S().ownedTextures[image.get()] = image;
  return image;
}

ImagePtr MapAssetCache::OwnEffect(int id, ImagePtr image) { return IsMapEffect(id) ? Own(std::move(image)) : image; }

bool MapAssetCache::IsMapEffect(int id) { return S().mapEffects.count(id) != 0; }

bool MapAssetCache::TryGetTiles(const std::string& key, std::vector<ImagePtr>& out) {
  EnsureScope(false);
  const auto& tiles = S().tiles;
  const auto it = tiles.find(key);
  if (it == tiles.end()) return false;
  out = it->second;
  return true;
}

void MapAssetCache::RememberTiles(const std::string& key, std::vector<ImagePtr> pictures) {
  bool any = false;
  // One usable picture is enough to keep the set, and TryGetTiles does not check them again, so a
  // returned set can contain null or empty entries.
  for (const ImagePtr& p : pictures) any = any || hasTexture(p);
  if (any) S().tiles[key] = std::move(pictures);
}

void MapAssetCache::PinMapEffect(int id) {
  // Must precede the insert: a reset clears mapEffects and would drop the new pin.
  EnsureScope(false);
  auto& s = S();
  s.mapEffects.insert(id);
  if (!s.effectTableData) return;
  if (std::shared_ptr<CachedEffect> data = s.effectTableData(id)) {
    s.mapEffectData[id] = data;
    // Covers a picture loaded before the pin, which OwnEffect passed through without owning.
    Own(data->img);
  }
}

std::shared_ptr<CachedEffect> MapAssetCache::GetMapEffect(int id) {
  const auto& data = S().mapEffectData;
  const auto it = data.find(id);
  return it == data.end() ? nullptr : it->second;
}

void MapAssetCache::RememberEffect(const std::shared_ptr<CachedEffect>& data) {
  if (data && IsMapEffect(data->effectId())) S().mapEffectData[data->effectId()] = data;
}

bool MapAssetCache::TryLoadEffect(CachedEffect& effect, int sourceId) {
  try {
    const auto data = Rms::loadRMS(StorageKey(effectKey(sourceId, "data")));
    const auto image = Rms::loadRMS(StorageKey(effectKey(sourceId, "image")));
    const auto type = Rms::loadRMS(StorageKey(effectKey(sourceId, "type")));
    // All three records must exist, and the type must be exactly one byte, before the effect is
    // touched.
    if (!data || !image || !type || type->size() != 1) return false;
    const bool frames = effect.readData((*type)[0], *data);
    ImagePtr img = Image::createImage(*image, 0, static_cast<int>(image->size()));
    // sourceId only selects the records; ownership follows the effect's own id. The effect has
    // been changed by now even if the result below is false.
    effect.img = OwnEffect(effect.effectId(), std::move(img));
    return hasTexture(effect.img) && frames;
  } catch (const std::exception& e) {
    plat::logWarn("Map effect cache: ", e.what());
    return false;
  }
}

// The type is written last, so under a fresh key a batch that fails midway leaves no type record,
// and TryLoadEffect then refuses the incomplete set.
void MapAssetCache::SaveEffect(int id, int8_t type, std::span<const int8_t> data, std::span<const int8_t> image) {
  if (data.empty() || image.empty()) return;
  try {
    // One batch: the three land in this order, and none after a failed one.
    Rms::gI().saveBatch({{StorageKey(effectKey(id, "data")), copyOf(data)},
                         {StorageKey(effectKey(id, "image")), copyOf(image)},
                         {StorageKey(effectKey(id, "type")), Rms::Bytes{type}}});
  } catch (const std::exception& e) {
    plat::logWarn("Map effect cache: ", e.what());
  }
}

}  // namespace rs
