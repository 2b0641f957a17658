// Fixtures for tests that run the client on a headless display, each on a fresh data directory.
// HeadlessDisplayTest opens SDL and a display of the device size it is given, with the tab
// and the input reset as at a client start; the test makes its own instances and starts
// their Main with start(). RunningClientTest also owns one instance, current through the
// test, whose Main has reached its canvas when the test body runs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "base/ClientInstance.h"
#include "host/GameMidlet.h"
#include "host/Main.h"
#include "host/MotherCanvas.h"
#include "host/TabMn.h"
#include "platform/backend.h"
#include "platform/Input.h"
#include "TempDataDir.h"
#include "ui/CanvasState.h"
#include "net/Sessions.h"
#include "MadeInstance.h"

namespace rs::test {

class HeadlessDisplayTest : public DataDirTest {
 protected:
  explicit HeadlessDisplayTest(std::string prefix, int deviceW = 800, int deviceH = 480)
      : DataDirTest(std::move(prefix)), deviceW_(deviceW), deviceH_(deviceH) {}

  void SetUp() override {
    DataDirTest::SetUp();
    ASSERT_TRUE(plat::initBackend(true));
    openDisplay(deviceW_, deviceH_);
  }
  void TearDown() override {
    plat::setDisplay(nullptr);
    DataDirTest::TearDown();
  }

  // A new display of w × h device pixels in place of the current one, which goes (whatever
  // was drawn with it must be gone first), and the tab and the input as at a start.
  void openDisplay(int w, int h) {
    plat::setDisplay(nullptr);
    display_ = plat::createHeadlessDisplay(w, h);
    ASSERT_TRUE(display_);
    plat::setDisplay(display_.get());
    TabMn::setTab(TabMn::Tab1);
    plat::input() = plat::InputState{};
  }

  // Creation, first frame and `steps` fixed steps of `m`, for the current instance: the
  // canvas and the splash appear on the tenth.
  static void start(Main& m, int steps = 10) {
    m.onCreate();
    m.onFirstFrame();
    for (int i = 0; i < steps; ++i) m.fixedUpdate();
  }

  std::unique_ptr<plat::Display> display_;

 private:
  int deviceW_, deviceH_;
};

// SetUp makes instance 0 current, calls beforeStart() (launch settings, sessions) and starts
// main_ to its canvas; a fixture with more to do after that calls SetUp first, under
// ASSERT_NO_FATAL_FAILURE. TearDown gives the instance back its null sessions before Main and
// the instance go, so the sessions a fixture installs may be its members and die first.
class RunningClientTest : public HeadlessDisplayTest {
 protected:
  using HeadlessDisplayTest::HeadlessDisplayTest;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HeadlessDisplayTest::SetUp());
    startClient();
  }
  void TearDown() override {
    stopClient();
    HeadlessDisplayTest::TearDown();
  }

  // What the instance needs before its Main starts; nothing by default.
  virtual void beforeStart() {}
  // The command line's settings of the instance; none by default.
  virtual LaunchSettings launch() { return {}; }

  // A new instance 0, made current, and its Main run to the canvas.
  void startClient() {
    stopClient();
    ci_ = std::make_unique<test::MadeInstance>(0, launch());
    scope_ = std::make_unique<InstanceScope>(*ci_);
    beforeStart();
    main_ = std::make_unique<Main>();
    start(*main_);
    ASSERT_NE(GameMidlet::S().gameCanvas, nullptr);
  }
  void stopClient() {
    if (ci_) Sessions::S().install(Sessions::S().nullMain, Sessions::S().nullSecond);
    main_.reset();
    scope_.reset();
    ci_.reset();
  }

  std::unique_ptr<ClientInstance> ci_;
  std::unique_ptr<InstanceScope> scope_;
  std::unique_ptr<Main> main_;
};

}  // namespace rs::test
