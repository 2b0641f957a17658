// Scenery: the layer pictures of each background type (far to near, tileable left to
// right, transparent above their silhouette), the suns and the pole picture.
#pragma once

#include <string>

#include "assetgen/Output.h"
#include "assetgen/Raster.h"

namespace rs::assetgen {

bool writeScenery(Output& out, std::string& error);

Raster drawBgLayer(int type, int layer, int zoom);
Raster drawSun(int n, int zoom);
Raster drawCayCot(int zoom);

}  // namespace rs::assetgen
