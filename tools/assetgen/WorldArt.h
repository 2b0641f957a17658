// The world's pictures, drawn from the content (content/World.h): tile strips, water
// sheets, decorations, the pieces characters and NPCs are drawn from, monster sheets; and
// the map files the client carries. Each picture is drawn once at its logical size and
// enlarged pixel for pixel for every zoom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assetgen/Output.h"
#include "assetgen/Raster.h"
#include "content/Content.h"
#include "wire/MobMessages.h"

namespace rs::assetgen {

// ---- tiles and water (Tiles.cpp) ----
Raster drawTile(const content::TileSet& set, int number);  // logical, 24 × 24
Raster drawTileStrip(const content::TileSet& set, int zoom);
enum class WaterSheet { Fall, FallTop, Surface, SurfaceN, SurfaceN2 };
Raster drawWaterSheet(WaterSheet kind, int zoom);
Raster drawLight(int zoom);

// ---- decorations (Decorations.cpp) ----
Raster drawDecoration(const content::DecorationPicture& p);  // logical

// ---- figures (Figures.cpp), logical ----
Raster drawBody(const content::PartLook& look, int pose);
Raster drawLegs(const content::PartLook& look, int pose);
Raster drawNpcHead(const content::PartLook& look, int picture);
Raster drawShadow();
// The picture of `pictureId` when it belongs to a body, leg or NPC head part; an empty
// raster otherwise.
Raster drawPartPicture(const content::Content& c, int pictureId);

// ---- monsters (Monsters.cpp) ----
Raster drawMonsterFrame(const content::MobLook& look, int frame);  // logical
struct MonsterSheet {
  Raster picture;  // logical
  smsg::FrameSheet frames;
};
MonsterSheet drawMonsterSheet(const content::MobLook& look);

// ---- the files (World.cpp) ----
// The grid file "/mymap/<id>" and the decoration table "/mymap/mapTable<id>" of a map.
std::vector<uint8_t> builtInGridBytes(const content::MapDef& m);
std::vector<uint8_t> builtInMapTableBytes(const content::MapDef& m);
// Everything above, at every zoom, and the list of what the server sends
// ("world/resources.txt": one "<kind> <path>" line per picture, kind res for the -74 set,
// bgitem for decoration pictures).
bool writeWorld(Output& out, const content::Content& c, std::string& error);

}  // namespace rs::assetgen
