/*
 * Writes and reads the messages that put a map on screen. Each decode mirrors its encode field for
 * field, so one field added, dropped or moved on one side shifts everything after it. Encoders
 * throw std::length_error when a count or text does not fit its field; decoders pass counts
 * through bounded, which throws ReadError on a negative count or one the remaining bytes cannot
 * hold, before memory is reserved. MapInfo wraps MapBody, which works on the caller's reader or
 * writer; the other messages stand alone.
 */
#include "wire/MapMessages.h"

#include "wire/Layout.h"

namespace rs::smsg {

using layout::bounded;
using layout::count8;

// Appends to the caller's writer instead of returning bytes, because MapInfo::encode has more to
// write after the body. A throw part way leaves the earlier fields in w.
void MapBody::encode(myWriter& w) const {
  w.writeShort(x);
  w.writeShort(y);
  // The count is a signed byte, so 127 exits pass and 128 throw; the monsters, NPCs and items have
  // the same limit.
  count8(w, exits.size(), "exits");
  for (const MapExit& e : exits) {
    w.writeShort(e.minX);
    w.writeShort(e.minY);
    w.writeShort(e.maxX);
    w.writeShort(e.maxY);
    w.writeBoolean(e.isEnter);
    w.writeBoolean(e.isOffline);
    layout::text(w, e.name);
  }
  count8(w, mobs.size(), "monsters");
  for (const MapMob& m : mobs) {
    // The list order is the wire order: swapping two names here would swap the flags in decode
    // without an error.
    for (bool b : {m.isDisable, m.isDontMove, m.isFire, m.isIce, m.isWind}) w.writeBoolean(b);
    w.writeSByte(m.templateId);
    w.writeSByte(m.sys);
    w.writeLong(m.hp);
    w.writeSByte(m.level);
    w.writeLong(m.maxHp);
    w.writeShort(m.x);
    w.writeShort(m.y);
    w.writeSByte(m.status);
    w.writeSByte(m.levelBoss);
    w.writeBoolean(m.isBoss);
  }
  w.writeSByte(unused);
  count8(w, npcs.size(), "NPCs");
  for (const MapNpc& n : npcs) {
    w.writeSByte(n.status);
    w.writeShort(n.x);
    w.writeShort(n.y);
    w.writeSByte(n.templateId);
    w.writeShort(n.avatar);
  }
  count8(w, items.size(), "items");
  for (const MapItem& it : items) {
    w.writeShort(it.itemMapID);
    w.writeShort(it.itemTemplateID);
    w.writeShort(it.x);
    w.writeShort(it.y);
    w.writeInt(it.playerId);
    // The extra field depends on the playerId written just before it, so decode can make the same
    // test. For any other owner r is not sent and decodes as 0.
    if (it.playerId == MapItem::kAuraOwner) w.writeShort(it.r);
  }
  layout::count16(w, decorations.size(), "decorations");
  for (const MapDecoration& d : decorations) {
    w.writeShort(d.id);
    w.writeShort(d.tx);
    w.writeShort(d.ty);
  }
  layout::count16(w, settings.size(), "map settings");
  for (const auto& [key, value] : settings) {
    layout::text(w, key);
    layout::text(w, value);
  }
  w.writeSByte(bgType);
  w.writeSByte(arrival);
}

// Reads one body and leaves the reader just after arrival, where MapInfo::decode picks up the
// double flag.
MapBody MapBody::decode(myReader& r) {
  MapBody b;
  b.x = r.readShort();
  b.y = r.readShort();
  // Smallest exit: four int16 (8), two bools (2) and the length of an empty label (2), 12 bytes in
  // all. A count of 3 needs 36 bytes left.
  const int nExit = bounded(r, r.readSByte(), 12);
  b.exits.reserve(static_cast<size_t>(nExit));
  for (int i = 0; i < nExit; ++i) {
    MapExit e;
    e.minX = r.readShort();
    e.minY = r.readShort();
    e.maxX = r.readShort();
    e.maxY = r.readShort();
    e.isEnter = r.readBool();
    e.isOffline = r.readBool();
    e.name = r.readUTF();
    b.exits.push_back(std::move(e));
  }
  const int nMob = bounded(r, r.readSByte(), 32);
  b.mobs.reserve(static_cast<size_t>(nMob));
  for (int i = 0; i < nMob; ++i) {
    MapMob m;
    m.isDisable = r.readBool();
    m.isDontMove = r.readBool();
    m.isFire = r.readBool();
    m.isIce = r.readBool();
    m.isWind = r.readBool();
    m.templateId = r.readSByte();
    m.sys = r.readSByte();
    m.hp = r.readLong();
    m.level = r.readSByte();
    m.maxHp = r.readLong();
    m.x = r.readShort();
    m.y = r.readShort();
    m.status = r.readSByte();
    m.levelBoss = r.readSByte();
    m.isBoss = r.readBool();
    b.mobs.push_back(m);
  }
  b.unused = r.readSByte();
  const int nNpc = bounded(r, r.readSByte(), 8);
  b.npcs.reserve(static_cast<size_t>(nNpc));
  for (int i = 0; i < nNpc; ++i) {
    MapNpc n;
    n.status = r.readSByte();
    n.x = r.readShort();
    n.y = r.readShort();
    n.templateId = r.readSByte();
    n.avatar = r.readShort();
    b.npcs.push_back(n);
  }
  // 12 bytes is an item without r: four int16 and an int32. One owned by kAuraOwner takes 14, so
  // the count check is a lower bound, not an exact size.
  const int nItem = bounded(r, r.readSByte(), 12);
  b.items.reserve(static_cast<size_t>(nItem));
  for (int i = 0; i < nItem; ++i) {
    MapItem it;
    it.itemMapID = r.readShort();
    it.itemTemplateID = r.readShort();
    it.x = r.readShort();
    it.y = r.readShort();
    it.playerId = r.readInt();
    if (it.playerId == MapItem::kAuraOwner) it.r = r.readShort();
    b.items.push_back(it);
  }
  const int nDeco = bounded(r, r.readShort(), 6);
  b.decorations.reserve(static_cast<size_t>(nDeco));
  for (int i = 0; i < nDeco; ++i) {
    MapDecoration d;
    d.id = r.readShort();
    d.tx = r.readShort();
    d.ty = r.readShort();
    b.decorations.push_back(d);
  }
  // Two empty texts still take 4 bytes, their two int16 lengths.
  const int nSet = bounded(r, r.readShort(), 4);
  b.settings.reserve(static_cast<size_t>(nSet));
  for (int i = 0; i < nSet; ++i) {
    // The key is read in its own statement: as arguments of one call, the two readUTF calls could
    // run in either order and swap key and value.
    std::string key = r.readUTF();
    b.settings.emplace_back(std::move(key), r.readUTF());
  }
  b.bgType = r.readSByte();
  b.arrival = r.readSByte();
  return b;
}

std::vector<int8_t> MapInfo::encode() const {
  myWriter w;
  w.writeUnsignedByte(mapID);
  w.writeSByte(planetID);
  w.writeSByte(tileID);
  w.writeSByte(bgID);
  w.writeSByte(typeMap);
  layout::text(w, mapName);
  w.writeSByte(zoneID);
  body.encode(w);
  w.writeSByte(isMapDouble);
  return w.bytes();
}

MapInfo MapInfo::decode(myReader& r) {
  MapInfo m;
  m.mapID = static_cast<uint8_t>(r.readUnsignedByte());
  m.planetID = r.readSByte();
  m.tileID = r.readSByte();
  m.bgID = r.readSByte();
  m.typeMap = r.readSByte();
  m.mapName = r.readUTF();
  m.zoneID = r.readSByte();
  m.body = MapBody::decode(r);
  m.isMapDouble = r.readSByte();
  return m;
}

std::vector<int8_t> MapGrid::encode() const {
  // The client reads exactly tmw·tmh bytes: a grid of another size would shift the rest.
  if (tmw < 0 || tmh < 0 || tiles.size() != static_cast<size_t>(tmw) * static_cast<size_t>(tmh))
    throw std::length_error("grid: " + std::to_string(tiles.size()) + " tiles for " + std::to_string(tmw) + " x " +
                            std::to_string(tmh));
  myWriter w;
  w.writeSByte(tmw);
  w.writeSByte(tmh);
  for (uint8_t t : tiles) w.writeUnsignedByte(t);
  return w.bytes();
}

MapGrid MapGrid::decode(myReader& r) {
  MapGrid g;
  g.tmw = r.readSByte();
  g.tmh = r.readSByte();
  // Each side is tested by itself, since -2 x -3 would give 6 tiles and pass bounded.
  if (g.tmw < 0 || g.tmh < 0)
    throw ReadError("grid of " + std::to_string(g.tmw) + " x " + std::to_string(g.tmh) + " tiles");
  // Both sides are at most 127, so the product is at most 16129 and cannot overflow int. A side of
  // 0 gives an empty grid.
  const int n = bounded(r, g.tmw * g.tmh, 1);
  const auto bytes = r.readBytes(n);
  g.tiles.reserve(bytes.size());
  // Tiles are unsigned: a byte read as -1 becomes 255.
  for (int8_t b : bytes) g.tiles.push_back(static_cast<uint8_t>(b));
  return g;
}

std::vector<int8_t> TileData::encode() const {
  myWriter w;
  count8(w, sets.size(), "tile sets");
  for (const auto& set : sets) {
    count8(w, set.size(), "rules");
    for (const Rule& rule : set) {
      w.writeInt(rule.flags);
      count8(w, rule.tiles.size(), "rule tiles");
      for (int8_t t : rule.tiles) w.writeSByte(t);
    }
  }
  return w.bytes();
}

TileData TileData::decode(myReader& r) {
  TileData d;
  const int nSet = bounded(r, r.readSByte(), 1);
  d.sets.reserve(static_cast<size_t>(nSet));
  for (int i = 0; i < nSet; ++i) {
    // A rule without tiles takes 5 bytes: the int32 flags and its tile count.
    const int nRule = bounded(r, r.readSByte(), 5);
    std::vector<Rule> set;
    set.reserve(static_cast<size_t>(nRule));
    for (int j = 0; j < nRule; ++j) {
      Rule rule;
      rule.flags = r.readInt();
      const int m = bounded(r, r.readSByte(), 1);
      const auto tiles = r.readBytes(m);
      rule.tiles.assign(tiles.begin(), tiles.end());
      set.push_back(std::move(rule));
    }
    d.sets.push_back(std::move(set));
  }
  return d;
}

std::vector<int8_t> DecorationTemplates::encode() const {
  myWriter w;
  layout::count16(w, templates.size(), "decoration templates");
  for (const Template& t : templates) {
    w.writeShort(t.idImage);
    w.writeSByte(t.layer);
    w.writeShort(t.dx);
    w.writeShort(t.dy);
    count8(w, t.tiles.size(), "decoration tiles");
    for (const auto& [tx, ty] : t.tiles) {
      w.writeSByte(tx);
      w.writeSByte(ty);
    }
  }
  return w.bytes();
}

DecorationTemplates DecorationTemplates::decode(myReader& r) {
  DecorationTemplates d;
  // A template without tiles takes 8 bytes: three int16, the layer and the tile count.
  const int n = bounded(r, r.readShort(), 8);
  d.templates.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    Template t;
    t.idImage = r.readShort();
    t.layer = r.readSByte();
    t.dx = r.readShort();
    t.dy = r.readShort();
    const int k = bounded(r, r.readSByte(), 2);
    t.tiles.reserve(static_cast<size_t>(k));
    for (int j = 0; j < k; ++j) {
      // tx is read first in its own statement because the order of two reads inside one argument
      // list is not fixed.
      const int8_t tx = r.readSByte();
      t.tiles.emplace_back(tx, r.readSByte());
    }
    d.templates.push_back(std::move(t));
  }
  return d;
}

std::vector<int8_t> DecorationVersions::encode() const {
  myWriter w;
  layout::count16(w, versions.size(), "decoration versions");
  for (int8_t v : versions) w.writeSByte(v);
  return w.bytes();
}

DecorationVersions DecorationVersions::decode(myReader& r) {
  DecorationVersions d;
  const int n = bounded(r, r.readShort(), 1);
  const auto bytes = r.readBytes(n);
  d.versions.assign(bytes.begin(), bytes.end());
  return d;
}

std::vector<int8_t> DecorationPicture::encode() const {
  // The length goes out as an int32; checking first keeps the cast below from turning a larger
  // size negative.
  if (png.size() > 0x7FFFFFFF) layout::tooLarge("picture bytes", png.size(), 0x7FFFFFFF);
  myWriter w;
  w.writeShort(id);
  w.writeInt(static_cast<int32_t>(png.size()));
  w.write(png);
  return w.bytes();
}

DecorationPicture DecorationPicture::decode(myReader& r) {
  DecorationPicture d;
  d.id = r.readShort();
  const int n = bounded(r, r.readInt(), 1);
  const auto bytes = r.readBytes(n);
  d.png.assign(bytes.begin(), bytes.end());
  return d;
}

}  // namespace rs::smsg
