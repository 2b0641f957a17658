// One line of text that scrolls sideways when it is wider than its box.
#pragma once

#include <cstdint>
#include <string>

namespace rs {

class mGraphics;
class mFont;

class TextInfo {
 public:
  struct Statics {
    int dx = 0;        // current sideways offset of the text (px)
    int tx = 0;        // frames to wait at either end
    int wait = 0;
    int64_t last = 0;  // unused by paint; kept for owners that time their own resets
  };
  static Statics& S();

  static void reset();
  // Draws `text` in (x, y, w, h); wider text scrolls left, pauses, restarts.
  static void paint(mGraphics& g, const std::string& text, int x, int y, int w, int h,
                    const mFont* f);
};

}  // namespace rs
