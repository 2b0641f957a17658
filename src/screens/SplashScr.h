// The first screen: scenery, the splash art and a status line while the client starts.
#pragma once

#include <vector>

#include "base/ClientInstance.h"
#include "screens/Layout.h"
#include "screens/ScreenSlot.h"
#include "ui/mScreen.h"
#include "ui/Image.h"

namespace rs {

class SplashScr : public mScreen {
 public:
  struct Statics {
    int splashScrStat = 0;  // splash steps counted
    int nData = 0, maxData = 0;
    std::vector<ImagePtr> loadingBackground, waitingBackground;
    ImagePtr imgSplash;
    bool settingsRead = false;  // the step-30 settings were read
    bool lossReported = false;  // the hand-over step found no connection once already
  };
  static Statics& S() { return per<Statics>(); }
  static SplashScr& instance() { return ScreenSlot<SplashScr>::of(); }

  // Step at which the stored display settings are read, and from which the splash hands over.
  static constexpr int kReadSettingsStep = 30;
  static constexpr int kHandOverStep = 150;

  bool isCheckConnect = false;

  // Loads the splash art (missing art leaves the splash plain).
  static void LoadImg();
  // Prepares the scenery the splash paints.
  static void loadSplashScr();

  void update() override;
  void paint(mGraphics& g) override;
  // The status line shown under the art.
  static const char* statusText();
  Layout laidOut() const;
};

}  // namespace rs
