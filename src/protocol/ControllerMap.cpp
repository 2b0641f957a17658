#include "protocol/ControllerMap.h"

#include <utility>

#include "wire/MapMessages.h"
#include "wire/Message.h"
#include "world/MapLoader.h"
#include "world/TileMap.h"

namespace rs {

void MapMessages::mapInfo(Message& msg) { MapLoader::arrive(smsg::MapInfo::decode(msg.reader())); }

void MapMessages::mapGrid(Message& msg) { MapLoader::gridArrived(smsg::MapGrid::decode(msg.reader())); }

void MapMessages::tileData(Message& msg) { TileMap::setTileData(smsg::TileData::decode(msg.reader())); }

void MapMessages::decorationTemplates(Message& msg) {
  TileMap::setDecorationTemplates(smsg::DecorationTemplates::decode(msg.reader()));
}

}  // namespace rs
