#include "world/MapLoader.h"

#include <algorithm>
#include <utility>

#include "base/mSystem.h"
#include "platform/Log.h"
#include "requests/Service.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "ui/Scenery.h"
#include "ui/SmallImage.h"
#include "ui/mGraphics.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/MapContents.h"
#include "world/PlayInfo.h"
#include "world/TileMap.h"

namespace rs {

namespace {

constexpr int64_t kLoadingDeadlineMs = 30000;

// Low graphics drops the decorations and settings except where the map needs them.
bool keepsDecorations() {
  const int map = TileMap::S().mapID;
  return !CanvasState::S().lowGraphic || TileMap::isVoDaiMap() || (map >= 45 && map <= 48);
}

void startLoading() {
  CanvasState::Statics& c = CanvasState::S();
  c.timeBreakLoading = mSystem::currentTimeMillis() + kLoadingDeadlineMs;
  Char::isLoadingMap() = true;
  c.isLoading = true;
}

// The rest of an arrival once its grid is there: the body, the double flag, the camera.
void showMap(smsg::MapInfo info) {
  MapLoader::applyBody(info.body);
  TileMap::S().isMapDouble = info.isMapDouble != 0;
  GameScr::loadCamera(false, -1, -1);
  GameScr::liftScenery();
}

}  // namespace

void MapLoader::arrive(smsg::MapInfo info) {
  startLoading();
  GameScr::resetAllvector();
  Dialogs::endDlg();
  TileMap::Statics& m = TileMap::S();
  m.vGo.clear();
  m.vCurrItem.clear();
  m.settings.clear();
  m.mapEffects.clear();
  m.backgroundEffects.clear();
  m.yWater = 0;
  ++m.paintGeneration;
  m.keptMapInfo.reset();
  Waypoint::S().walk.reset();

  m.mapID = info.mapID;
  m.planetID = info.planetID;
  m.tileID = info.tileID;
  m.bgID = info.bgID;
  m.typeMap = info.typeMap;
  m.mapName = info.mapName;
  m.zoneID = info.zoneID;

  if (!TileMap::loadMapFromResource(m.mapID)) {
    // Not carried: the server sends the grid, and the rest waits for it.
    Service::gI().requestMaptemplate(m.mapID);
    m.keptMapInfo = std::move(info);
    return;
  }
  showMap(std::move(info));
}

void MapLoader::changeBegins() {
  // The focus goes with the lists it pointed into.
  GameScr::resetAllvector();
  TileMap::Statics& m = TileMap::S();
  m.vGo.clear();
  Waypoint::S().walk.reset();
}

void MapLoader::gridArrived(const smsg::MapGrid& grid) {
  TileMap::Statics& m = TileMap::S();
  if (!m.keptMapInfo) {
    plat::logWarn("map grid ", int(grid.tmw), "x", int(grid.tmh), " without a map waiting for it: ignored");
    return;
  }
  startLoading();
  TileMap::setGrid(grid.tmw, grid.tmh, std::vector<int>(grid.tiles.begin(), grid.tiles.end()));
  smsg::MapInfo info = std::move(*m.keptMapInfo);
  m.keptMapInfo.reset();
  showMap(std::move(info));
}

bool MapLoader::addWaypoint(const smsg::MapExit& e) {
  const TileMap::Statics& m = TileMap::S();
  const int map = m.mapID;
  // The home maps' left edge is the way back to the creation scene, never an exit.
  if (map >= 21 && map <= 23 && e.minX < 25) return false;
  // An offline exit leads to a home: only the one of the player's own race.
  if (e.isOffline) {
    const int race = Char::myCharz().cgender;
    for (size_t r = 0; r < TileMap::toOfflineId.size(); ++r)
      if (map == TileMap::toOfflineId[r] && race != static_cast<int>(r)) return false;
  }
  Waypoint w;
  w.minX = e.minX;
  w.minY = e.minY;
  w.maxX = e.maxX;
  w.maxY = e.maxY;
  w.isEnter = e.isEnter;
  w.isOffline = e.isOffline;
  w.name = e.name;
  const int middle = (e.minX + e.maxX) / 2;
  if (TileMap::isInAirMap() || map == 47) {
    if (TileMap::isInAirMap() && e.minY >= 151) return false;
    w.labelCentred = true;
    w.labelX = middle;
    w.labelY = e.minX < 101 ? e.maxY - 48 : e.maxY - 24;
    w.command = Waypoint::kWalkOut;
  } else if (!e.isEnter && !e.isOffline) {
    w.labelX = e.minX;
    w.labelY = e.minY - 24;
    w.command = Waypoint::kWalkOut;
  } else {
    if (TileMap::isTrainingMap()) {
      w.labelX = e.minX;
      w.labelY = e.minY - 16;
    } else {
      w.labelCentred = true;
      w.labelX = middle;
      w.labelY = e.minY == 0 ? e.minY + 32 : e.minY - 16;
    }
    w.command = Waypoint::kEnter;
  }
  TileMap::S().vGo.push_back(std::move(w));
  return true;
}

void MapLoader::applyBody(const smsg::MapBody& body) {
  TileMap::Statics& m = TileMap::S();
  Char& me = Char::myCharz();
  me.placeAt(body.x, body.y);
  // Arriving at an edge faces into the map.
  if (body.x <= 100)
    me.cdir = 1;
  else if (body.x >= m.pxw - 100 && body.x <= m.pxw)
    me.cdir = -1;

  m.vGo.clear();
  for (const smsg::MapExit& e : body.exits) addWaypoint(e);
  MapContents::addMonsters(body.mobs);
  MapContents::addNpcs(body.npcs);
  MapContents::addItems(body.items);

  m.vCurrItem.clear();
  m.settings.clear();
  m.mapEffects.clear();
  m.backgroundEffects.clear();
  if (keepsDecorations()) {
    const std::span<const smsg::MapDecoration> decorations(body.decorations);
    for (size_t k = 0; k < decorations.size(); ++k) {
      const smsg::MapDecoration& d = decorations[k];
      const BgItem* t = TileMap::getBIById(d.id);
      if (!t) continue;
      BgItem b = *t;
      b.x = d.tx * TileMap::size;
      b.y = d.ty * TileMap::size;
      // A picture repeated on the map alternates with its mirror image, by order of listing.
      const bool mirror = m.mapID != 45 && k % 2 == 1 && TileMap::isExistMoreOne(d.id, decorations);
      b.trans = mirror ? mGraphics::TRANS_MIRROR : 0;
      m.vCurrItem.push_back(std::move(b));
    }
    MapContents::loadDecorationPictures();
    m.settings = body.settings;
    for (const auto& [key, value] : m.settings) MapContents::applyMapSetting(key, value);
  }
  m.bgType = body.bgType;
  finish(body.arrival);
}

void MapLoader::finish(int8_t arrival) {
  TileMap::Statics& m = TileMap::S();
  GameScr::Statics& gs = GameScr::S();
  // Automatic play stops here, and the info banners and the lock timer are reset, once they
  // exist.
  gs.isChangeZone = false;

  TileMap::loadMainTile();
  TileMap::loadMap(m.tileID);

  Char& me = Char::myCharz();
  me.cvx = me.cvy = 0;
  me.statusMe = Char::A_FALL;
  me.cmtoChar = true;
  // Near the bottom of the map the player takes off upwards a little to the right.
  if (me.cy >= m.pxh - 100) {
    me.statusMe = Char::A_FLY;
    me.cvy = -5;
    me.cx += static_cast<int>(gs.rng() % 80);
    me.reportPosition();
  }

  if (m.bgID != m.lastBgID || Scenery::gI().typeBg < 0) {
    Scenery::gI().loadBG(m.bgID);
    m.lastBgID = m.bgID;
  }
  Char::Statics& cs = Char::S();
  cs.isLockKey = false;
  cs.ischangingMap = false;
  PlayInfo::hideWait();
  ++m.paintGeneration;

  MapContents::arrivalEffects(arrival);
  MapContents::showMapBanner();
  // The icons the figures are drawn with: the table of the data check, or one by one.
  SmallImage::Statics& icons = SmallImage::S();
  if (!icons.smallImg) SmallImage::init();
  if (!icons.smallImg) icons.smallImg.emplace();

  Dialogs::endDlg();
  Char::isLoadingMap() = false;
  CanvasState::S().isLoading = false;
  GameScr& screen = GameScr::gI();
  if (!GameScr::isCurrent()) screen.switchToMe();
  Service::gI().finishLoadMap();
}

}  // namespace rs
