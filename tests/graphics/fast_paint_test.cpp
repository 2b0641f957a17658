// The fast paths of the drawing surface (opaque fills and pictures copied unblended, the
// scenery painted once and copied while it stays, one clear per frame) change no pixel: every
// front screen at the three common device sizes, painted both ways from the same state.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../support/HeadlessClient.h"
#include "host/GameCanvas.h"
#include "platform/Clock.h"
#include "screens/ChooseCharScr.h"
#include "screens/CreateCharScr.h"
#include "screens/LoginScr.h"
#include "screens/RegisterScr.h"
#include "screens/ServerListScreen.h"
#include "screens/ServerScr.h"
#include "screens/SplashScr.h"
#include "store/Rms.h"
#include "ui/mGraphics.h"
#include "ui/CanvasState.h"
#include "ui/Scenery.h"
#include "ui/Camera.h"
#include "../support/MadeInstance.h"

namespace rs {
namespace {

struct FrontScreen {
  const char* name;
  std::function<void()> show;
};

const std::vector<FrontScreen>& frontScreens() {
  static const std::vector<FrontScreen> list = {
      {"SplashScr", [] { SplashScr::instance().switchToMe(); }},
      {"ServerListScreen",
       [] {
         Rms::saveRMSString("ResVersion", "1");  // resources present: scenery and commands
         ServerListScreen::gI().switchToMe();
         ServerListScreen::S().isAutoConect = false;
       }},
      {"ServerScr", [] { ServerScr::gI().switchToMe(); }},
      {"LoginScr",
       [] {
         LoginScr& login = LoginScr::getOrCreate();
         login.switchToMe();
         login.tfUser.setText("nguoichoi");
         login.tfPass.setText("matkhau");
       }},
      {"AccountRegisterScreen", [] { AccountRegisterScreen::getOrCreate().switchToMe(); }},
      {"RegisterScreen", [] { RegisterScreen::getOrCreate().switchToMe(); }},
      {"ChooseCharScr",
       [] {
         ChooseCharScr::S().playerData = {{11, "Kakaro", 106, 157, 158, 1234567}, {22, "Trứng Vàng", 111, 149, 150, 2000}};
         ChooseCharScr::gI().switchToMe();
         ChooseCharScr::gI().updateChooseCharacter(2);
       }},
      {"CreateCharScr",
       [] {
         CreateCharScr::S().isCreateChar = true;
         CreateCharScr::gI().switchToMe();
       }},
  };
  return list;
}

class FastPaint : public test::HeadlessDisplayTest {
 protected:
  FastPaint() : HeadlessDisplayTest("rs_fastpaint") {}

  // One frame of the current state, as App paints it, without a step.
  plat::Picture paint(bool direct) {
    mGraphics::S().directPainting = direct;
    plat::Renderer& ren = display_->renderer();
    ren.setClip(nullptr);
    ren.beginFrame(0xFF000000u);
    mGraphics& g = *Main::S().g;
    g.reset();
    GameMidlet::S().gameCanvas->paint(g);
    std::optional<plat::Picture> frame = display_->readFrame();
    mGraphics::S().directPainting = false;
    return frame ? std::move(*frame) : plat::Picture{};
  }

  static int differing(const plat::Picture& a, const plat::Picture& b) {
    if (a.w != b.w || a.h != b.h) return -1;
    int n = 0;
    for (size_t i = 0; i < a.argb.size(); ++i) n += (a.argb[i] & 0xFFFFFFu) != (b.argb[i] & 0xFFFFFFu);
    return n;
  }

  plat::ManualClock clock_;
};

TEST_F(FastPaint, EveryFrontScreenIsPixelIdenticalToPaintingEverythingBlended) {
  for (auto [w, h] : {std::pair{720, 320}, {1024, 600}, {1920, 1080}}) {
    openDisplay(w, h);
    test::MadeInstance ci(0);
    InstanceScope scope(ci);
    Main m;
    start(m);
    for (const FrontScreen& screen : frontScreens()) {
      screen.show();
      const std::string where = std::string(screen.name) + " at " + std::to_string(w) + "x" + std::to_string(h);
      for (int round = 0; round < 3; ++round) {
        clock_.advance(13);
        m.fixedUpdate();  // the server list's camera moves a pixel every step
        const plat::Picture reference = paint(true);
        ASSERT_FALSE(reference.empty()) << where;
        const plat::Picture painted = paint(false);  // into the cached layer when it moved
        const plat::Picture copied = paint(false);   // the cached layer copied
        EXPECT_EQ(differing(reference, painted), 0) << where << ", round " << round;
        EXPECT_EQ(differing(reference, copied), 0) << where << ", round " << round;
      }
    }
  }
}

// The scenery is painted again only when something it shows moved.
TEST_F(FastPaint, TheSceneryIsPaintedOncePerPosition) {
  test::MadeInstance ci(0);
  InstanceScope scope(ci);
  Main m;
  start(m);
  frontScreens()[3].show();  // the login screen: its scenery stands still
  ASSERT_TRUE(Scenery::gI().isLoadBGok);
  paint(false);
  const long long painted = mGraphics::S().layerPaints;
  for (int i = 0; i < 5; ++i) paint(false);
  EXPECT_EQ(mGraphics::S().layerPaints, painted);
  Camera::S().cmx += 64;  // the camera moved every layer
  paint(false);
  EXPECT_EQ(mGraphics::S().layerPaints, painted + 1);
  {
    // The same scenery with pictures made anew (the map cache would hand back the same ones).
    const auto loader = Scenery::gI().loader;
    Scenery::gI().loader = nullptr;
    Scenery::gI().loadBG(Scenery::gI().typeBg);
    Scenery::gI().loader = loader;
  }
  paint(false);
  EXPECT_EQ(mGraphics::S().layerPaints, painted + 2);
  paint(false);
  EXPECT_EQ(mGraphics::S().layerPaints, painted + 2);
  // Under a clip that cuts into the frame the layer paints directly and leaves the cache alone.
  mGraphics& g = *Main::S().g;
  g.setClip(0, 0, 10, 10);
  Camera::S().cmx += 64;
  Scenery::gI().paintBGGameScr(g);
  EXPECT_EQ(mGraphics::S().layerPaints, painted + 2);
}

}  // namespace
}  // namespace rs
