// Names and logical sizes of the world's pictures and map files, beside the interface's in
// content/AssetNames.h: the client loads them, the asset tool draws them from the world's
// content (content/World.h), the world server hands out the ones it sends.
//
// Packaged pictures exist once per zoom under x<zoom>/ at <logical size> × zoom pixels; the
// map files ("/mymap/...") exist once.
#pragma once

#include <string>
#include <vector>

#include "content/AssetNames.h"
#include "content/CharInfo.h"
#include "content/World.h"

namespace rs::assets {

// A tile set's pictures: one vertical strip of 24 × 24 tiles, tile n at y = 24·(n − 1).
inline std::string tileStrip(int set) { return "/t/tile" + std::to_string(set) + ".png"; }

// Water animation sheets: kWaterFrames frames of 24 × 24, top to bottom, frame f at y = 24·f.
inline constexpr int kWaterFrames = 4;
inline constexpr Picture kWaterfall{"/tWater/wtf.png", 24, 24 * kWaterFrames};
inline constexpr Picture kWaterfallTop{"/tWater/twtf.png", 24, 24 * kWaterFrames};
// The surface drawn over water cells, in front of the figures; N and N2 for the other
// waters (tile sets 5 and 8, the water-effect maps).
inline constexpr Picture kWaterSurface{"/tWater/wts.png", 24, 24 * kWaterFrames};
inline constexpr Picture kWaterSurfaceN{"/tWater/wtsN.png", 24, 24 * kWaterFrames};
inline constexpr Picture kWaterSurfaceN2{"/tWater/wtsN2.png", 24, 24 * kWaterFrames};
inline constexpr Picture kLight{"/bg/light.png", 48, 48};

// The shadow under figures, centred on the feet.
inline constexpr Picture kShadow{"/mainImage/myTexture2dbong.png", content::charinfo::kShadowW,
                                 content::charinfo::kShadowH};

// A decoration picture of decoration_pictures.tsv, at its logical size.
inline std::string decorationPicture(int id) { return "/mapBackGround/" + std::to_string(id) + ".png"; }

// The pictures of body parts (bodies, legs, the NPCs' heads) are built-in single icons
// (smallIcon(id) of AssetNames.h): CharInfo's sizes.

// Map files the client carries: "/mymap/<id>" is a byte of width, a byte of height and a
// tile byte per cell, row-major; "/mymap/mapTable<id>" an int16 count and per decoration
// int16 template id, int16 tile x, int16 tile y (big-endian).
inline std::string builtInGrid(int map) { return "/mymap/" + std::to_string(map); }
inline std::string builtInMapTable(int map) { return "/mymap/mapTable" + std::to_string(map); }

// For the world server: a monster's picture per zoom, and its frame sheet (logical pixels,
// the same at every zoom) in the layout of wire/MobMessages.h, form kMobForm.
inline constexpr int kMobForm = 0;
inline std::string worldMobPicture(int zoom, int mob) {
  return "world/x" + std::to_string(zoom) + "/mob/" + std::to_string(mob) + ".png";
}
inline std::string worldMobFrames(int mob) { return "world/mob/" + std::to_string(mob) + ".frames"; }
// A monster's frames, in the order its sheet holds them.
inline constexpr int kMobStand = 0, kMobMove = 2, kMobAttack = 4, kMobHurt = 6, kMobFrames = 7;

// The pictures of the resource set the server sends (-74), as paths under x<zoom>/: the
// tile strips of the world's sets, the water sheets and the light.
inline std::vector<std::string> servedWorldPictures(const content::World& w) {
  std::vector<std::string> out;
  for (const content::TileSet& s : w.tileSets) out.push_back(tileStrip(s.id));
  for (const Picture& p : {kWaterfall, kWaterfallTop, kWaterSurface, kWaterSurfaceN, kWaterSurfaceN2, kLight})
    out.emplace_back(p.name);
  return out;
}
// The decoration pictures the server hands out one by one (-32), as paths under x<zoom>/.
inline std::vector<std::string> servedDecorationPictures(const content::World& w) {
  std::vector<std::string> out;
  for (const content::DecorationPicture& p : w.decorationPictures) out.push_back(decorationPicture(p.id));
  return out;
}

}  // namespace rs::assets
