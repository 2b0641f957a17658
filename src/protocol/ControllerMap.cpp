/*
 * Hands map messages from the network to the world layer. Each handler decodes the message's
 * reader into a typed record and passes on the result or the parts needed. No state is kept here:
 * map data goes to MapLoader, TileMap and BgItem, and what is shown beside the map goes to
 * PlayInfo and ZoneDialog.
 */
#include "protocol/ControllerMap.h"

#include <utility>

#include "wire/MapMessages.h"
#include "wire/PlayMessages.h"
#include "wire/Message.h"
#include "world/BgItem.h"
#include "world/MapLoader.h"
#include "world/PlayInfo.h"
#include "world/ZoneDialog.h"
#include "world/TileMap.h"

namespace rs {

void MapMessages::mapInfo(Message& msg) { MapLoader::arrive(smsg::MapInfo::decode(msg.reader())); }

void MapMessages::mapGrid(Message& msg) { MapLoader::gridArrived(smsg::MapGrid::decode(msg.reader())); }

void MapMessages::tileData(Message& msg) { TileMap::setTileData(smsg::TileData::decode(msg.reader())); }

void MapMessages::decorationTemplates(Message& msg) {
  TileMap::setDecorationTemplates(smsg::DecorationTemplates::decode(msg.reader()));
}

void MapMessages::decorationVersions(Message& msg) {
  // The assignment replaces the whole version list at once; nothing is merged with the earlier
  // one.
  BgItem::S().newSmallVersion = smsg::DecorationVersions::decode(msg.reader()).versions;
}

void MapMessages::decorationPicture(Message& msg) {
  const smsg::DecorationPicture p = smsg::DecorationPicture::decode(msg.reader());
  BgItem::pictureArrived(p.id, p.png);
}

void MapMessages::mapChangeBegins(Message& msg) {
  // The decoded value is dropped, because only the arrival of the message matters to changeBegins.
  smsg::MapChangeBegins::decode(msg.reader());
  MapLoader::changeBegins();
}

void MapMessages::infoLine(Message& msg) { PlayInfo::S().info1.addInfo(smsg::InfoLine::decode(msg.reader()).text, 0); }

void MapMessages::task(Message& msg) { PlayInfo::setTask(smsg::TaskInfo::decode(msg.reader())); }

void MapMessages::nextTaskStep(Message& msg) {
  smsg::NextTaskStep::decode(msg.reader());
  PlayInfo::nextTaskStep();
}

void MapMessages::taskProgress(Message& msg) { PlayInfo::taskProgress(smsg::TaskProgress::decode(msg.reader()).count); }

void MapMessages::zoneList(Message& msg) { ZoneDialog::onZoneList(smsg::ZoneList::decode(msg.reader())); }

}  // namespace rs
