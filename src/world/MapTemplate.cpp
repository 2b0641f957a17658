/*
 * Fills the backdrop slots from built-in resources and paints a slot across the canvas. The grid
 * loader and the decoration loader each fill their own part of a slot, so they can run in either
 * order, and a failed read leaves the slot as it was. Painting lines the first filled row up with
 * the ground height asked for, then draws back decorations, tiles and front decorations for each
 * sideways copy.
 */
#include "world/MapTemplate.h"

#include <exception>

#include "content/WorldAssets.h"
#include "platform/Log.h"
#include "store/DataStreams.h"
#include "ui/CanvasState.h"
#include "ui/mGraphics.h"
#include "world/TileMap.h"

namespace rs {

namespace {

MapTemplate::Slot* slotOf(int k) {
  auto& slots = MapTemplate::S().slots;
  return k >= 0 && k < MapTemplate::kSlots ? &slots[static_cast<size_t>(k)] : nullptr;
}

// The first row from the top with a tile in it: where the ground begins.
int groundRow(const MapTemplate::Slot& s) {
  // A grid of zeros alone gives tmh, one past the last row, so the whole map then lies above the
  // ground line.
  for (int ty = 0; ty < s.tmh; ++ty)
    for (int tx = 0; tx < s.tmw; ++tx)
      if (s.maps[static_cast<size_t>(ty * s.tmw + tx)] != 0) return ty;
  return s.tmh;
}

}  // namespace

bool MapTemplate::loadMapFromResource(int k, int mapID, int tileID) {
  Slot* s = slotOf(k);
  if (!s) return false;
  auto in = DataInputStream::getResourceAsStream(assets::builtInGrid(mapID));
  if (!in) return false;
  // Read into a separate slot, so an exception halfway through the grid leaves the old one whole.
  Slot next;
  try {
    next.tmw = in->read();
    next.tmh = in->read();
    next.maps.resize(static_cast<size_t>(next.tmw) * static_cast<size_t>(next.tmh));
    for (int& t : next.maps) t = in->read();
  } catch (const std::exception& e) {
    plat::logWarn("built-in grid of map ", mapID, ": ", e.what());
    return false;
  }
  next.mapID = mapID;
  next.pxw = next.tmw * TileMap::size;
  next.pxh = next.tmh * TileMap::size;
  next.tileID = tileID;
  try {
    // A missing strip is logged but does not fail the load: paint then leaves out the tiles and
    // still draws the decorations.
    next.imgTile = Image::createImage(assets::tileStrip(tileID));
  } catch (const std::exception& e) {
    plat::logWarn(e.what());
  }
  // The decorations belong to the other loader; without this line the assignment below would drop
  // a table loaded earlier.
  next.vCurrItem = std::move(s->vCurrItem);
  *s = std::move(next);
  return true;
}

bool MapTemplate::loadMapTableFromResource(int k, int mapID) {
  Slot* s = slotOf(k);
  if (!s) return false;
  auto in = DataInputStream::getResourceAsStream(assets::builtInMapTable(mapID));
  if (!in) return false;
  std::vector<BgItem> items;
  try {
    const int n = in->readShort();
    for (int i = 0; i < n; ++i) {
      const int id = in->readShort(), tx = in->readShort(), ty = in->readShort();
      BgItem b;
      if (const BgItem* t = TileMap::getBIById(id)) {
        b = *t;
      } else {
        b.id = id;
        b.idImage = static_cast<int16_t>(id);
        b.layer = BgItem::kMiddle;
      }
      b.x = tx * TileMap::size;
      b.y = ty * TileMap::size;
      items.push_back(std::move(b));
    }
  } catch (const std::exception& e) {
    plat::logWarn("decoration table of map ", mapID, ": ", e.what());
    return false;
  }
  for (BgItem& b : items) {
    const ImagePtr& img = BgItem::pictureOf(b.idImage);
    // Without its template the picture stands on the tile, centred on it.
    if (!TileMap::getBIById(b.id) && img) {
      // A picture 40 wide on a 24 pixel tile gets dx -8, so it overhangs equally on both sides.
      b.dx = (TileMap::size - img->getWidth()) / 2;
      b.dy = -img->getHeight();
    }
  }
  s->vCurrItem = std::move(items);
  return true;
}

void MapTemplate::paint(mGraphics& g, int k, int groundY, bool decorations) {
  const Slot* s = slotOf(k);
  // An empty slot must stop here: with pxw 0 the loops below would not end.
  if (!s || s->tmw <= 0 || s->tmh <= 0) return;
  const CanvasState::Statics& c = CanvasState::S();
  const int size = TileMap::size;
  const int top = groundY - groundRow(*s) * size;
  const int x0 = (c.w - s->pxw) / 2;
  // Copies of the map sideways until the screen is covered.
  int first = x0;
  while (first > 0) first -= s->pxw;
  // With a canvas 400 wide and a map of 240, x0 is 80 and the copies start at -160, 80 and 320.
  const int tx0 = g.getTranslateX(), ty0 = g.getTranslateY();
  for (int mx = first; mx < c.w; mx += s->pxw) {
    g.translate(mx, top);
    if (decorations)
      for (const BgItem& b : s->vCurrItem)
        if (b.layer <= BgItem::kMiddle) b.paint(g);
    if (s->imgTile) {
      for (int ty = 0; ty < s->tmh; ++ty) {
        if (top + ty * size > c.h) break;
        for (int tx = 0; tx < s->tmw; ++tx) {
          const int t = s->maps[static_cast<size_t>(ty * s->tmw + tx)];
          // The strip holds its tiles one below the other from number 1, so tile 3 starts at 2 *
          // size. Zero is an empty cell, and numbers past the strip's end are skipped.
          if (t >= 1 && size * t <= s->imgTile->getHeight())
            g.drawRegionSeamless(s->imgTile, 0, size * (t - 1), size, size, tx * size, ty * size);
        }
      }
    }
    if (decorations)
      for (const BgItem& b : s->vCurrItem)
        if (b.layer > BgItem::kMiddle) b.paint(g);
    // translate adds to the current offset, so the way back is the difference to the offset saved
    // before the loop.
    g.translate(tx0 - g.getTranslateX(), ty0 - g.getTranslateY());
  }
}

}  // namespace rs
