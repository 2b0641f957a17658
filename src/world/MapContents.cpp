#include "world/MapContents.h"

#include <algorithm>
#include <memory>

#include "world/GameScr.h"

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

// The decorations' pictures: the built-in "/mapBackGround/<idImage>.png", the asset cache's
// copy at higher zoom, or a placeholder and a request (Service.getBgTemplate).
void loadDecorationPictures() {}

// "eff" (a map effect, at the highest graphics setting) and "beff" (a background effect).
void applyMapSetting(const std::string& /*key*/, const std::string& /*value*/) {}

// ---- the arrival's show ----

// Arriving at y <= 10 by teleport (1) plays the race's teleport beam; appearing (2) shows
// the character at once with its appearing effect.
void arrivalEffects(int8_t /*arrival*/) {}

// The info banner with the map's name and zone for 30 frames.
void showMapBanner() {}

}  // namespace rs::MapContents
