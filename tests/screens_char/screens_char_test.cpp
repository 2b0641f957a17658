/*
 * Drives the character choice and creation screens of a headless client with clicks and logical
 * keys, then checks what they show and send. A shared fixture puts recording sessions in place of
 * the client's own, so tests read messages back by number: -38 for entering with a character, -28
 * for creating one. Screens, canvas state and dialogs are singletons, so later steps of a test see
 * what earlier ones left, and some tests lower the wait overlay or close a dialog before going on.
 * Two further tests paint both screens to PNG files at zoom 1 and 2.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "host/GameMidlet.h"
#include "host/GameCanvas.h"
#include "ui/MsgDlg.h"
#include "ui/mScreen.h"
#include "platform/backend.h"
#include "screens/ChooseCharScr.h"
#include "screens/CreateCharScr.h"
#include "screens/LoginScr.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "../support/HeadlessClient.h"
#include "../support/RecordingSession.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "net/Sessions.h"

namespace rs {
namespace {

using test::RecordingSession;

class CharScreens : public test::RunningClientTest {
 protected:
  explicit CharScreens(int deviceW = 800, int deviceH = 480) : RunningClientTest("rs_char", deviceW, deviceH) {}
  // The recorders have to be in place before the client starts, so that nothing it sends or closes
  // goes past them. The checks read session_, the first of the two.
  void beforeStart() override { Sessions::S().install(session_, second_); }

  static GameCanvas& canvas() { return *GameMidlet::S().gameCanvas; }
  // Empty unless the open dialog is msgdlg itself, so a match with a refusal text also proves that
  // the dialog is up.
  static std::string dialogText() {
    auto& c = CanvasState::S();
    return c.currentDialog && c.currentDialog == c.msgdlg ? c.msgdlg->text : std::string();
  }
  // A click: press, a screen step, release, a screen step (update and key handling).
  static void click(mScreen& scr, int x, int y) {
    canvas().pointerPressed(x, y);
    scr.update();
    canvas().pointerReleased(x, y);
    scr.update();
    scr.updateKey();
    CanvasState::clearAllPointerEvent();
  }
  // Calls the screen's own updateKey() and not canvas().update(), so the loading overlay does not
  // hold the key back here; the overlay test goes through the canvas instead.
  static void key(mScreen& scr, int logical) {
    CanvasState::S().keyPressed[logical] = true;
    scr.updateKey();
  }
  // The list is stored before its size is announced, because updateChooseCharacter() is given the
  // number alone. The reference returned is the one shared screen, so a later call replaces the
  // list behind it.
  static ChooseCharScr& listed(std::vector<PlayerData> list) {
    ChooseCharScr::S().playerData = std::move(list);
    ChooseCharScr& scr = ChooseCharScr::gI();
    scr.switchToMe();
    scr.updateChooseCharacter(static_cast<int>(ChooseCharScr::S().playerData.size()));
    return scr;
  }
  static CreateCharScr& creating() {
    CreateCharScr::S().isCreateChar = true;
    CreateCharScr& scr = CreateCharScr::gI();
    scr.switchToMe();
    return scr;
  }
  void shot(const std::string& name) {
    // One step before painting lets the screen take up the fields the test has just set. A failed
    // ASSERT in here ends shot() but not the test that called it.
    main_->fixedUpdate();
    main_->onGUI(true);
    auto frame = display_->readFrame();
    ASSERT_TRUE(frame);
    const auto dirOut = std::filesystem::path(RS_BINARY_DIR) / "screens";
    std::filesystem::create_directories(dirOut);
    ASSERT_TRUE(plat::savePng(*frame, dirOut / name));
  }

  // Both screens into <build>/screens/, for looking at.
  void takeScreens(const std::string& suffix) {
    ChooseCharScr& scr =
        listed({{11, "Kakaro", 106, 157, 158, 1234567}, {22, "Trứng Vàng", 111, 149, 150, 2000}});
    scr.focus = 1;
    shot("choose_char_" + suffix + ".png");
    CreateCharScr& c = creating();
    c.indexGender = 1;
    c.indexHair = 2;
    c.selected = 1;
    // Blue is the colour the screen itself gives the race while row 1 is selected, as the pointer
    // test checks.
    c.mFontGender = mFont::S().tahoma_7b_blue;
    c.tAddName.setText("Nguyễn Văn");
    shot("create_char_" + suffix + ".png");
  }

  RecordingSession session_, second_;
};

TEST_F(CharScreens, AnEmptyListStillShowsTheChoiceWithTheNewCharacterCommand) {
  ChooseCharScr& scr = listed({});
  EXPECT_EQ(CanvasState::S().currentScreen, &scr);
  EXPECT_EQ(CanvasState::S().chooseCharScr, &scr);
  EXPECT_STREQ(scr.className(), "ChooseCharScr");
  ASSERT_NE(scr.left, nullptr);
  EXPECT_EQ(scr.left->caption, mResources::S().NEWCHAR);
  // "Vào game" with nobody listed sends nothing.
  click(scr, scr.vc_players[1].x + 5, scr.vc_players[1].y + 5);
  // Key 15 does the same as the enter button: with a player listed it sends -38.
  key(scr, 15);
  EXPECT_TRUE(session_.sentWith(-38).empty());
  // The new-character soft key opens the creation screen.
  key(scr, 12);
  EXPECT_EQ(CanvasState::S().currentScreen, &CreateCharScr::gI());
  EXPECT_TRUE(CreateCharScr::S().isCreateChar);
}

// While the loading overlay is up (a login or a map under way) the step's keys reach nothing:
// the soft key that opens the creation screen does nothing on the black wait screen.
TEST_F(CharScreens, TheLoadingOverlayTakesTheKeys) {
  ChooseCharScr& scr = listed({{11, "Kakaro", 106, 157, 158, 1500}});
  Dialogs::startWaitDlg();  // the overlay
  CanvasState::S().keyPressed[12] = true;
  canvas().update();
  EXPECT_EQ(CanvasState::S().currentScreen, &scr);
  // Once it is down the same key works.
  CanvasState::S().isLoadingMap = false;
  // Pressed again, so the result does not depend on whether the blocked step used up the first
  // press.
  CanvasState::S().keyPressed[12] = true;
  canvas().update();
  EXPECT_EQ(CanvasState::S().currentScreen, &CreateCharScr::gI());
}

TEST_F(CharScreens, ChoosingASlotSendsThatPlayersId) {
  ChooseCharScr& scr = listed({{11, "Kakaro", 106, 157, 158, 1500}, {22, "Vegeto", 111, 149, 150, 2}});
  ASSERT_EQ(scr.cy.size(), 2u);
  // The first is highlighted until another slot is pressed.
  key(scr, 15);
  ASSERT_EQ(session_.sentWith(-38).size(), 1u);
  const auto first = session_.sentWith(-38)[0].as<req::FinishUpdatePlayer>();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->playerID, 11);
  // Entering raised the wait overlay; it is lowered by hand so that the next steps start without
  // it.
  CanvasState::S().isLoadingMap = false;

  // Slot positions in cx and cy are relative to offsetX and offsetY, while the buttons in
  // vc_players carry screen positions. This click moves the highlight; the message goes out with
  // the button.
  click(scr, scr.offsetX + scr.cx[1] + 40, scr.offsetY + scr.cy[1] + 30);
  EXPECT_EQ(scr.focus, 1);
  click(scr, scr.vc_players[1].x + 5, scr.vc_players[1].y + 5);
  const auto sent = session_.sentWith(-38);
  ASSERT_EQ(sent.size(), 2u);
  const auto second = sent[1].as<req::FinishUpdatePlayer>();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->playerID, 22);
  EXPECT_TRUE(CanvasState::S().isLoadingMap);  // the wait overlay is up

  // A highlight that names nobody (the list was replaced behind it) sends nothing.
  ChooseCharScr::S().playerData.resize(1);
  // Index 1 is now past the end of a one-player list, so entering must check focus against the
  // size.
  scr.focus = 1;
  scr.perform(ChooseCharScr::kActionEnter, {});
  EXPECT_EQ(session_.sentWith(-38).size(), 2u);
  scr.updateChooseCharacter(1);
  EXPECT_EQ(scr.focus, 0);
}

TEST_F(CharScreens, BackFromTheChoiceResetsToTheFrontScreen) {
  ChooseCharScr& scr = listed({{11, "Kakaro", 106, 157, 158, 1500}});
  const int closes = session_.closes;
  click(scr, scr.vc_players[0].x + 5, scr.vc_players[0].y + 5);
  EXPECT_GT(session_.closes, closes);
  EXPECT_NE(CanvasState::S().currentScreen, &scr);
}

TEST_F(CharScreens, CreationChecksTheNameAndSendsNameRaceAndHair) {
  CreateCharScr& scr = creating();
  EXPECT_EQ(CanvasState::S().currentScreen, &scr);
  const auto& r = mResources::S();
  struct Case {
    std::string name, refusal;  // refusal empty: sent
  };
  // Length is counted in letters with spaces included, so " abcd " has six and is sent; outer
  // spaces are refused by the server's name rule, not here.
  const std::vector<Case> cases = {
      {"", r.char_name_blank},
      {"abcd", r.char_name_short},
      {"Hùng", r.char_name_short},  // four letters, five bytes
      {"abcde", ""},
      {"abcdefghijklmno", ""},
      {"Nguyễn Văn Hùng", ""},  // fifteen letters, more bytes: still fine
      {"abcdefghijklmnop", r.char_name_long},
      {" abcd ", ""},  // sent as typed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the last case's dialog, and the next line its messages, or a refusal could be read
    // from the case before.
    Dialogs::endDlg();
    session_.sent.clear();
    scr.tAddName.setText(c.name);
    scr.indexGender = 1;
    scr.indexHair = 2;
    key(scr, 0);  // nothing
    scr.perform(CreateCharScr::kActionCreate, {});
    const auto sent = session_.sentWith(-28);
    if (!c.refusal.empty()) {
      EXPECT_EQ(dialogText(), c.refusal);
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    const auto created = sent[0].as<req::CreateChar>();
    ASSERT_TRUE(created) << c.name;
    // The message carries a hair id and not the style index: style 2 of race 1 goes out as 32,
    // while the race goes out as its index.
    EXPECT_EQ(*created, (req::CreateChar{.name = c.name, .gender = 1, .hair = 32}));  // race 1, hair style 2
  }
}

// Keys 22 and 21 move down and up through three rows; 23 and 24 step the selected row's value back
// and on. Both wrap: race 0 goes back to 2, then on to 0 and 1, and row 2 goes down to 0.
TEST_F(CharScreens, RaceAndHairChoiceByKeysWraps) {
  CreateCharScr& scr = creating();
  scr.selected = 0;
  key(scr, 22);  // down to the race row
  EXPECT_EQ(scr.selected, 1);
  scr.indexGender = 0;
  key(scr, 23);
  EXPECT_EQ(scr.indexGender, 2);
  key(scr, 24);
  EXPECT_EQ(scr.indexGender, 0);
  key(scr, 24);
  EXPECT_EQ(scr.indexGender, 1);
  key(scr, 22);
  EXPECT_EQ(scr.selected, 2);
  scr.indexHair = 0;
  key(scr, 23);
  EXPECT_EQ(scr.indexHair, 2);
  key(scr, 24);
  EXPECT_EQ(scr.indexHair, 0);
  EXPECT_EQ(scr.indexGender, 1);  // hair keys leave the race alone
  key(scr, 22);
  EXPECT_EQ(scr.selected, 0);
  key(scr, 21);
  EXPECT_EQ(scr.selected, 2);
  // On the name row letters reach the field; on the other rows they do not.
  scr.selected = 0;
  scr.tAddName.setText("");
  scr.keyPress('a');
  scr.selected = 1;
  scr.keyPress('b');
  EXPECT_EQ(scr.tAddName.getText(), "a");
}

TEST_F(CharScreens, RaceAndHairChoiceByPointer) {
  CreateCharScr& scr = creating();
  // A box is x, y, width, height: {10, 20, 30, 40} has its middle at (25, 40).
  const auto mid = [](const std::array<int, 4>& b) { return std::pair{b[0] + b[2] / 2, b[1] + b[3] / 2}; };
  scr.selected = 0;
  scr.indexGender = 2;
  scr.indexHair = 0;
  auto [rx, ry] = mid(scr.raceArrowBox(true));
  click(scr, rx, ry);
  EXPECT_EQ(scr.selected, 1);
  EXPECT_EQ(scr.indexGender, 0);
  auto [lx, ly] = mid(scr.raceArrowBox(false));
  click(scr, lx, ly);
  EXPECT_EQ(scr.indexGender, 2);
  auto [hx, hy] = mid(scr.hairArrowBox(false));
  click(scr, hx, hy);
  EXPECT_EQ(scr.selected, 2);
  EXPECT_EQ(scr.indexHair, 2);
  auto [hrx, hry] = mid(scr.hairArrowBox(true));
  click(scr, hrx, hry);
  EXPECT_EQ(scr.indexHair, 0);
  click(scr, scr.tAddName.x + 5, scr.tAddName.y + 5);
  EXPECT_EQ(scr.selected, 0);
  // click() ends with updateKey(), after its last update(), so one more step is run for the
  // field's focus to follow the selected row.
  scr.update();
  EXPECT_TRUE(scr.tAddName.isFocused());
  auto [nx, ny] = mid(scr.raceNameBox());
  click(scr, nx, ny);
  EXPECT_EQ(scr.selected, 1);
  scr.update();
  EXPECT_FALSE(scr.tAddName.isFocused());
  EXPECT_EQ(scr.mFontGender, mFont::S().tahoma_7b_blue);
  auto [px, py] = mid(scr.previewBox());
  click(scr, px, py);
  EXPECT_EQ(scr.selected, 2);
  // Taps on the race name and the preview select a row but leave race and hair at their values,
  // unlike taps on the arrows.
  EXPECT_EQ(scr.indexGender, 2);
  EXPECT_EQ(scr.indexHair, 0);
}

TEST_F(CharScreens, HairNamesFollowTheRace) {
  CreateCharScr& scr = creating();
  const auto& table = mResources::S().hairStyleName;
  ASSERT_EQ(table.size(), 3u);
  for (int race = 0; race < 3; ++race) {
    scr.indexGender = race;
    EXPECT_EQ(scr.raceName(), mResources::S().MENUGENDER[static_cast<size_t>(race)]);
    for (int hair = 0; hair < 3; ++hair) {
      scr.indexHair = hair;
      EXPECT_EQ(scr.hairName(), table[static_cast<size_t>(race)][static_cast<size_t>(hair)]);
    }
  }
  scr.indexHair = 0;
  scr.indexGender = 0;
  // The loop would also pass if all races shared the same names; here style 0 must differ between
  // races 0 and 1.
  const std::string first = scr.hairName();
  scr.indexGender = 1;
  EXPECT_NE(scr.hairName(), first);
}

// With isLogin2 set, closing opens a question first and the session stays up: No returns to the
// screen, Yes closes once. With it clear, the close happens at once and no dialog opens. The
// counts are exact, so a double close would fail.
TEST_F(CharScreens, ClosingTheCreationAsksFirstAfterAQuickPlayLogin) {
  CreateCharScr& scr = creating();
  LoginScr::S().isLogin2 = true;
  const int closes = session_.closes;
  scr.perform(CreateCharScr::kActionClose, {});
  EXPECT_EQ(dialogText(), mResources::S().note);
  EXPECT_EQ(session_.closes, closes);
  scr.perform(CreateCharScr::kActionNo, {});
  EXPECT_EQ(CanvasState::S().currentDialog, nullptr);
  EXPECT_EQ(CanvasState::S().currentScreen, &scr);
  scr.perform(CreateCharScr::kActionClose, {});
  scr.perform(CreateCharScr::kActionYes, {});
  EXPECT_EQ(session_.closes, closes + 1);
  EXPECT_NE(CanvasState::S().currentScreen, &scr);

  LoginScr::S().isLogin2 = false;
  creating();
  scr.perform(CreateCharScr::kActionClose, {});
  EXPECT_EQ(session_.closes, closes + 2);
  EXPECT_EQ(CanvasState::S().currentDialog, nullptr);
  EXPECT_NE(CanvasState::S().currentScreen, &scr);
}

TEST_F(CharScreens, ScreenshotsAtZoom1) {
  ASSERT_EQ(mGraphics::S().zoomLevel, 1);
  takeScreens("x1");
}

class CharScreensZoom2 : public CharScreens {
 protected:
  CharScreensZoom2() : CharScreens(1600, 960) {}
};

TEST_F(CharScreensZoom2, ScreenshotsAtZoom2) {
  ASSERT_EQ(mGraphics::S().zoomLevel, 2);
  // 1600 device pixels at zoom 2 are 800 logical ones, so the screen is laid out at the same width
  // as at zoom 1.
  EXPECT_EQ(CanvasState::S().w, 800);
  takeScreens("x2");
}

}  // namespace
}  // namespace rs
