/*
 * Creates the world layer's state objects inside one client instance, so that accessors such as
 * Hud::S() and ItemMap::S() reach that client's own copy. It relies on the layers below being
 * there already.
 */
#include "world/LayerState.h"

#include "base/ClientInstance.h"
#include "ui/ScreenSlot.h"
#include "world/BgItem.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/Hud.h"
#include "world/ItemMap.h"
#include "world/Mob.h"
#include "world/Npc.h"
#include "world/Templates.h"
#include "world/MapEffects.h"
#include "world/MapTemplate.h"
#include "world/PlayInfo.h"
#include "world/TileMap.h"
#include "world/TouchPad.h"
#include "world/Waypoint.h"
#include "world/ZoneDialog.h"

namespace rs {

// The play screen's slot has to remain the last one made, so new world state belongs above it.
void makeWorldState(ClientInstance& ci) {
  ci.make<Templates::Statics>();
  ci.make<TileMap::Statics>();
  ci.make<Char::Statics>();
  ci.make<Char>();
  ci.make<GameScr::Statics>();
  ci.make<BgItem::Statics>();
  ci.make<Waypoint::Statics>();
  ci.make<PlayInfo>();
  ci.make<Hud::Statics>();
  ci.make<MapTemplate::Statics>();
  ci.make<TouchPad::Statics>();
  ci.make<Mob::Statics>();
  ci.make<Npc::Statics>();
  ci.make<ItemMap::Statics>();
  ci.make<ZoneDialog>();
  ci.make<MapEffects::Statics>();
  // The play screen goes before the world state it shows.
  ci.make<ScreenSlot<GameScr>>();
}

}  // namespace rs
