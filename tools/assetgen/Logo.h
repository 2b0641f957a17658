// The game's logo: drawn once at logical size and enlarged pixel for pixel, so it is the
// same pixel art at every zoom.
#pragma once

#include <string>

#include "assetgen/Output.h"
#include "assetgen/Raster.h"

namespace rs::assetgen {

// The whole strip (every frame) at the given zoom.
Raster drawLogo(int zoom, std::string& error);

bool writeLogo(Output& out, std::string& error);

// Each pixel of src as a z × z block.
Raster enlarge(const Raster& src, int z);

}  // namespace rs::assetgen
