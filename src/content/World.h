// The world's maps as the content defines them: tile sets with the flags of their tiles,
// decorations, and per map its grid, exits, NPCs, monsters and decorations. Read with the
// rest of the content (content::load) and checked against it and against the client's
// built-in tables (content/TravelTables.h): a world that contradicts them is refused with
// the file and line of the row at fault.
//
// Files (same line format as the other content files): tilesets.tsv, tiles.tsv,
// decoration_pictures.tsv, decorations.tsv, world_maps.tsv, grids/<id>.txt, map_exits.tsv,
// map_npcs.tsv, map_mobs.tsv, map_decorations.tsv, map_settings.tsv, homes.tsv,
// mob_looks.tsv, part_looks.tsv.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace rs::content {

struct Content;

// The flags of a grid cell, as every moving thing reads them.
namespace cell {
inline constexpr int32_t kTop = 2;          // a body standing or falling onto it stops
inline constexpr int32_t kWallRight = 4;    // blocks a body moving right
inline constexpr int32_t kWallLeft = 8;     // blocks a body moving left
inline constexpr int32_t kParallax = 16;    // drawn scrolling slower than the camera
inline constexpr int32_t kWaterfall = 32;   // drawn as the animated waterfall
inline constexpr int32_t kWater = 64;       // animated water over everything
inline constexpr int32_t kWaterfallTop = 128;
inline constexpr int32_t kHidden = 256;     // not drawn
inline constexpr int32_t kBridgeDown = 512; // set by the client while a bridge piece is pressed
inline constexpr int32_t kBridge = 1024;    // sinks under a standing player
inline constexpr int32_t kCeiling = 8192;   // a rising body stops below it
}  // namespace cell

inline constexpr int kTileSize = 24;  // pixels per tile edge
// Grids are sent with a signed byte per side and drawn with tile bytes 0..255; rules of a
// tile set name tiles with a signed byte.
inline constexpr int kMaxGridSide = 127, kMaxTile = 127;
// The background types the packaged scenery has (content/AssetNames.h).
inline constexpr int kSceneryTypes = 3;

// What the asset tool knows how to draw; the loader refuses any other look.
inline constexpr std::array<std::string_view, 16> kTileLooks = {
    "top",  "top-left",  "top-right", "fill",      "fill-left", "fill-right",    "deep", "rock-top",
    "rock", "plank",     "bridge",    "water-top", "water",     "waterfall",     "waterfall-top", "path"};
inline constexpr std::array<std::string_view, 23> kDecorationLooks = {
    "palm", "tree",       "bush",   "flowers", "cottage", "fence", "sign",  "bamboo",
    "boulder", "mushroom", "mushrooms", "dome", "bluetree", "spire", "stonehouse", "cactus",
    "tuft", "well",       "lamp",   "cloud",   "bones",   "crystals", "dummy"};
inline constexpr std::array<std::string_view, 7> kMobLooks = {"dino", "boar", "bat", "rockman", "bird", "wolf",
                                                              "turtle"};
inline constexpr std::array<std::string_view, 7> kBodyLooks = {"shirt", "robe", "apron", "uniform",
                                                               "vest",  "coat", "dress"};
inline constexpr std::array<std::string_view, 2> kLegLooks = {"trousers", "hem"};
inline constexpr std::array<std::string_view, 12> kHeadLooks = {"elder", "granny", "smith",    "guard",
                                                                "sailor", "monk",  "merchant", "scholar",
                                                                "captain", "alien", "robot",   "turtle"};
// Colours a part look takes: a body's cloth, trim and skin; legs' cloth and shoes; a head's
// skin and hair.
inline constexpr int kBodyColors = 3, kLegColors = 2, kHeadColors = 2;

struct TileKind {
  uint8_t number = 0;  // 1.. in the set; 0 is empty
  char symbol = 0;     // in the grids
  std::string look;    // what the asset tool draws
  int32_t flags = 0;
};

struct TileSet {
  int8_t id = 0;  // 1-based, as maps name it
  std::string name;
  // 0xRRGGBB: top, soil, rock, wood, water.
  uint32_t top = 0, soil = 0, rock = 0, wood = 0, water = 0;
  std::vector<TileKind> tiles;  // by number: tiles[n - 1]
  // The set's collision rules as the client applies them: every distinct flag value with
  // the tile numbers that carry it, in order of first appearance.
  struct Rule {
    int32_t flags = 0;
    std::vector<int8_t> tiles;
  };
  std::vector<Rule> rules() const;
  const TileKind* bySymbol(char c) const;
};

struct DecorationPicture {
  int16_t id = 0;
  std::string look;
  int16_t w = 0, h = 0;  // logical pixels
  std::array<uint32_t, 2> colors{};
};

struct DecorationKind {
  int16_t id = 0;
  int16_t image = 0;
  int8_t layer = 0;  // 1 behind the tiles, 2 behind the figures, 3 in front
  int16_t dx = 0, dy = 0;
  // The tiles the picture covers, as offsets from the tile it is placed at.
  std::vector<int8_t> tileX, tileY;
};

struct Exit {
  int to = 0;
  int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool enter = false, offline = false;
  int16_t arriveX = 0, arriveY = 0;  // where one coming from `to` stands on this map
  int line = 0;
};

struct NpcPlacement {
  int npc = 0;  // template id
  int16_t x = 0, y = 0;
  int8_t status = 0;
  int line = 0;
};

struct MobSpawn {
  int mob = 0;  // template id
  int16_t x = 0, y = 0;
  int8_t level = 0;
  bool boss = false;
  int line = 0;
};

struct DecorationPlacement {
  int16_t decoration = 0;
  int16_t tx = 0, ty = 0;
};

struct MapDef {
  int id = 0;
  std::string name;  // its row of maps.tsv
  int8_t tileSet = 0, bg = 0, bgType = 0, planet = 0, typeMap = 0;
  bool builtIn = false;  // the client carries the grid
  int w = 0, h = 0;      // tiles
  std::vector<uint8_t> tiles;  // row-major, 0 empty, n tile n of the set
  std::vector<int32_t> flags;  // per cell, as the client computes them from the set's rules
  std::vector<Exit> exits;
  std::vector<NpcPlacement> npcs;
  std::vector<MobSpawn> mobs;
  std::vector<DecorationPlacement> decorations;
  // Settings the arrival carries as they stand (map_settings.tsv): "eff" map effects and
  // "beff" background effects, dot-separated numbers.
  std::vector<std::pair<std::string, std::string>> settings;
  int line = 0;  // its row of world_maps.tsv

  int pxw() const { return w * kTileSize; }
  int pxh() const { return h * kTileSize; }
  // The flags of the cell holding pixel (px, py); outside the grid every flag is set, as
  // the client counts it.
  int32_t flagsAtPixel(int px, int py) const;
  // Standing there: (x, y) on a tile's top edge, that tile one a body stands on.
  bool standsOnGround(int x, int y) const;
  const Exit* exitTo(int to) const;
};

struct Home {
  int race = 0, map = 0;
  int16_t x = 0, y = 0;
};

struct MobLook {
  int mob = 0;
  std::string look;
  int16_t w = 0, h = 0;
  std::array<uint32_t, 2> colors{};
};

struct PartLook {
  int16_t part = 0;
  std::string look;
  std::vector<uint32_t> colors;
};

struct World {
  std::vector<TileSet> tileSets;  // by id: tileSets[id - 1]
  std::vector<DecorationPicture> decorationPictures;  // by id
  std::vector<DecorationKind> decorations;            // by id
  std::vector<MapDef> maps;                           // by ascending id
  std::array<Home, 3> homes{};                        // by race
  std::vector<MobLook> mobLooks;                      // by mob id
  std::vector<PartLook> partLooks;                    // by ascending part id

  const MapDef* find(int id) const;
  const TileSet& tileSetOf(const MapDef& m) const { return tileSets[static_cast<size_t>(m.tileSet - 1)]; }
  const PartLook* partLook(int part) const;
};

// Reads the world's files of `dir` into c.world; c's maps, NPCs, monsters and parts must
// be read already. Throws RowError (content/Table.h) at the first fault.
void readWorld(const std::filesystem::path& dir, Content& c);

}  // namespace rs::content
