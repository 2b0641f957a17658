// A decoration: a template of the decoration table (-31), or one placed on the current map,
// which copies its template's picture, offsets and layer. The statics hold the decoration
// pictures by picture number and their versions (-93).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "base/ClientInstance.h"
#include "ui/Image.h"

namespace rs {

class mGraphics;

struct BgItem {
  // Layers: behind the tiles, behind the figures, in front of them, and the front layer
  // over everything but the overlays.
  static constexpr int kBehindTiles = 1, kMiddle = 2, kFront = 3, kFrontTop = 4;

  int id = 0;          // the template's id (its position in the table)
  int trans = 0;       // 0, or mGraphics::TRANS_MIRROR
  int16_t idImage = 0;
  int x = 0, y = 0;    // pixels: the tile it is placed at
  int dx = 0, dy = 0;  // where the picture's top-left lies from (x, y)
  int8_t layer = 0;    // 1 behind the tiles, 2 behind the figures, 3 in front
  std::vector<int> tileX, tileY;  // tiles the picture covers, as offsets from its tile
  int transX = 0, transY = 0;     // parallax offsets

  struct Statics {
    // Pictures by picture number; a 1 × 1 placeholder stands for one asked of the server.
    std::map<int, ImagePtr> imgNew;
    std::vector<int8_t> newSmallVersion;  // per picture (-93)
  };
  static Statics& S() { return per<Statics>(); }

  // The picture of `idImage`: the table's, else the packaged or downloaded one, else a
  // placeholder and a request to the server (once).
  static const ImagePtr& pictureOf(int idImage);
  // -32: a picture the server sent.
  static void pictureArrived(int idImage, std::span<const int8_t> png);
  // The current map's decorations of `layer` within the camera's view, in map pixels.
  static void paintLayer(mGraphics& g, int layer);

  void paint(mGraphics& g) const;
};

}  // namespace rs
