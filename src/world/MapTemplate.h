// The creation screen's backdrop maps: three slots, one per race's home map of that screen
// (39, 40, 41), each a copy of a built-in grid ("/mymap/<id>") and its decoration table
// ("/mymap/mapTable<id>"), painted behind the creation box.
#pragma once

#include <array>
#include <vector>

#include "base/ClientInstance.h"
#include "ui/Image.h"
#include "world/BgItem.h"

namespace rs {

class mGraphics;

class MapTemplate {
 public:
  static constexpr int kSlots = 3;

  struct Slot {
    int mapID = -1;
    int tmw = 0, tmh = 0, pxw = 0, pxh = 0;
    int tileID = 0;
    std::vector<int> maps;
    std::vector<BgItem> vCurrItem;
    ImagePtr imgTile;
  };
  struct Statics {
    std::array<Slot, kSlots> slots;
  };
  static Statics& S() { return per<Statics>(); }

  // The grid of `mapID` into slot k, drawn with tile set `tileID`; false when not carried.
  static bool loadMapFromResource(int k, int mapID, int tileID);
  // The decoration table of `mapID` into slot k: int16 count, per decoration int16 template
  // id, tile x, tile y. A template not known yet (the templates come with the world) stands
  // on its tile with the picture of its own number.
  static bool loadMapTableFromResource(int k, int mapID);
  // Slot k across the whole screen, its ground at `groundY`, repeated sideways; the
  // decorations when `decorations`.
  static void paint(mGraphics& g, int k, int groundY, bool decorations);
};

}  // namespace rs
