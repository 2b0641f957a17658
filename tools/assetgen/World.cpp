#include <algorithm>
#include <set>

#include "assetgen/Logo.h"
#include "assetgen/WorldArt.h"
#include "content/FontTable.h"
#include "content/TravelTables.h"
#include "content/WorldAssets.h"

namespace rs::assetgen {

namespace {

void put16(std::vector<uint8_t>& out, int v) {
  out.push_back(uint8_t((v >> 8) & 0xFF));
  out.push_back(uint8_t(v & 0xFF));
}

std::string zoomDir(int z) { return "x" + std::to_string(z); }

// Writes `logical` enlarged for every zoom under x<z>/`name`.
bool everyZoom(Output& out, const std::string& name, const Raster& logical, std::string& error) {
  for (int z = fonts::kMinZoom; z <= fonts::kMaxZoom; ++z)
    if (!out.writePng(zoomDir(z) + name, enlarge(logical, z))) return error = out.error(), false;
  return true;
}

}  // namespace

std::vector<uint8_t> builtInGridBytes(const content::MapDef& m) {
  std::vector<uint8_t> out(2 + m.tiles.size());
  out[0] = uint8_t(m.w);
  out[1] = uint8_t(m.h);
  std::copy(m.tiles.begin(), m.tiles.end(), out.begin() + 2);
  return out;
}

std::vector<uint8_t> builtInMapTableBytes(const content::MapDef& m) {
  std::vector<uint8_t> out;
  put16(out, int(m.decorations.size()));
  for (const content::DecorationPlacement& d : m.decorations) {
    put16(out, d.decoration);
    put16(out, d.tx);
    put16(out, d.ty);
  }
  return out;
}

bool writeWorld(Output& out, const content::Content& c, std::string& error) {
  const content::World& w = c.world;
  // Tiles, water and light: the strips the map painting reads, in every zoom.
  for (const content::TileSet& s : w.tileSets)
    for (int z = fonts::kMinZoom; z <= fonts::kMaxZoom; ++z)
      if (!out.writePng(zoomDir(z) + assets::tileStrip(s.id), drawTileStrip(s, z))) return error = out.error(), false;
  const std::pair<assets::Picture, WaterSheet> sheets[] = {{assets::kWaterfall, WaterSheet::Fall},
                                                           {assets::kWaterfallTop, WaterSheet::FallTop},
                                                           {assets::kWaterSurface, WaterSheet::Surface},
                                                           {assets::kWaterSurfaceN, WaterSheet::SurfaceN},
                                                           {assets::kWaterSurfaceN2, WaterSheet::SurfaceN2}};
  for (int z = fonts::kMinZoom; z <= fonts::kMaxZoom; ++z) {
    for (const auto& [pic, kind] : sheets)
      if (!out.writePng(zoomDir(z) + std::string(pic.name), drawWaterSheet(kind, z))) return error = out.error(), false;
    if (!out.writePng(zoomDir(z) + std::string(assets::kLight.name), drawLight(z))) return error = out.error(), false;
  }

  for (const content::DecorationPicture& p : w.decorationPictures)
    if (!everyZoom(out, assets::decorationPicture(p.id), drawDecoration(p), error)) return false;

  // The pieces of figures: every picture of a body, leg or NPC head part, as a built-in
  // single icon; and the shadow under them.
  std::set<int> drawn;
  for (const content::BodyPart& p : c.parts)
    for (const content::PlacedPicture& pic : p.pictures) {
      if (!drawn.insert(pic.id).second) continue;
      const Raster r = drawPartPicture(c, pic.id);
      if (r.width() == 0) continue;  // a player's head: the icon table draws it
      if (!everyZoom(out, assets::smallIcon(pic.id), r, error)) return false;
    }
  if (!everyZoom(out, std::string(assets::kShadow.name), drawShadow(), error)) return false;

  // Monsters: a picture per zoom and one frame sheet for the world server.
  for (const content::MobLook& l : w.mobLooks) {
    const MonsterSheet s = drawMonsterSheet(l);
    for (int z = fonts::kMinZoom; z <= fonts::kMaxZoom; ++z)
      if (!out.writePng(assets::worldMobPicture(z, l.mob), enlarge(s.picture, z))) return error = out.error(), false;
    const std::vector<int8_t> frames = s.frames.encode(assets::kMobForm);
    if (!out.writeBytes(assets::worldMobFrames(l.mob),
                        {reinterpret_cast<const uint8_t*>(frames.data()), frames.size()}))
      return error = out.error(), false;
  }

  // The grids the client carries, and the creation screen's decoration tables.
  for (const content::MapDef& m : w.maps) {
    if (m.builtIn && !out.writeBytes(assets::builtInGrid(m.id), builtInGridBytes(m))) return error = out.error(), false;
    const bool creation = m.id >= content::travel::creationMap(0) &&
                          m.id < content::travel::creationMap(0) + content::travel::kRaces;
    if (creation && !out.writeBytes(assets::builtInMapTable(m.id), builtInMapTableBytes(m)))
      return error = out.error(), false;
  }

  // What the server sends of these, for its resource set and its decoration pictures.
  std::string list;
  for (const std::string& p : assets::servedWorldPictures(w)) list += "res " + p + "\n";
  for (const std::string& p : assets::servedDecorationPictures(w)) list += "bgitem " + p + "\n";
  if (!out.writeBytes("world/resources.txt", {reinterpret_cast<const uint8_t*>(list.data()), list.size()}))
    return error = out.error(), false;
  return true;
}

}  // namespace rs::assetgen
