#include "resources/LayerState.h"

#include "base/ClientInstance.h"
#include "resources/ImageLoader.h"
#include "resources/MapAssetCache.h"
#include "resources/ResourceDownload.h"
#include "ui/Scenery.h"

namespace rs {

void makeResourcesState(ClientInstance& ci) {
  ci.make<ResourceDownload::Statics>();
  ci.make<MapAssetCache::Statics>();
  ci.make<ImageLoader::Statics>();
  // The scenery's pictures may have been downloaded: they go through the lookup chain.
  ci.state<Scenery>().loader = &ImageLoader::loadImageRMS;
}

}  // namespace rs
