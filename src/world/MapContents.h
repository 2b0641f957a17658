// What a map arrival hands on, once the grid, the player's place and the exits are set: the
// monsters, NPCs and ground items it lists, its decorations' pictures, its settings and the
// arrival's show. One function per piece, each owned by the part of the world that gives it
// behaviour; MapLoader calls them in the order the arrival applies them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "wire/MapMessages.h"

namespace rs::MapContents {

// The monsters of the arrival, in order: the i-th is monster i of vMob.
void addMonsters(std::span<const smsg::MapMob> mobs);
// The NPCs of the arrival: the i-th is NPC i, standing 3 pixels lower than sent.
void addNpcs(std::span<const smsg::MapNpc> npcs);
// The ground items of the arrival; an item whose id is already listed is not added twice.
void addItems(std::span<const smsg::MapItem> items);
// The pictures of the decorations just placed in TileMap::S().vCurrItem.
void loadDecorationPictures();
// One map setting ("eff", "beff" and the like), in the order sent.
void applyMapSetting(const std::string& key, const std::string& value);
// The arrival's show for the player (0 normal, 1 teleport, 2 appear) at the map finish.
void arrivalEffects(int8_t arrival);
// The map's name and zone banner, shown when the map is ready.
void showMapBanner();

}  // namespace rs::MapContents
