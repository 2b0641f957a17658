/*
 * Holds the loaded map's grid, answers what a body meets at a cell or pixel, and paints the tiles.
 * loadMapFromResource() or setGrid() fills `maps` and zeroes `types`; loadMap() then turns tile
 * numbers into flags through the rules setTileData() stored, so nothing collides until it has run.
 * The queries, the bridge code and both painters work on those flags. loadMainTile() fetches the
 * pictures, and the painters leave out what has none.
 */
#include "world/TileMap.h"

#include <algorithm>
#include <exception>

#include "content/WorldAssets.h"
#include "platform/Log.h"
#include "store/DataStreams.h"
#include "ui/Camera.h"
#include "ui/CanvasState.h"
#include "ui/mGraphics.h"
#include "world/Templates.h"

namespace rs {

namespace {

template <size_t N>
bool isOneOf(int id, const std::array<int, N>& ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}
bool isOneOf(int id, std::initializer_list<int> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The cell holding a pixel, or -1 outside the grid. Division truncates towards zero, so the
// pixels -23..-1 still fall in column (or row) 0.
int cellOfPixel(int px, int py) {
  const TileMap::Statics& s = TileMap::S();
  const int tx = px / TileMap::size, ty = py / TileMap::size;
  if (tx < 0 || ty < 0 || tx >= s.tmw || ty >= s.tmh) return -1;
  // With tmw 10, pixel (50, 30) is column 2, row 1, so the index is 1 * 10 + 2 = 12.
  const size_t i = static_cast<size_t>(ty) * static_cast<size_t>(s.tmw) + static_cast<size_t>(tx);
  // setGrid() does not match the tile list against tmw * tmh, so a short list has to read as
  // outside here.
  return i < s.types.size() ? static_cast<int>(i) : -1;
}

// A picture that cannot be made becomes null plus a log line, so it costs only its own drawing and
// not the map.
ImagePtr picture(std::string_view name) {
  try {
    return Image::createImage(std::string(name));
  } catch (const std::exception& e) {
    plat::logWarn(e.what());
    return nullptr;
  }
}

}  // namespace

// ---- collision queries ----

int TileMap::tileTypeAt(int tx, int ty) {
  const Statics& s = S();
  if (tx < 0 || ty < 0 || tx >= s.tmw || ty >= s.tmh) return kOutside;
  const size_t i = static_cast<size_t>(ty) * static_cast<size_t>(s.tmw) + static_cast<size_t>(tx);
  return i < s.types.size() ? s.types[i] : kOutside;
}

int TileMap::tileTypeAtPixel(int px, int py) {
  const int i = cellOfPixel(px, py);
  return i < 0 ? kOutside : S().types[static_cast<size_t>(i)];
}

// Takes pixels, unlike the two-argument overload, which takes tile coordinates.
bool TileMap::tileTypeAt(int px, int py, int t) {
  const int i = cellOfPixel(px, py);
  return i >= 0 && (S().types[static_cast<size_t>(i)] & t) == t;
}

void TileMap::setTileTypeAtPixel(int px, int py, int t) {
  if (const int i = cellOfPixel(px, py); i >= 0) S().types[static_cast<size_t>(i)] |= t;
}

void TileMap::killTileTypeAt(int px, int py, int t) {
  if (const int i = cellOfPixel(px, py); i >= 0) S().types[static_cast<size_t>(i)] &= ~t;
}

// ---- the bridges ----

void TileMap::updateBridge(int cx, int cy) {
  if (CanvasState::S().lowGraphic || !tileTypeAt(cx, cy, T_BRIDGE)) return;
  setTileTypeAtPixel(cx, cy, T_BRIDGE_DOWN);
  // Two pixels up reaches the row above only near the top of a cell: cy 48 is row 2 and 46 is row
  // 1, while 60 and 58 both lie in row 2.
  setTileTypeAtPixel(cx, cy - 2, T_BRIDGE_DOWN);
  for (const int side : {-size, size}) {
    killTileTypeAt(cx + side, cy, T_BRIDGE_DOWN);
    killTileTypeAt(cx + side, cy - 2, T_BRIDGE_DOWN);
  }
}

// ---- map predicates ----

bool TileMap::isTrainingMap() { return isOneOf(S().mapID, {39, 40, 41}); }
bool TileMap::isVoDaiMap() { return isOneOf(S().mapID, {51, 103, 112, 113, 129, 130}); }
bool TileMap::isInAirMap() { return isOneOf(S().mapID, {45, 46, 48}); }
bool TileMap::isDoubleMap() {
  return S().isMapDouble ||
         isOneOf(S().mapID, {45, 46, 48, 51, 52, 103, 112, 113, 115, 117, 118, 119, 120, 121, 125, 129, 130});
}
bool TileMap::isWaterEff() { return isOneOf(S().mapID, {54, 55, 56, 57, 138, 167}); }
bool TileMap::isOfflineMap() { return isOneOf(S().mapID, offlineId); }

bool TileMap::isExistMoreOne(int id, std::span<const smsg::MapDecoration> decorations) {
  const int map = S().mapID;
  // These ids, and maps 54 to 59 and 103, answer false however often the id is placed.
  if (isOneOf(id, {0, 4, 15, 156}) || (map >= 54 && map <= 59) || map == 103) return false;
  int n = 0;
  for (const smsg::MapDecoration& d : decorations) n += d.id == id;
  return n >= 2;
}

const BgItem* TileMap::getBIById(int id) {
  const std::vector<BgItem>& t = S().vItemBg;
  // An id is a position in the table, as setDecorationTemplates() numbers them. The pointer is
  // good only until that method replaces the table.
  return id >= 0 && static_cast<size_t>(id) < t.size() ? &t[static_cast<size_t>(id)] : nullptr;
}

int TileMap::groundLine() {
  const Statics& s = S();
  int best = -1, bestCount = 0;
  for (int ty = 0; ty < s.tmh; ++ty) {
    int n = 0;
    for (int tx = 0; tx < s.tmw; ++tx) n += (tileTypeAt(tx, ty) & T_TOP) != 0;
    // Strictly greater keeps the upper of two equal rows: 30 ground cells in both row 10 and row
    // 12 give 10 * 24 = 240.
    if (n > bestCount) {
      best = ty;
      bestCount = n;
    }
  }
  return best < 0 ? -1 : best * size;
}

const std::vector<std::string>& TileMap::mapNames() { return Templates::S().maps.mapNames; }

// ---- loading ----

void TileMap::setTileData(const smsg::TileData& data) {
  Statics& s = S();
  // The two tables run in parallel: loadMap() pairs flags and tile lists by the same j, so both
  // must be filled in the same order.
  s.tileType.assign(data.sets.size(), {});
  s.tileIndex.assign(data.sets.size(), {});
  for (size_t set = 0; set < data.sets.size(); ++set) {
    for (const smsg::TileData::Rule& rule : data.sets[set]) {
      s.tileType[set].push_back(rule.flags);
      s.tileIndex[set].emplace_back(rule.tiles.begin(), rule.tiles.end());
    }
  }
}

void TileMap::setDecorationTemplates(const smsg::DecorationTemplates& data) {
  std::vector<BgItem> table;
  table.reserve(data.templates.size());
  for (const auto& t : data.templates) {
    BgItem b;
    b.id = static_cast<int>(table.size());
    b.idImage = t.idImage;
    b.layer = t.layer;
    b.dx = t.dx;
    b.dy = t.dy;
    for (const auto& [x, y] : t.tiles) {
      b.tileX.push_back(x);
      b.tileY.push_back(y);
    }
    table.push_back(std::move(b));
  }
  S().vItemBg = std::move(table);
}

bool TileMap::loadMapFromResource(int mapID) {
  Statics& s = S();
  auto cached = s.mapDataCache.find(mapID);
  if (cached == s.mapDataCache.end()) {
    auto in = DataInputStream::getResourceAsStream(assets::builtInGrid(mapID));
    if (!in) return false;
    CachedMapData grid;
    try {
      // The stream holds the width, the height, then the tiles row by row. They go into a local
      // grid, so a read that throws leaves the current map and the cache as they were.
      grid.width = in->read();
      grid.height = in->read();
      grid.tiles.resize(static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height));
      for (int& t : grid.tiles) t = in->read();
    } catch (const std::exception& e) {
      plat::logWarn("built-in grid of map ", mapID, ": ", e.what());
      return false;
    }
    cached = s.mapDataCache.emplace(mapID, std::move(grid)).first;
  }
  s.tmw = cached->second.width;
  s.tmh = cached->second.height;
  s.pxw = s.tmw * size;
  s.pxh = s.tmh * size;
  // A copy, so later changes to `maps` do not reach the cached grid.
  s.maps = cached->second.tiles;
  s.types.assign(s.maps.size(), 0);
  return true;
}

void TileMap::setGrid(int tmw, int tmh, std::vector<int> tiles) {
  Statics& s = S();
  s.tmw = tmw;
  s.tmh = tmh;
  s.pxw = tmw * size;
  s.pxh = tmh * size;
  s.maps = std::move(tiles);
  s.types.assign(s.maps.size(), 0);
}

void TileMap::loadMap(int tileId) {
  Statics& s = S();
  s.pxw = s.tmw * size;
  s.pxh = s.tmh * size;
  auto cached = s.mapDataCache.find(s.mapID);
  // A fresh cache entry has no tileTypes yet, so the size test sends it on to the computation.
  // Comparing width and tiles keeps a server grid from taking the flags of a different grid cached
  // under the same map number. mapID must be set before this call.
  if (cached != s.mapDataCache.end() && cached->second.tileTypes.size() == s.maps.size() &&
      cached->second.width == s.tmw && cached->second.tiles == s.maps) {
    s.types = cached->second.tileTypes;
    return;
  }
  s.types.assign(s.maps.size(), 0);
  // Sets count from 1: tileId 1 uses entry 0, and tileId 0 is refused.
  const int set = tileId - 1;
  if (set < 0 || static_cast<size_t>(set) >= s.tileType.size()) {
    // Without the set's rules nothing collides; the map still shows and the player still
    // stands at the bottom edge.
    plat::logError("Error Load Map: no rules for tile set ", tileId, " (", s.tileType.size(), " sets known)");
    return;
  }
  const std::vector<int>& flags = s.tileType[static_cast<size_t>(set)];
  const std::vector<std::vector<int>>& index = s.tileIndex[static_cast<size_t>(set)];
  for (size_t i = 0; i < s.maps.size(); ++i) {
    for (size_t j = 0; j < flags.size(); ++j) {
      const std::vector<int>& tiles = index[j];
      // Flags of several rules add up: a tile listed under 2 and under 64 ends with 66.
      if (std::find(tiles.begin(), tiles.end(), s.maps[i]) != tiles.end()) s.types[i] |= flags[j];
    }
  }
  // Stores a copy, so bridge bits changed later in `types` stay out of the cache and a reload
  // starts from the rules' flags again.
  if (cached != s.mapDataCache.end() && cached->second.tiles == s.maps) cached->second.tileTypes = s.types;
}

void TileMap::loadMainTile() {
  Statics& s = S();
  // A strip that failed to load leaves imgTile null, so the next call tries again even for the
  // same set.
  if (s.tileID != s.lastTileID || !s.imgTile) {
    s.imgTile = picture(assets::tileStrip(s.tileID));
    s.lastTileID = s.tileID;
  }
  loadTileImage();
}

void TileMap::loadTileImage() {
  Statics& s = S();
  if (s.waterLoaded) return;
  // Set before the loading, so a sheet that fails stays null and is not tried again.
  s.waterLoaded = true;
  s.imgWaterfall = picture(assets::kWaterfall.name);
  s.imgTopWaterfall = picture(assets::kWaterfallTop.name);
  s.imgWaterflow = picture(assets::kWaterSurface.name);
  s.imgWaterlowN = picture(assets::kWaterSurfaceN.name);
  s.imgWaterlowN2 = picture(assets::kWaterSurfaceN2.name);
  s.imgLight = picture(assets::kLight.name);
}

// ---- painting ----

void TileMap::paintTile(mGraphics& g, int tile, int x, int y) {
  const Statics& s = S();
  if (!s.imgTile || tile < 1) return;
  // One vertical strip per set: tile n at y = 24·(n − 1).
  if (size * tile > s.imgTile->getHeight()) return;
  // A strip 240 pixels high holds tiles 1 to 10: tile 10 is cut from y 216, and tile 11 was turned
  // away above.
  g.drawRegionSeamless(s.imgTile, 0, size * (tile - 1), size, size, x, y);
}

void TileMap::paintTilemap(mGraphics& g) {
  const Statics& s = S();
  const CanvasState::Statics& c = CanvasState::S();
  if (c.isLoadingMap || s.tmw <= 0 || s.tmh <= 0) return;
  BgItem::paintLayer(g, BgItem::kBehindTiles);
  // The ground items' auras go here with the item model.
  const Camera& cam = Camera::S();
  // Four frames of two ticks each: ticks 0 and 1 give frame 0, ticks 6 and 7 give frame 3.
  const int frame = (c.gameTick % 8) / 2;
  auto cell = [&s](int tx, int ty) { return static_cast<size_t>(ty) * static_cast<size_t>(s.tmw) + static_cast<size_t>(tx); };
  // Columns 0 and tmw - 1 are left to paintColumn() below.
  const int x0 = std::max(cam.gssx, 1), x1 = std::min(cam.gssxe, s.tmw - 2);
  const int y0 = std::max(cam.gssy, 0), y1 = std::min(cam.gssye, s.tmh - 1);
  for (int ty = y0; ty <= y1; ++ty) {
    for (int tx = x0; tx <= x1; ++tx) {
      const size_t i = cell(tx, ty);
      if (i >= s.types.size() || i >= s.maps.size()) continue;
      const int t = s.types[i];
      const int px = tx * size, py = ty * size;
      if (t & T_HIDDEN) continue;
      // The animated sheet replaces the cell's tile. This comes before the tileID 13 test, so
      // waterfalls still show with that set.
      if (t & (T_WATERFALL | T_WATERFALL_TOP)) {
        const ImagePtr& sheet = (t & T_WATERFALL) ? s.imgWaterfall : s.imgTopWaterfall;
        if (sheet) g.drawRegion(sheet, 0, size * frame, size, size, 0, px, py, 0);
        continue;
      }
      const int tile = s.maps[i];
      if (tile == 0 || s.tileID == 13) continue;
      if (t & T_PARALLAX) {
        // The cell scrolls slower than the camera.
        const int w2 = cam.gW2;
        // The distance from w2 shrinks to 22/24. With w2 100 and px 340, a camera at 0 shows the
        // cell at screen x 320 and a camera at 240 shows it at 100, so it moves 220 pixels for the
        // camera's 240.
        paintTile(g, tile, w2 + (22 * (px - cam.cmx - w2)) / 24 + cam.cmx, py);
      } else if (t & T_BRIDGE_DOWN) {
        paintTile(g, tile, px, py);
        // The second copy, one pixel lower, is the sinking; the first keeps a gap from opening
        // above it.
        paintTile(g, tile, px, py + 1);
      } else {
        paintTile(g, tile, px, py);
      }
    }
  }
  // The outermost columns copy their neighbours while the camera shows the map's edge.
  auto paintColumn = [&](int from, int at) {
    if (from < 0 || from >= s.tmw) return;
    for (int ty = y0; ty <= y1; ++ty) {
      const size_t i = cell(from, ty);
      if (i < s.maps.size() && !(s.types[i] & T_HIDDEN) && s.tileID != 13) paintTile(g, s.maps[i], at * size, ty * size);
    }
  };
  // Up to 23 the camera still shows part of column 0, which is 24 pixels wide.
  if (cam.cmx <= 23) paintColumn(1, 0);
  if (cam.cmx >= cam.cmxLim && s.tmw >= 2) paintColumn(s.tmw - 2, s.tmw - 1);
}

void TileMap::paintOutTilemap(mGraphics& g) {
  Statics& s = S();
  const CanvasState::Statics& c = CanvasState::S();
  if (c.isLoadingMap || s.tmw <= 0 || s.tmh <= 0) return;
  // Tile sets 5 and 8 have their own water; the water-effect maps the darker one.
  const ImagePtr& sheet = s.tileID == 5 ? s.imgWaterlowN : s.tileID == 8 ? s.imgWaterlowN2 : s.imgWaterflow;
  const Camera& cam = Camera::S();
  const int frame = (c.gameTick % 8) / 2;
  const bool effect = isWaterEff();
  const int x0 = std::max(cam.gssx, 0), x1 = std::min(cam.gssxe, s.tmw - 1);
  const int y0 = std::max(cam.gssy, 0), y1 = std::min(cam.gssye, s.tmh - 1);
  for (int ty = y0; ty <= y1; ++ty) {
    for (int tx = x0; tx <= x1; ++tx) {
      // kOutside is 1000, which contains the T_WATER bit 64, so it has to be ruled out by value.
      if (!(tileTypeAt(tx, ty) & T_WATER) || tileTypeAt(tx, ty) == kOutside) continue;
      // The scan runs from the top row in sight, and a yWater that is already nonzero is kept. It
      // is recorded even when the sheet is missing.
      if (effect && s.yWater == 0) s.yWater = ty * size;
      if (sheet) g.drawRegion(sheet, 0, size * frame, size, size, 0, tx * size, ty * size, 0);
    }
  }
}

}  // namespace rs
