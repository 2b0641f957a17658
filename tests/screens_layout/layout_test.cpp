// Every front screen, in the states a player meets, at the four sizes the road is played at:
// nothing the screen lays out covers anything else, leaves its frame or the screen. Each
// state is also painted into <build>/screens/layout/<size>/ to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "host/GameCanvas.h"
#include "host/GameMidlet.h"
#include "net/Sessions.h"
#include "platform/backend.h"
#include "screens/ChooseCharScr.h"
#include "screens/ConnectionFlow.h"
#include "screens/CreateCharScr.h"
#include "screens/Layout.h"
#include "screens/LoginScr.h"
#include "screens/RegisterScr.h"
#include "screens/ServerListScreen.h"
#include "screens/ServerScr.h"
#include "screens/SplashScr.h"
#include "store/Rms.h"
#include "ui/CanvasState.h"
#include "ui/Camera.h"
#include "ui/Dialogs.h"
#include "ui/MsgDlg.h"
#include "ui/TField.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "content/Content.h"
#include "world/Templates.h"
#include "../support/HeadlessClient.h"
#include "../support/RealContent.h"
#include "../support/RecordingSession.h"

namespace rs {
namespace {

struct Size {
  int w, h;
};

class FrontLayout : public test::RunningClientTest, public testing::WithParamInterface<Size> {
 protected:
  // GoogleTest sets the parameter before it builds the fixture, so the device size can go to the
  // base constructor.
  FrontLayout() : RunningClientTest("rs_layout", GetParam().w, GetParam().h) {}
  void beforeStart() override { Sessions::S().install(main_s, second_s); }
  LaunchSettings launch() override {
    LaunchSettings l;
    // One entry only: the chooser part of the test expects a single server in the list.
    l.serverList = "Local:127.0.0.1:14445:0,0,0";
    return l;
  }

  std::string sizeName() const { return std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h); }

  // After a step, the layout of the current state holds, and its picture is kept.
  void check(const std::string& state, const std::function<Layout()>& laidOut) {
    const auto& c = CanvasState::S();
    main_->fixedUpdate();
    // laidOut is a callable so that the boxes are taken after the step and not when check() is
    // called. They are measured against the canvas size c.w by c.h, which is smaller than the
    // device at higher zooms.
    const Layout laid = laidOut();
    const auto faults = layoutFaults(laid, c.w, c.h);
    std::string all;
    // All faults go into one message, and the expectation on them does not stop the function, so
    // the picture is saved for a faulty layout as well.
    for (const auto& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << sizeName() << " " << state << ":" << all;
    // An empty layout has no faults and would pass unnoticed, so at least two boxes are asked for.
    EXPECT_GE(laid.size(), 2u) << state << ": nothing laid out";
    main_->onGUI(true);
    auto frame = display_->readFrame();
    ASSERT_TRUE(frame);
    const auto dir = std::filesystem::path(RS_BINARY_DIR) / "screens" / "layout" / sizeName();
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(plat::savePng(*frame, dir / (state + ".png")));
  }
  // A connected front screen, with or without a remembered account.
  static ServerListScreen& front(bool remembered) {
    // The record is written or deleted before the switch, so an account stored by an earlier call
    // does not decide which form the screen takes.
    if (remembered) Rms::saveRMSString(LoginRecordNames::current().acc, "hiep@mail.vn");
    else Rms::DeleteStorage(LoginRecordNames::current().acc);
    ServerListScreen& scr = ServerListScreen::gI();
    ServerListScreen::S().loadScreen = true;
    scr.switchToMe();
    ServerListScreen::S().testConnect = 2;
    Dialogs::endDlg();
    return scr;
  }

  test::RecordingSession main_s, second_s;
};

TEST_P(FrontLayout, NothingCoversAnything) {
  auto& c = CanvasState::S();
  // The game's parts and icon tables, as a data check leaves them: heads are drawn as the
  // player sees them.
  const content::Content& game = test::realContent();
  // The icon table depends on the zoom level that the device size led to, so it is encoded in each
  // run of the test.
  const auto parts = content::encodeParts(game), table = content::encodeImages(game, mGraphics::S().zoomLevel);
  Rms::saveRMS("TV_part", Rms::Bytes(parts.begin(), parts.end()));
  Rms::saveRMS("TV_image", Rms::Bytes(table.begin(), table.end()));
  Templates::readAnimationTables();
  ChooseCharScr::prepareSelection();
  check("splash", [] { return SplashScr::instance().laidOut(); });

  ASSERT_TRUE(ServerListScreen::setServerArrays(ServerListScreen::S().linkDefault));
  ServerScr& chooser = ServerScr::gI();
  chooser.switchToMe();
  chooser.update();
  check("server_chooser", [&] { return chooser.laidOut(); });
  // A single server sits in the middle of the screen.
  ASSERT_EQ(chooser.vecServer.size(), 1u);
  // Halving in whole numbers can lose half a pixel, hence the tolerance of 1.
  EXPECT_LE(std::abs(chooser.vecServer[0]->x + chooser.wc / 2 - c.hw), 1);

  front(false);
  check("front_new", [&] { return ServerListScreen::gI().laidOut(); });
  ServerListScreen& scr = front(true);
  check("front_account", [&] { return scr.laidOut(); });
  if (mGraphics::S().zoomLevel == 1) {
    scr.perform(ServerListScreen::kOptions, {});
    ASSERT_TRUE(c.menu.showMenu);
    check("front_options", [&] { return scr.laidOut(); });
    // The menu is closed so that the next screen is not checked and painted with it open.
    c.menu.doCloseMenu();
  }

  LoginScr& login = LoginScr::getOrCreate();
  login.switchToMe();
  login.tfUser.setText("hiep@mail.vn");
  login.doChangeTip();
  check("login", [&] { return login.laidOut(); });
  login.doMenu();
  check("login_menu", [&] { return login.laidOut(); });
  c.menu.doCloseMenu();
  login.actRegister();
  check("login_register", [&] { return login.laidOut(); });

  AccountRegisterScreen& reg = AccountRegisterScreen::getOrCreate();
  reg.switchToMe();
  reg.username.setText("hiep@mail.vn");
  reg.password.setText("secret77");
  reg.acceptedTerms = true;
  check("register", [&] { return reg.laidOut(); });

  RegisterScreen& form = RegisterScreen::getOrCreate();
  form.switchToMe();
  check("identity_form", [&] { return form.laidOut(); });

  CreateCharScr::S().isCreateChar = true;
  CreateCharScr& create = CreateCharScr::gI();
  create.switchToMe();
  create.tAddName.setText("Hiệp Sĩ");
  // Rows 0, 1 and 2 are name, race and hair. Each is checked and painted while selected.
  for (int row = 0; row < 3; ++row) {
    create.selected = row;
    check("create_row" + std::to_string(row), [&] { return create.laidOut(); });
  }

  ChooseCharScr::S().playerData = {{11, "Hiệp Sĩ", 106, 157, 158, 1234567}, {22, "Trứng Vàng", 111, 149, 150, 2000}};
  ChooseCharScr& choose = ChooseCharScr::gI();
  choose.switchToMe();
  choose.updateChooseCharacter(2);
  choose.focus = 1;
  check("choose", [&] { return choose.laidOut(); });
}

// This list also covers the clip test further down, as GoogleTest pairs suites with parameters
// when it starts. Custom names may hold only letters, digits and underscores, which 720x320 meets.
INSTANTIATE_TEST_SUITE_P(Sizes, FrontLayout,
                         testing::Values(Size{720, 320}, Size{800, 480}, Size{1024, 600}, Size{1920, 1080}),
                         [](const testing::TestParamInfo<Size>& i) {
                           return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

// A field paints its text inside its own clip and gives back the clip it found, whatever
// camera the play screen has (the clip getters report the camera, not the clip).
TEST_P(FrontLayout, AFieldRestoresTheClipSetBefore) {
  // With the camera at (300, 77) and the clip at (10, 12) under a (5, 6) shift, a position
  // restored from the camera cannot match by accident.
  Camera::S().cmx = 300;
  Camera::S().cmy = 77;
  mGraphics& g = *GameMidlet::S().gameCanvas->g;
  TField f(20, 30, 100, 24);
  f.setText("Hiệp Sĩ");
  g.translate(5, 6);
  g.setClip(10, 12, 200, 90);
  // The raw fields are copied after translate() and setClip(), offsets included, because all six
  // must come back unchanged.
  const int x = g.clipX, y = g.clipY, w = g.clipW, h = g.clipH, tx = g.clipTX, ty = g.clipTY;
  f.paint(g);
  EXPECT_TRUE(g.isClip);
  EXPECT_EQ(std::vector<int>({g.clipX, g.clipY, g.clipW, g.clipH, g.clipTX, g.clipTY}),
            std::vector<int>({x, y, w, h, tx, ty}));
  // The second paint starts with no clip, so putting back a stored rectangle is not enough: isClip
  // must be false again.
  g.reset();
  f.paint(g);
  EXPECT_FALSE(g.isClip) << "a field left a clip behind where there was none";
}

// The rule itself: what counts as covering and leaving.
TEST(LayoutFaults, OverlapsFramesAndTheScreen) {
  // Edges may touch: a starts at 14 and is 20 wide, so it ends just before 34, where b begins.
  // Lying on one's own parent box is no overlap either.
  const Layout ok = {{"box", 10, 10, 100, 50, {}}, {"a", 14, 14, 20, 10, "box"}, {"b", 34, 14, 20, 10, "box"},
                     {"key", 0, 70, 76, 24, {}}};
  EXPECT_TRUE(layoutFaults(ok, 200, 100).empty());
  // b now starts at (33, 23), the last pixel of a, so one shared pixel is an overlap. out ends at
  // (120, 70) while box ends at (110, 60); off runs past 200 by 100; lost names a parent that is
  // not in the list; flat has no width.
  const Layout bad = {{"box", 10, 10, 100, 50, {}},  {"a", 14, 14, 20, 10, "box"}, {"b", 33, 23, 20, 10, "box"},
                      {"out", 100, 50, 20, 20, "box"}, {"off", 190, 90, 20, 20, {}}, {"lost", 0, 0, 5, 5, "none"},
                      {"flat", 1, 1, 0, 5, {}}};
  const auto faults = layoutFaults(bad, 200, 100);
  // Fatal, because the lines below index the list up to 4. The order of the faults is part of the
  // check.
  ASSERT_EQ(faults.size(), 5u);
  EXPECT_NE(faults[0].find("a (14,14 20x10) overlaps b"), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("out (100,50 20x20) is not inside the rim of box"), std::string::npos) << faults[1];
  EXPECT_NE(faults[2].find("off"), std::string::npos);
  EXPECT_NE(faults[3].find("lost"), std::string::npos);
  EXPECT_NE(faults[4].find("flat"), std::string::npos);
}

}  // namespace
}  // namespace rs
