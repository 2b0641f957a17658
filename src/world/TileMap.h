// The one map loaded at a time: its grid of 24-pixel tiles and the flags of every cell, the
// map's number, zone and name, its exits and decorations, the tile sets' flag rules, and the
// collision queries every moving thing asks. Loading from the server's messages is
// MapLoader's (world/MapLoader.h); this holds the state and answers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "ui/Image.h"
#include "wire/MapMessages.h"
#include "world/BgItem.h"
#include "world/Waypoint.h"

namespace rs {

class mGraphics;

class TileMap {
 public:
  static constexpr int size = 24;  // the tile edge in pixels
  // What a query outside the grid answers: every flag a body could meet.
  static constexpr int kOutside = 1000;

  // Cell flags (`types` bits).
  static constexpr int T_TOP = 2, T_WALL_RIGHT = 4, T_WALL_LEFT = 8, T_PARALLAX = 16, T_WATERFALL = 32,
                       T_WATER = 64, T_WATERFALL_TOP = 128, T_HIDDEN = 256, T_BRIDGE_DOWN = 512,
                       T_BRIDGE = 1024, T_CEILING = 8192;

  static constexpr std::array<int, 6> offlineId = {21, 22, 23, 39, 40, 41};
  static constexpr std::array<int, 6> highterId = {21, 22, 23, 24, 25, 26};
  static constexpr std::array<int, 3> toOfflineId = {0, 7, 14};
  static constexpr std::array<int, 2> colorMini = {0x503A0A, 0x866318};
  static constexpr int sizeMiniMap = 2;

  // A grid and its flags, kept per map number for the life of the instance.
  struct CachedMapData {
    int width = 0, height = 0;
    std::vector<int> tiles, tileTypes;
  };

  // A map effect of the "eff" setting; the effect code draws it.
  struct MapEffect {
    int id = 0, layer = 0, x = 0, y = 0;
    int loop = -1, loopCount = 1, typeEff = 0, indexFrom = -1, indexTo = -1;
    bool operator==(const MapEffect&) const = default;
  };

  struct Statics {
    int tmw = 0, tmh = 0, pxw = 0, pxh = 0;
    std::vector<int> maps;   // tile number per cell, row-major; 0 empty
    std::vector<int> types;  // flags per cell
    int tileID = 0;          // tile set in use, from 1
    int lastTileID = -1;     // tile set whose pictures are loaded
    int mapID = 0, zoneID = 0;
    int8_t planetID = 0;
    int bgID = 0, bgType = 0, typeMap = 0;
    std::string mapName;
    int versionMap = 1;
    int lastBgID = -1, lastType = -1, lastPlanetId = -1;
    bool isMapDouble = false;

    std::vector<Waypoint> vGo;       // exits of the current map
    std::vector<BgItem> vItemBg;     // decoration templates, by id
    std::vector<BgItem> vCurrItem;   // decorations placed on the current map
    // The map's settings ("eff", "beff", ...), as the arrival gave them.
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<MapEffect> mapEffects;     // "eff"
    std::vector<int> backgroundEffects;    // "beff"
    // Bumped whenever the grid or the flags change wholesale: the tile chunks repaint.
    uint64_t paintGeneration = 0;

    // Per tile set (index set - 1), its rules: rule j gives tileType[set][j] to every cell
    // whose tile number is listed in tileIndex[set][j].
    std::vector<std::vector<int>> tileType;
    std::vector<std::vector<std::vector<int>>> tileIndex;

    // Pictures: the loaded set's strip of tiles, the water sheets, the light.
    ImagePtr imgTile;
    ImagePtr imgWaterfall, imgTopWaterfall, imgWaterflow, imgWaterlowN, imgWaterlowN2, imgLight;
    bool waterLoaded = false;
    int yWater = 0;

    std::map<int, CachedMapData> mapDataCache;

    // The range of tiles around the player (the play screen's camera keeps it).
    int gssx = 0, gssxe = 0, gssy = 0, gssye = 0, countx = 0, county = 0;

    // A map arrival waiting for its grid from the server (-28/10).
    std::optional<smsg::MapInfo> keptMapInfo;
  };
  static Statics& S() { return per<Statics>(); }

  // ---- collision queries ----
  // Flags of the cell at tile coordinates; kOutside outside the grid.
  static int tileTypeAt(int tx, int ty);
  // Flags of the cell holding the pixel (integer division, so a negative x within a tile of
  // the left edge still addresses column 0); kOutside outside the grid.
  static int tileTypeAtPixel(int px, int py);
  // Whether every bit of t is set in the cell holding the pixel; false outside the grid.
  static bool tileTypeAt(int px, int py, int t);
  static void setTileTypeAtPixel(int px, int py, int t);
  static void killTileTypeAt(int px, int py, int t);
  static int tileXofPixel(int px) { return px / size * size; }
  static int tileYofPixel(int py) { return py / size * size; }

  // ---- map predicates ----
  static bool isTrainingMap();
  static bool isVoDaiMap();
  static bool isInAirMap();
  static bool isDoubleMap();
  static bool isWaterEff();
  static bool isOfflineMap();
  // Another instance of the world (a dungeon run) is not tracked by this client yet.
  static bool mapPhuBang() { return false; }
  // Whether `decorations` place `id` twice or more where repeated pictures alternate.
  static bool isExistMoreOne(int id, std::span<const smsg::MapDecoration> decorations);
  // The decoration template of `id`, or null.
  static const BgItem* getBIById(int id);
  // The y of the row where most cells are ground (their top edge), or -1 without ground.
  static int groundLine();
  // The names of the maps, as the map templates gave them.
  static const std::vector<std::string>& mapNames();

  // ---- loading ----
  // The tile sets' rules (-82) replace the ones held.
  static void setTileData(const smsg::TileData& data);
  // The decoration templates (-31) replace the ones held.
  static void setDecorationTemplates(const smsg::DecorationTemplates& data);
  // The grid of `mapID` from the cache or the built-in "/mymap/<id>" file; `types` becomes
  // zeroed. False when the client carries no such grid.
  static bool loadMapFromResource(int mapID);
  // A grid from the server; `types` becomes zeroed.
  static void setGrid(int tmw, int tmh, std::vector<int> tiles);
  // Computes `types` from the rules of tile set `tileId` (or the cache of the map).
  static void loadMap(int tileId);
  // Loads the tile set's pictures when the set changed, and the water sheets once.
  static void loadMainTile();
  static void loadTileImage();

  // ---- the bridges ----
  // Every frame for the player: the bridge piece under its feet (and the one above it)
  // sinks a pixel, its neighbours come back up.
  static void updateBridge(int cx, int cy);

  // ---- painting ----
  // The grid within the camera's tiles in sight, behind the figures.
  static void paintTilemap(mGraphics& g);
  // The animated water surface over the figures; on the water-effect maps the first water
  // cell's y becomes yWater.
  static void paintOutTilemap(mGraphics& g);
  static void paintTile(mGraphics& g, int tile, int x, int y);
};

}  // namespace rs
