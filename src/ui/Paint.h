// Shared frames: the soft-key bar, pop-up and dialog frames (nine-slice), white boxes.
#pragma once

#include "ui/Command.h"
#include "ui/Image.h"

namespace rs {

class mGraphics;

class Paint {
 public:
  struct Statics {
    int hTab = 25;  // soft-key bar height; 15 on screens of at most 160 px
    ImagePtr imgPopupFrame, imgDialogFrame, imgCmdBar;
    int dialogFill = 0xf0e2c0;  // centre colour of the dialog frame (read from the picture)
    bool loaded = false;
  };
  static Statics& S();

  // Loads the frame pictures (missing ones are logged; plain fills stand in).
  static void loadbg();

  // The soft-key buttons along the bottom: left, centre, right. Null ones are skipped.
  static void paintCmdBar(mGraphics& g, Command* left, Command* center, Command* right);
  // Background strip of the soft-key bar (desktop: drawn under the buttons).
  static void paintTabSoft(mGraphics& g);
  // Dialog frame at (x, y, w, h).
  static void paintPopUp(mGraphics& g, int x, int y, int w, int h);
  // Nine-slice of a frame picture: 8 px corners, tiled edges, centre filled with `fill`.
  static void paintFrame(mGraphics& g, const ImagePtr& frame, int x, int y, int w, int h, int fill);

  // Top of the soft-key slots along the bottom.
  static int cmdY();
};

// The white box of pop-ups (chat pop-ups own the rest of this class elsewhere).
class PopUp {
 public:
  static void paintPopUp(mGraphics& g, int x, int y, int w, int h, int color, bool isButton);
};

}  // namespace rs
