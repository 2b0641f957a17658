#include "world/MapContents.h"

#include <algorithm>
#include <memory>

#include "world/GameScr.h"

namespace rs::MapContents {

// ---- monsters, NPCs and ground items ----
// Each entry becomes its object with the fields sent. The monster model adds the boss
// kinds, the spreading of moving monsters and the shadows; the NPC model the NPCs that the
// current task hides and the magic tree; the item model the aura items.

void addMonsters(std::span<const smsg::MapMob> mobs) {
  auto& list = GameScr::S().vMob;
  for (const smsg::MapMob& m : mobs) {
    auto mob = std::make_unique<Mob>();
    mob->mobId = static_cast<int>(list.size());
    mob->isDisable = m.isDisable;
    mob->isDontMove = m.isDontMove;
    mob->isFire = m.isFire;
    mob->isIce = m.isIce;
    mob->isWind = m.isWind;
    mob->templateId = m.templateId;
    mob->sys = m.sys;
    mob->hp = static_cast<double>(m.hp);
    mob->level = m.level;
    mob->maxHp = static_cast<double>(m.maxHp);
    mob->x = mob->xFirst = mob->xSd = m.x;
    mob->y = mob->yFirst = mob->ySd = m.y;
    mob->status = m.status;
    mob->levelBoss = m.levelBoss;
    mob->isBoss = m.isBoss;
    list.push_back(std::move(mob));
  }
}

void addNpcs(std::span<const smsg::MapNpc> npcs) {
  auto& list = GameScr::S().vNpc;
  int i = 0;
  for (const smsg::MapNpc& n : npcs) {
    auto npc = std::make_unique<Npc>();
    npc->npcId = i++;
    npc->status = n.status;
    npc->templateId = n.templateId;
    npc->avatar = n.avatar;
    npc->placeAt(n.x, n.y + 3);
    list.push_back(std::move(npc));
  }
}

void addItems(std::span<const smsg::MapItem> items) {
  auto& list = GameScr::S().vItemMap;
  for (const smsg::MapItem& it : items) {
    const bool listed = std::any_of(list.begin(), list.end(), [&](const auto& e) { return e->itemMapID == it.itemMapID; });
    if (listed) continue;
    auto item = std::make_unique<ItemMap>();
    item->itemMapID = it.itemMapID;
    item->itemTemplateID = it.itemTemplateID;
    item->playerId = it.playerId;
    item->x = item->xEnd = it.x;
    item->y = item->yEnd = it.y;
    item->status = 1;
    if (it.playerId == smsg::MapItem::kAuraOwner) item->rO = it.r;
    list.push_back(std::move(item));
  }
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
