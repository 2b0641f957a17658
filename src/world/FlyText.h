// Texts that rise from a character and fade: the damage it takes, a miss, what it gains. The
// play screen keeps a list of them; doInjure says which one a hit shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rs {

struct FlyText {
  static constexpr int kLife = 20;  // frames
  std::string text;
  int x = 0, y = 0;
  int vx = 0, vy = 0;
  int color = 0;  // an mFont colour
  int life = kLife;
  bool alive() const { return life > 0; }
  void update() {
    x += vx;
    y += vy;
    --life;
  }
  bool operator==(const FlyText&) const = default;
};

// The texts in the air, oldest first.
struct FlyTexts {
  std::vector<FlyText> texts;
  void add(FlyText t) { texts.push_back(std::move(t)); }
  void update();
};

namespace fight {

// A hit taken (doInjure): the HP and ki after it, the hurt pose, the text it shows.
struct InjuryInput {
  int64_t cHP = 0, cMP = 0;
  int64_t hpShow = 0, mpShow = 0;
  bool isCrit = false;
  bool fromMob = false;
  bool isPlayer = false;  // the player's own character: its miss has its own colour
  int8_t cTypePk = 0;
  int64_t damMP = 0;
  int cx = 0, cy = 0, ch = 0;
};
struct Injury {
  int64_t cHP = 0, cMP = 0;
  bool hurt = false;  // the hurt pose (isInjure = 6)
  std::optional<FlyText> text;
};
// `missText` is the UI's word for a miss.
Injury doInjure(const InjuryInput& in, std::string_view missText);

}  // namespace fight
}  // namespace rs
