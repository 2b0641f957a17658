// The device screen as the client sees it: device size, and the logical size at the zoom.
#pragma once

#include "base/ClientInstance.h"

namespace rs {

class GameCanvas;

// The device size recorded at start and on every window change.
class ScaleGUI {
 public:
  struct Statics {
    bool scaleScreen = false;
    float WIDTH = 0.f, HEIGHT = 0.f;
  };
  static Statics& S() { return per<Statics>(); }
  // Records the display's device size.
  static void initScaleGUI();
};

class MotherCanvas {
 public:
  struct Statics {
    MotherCanvas* instance = nullptr;
  };
  static Statics& S() { return per<Statics>(); }

  // Chooses mGraphics' zoom factor for the recorded device size.
  MotherCanvas();

  GameCanvas* tCanvas = nullptr;
  int zoomLevel = 1;
  int OUTPUTSIZE = 0;

  // Device size.
  int getWidth() const;
  int getHeight() const;
  // Logical size: device / zoom + device % zoom.
  int getWidthz() const;
  int getHeightz() const;
};

}  // namespace rs
