#include "world/MapContents.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>
#include <memory>

#include "platform/Log.h"
#include "resources/MapAssetCache.h"
#include "ui/CanvasState.h"
#include "ui/mResources.h"
#include "world/BgItem.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/MapEffects.h"
#include "world/PlayInfo.h"
#include "world/TileMap.h"

namespace rs::MapContents {

// ---- monsters, NPCs and ground items ----

void addMonsters(std::span<const smsg::MapMob> mobs) {
  auto& list = GameScr::S().vMob;
  for (const smsg::MapMob& m : mobs) {
    list.push_back(std::make_unique<Mob>(static_cast<int>(list.size()), m));
    Mob::requestPictures(m.templateId);
  }
}

// Some NPCs wait for the player's task: 6 never shows, 7 to 9 from task 7, 16 from task 6.
static bool shownForTask(int templateId) {
  const int task = Char::myCharz().ctaskId;
  if (templateId == 6) return false;
  if (templateId >= 7 && templateId <= 9) return task >= 7;
  if (templateId == 16) return task >= 6;
  return true;
}

void addNpcs(std::span<const smsg::MapNpc> npcs) {
  auto& list = GameScr::S().vNpc;
  int i = 0;
  for (const smsg::MapNpc& n : npcs) {
    const int id = i++;
    if (!shownForTask(n.templateId)) continue;
    list.push_back(std::make_unique<Npc>(id, n.status, n.x, n.y + 3, n.templateId, n.avatar));
  }
}

void addItems(std::span<const smsg::MapItem> items) {
  for (const smsg::MapItem& it : items)
    ItemMap::add(ItemMap::resting(it.playerId, it.itemMapID, it.itemTemplateID, it.x, it.y, it.r));
}

// ---- the map's decorations and settings ----

// Every picture the placed decorations need: the table's, the packaged or downloaded one, or
// a placeholder and a request (Service.getBgTemplate).
void loadDecorationPictures() {
  for (const BgItem& b : TileMap::S().vCurrItem) BgItem::pictureOf(b.idImage);
}

namespace {

// "1.2.3" -> {1, 2, 3}; nothing when a piece is not a decimal integer.
std::optional<std::vector<int>> numbers(const std::string& value) {
  std::vector<int> out;
  size_t at = 0;
  while (at <= value.size()) {
    const size_t dot = std::min(value.find('.', at), value.size());
    int v = 0;
    const char* b = value.data() + at;
    const char* e = value.data() + dot;
    const auto [p, ec] = std::from_chars(b, e, v);
    if (b == e || ec != std::errc() || p != e) return std::nullopt;
    out.push_back(v);
    at = dot + 1;
  }
  return out;
}

// The graphics setting: 0 the highest; low graphics is the lowest.
int graphicsLevel() { return CanvasState::S().lowGraphic ? 2 : 0; }

}  // namespace

// "eff" (a map effect, at the highest graphics setting): id.layer.x.y[.loop.loopCount
// [.typeEff[.indexFrom.indexTo]]]; "beff" (a background effect, at the two highest): its
// number. Other keys carry nothing this client shows.
void applyMapSetting(const std::string& key, const std::string& value) {
  TileMap::Statics& m = TileMap::S();
  if (key == "eff") {
    if (graphicsLevel() != 0) return;
    const auto v = numbers(value);
    if (!v || v->size() < 4) {
      plat::logWarn("map setting eff=", value, ": not id.layer.x.y");
      return;
    }
    TileMap::MapEffect e;
    e.id = (*v)[0];
    e.layer = (*v)[1];
    e.x = (*v)[2];
    e.y = (*v)[3];
    if (v->size() >= 5) {
      e.loop = (*v)[4];
      if (v->size() >= 6) e.loopCount = (*v)[5];
    }
    if (v->size() >= 7) e.typeEff = (*v)[6];
    if (v->size() >= 9) {
      e.indexFrom = (*v)[7];
      e.indexTo = (*v)[8];
    }
    MapAssetCache::PinMapEffect(e.id);
    m.mapEffects.push_back(e);
  } else if (key == "beff") {
    if (graphicsLevel() > 1) return;
    const auto v = numbers(value);
    if (!v || v->size() != 1) {
      plat::logWarn("map setting beff=", value, ": not a number");
      return;
    }
    m.backgroundEffects.push_back(v->front());
  }
}

// ---- the arrival's show ----

// The map's effects start; arriving at y <= 10 by teleport (1) plays the race's teleport
// beam, appearing (2) shows the character at once in its appearing flash.
void arrivalEffects(int8_t arrival) {
  const Char& me = Char::myCharz();
  MapEffects::start(arrival, me.cy, me.cgender);
}

// The info banner with the map's name and zone for 30 frames.
void showMapBanner() {
  const TileMap::Statics& m = TileMap::S();
  PlayInfo::showBanner(m.mapName, mResources::S().zone + " " + std::to_string(m.zoneID));
}

}  // namespace rs::MapContents
