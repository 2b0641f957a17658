// The scenery behind the play screen and the front screens: four picture layers of one
// background type, far to near, scrolled with the camera at their own speeds and drifting.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "ui/Image.h"

namespace rs {

class mGraphics;

class Scenery {
 public:
  static constexpr int kBgLayers = 4;

  static Scenery& gI() { return per<Scenery>(); }

  void loadBG(int typeBG);
  // Once per step: the layers drift (and pictures forgotten are loaded again).
  void update();
  // Lets go of the pictures; they are loaded again on the next step.
  void forgetPictures();
  // Paints the whole background for the camera of the moment.
  void paintBGGameScr(mGraphics& g);
  // colorTop / colorBotton of -1: no band above / below the layer.
  void paintBackgroundtLayer(mGraphics& g, int layer, int deltaY, int colorTop, int colorBotton);

  int typeBg = -1;
  bool isLoadBGok = false;
  std::array<ImagePtr, kBgLayers> imgBG{};
  std::array<int, kBgLayers> layerSpeed{}, moveX{}, moveXSpeed{}, yb{}, colorTop{}, colorBotton{};
  int transY = 0;
  // The play screen raises the layers (a negative value) to stand on its map's ground.
  int liftY = 0;
  std::vector<ImagePtr> imgSun;
  ImagePtr imgCaycot;
  // How pictures are found (the resource layer installs its lookup); unset: packaged only.
  ImagePtr (*loader)(const std::string& path) = nullptr;
  bool reloadPending = false;
  // Memory-saving mode (the feature hub's switch): the scenery is one colour fill.
  bool plainFill = false;
  int plainColor = 0x1b2a3a;
};

}  // namespace rs
