// The play screen's on-screen controls for touch devices: a left and a right arrow at the
// bottom left that run while held, and a jump button at the bottom right. They hold the same
// logical keys the keyboard does (left 23, right 24, up 21), so one movement code serves
// both; taps elsewhere go to the zone button, then to the map (exit labels first).
#pragma once

#include "base/ClientInstance.h"

namespace rs {

class mGraphics;

class TouchPad {
 public:
  static constexpr int kLeft = 23, kRight = 24, kUp = 21;
  static constexpr int kButton = 44;  // a button's edge

  struct Statics {
    bool held[3] = {};  // left, right, up: the keys the pad holds now
  };
  static Statics& S() { return per<Statics>(); }

  // The buttons' boxes for the canvas size: left, right, up.
  static void box(int which, int& x, int& y, int& w, int& h);
  // Before the play screen reads its keys: the keys the pad holds follow the pointer. Only
  // while touch control is on.
  static void update();
  // A tap that no button took, at map pixels: an exit label under it performs. True when
  // something took the tap.
  static bool tapMap();
  static void paint(mGraphics& g);
};

}  // namespace rs
