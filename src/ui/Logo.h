// The game's logo (a strip of frames drawn by the asset tool), painted by the front and
// login screens.
#pragma once

#include "ui/Image.h"

namespace rs {

class mGraphics;

class Logo {
 public:
  struct Statics {
    ImagePtr strip;
    bool tried = false;  // a missing picture is looked for once
  };
  static Statics& S();

  // Logical size of one frame.
  static int width();
  static int height();
  // The frame shown at `tick`: at rest most of the time, a shine crossing the title every
  // few seconds.
  static int frameAt(int tick);
  // The frame for `tick` with its top centre at (cx, top). Nothing when the picture is missing.
  static void paint(mGraphics& g, int cx, int top, int tick);
};

}  // namespace rs
