// The player's own state over the world: the name with the HP and ki bars at the top left,
// and the skill bar (the five skill keys, tappable on touch devices) at the bottom centre.
// The bars ease towards the character's values, so a blow reads as a drop and not a jump;
// a slot shades the part of its cool-down still to wait, flashes red for a while when a use
// was refused by the cool-down, and stays dim while the skills may not be chosen yet.
#pragma once

#include <cstdint>

#include "base/ClientInstance.h"

namespace rs {

class mGraphics;
struct Skill;

class Hud {
 public:
  static constexpr int kSlots = 5;
  static constexpr int kSlot = 26;           // a slot's edge
  static constexpr int kRefusedFrames = 16;  // how long a refused slot flashes

  struct Statics {
    int64_t hpShown = -1, mpShown = -1;  // -1: not shown yet, jump to the value
    int refused[kSlots] = {};            // frames of the red flash left per slot
  };
  static Statics& S() { return per<Statics>(); }

  struct Box {
    int x = 0, y = 0, w = 0, h = 0;
  };
  // For a canvas of w × h: the bars' panel, and slot i of the skill bar.
  static Box bars(int w, int h);
  static Box slot(int i, int w, int h);

  // One frame's step of a bar from what it shows towards the value: a quarter of the way,
  // at least 1, never past it.
  static int64_t ease(int64_t shown, int64_t value);
  // The pixels of a slot of `height` shaded for the cool-down still to wait at `now`.
  static int coolDownShade(const Skill& s, int64_t now, int height);
  // The width of a bar of `width` filled for value of full (0 for an empty or unknown full).
  static int filled(int64_t value, int64_t full, int width);

  static void update();
  // A tap released on a slot picks its skill as the slot's key does; true when it took it.
  static bool tap();
  static void paint(mGraphics& g);
};

}  // namespace rs
