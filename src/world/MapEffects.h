// What the map shows besides its tiles and figures: the map effects of its "eff" settings
// (a glow at a place of the map, on one of three layers), the background effects of its
// "beff" settings (rain, snow, falling leaves, stars across the view), and the arrival's show
// (a teleport beam down to the player, or the flash it appears in). All drawn from shapes, a
// fixed handful per frame, so a map with every effect costs the frame next to nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/ClientInstance.h"
#include "world/TileMap.h"

namespace rs {

class mGraphics;

class MapEffects {
 public:
  // "beff" numbers, taken modulo the kinds.
  enum Background : int { kRain = 0, kSnow = 1, kLeaves = 2, kStars = 3, kBackgroundKinds = 4 };
  static constexpr int kParticles = 40;     // per background effect
  static constexpr int kEffectFrames = 8;   // one round of a map effect
  static constexpr int kTeleportFrames = 24, kAppearFrames = 12;

  struct Running {
    TileMap::MapEffect e;
    int frame = 0;  // frames shown
  };
  struct Arrival {
    int8_t kind = 0;  // 1 teleport, 2 appear
    int frame = 0;
    int race = 0;
  };
  struct Statics {
    std::vector<Running> effects;
    std::optional<Arrival> arrival;
  };
  static Statics& S() { return per<Statics>(); }

  // At the map finish: the effects of the map's settings start over, and the arrival's show
  // for the player (kind 0 normal, 1 teleport, 2 appear; only for a player arriving at the
  // top of the map, y <= 10).
  static void start(int8_t arrival, int playerY, int race);
  // One frame: map effects advance (one that loops a number of times ends after them), the
  // arrival's show runs out.
  static void update();
  // The background effects drawn behind the tiles (stars), on the canvas.
  static void paintBehind(mGraphics& g);
  // The map effects of `layer` (1, 2 or 3), in map pixels.
  static void paintLayer(mGraphics& g, int layer);
  // The background effects in front of everything (rain, snow, leaves), on the canvas, and
  // the arrival's show, in map pixels translated by the camera.
  static void paintFront(mGraphics& g);
};

}  // namespace rs
