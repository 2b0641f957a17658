// The generated logo reaches the screens that show it: the front screen over its commands
// (no higher than y = 25) and the login screen over its box, at zoom 1 and 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "host/GameCanvas.h"
#include "host/Main.h"
#include "platform/backend.h"
#include "platform/Paths.h"
#include "screens/LoginScr.h"
#include "screens/ServerListScreen.h"
#include "content/AssetNames.h"
#include "ui/Logo.h"
#include "ui/mGraphics.h"
#include "../support/HeadlessClient.h"
#include "ui/CanvasState.h"

namespace rs {
namespace {

namespace fs = std::filesystem;

class LogoOnScreens : public test::RunningClientTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  LogoOnScreens() : RunningClientTest("rs_logo", GetParam().first, GetParam().second) {}

  void SetUp() override {
    const fs::path strip = fs::path(RS_BINARY_DIR) / "assets" / ("x" + std::to_string(zoom())) / "mainImage/logo.png";
    if (!fs::exists(strip)) GTEST_SKIP() << "no generated logo";
    ASSERT_NO_FATAL_FAILURE(RunningClientTest::SetUp());
    auto bytes = plat::readFile(strip);
    ASSERT_TRUE(bytes);
    logo_ = plat::decodeImage(*bytes);
    ASSERT_TRUE(logo_);
  }
  int zoom() const { return GetParam().first * GetParam().second > 479'999 ? 2 : 1; }

  // Paints the current screen at a step where the logo rests, and returns the logical top of
  // the logo found centred on the screen, if it is there whole.
  std::optional<int> paintedLogoTop() {
    main_->fixedUpdate();
    CanvasState::S().gameTick = 100;
    EXPECT_EQ(Logo::frameAt(100), 0);
    main_->onGUI(true);
    const auto f = display_->readFrame();
    if (!f) return std::nullopt;
    const int z = zoom(), w = assets::kLogoW * z, h = assets::kLogoFrameH * z;
    const int x0 = (CanvasState::S().hw - assets::kLogoW / 2) * z;
    for (int top = 0; top + h <= f->h; top += z) {
      bool whole = true;
      for (int y = 0; y < h && whole; ++y)
        for (int x = 0; x < w && whole; ++x) {
          const uint32_t p = logo_->at(x, y);
          if (p >> 24 != 0xFF) continue;  // the background shows through there
          whole = (f->at(x0 + x, top + y) | 0xFF000000u) == p;
        }
      if (whole) return top / z;
    }
    return std::nullopt;
  }

  std::optional<plat::Picture> logo_;
};

TEST_P(LogoOnScreens, FrontScreenShowsItOverTheCommands) {
  ASSERT_TRUE(ServerListScreen::setServerArrays("Local:10.0.0.1:1000:0,0,0"));
  ServerListScreen& front = ServerListScreen::gI();
  ServerListScreen::S().loadScreen = true;
  front.switchToMe();
  ASSERT_FALSE(front.cmd.empty());
  const std::optional<int> top = paintedLogoTop();
  ASSERT_TRUE(top) << "no logo on the front screen";
  EXPECT_GE(*top, 25);
  EXPECT_LE(*top + assets::kLogoFrameH, front.cmd.front()->y);
}

TEST_P(LogoOnScreens, LoginScreenShowsItOverTheBox) {
  LoginScr& login = LoginScr::getOrCreate();
  login.switchToMe();
  const std::optional<int> top = paintedLogoTop();
  ASSERT_TRUE(top) << "no logo on the login screen";
  EXPECT_GE(*top, 0);
  // The box's title row starts 38 above the account field.
  EXPECT_LE(*top + assets::kLogoFrameH, login.tfUser.y - 38 + 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LogoOnScreens,
                         ::testing::Values(std::pair{720, 320}, std::pair{800, 480}, std::pair{1024, 600},
                                           std::pair{1920, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace rs
