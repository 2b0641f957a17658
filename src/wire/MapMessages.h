// What the server sends to put a map on the client's screen: the map arrival (-24) with
// its body, the grid of a map the client does not carry (-28/10), the tile sets' collision
// rules (-82), the decoration templates (-31), the decoration pictures' versions (-93) and
// one decoration picture (-32). Layouts and the encode/decode convention:
// wire/ServerMessage.h.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "wire/ServerMessage.h"
#include "wire/myWriter.h"

namespace rs::smsg {

// One exit: int16 minX, minY, maxX, maxY (pixels, inclusive), bool isEnter, bool isOffline,
// UTF label.
struct MapExit {
  int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool isEnter = false, isOffline = false;
  std::string name;
  bool operator==(const MapExit&) const = default;
};

// One monster: bool isDisable, isDontMove, isFire, isIce, isWind; int8 templateId, sys;
// int64 hp; int8 level; int64 maxHp; int16 x, y; int8 status, levelBoss; bool isBoss.
struct MapMob {
  bool isDisable = false, isDontMove = false, isFire = false, isIce = false, isWind = false;
  int8_t templateId = 0, sys = 0;
  int64_t hp = 0;
  int8_t level = 0;
  int64_t maxHp = 0;
  int16_t x = 0, y = 0;
  int8_t status = 0, levelBoss = 0;
  bool isBoss = false;
  bool operator==(const MapMob&) const = default;
};

// One NPC: int8 status, int16 x, y, int8 templateId, int16 avatar.
struct MapNpc {
  int8_t status = 0;
  int16_t x = 0, y = 0;
  int8_t templateId = 0;
  int16_t avatar = 0;
  bool operator==(const MapNpc&) const = default;
};

// One ground item: int16 itemMapID, itemTemplateID, x, y; int32 playerId; int16 r only
// when playerId is kAuraOwner.
struct MapItem {
  static constexpr int32_t kAuraOwner = -2;
  int16_t itemMapID = 0, itemTemplateID = 0, x = 0, y = 0;
  int32_t playerId = -1;
  int16_t r = 0;  // sent only for kAuraOwner
  bool operator==(const MapItem&) const = default;
};

// One decoration placed on the map: int16 template id, int16 tx, ty (tiles).
struct MapDecoration {
  int16_t id = 0, tx = 0, ty = 0;
  bool operator==(const MapDecoration&) const = default;
};

// What follows the header of -24 (and the client applies again when a grid arrives):
//   int16 x, y                 the player's position
//   int8 n exits               MapExit each
//   int8 n monsters            MapMob each
//   int8 unused
//   int8 n NPCs                MapNpc each
//   int8 n items               MapItem each
//   int16 n decorations        MapDecoration each
//   int16 n settings           (UTF key, UTF value) each: "eff", "beff" and the like
//   int8 bgType
//   int8 arrival               0 normal, 1 teleport, 2 appear
struct MapBody {
  int16_t x = 0, y = 0;
  std::vector<MapExit> exits;
  std::vector<MapMob> mobs;
  int8_t unused = 0;
  std::vector<MapNpc> npcs;
  std::vector<MapItem> items;
  std::vector<MapDecoration> decorations;
  std::vector<std::pair<std::string, std::string>> settings;
  int8_t bgType = 0;
  int8_t arrival = 0;
  void encode(myWriter& w) const;
  static MapBody decode(myReader& r);
  bool operator==(const MapBody&) const = default;
};

// -24: uint8 mapID, int8 planetID, tileID, bgID, typeMap, UTF mapName, int8 zoneID; the
// map body; int8 double flag (non-zero: a double map).
struct MapInfo {
  static constexpr Cmd kCommand = Cmd::MapInfo;
  enum Arrival : int8_t { kNormal = 0, kTeleport = 1, kAppear = 2 };
  uint8_t mapID = 0;
  int8_t planetID = 0, tileID = 0, bgID = 0, typeMap = 0;
  std::string mapName;
  int8_t zoneID = 0;
  MapBody body;
  int8_t isMapDouble = 0;
  std::vector<int8_t> encode() const;
  static MapInfo decode(myReader& r);
  bool operator==(const MapInfo&) const = default;
};

// -28/10, the grid of the map being entered: int8 tmw, int8 tmh, then tmw·tmh tile bytes
// (unsigned, row-major).
struct MapGrid {
  static constexpr Cmd kCommand = Cmd::MessageNotMap;
  static constexpr NotMap kSub = NotMap::CurrentMapTemplate;
  int8_t tmw = 0, tmh = 0;
  std::vector<uint8_t> tiles;
  std::vector<int8_t> encode() const;
  static MapGrid decode(myReader& r);
  bool operator==(const MapGrid&) const = default;
};

// -82, every tile set's collision rules: int8 n sets; per set int8 k rules; per rule
// int32 flag bits, int8 m, m int8 tile numbers. Set i is tile set i + 1.
struct TileData {
  static constexpr Cmd kCommand = Cmd::TileData;
  struct Rule {
    int32_t flags = 0;
    std::vector<int8_t> tiles;
    bool operator==(const Rule&) const = default;
  };
  std::vector<std::vector<Rule>> sets;
  std::vector<int8_t> encode() const;
  static TileData decode(myReader& r);
  bool operator==(const TileData&) const = default;
};

// -31, the decoration templates (a template's id is its position): int16 n; per template
// int16 idImage, int8 layer, int16 dx, dy, int8 k, k × (int8 tileX, int8 tileY).
struct DecorationTemplates {
  static constexpr Cmd kCommand = Cmd::BackgroundItems;
  struct Template {
    int16_t idImage = 0;
    int8_t layer = 0;
    int16_t dx = 0, dy = 0;
    std::vector<std::pair<int8_t, int8_t>> tiles;
    bool operator==(const Template&) const = default;
  };
  std::vector<Template> templates;
  std::vector<int8_t> encode() const;
  static DecorationTemplates decode(myReader& r);
  bool operator==(const DecorationTemplates&) const = default;
};

// -93, a version byte per decoration picture: int16 n, n int8.
struct DecorationVersions {
  static constexpr Cmd kCommand = Cmd::BackgroundItemVersion;
  std::vector<int8_t> versions;
  std::vector<int8_t> encode() const;
  static DecorationVersions decode(myReader& r);
  bool operator==(const DecorationVersions&) const = default;
};

// -32, one decoration picture: int16 picture id, int32 length, that many bytes (PNG).
struct DecorationPicture {
  static constexpr Cmd kCommand = Cmd::BackgroundTemplate;
  int16_t id = 0;
  std::vector<int8_t> png;
  std::vector<int8_t> encode() const;
  static DecorationPicture decode(myReader& r);
  bool operator==(const DecorationPicture&) const = default;
};

}  // namespace rs::smsg
