// The world's numbered icons (items, skills, heads): each drawn once as 16×16 pixel art
// and enlarged for every zoom, laid out on the icon sheets by the shared table, and written
// singly with the per-zoom icon table for the world server.
#pragma once

#include <string>

#include "assetgen/Output.h"
#include "assetgen/Raster.h"

namespace rs::assetgen {

// Icon `id` of the shared table at logical size (kIconSize square); an empty raster for a
// number the table does not list.
Raster drawWorldIcon(int id);

// Sheet `sheet` at `zoom`: every icon the table places on it at that zoom.
Raster drawIconSheet(int sheet, int zoom);

// "x<z>/img/Big<i>.png" for every sheet and zoom, and for the world server
// "world/x<z>/TV_image" and "world/x<z>/icon/<id>.png".
bool writeIcons(Output& out, std::string& error);

}  // namespace rs::assetgen
