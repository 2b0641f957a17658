/*
 * Boots a real App without a window in a per-process temporary directory and steps it by hand.
 * Options go in through AppOptions, startUp() applies them, and the checks read them back through
 * the platform paths, the display and the settings of each instance. LaunchSettings::S() depends
 * on the current instance, so those reads sit inside an InstanceScope. App lives in an inner block
 * so that it is destroyed before its directory is removed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "host/App.h"
#include "base/LaunchSettings.h"
#include "host/TabMn.h"
#include "platform/Paths.h"

namespace rs {
namespace {

TEST(App, CommandLineSettingsReachTheEngineAndBothInstances) {
  const auto dir = std::filesystem::temp_directory_path() / ("shell_app_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The build's assets under another name: the option must switch to it, and the splash
  // still finds its pictures.
  const std::filesystem::path assets = dir / "assets";
  std::filesystem::create_directory_symlink(plat::assetDir(), assets);
  AppOptions o;
  o.headless = true;
  o.width = 640;
  o.height = 360;
  o.dataDir = dir / "data";
  o.assetDir = assets;
  o.serverList = "Local:127.0.0.1:14445:0,0,0";
  o.clientKeyFile = dir / "key";
  {
    App app(o);
    ASSERT_TRUE(app.startUp());
    EXPECT_EQ(plat::dataDir(), dir / "data");
    EXPECT_EQ(plat::assetDir(), assets);
    ASSERT_NE(app.display(), nullptr);
    EXPECT_EQ(app.display()->width(), 640);
    EXPECT_EQ(app.display()->height(), 360);
    {
      InstanceScope scope(app.instance(0));
      EXPECT_EQ(LaunchSettings::S().serverList, o.serverList);
      EXPECT_EQ(LaunchSettings::S().clientKeyFile, dir / "key");
    }
    // Instance 2 starts on the first switch to its tab, not before.
    EXPECT_FALSE(app.isStarted(1));
    // Tabs count from 1 and instances from 0, so tab 2 starts instance(1).
    ASSERT_TRUE(app.switchTab(2));
    EXPECT_EQ(TabMn::tab(), TabMn::Tab2);
    {
      InstanceScope scope(app.instance(1));
      EXPECT_EQ(LaunchSettings::S().serverList, o.serverList);
    }
    EXPECT_EQ(app.state().instance, 2);
    for (int i = 0; i < 10; ++i) app.runStep();
    EXPECT_EQ(app.state().screen, "SplashScr");
    EXPECT_EQ(app.stepCount(), 10);
    EXPECT_EQ(app.stopReason(), ScriptHost::Stop::None);
    ASSERT_TRUE(app.switchTab(1));
    EXPECT_EQ(app.state().instance, 1);
    // A missing parent directory makes the screenshot fail; it isn't created on demand.
    EXPECT_FALSE(app.screenshot(dir / "no such dir" / "x.png"));
    EXPECT_TRUE(app.screenshot(dir / "x.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "x.png"));
  }
  // The selected tab outlives the App, so it is put back for later tests in this process.
  TabMn::setTab(TabMn::Tab1);
  std::filesystem::remove_all(dir);
}

TEST(App, StepLimitStopsTheApp) {
  const auto dir = std::filesystem::temp_directory_path() / ("shell_limit_" + std::to_string(::getpid()));
  AppOptions o;
  o.headless = true;
  o.width = 320;
  o.height = 240;
  o.dataDir = dir;
  o.maxSteps = 3;
  {
    App app(o);
    ASSERT_TRUE(app.startUp());
    // The reason is read before each step: None after 0, 1 and 2 steps, then StepLimit after the
    // third.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(app.stopReason(), ScriptHost::Stop::None);
      app.runStep();
    }
    EXPECT_EQ(app.stopReason(), ScriptHost::Stop::StepLimit);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rs
