/*
 * Animates the map's glows, its weather and the flash or beam of the player's arrival. start
 * copies the glow list from TileMap and sets up the arrival, update advances their frame counters,
 * and the paint methods draw from them. The background effects keep no state: their particles are
 * computed from the particle number and the game tick, and their list is read from TileMap at each
 * paint.
 */
#include "world/MapEffects.h"

#include <algorithm>

#include "ui/Camera.h"
#include "ui/CanvasState.h"
#include "ui/mGraphics.h"
#include "world/Char.h"

namespace rs {

namespace {

// A fixed scatter per particle: the same place every frame of a map, nothing to keep.
uint32_t hash(uint32_t v) {
  // Mixes the bits so that neighbouring particle numbers land far apart; the unsigned products
  // wrap by definition.
  v ^= v >> 16;
  v *= 0x7feb352dU;
  v ^= v >> 15;
  v *= 0x846ca68bU;
  v ^= v >> 16;
  return v;
}

// Unlike plain %, the result is never negative: -3 with n = 10 gives 7. An empty range gives 0 and
// avoids a division by zero.
int wrap(int v, int n) { return n <= 0 ? 0 : ((v % n) + n) % n; }

// One glow colour per effect number.
constexpr int kGlow[] = {0xffe070, 0x80d0ff, 0xff8060, 0xa0ff90, 0xe0a0ff};
// The teleport beam of each race.
constexpr int kBeam[] = {0x80d0ff, 0x90ff90, 0xffd070};

void paintBackground(mGraphics& g, int kind, int salt) {
  const CanvasState::Statics& c = CanvasState::S();
  const int t = c.gameTick;
  for (int i = 0; i < MapEffects::kParticles; ++i) {
    // The salt is the effect's place in the list, so two effects of one kind do not draw on the
    // same spots.
    const uint32_t h = hash(static_cast<uint32_t>(i * 977 + salt * 131));
    const int x0 = static_cast<int>(h % 4096), y0 = static_cast<int>((h >> 12) % 4096);
    switch (kind) {
      case MapEffects::kRain: {
        // In 10 ticks a drop moves 20 pixels left and 90 down, re-entering at the opposite edge.
        const int x = wrap(x0 - t * 2, c.w), y = wrap(y0 + t * 9, c.h);
        g.setColor(0xc0d8ff, 0.55f);
        g.fillRect(x, y, 1, 7);
        break;
      }
      case MapEffects::kSnow: {
        // A flake sways by one pixel every 12 ticks; i * 7 shifts the moment per flake so they do
        // not sway in step.
        const int x = wrap(x0 + ((t + i * 7) / 12 % 2 ? 1 : 0), c.w), y = wrap(y0 + t, c.h);
        g.setColor(0xffffff, 0.85f);
        g.fillRect(x, y, 2, 2);
        break;
      }
      case MapEffects::kLeaves: {
        const int x = wrap(x0 - t - (t / 20 + i) % 3, c.w), y = wrap(y0 + t / 2, c.h);
        g.setColor(i % 2 ? 0xd08030 : 0x90a030, 1.f);
        g.fillRect(x, y, 3, 2);
        break;
      }
      default: {  // stars: in the upper half, twinkling
        const int x = wrap(x0, c.w), y = wrap(y0, std::max(1, c.h / 2));
        // Each star is dim for one of every five steps of 8 ticks, staggered by its number.
        const bool bright = (t / 8 + i) % 5 != 0;
        g.setColor(0xfff8d0, bright ? 0.9f : 0.35f);
        g.fillRect(x, y, 1, 1);
        break;
      }
    }
  }
}

}  // namespace

void MapEffects::start(int8_t arrival, int playerY, int race) {
  Statics& s = S();
  s.effects.clear();
  // These are copies, so the map's settings must be applied before start; a glow added later waits
  // for the next start.
  for (const TileMap::MapEffect& e : TileMap::S().mapEffects) s.effects.push_back({e, 0});
  s.arrival.reset();
  if (arrival != 0 && playerY <= 10 && (arrival == 1 || arrival == 2))
    s.arrival = Arrival{arrival, 0, std::clamp(race, 0, 2)};
}

void MapEffects::update() {
  Statics& s = S();
  // loop -1 repeats for as long as the map is shown; otherwise loopCount rounds, then gone.
  for (Running& r : s.effects) ++r.frame;
  // A loopCount of 0 or less still plays one round.
  std::erase_if(s.effects, [](const Running& r) {
    return r.e.loop != -1 && r.frame >= kEffectFrames * std::max(1, r.e.loopCount);
  });
  if (s.arrival && ++s.arrival->frame >= (s.arrival->kind == 1 ? kTeleportFrames : kAppearFrames)) s.arrival.reset();
}

// Stars are the only kind drawn here; paintFront draws the other kinds.
void MapEffects::paintBehind(mGraphics& g) {
  const std::vector<int>& kinds = TileMap::S().backgroundEffects;
  for (size_t i = 0; i < kinds.size(); ++i)
    if (wrap(kinds[i], kBackgroundKinds) == kStars) paintBackground(g, kStars, static_cast<int>(i));
}

// Draws at map coordinates, so g must already be shifted by the camera, whereas paintFront
// subtracts the camera itself.
void MapEffects::paintLayer(mGraphics& g, int layer) {
  const Camera& cam = Camera::S();
  for (const Running& r : S().effects) {
    if (r.e.layer != layer) continue;
    // Outside the view: nothing to draw.
    if (r.e.x < cam.cmx - 24 || r.e.x > cam.cmx + cam.gW + 24 || r.e.y < cam.cmy - 24 || r.e.y > cam.cmy + cam.gH + 24)
      continue;
    // pulse climbs during the first half of a round and falls back in the second, so the glow
    // swells and shrinks.
    const int f = r.frame % kEffectFrames, pulse = f < kEffectFrames / 2 ? f : kEffectFrames - f;
    const int colour = kGlow[wrap(r.e.id, static_cast<int>(std::size(kGlow)))];
    const int rad = 5 + pulse * 2;
    g.setColor(colour, 0.25f);
    // Two crossed rectangles make a rough round halo under the small bright core.
    g.fillRect(r.e.x - rad, r.e.y - rad / 2, 2 * rad, rad);
    g.fillRect(r.e.x - rad / 2, r.e.y - rad, rad, 2 * rad);
    g.setColor(colour, 0.7f);
    g.fillRect(r.e.x - 2, r.e.y - 2, 4, 4);
  }
}

void MapEffects::paintFront(mGraphics& g) {
  const std::vector<int>& kinds = TileMap::S().backgroundEffects;
  for (size_t i = 0; i < kinds.size(); ++i)
    if (const int k = wrap(kinds[i], kBackgroundKinds); k != kStars) paintBackground(g, k, static_cast<int>(i));
  const Statics& s = S();
  if (!s.arrival) return;
  const Camera& cam = Camera::S();
  const Char& me = Char::myCharz();
  const int x = me.cx - cam.cmx, y = me.cy - cam.cmy;
  if (s.arrival->kind == 1) {
    // A beam from the top of the view down to the player, narrowing as it ends.
    const int left = kTeleportFrames - s.arrival->frame, w = 4 + left / 3;
    g.setColor(kBeam[s.arrival->race], 0.45f);
    // The height is 0 when the player stands above the view.
    g.fillRect(x - w, 0, 2 * w, std::max(0, y));
    g.setColor(0xffffff, 0.7f);
    g.fillRect(x - 1, 0, 2, std::max(0, y));
  } else {
    // A ring that widens around the player and fades.
    const int rad = 6 + s.arrival->frame * 3;
    const float a = 0.8f * static_cast<float>(kAppearFrames - s.arrival->frame) / kAppearFrames;
    g.setColor(0xffffff, a);
    for (int k = 0; k < 12; ++k) {
      // Twelve points on a circle of radius 100, scaled by rad / 100: at frame 4 rad is 18, and 87
      // becomes 15.
      static constexpr int kDx[12] = {100, 87, 50, 0, -50, -87, -100, -87, -50, 0, 50, 87};
      static constexpr int kDy[12] = {0, 50, 87, 100, 87, 50, 0, -50, -87, -100, -87, -50};
      g.fillRect(x + kDx[k] * rad / 100 - 1, y - 20 + kDy[k] * rad / 100 - 1, 3, 3);
    }
  }
}

}  // namespace rs
