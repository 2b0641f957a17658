// The canvas menu: opening, keys, pointer, precedence under dialogs, per-instance state and
// what it paints, through the real canvas step on a headless display.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "host/GameMidlet.h"
#include "host/GameCanvas.h"
#include "host/StateLog.h"
#include "ui/mScreen.h"
#include "platform/backend.h"
#include "ui/Menu.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "../support/HeadlessClient.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "../support/MadeInstance.h"

namespace rs {
namespace {

constexpr int kBg = 0x204060;

// A screen that records every key and pointer event that reaches it.
class ProbeScreen : public mScreen {
 public:
  const char* className() const override { return "ProbeScreen"; }
  void keyPress(int) override { ++rawKeys; }
  void update() override {
    const auto& c = CanvasState::S();
    if (c.isPointerJustDown || c.isPointerJustRelease || c.isPointerDown) ++pointerSeen;
  }
  void updateKey() override {
    for (bool k : CanvasState::S().keyPressed) keysSeen += k ? 1 : 0;
  }
  void paint(mGraphics& g) override {
    g.setColor(kBg);
    g.fillRect(0, 0, CanvasState::S().w, CanvasState::S().h);
  }
  int rawKeys = 0, pointerSeen = 0, keysSeen = 0;
};

// Records performed actions; action 2 opens a follow-up menu from inside its own action.
struct Listener : IActionListener {
  struct Hit {
    int id;
    bool menuShownDuring;
    int selected;
  };
  void perform(int id, const std::any&) override {
    auto& m = CanvasState::S().menu;
    hits.push_back({id, m.showMenu, m.menuSelectedItem});
    if (id == 2) m.startAt({Command("Tiếp", this, 9, {})}, Menu::kPosCentre);
  }
  std::vector<Hit> hits;
};

class MenuTest : public test::RunningClientTest {
 protected:
  MenuTest() : RunningClientTest("rs_menu") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RunningClientTest::SetUp());
    showProbe();
  }
  void TearDown() override {
    close();
    RunningClientTest::TearDown();
  }
  // A new display and instance of w × h device pixels, the probe current on them.
  void open(int w, int h) {
    close();
    openDisplay(w, h);
    ASSERT_NO_FATAL_FAILURE(startClient());
    showProbe();
  }
  void showProbe() {
    probe_ = std::make_unique<ProbeScreen>();
    probe_->switchToMe();
  }
  void close() {
    // The screen must not outlive its instance's canvas state, nor stay current after it.
    if (ci_) CanvasState::S().currentScreen = nullptr;
    probe_.reset();
    stopClient();
  }
  GameCanvas& canvas() { return *GameMidlet::S().gameCanvas; }
  Menu& menu() { return CanvasState::S().menu; }
  void step() { main_->fixedUpdate(); }
  void key(int code) {
    canvas().keyPressedz(code);
    step();
    canvas().keyReleasedz(code);
  }
  void tap(int x, int y) {
    canvas().pointerPressed(x, y);
    step();
    canvas().pointerReleased(x, y);
    step();
  }
  std::vector<Command> abc() {
    return {Command("A", &l_, 1, {}), Command("B", &l_, 2, {}), Command("C", &l_, 3, {})};
  }
  std::string logged() { return snapshotOf(*ci_).menu; }
  std::optional<plat::Picture> frame() {
    step();
    main_->onGUI(true);
    return display_->readFrame();
  }

  std::unique_ptr<ProbeScreen> probe_;
  Listener l_;
};

// Arrow codes: up −1, down −2, left −3, right −4; Tab −26.
TEST_F(MenuTest, KeysMoveWithWrapAndNeverReachTheScreen) {
  menu().startAt(abc(), Menu::kPosBottom);
  ASSERT_TRUE(menu().showMenu);
  EXPECT_EQ(menu().menuSelectedItem, 0);
  EXPECT_EQ(logged(), "A|B|C");
  struct Case {
    int code, selected;
  };
  for (const Case& k : {Case{-1, 2}, Case{-2, 0}, Case{-4, 1}, Case{-4, 2}, Case{-4, 0}, Case{-3, 2},
                        Case{-26, 0}, Case{'x', 0}}) {
    key(k.code);
    EXPECT_EQ(menu().menuSelectedItem, k.selected) << "key " << k.code;
  }
  EXPECT_TRUE(menu().showMenu);
  EXPECT_TRUE(l_.hits.empty());
  EXPECT_EQ(probe_->rawKeys, 0);
  EXPECT_EQ(probe_->keysSeen, 0);
  // Right soft key (F2 −22) closes without performing; then keys reach the screen again.
  key(-22);
  EXPECT_FALSE(menu().showMenu);
  EXPECT_EQ(logged(), "");
  EXPECT_TRUE(l_.hits.empty());
  key(-2);
  EXPECT_GT(probe_->keysSeen, 0);
  EXPECT_EQ(probe_->rawKeys, 1);
}

TEST_F(MenuTest, FireClosesFirstThenPerformsAndTheActionMayOpenAnotherMenu) {
  menu().startAt(abc(), Menu::kPosBottom);
  key(-2);  // B
  key(-5);  // enter
  ASSERT_EQ(l_.hits.size(), 1u);
  EXPECT_EQ(l_.hits[0].id, 2);
  EXPECT_FALSE(l_.hits[0].menuShownDuring);
  EXPECT_EQ(l_.hits[0].selected, 1);
  // B's action opened a follow-up menu; the enter that chose B does not fire it too.
  ASSERT_TRUE(menu().showMenu);
  EXPECT_EQ(logged(), "Tiếp");
  step();
  EXPECT_EQ(l_.hits.size(), 1u);
  key(-21);  // the left soft key also chooses
  ASSERT_EQ(l_.hits.size(), 2u);
  EXPECT_EQ(l_.hits[1].id, 9);
  EXPECT_FALSE(menu().showMenu);
  EXPECT_EQ(probe_->keysSeen, 0);
}

TEST_F(MenuTest, TapPerformsTheEntryAndTapOutsideCloses) {
  menu().startAt(abc(), Menu::kPosCentre);
  const Menu::Box third = menu().entryBox(2);
  tap(third.x + third.w / 2, third.y + third.h / 2);
  ASSERT_EQ(l_.hits.size(), 1u);
  EXPECT_EQ(l_.hits[0].id, 3);
  EXPECT_EQ(l_.hits[0].selected, 2);
  EXPECT_FALSE(menu().showMenu);

  menu().startAt(abc(), Menu::kPosCentre);
  const Menu::Box v = menu().viewport();
  tap(v.x - 20, v.y);
  EXPECT_FALSE(menu().showMenu);
  EXPECT_EQ(l_.hits.size(), 1u);
  EXPECT_EQ(probe_->pointerSeen, 0);

  // The press that opened the menu (its command cleared the events, as commands do) is
  // no tap: its release outside leaves the menu open.
  canvas().pointerPressed(5, 5);
  CanvasState::clearAllPointerEvent();
  menu().startAt(abc(), Menu::kPosCentre);
  step();
  canvas().pointerReleased(5, 5);
  step();
  EXPECT_TRUE(menu().showMenu);
  const Menu::Box first = menu().entryBox(0);
  // Pressing on one entry and letting go on another performs neither.
  canvas().pointerPressed(first.x + 5, first.y + 5);
  step();
  const Menu::Box second = menu().entryBox(1);
  canvas().pointerDragged(second.x + 5, second.y + 5);
  canvas().pointerReleased(second.x + 5, second.y + 5);
  step();
  EXPECT_TRUE(menu().showMenu);
  EXPECT_EQ(l_.hits.size(), 1u);
  EXPECT_EQ(probe_->pointerSeen, 0);
}

TEST_F(MenuTest, LongListScrollsByKeysAndDrag) {
  open(320, 160);
  std::vector<Command> many;
  for (int i = 0; i < 12; ++i) many.emplace_back("Mục " + std::to_string(i), &l_, 100 + i, std::any{});
  menu().startAt(std::move(many), Menu::kPosCentre);
  const Menu::Box v = menu().viewport();
  ASSERT_GT(menu().maxScroll(), 0);
  EXPECT_GE(v.y, 0);
  EXPECT_LE(v.y + v.h, CanvasState::S().h);
  // Up from the first wraps to the last, which scrolls into view.
  key(-1);
  EXPECT_EQ(menu().menuSelectedItem, 11);
  EXPECT_EQ(menu().scroll(), menu().maxScroll());
  const Menu::Box last = menu().entryBox(11);
  EXPECT_GE(last.y, v.y);
  EXPECT_LE(last.y + last.h, v.y + v.h);
  // Dragging down by 40 px moves back 40 px and performs nothing.
  const int before = menu().scroll();
  const int x = v.x + v.w / 2, y = v.y + 20;
  canvas().pointerPressed(x, y);
  step();
  canvas().pointerDragged(x, y + 40);
  step();
  canvas().pointerReleased(x, y + 40);
  step();
  EXPECT_EQ(menu().scroll(), before - 40);
  EXPECT_TRUE(menu().showMenu);
  EXPECT_TRUE(l_.hits.empty());
}

TEST_F(MenuTest, DialogTakesInputAndPaintsInsteadOfTheMenu) {
  menu().startAt(abc(), Menu::kPosCentre);
  const Menu::Box b = menu().entryBox(1);
  auto shown = frame();
  ASSERT_TRUE(shown);
  const int px = b.x + 12, py = b.y + b.h / 2;  // the box fill, left of the caption
  const uint32_t menuPixel = shown->at(px, py);
  EXPECT_NE(menuPixel & 0xffffff, static_cast<uint32_t>(kBg));
  Dialogs::startOKDlg("Thông báo");
  key(-2);
  EXPECT_EQ(menu().menuSelectedItem, 0);
  auto covered = frame();
  ASSERT_TRUE(covered);
  const uint32_t under = covered->at(px, py);
  EXPECT_EQ(under & 0xffffff, static_cast<uint32_t>(kBg));
  Dialogs::endDlg();
  key(-2);
  EXPECT_EQ(menu().menuSelectedItem, 1);
}

TEST_F(MenuTest, SwitchingScreenClosesTheMenu) {
  menu().startAt(abc(), Menu::kPosCentre);
  ProbeScreen other;
  other.switchToMe();
  step();
  EXPECT_FALSE(menu().showMenu);
  CanvasState::S().currentScreen = probe_.get();
}

TEST(MenuInstances, EachInstanceHasItsOwnMenu) {
  test::MadeInstance a(0), b(1);
  {
    InstanceScope s(a);
    CanvasState::S().menu.startAt({Command("A", 1), Command("B", 2)}, Menu::kPosBottom);
  }
  {
    InstanceScope s(b);
    EXPECT_FALSE(CanvasState::S().menu.showMenu);
    EXPECT_EQ(snapshotOf(b).menu, "");
  }
  InstanceScope s(a);
  EXPECT_TRUE(CanvasState::S().menu.showMenu);
  EXPECT_EQ(snapshotOf(a).menu, "A|B");
}

// Every line of a multi-line caption is drawn: against the same box with blank lines, the
// pixels differ in each of the three line bands.
TEST_F(MenuTest, MultiLineCaptionPaintsEveryLine) {
  menu().startAt({Command("Đăng ký\ntài khoản\nmới", &l_, 1, {}), Command("Thoát", &l_, 2, {})},
                 Menu::kPosBottom);
  EXPECT_EQ(logged(), "Đăng ký tài khoản mới|Thoát");
  EXPECT_NE(toJsonLine(snapshotOf(*ci_)).find(",\"menu\":\"Đăng ký tài khoản mới|Thoát\","),
            std::string::npos);
  ASSERT_EQ(menu().linesOf(0).size(), 3u);
  const Menu::Box box = menu().entryBox(0);
  auto text = frame();
  ASSERT_TRUE(text);
  const auto out = std::filesystem::path(RS_BINARY_DIR) / "screens";
  std::filesystem::create_directories(out);
  EXPECT_TRUE(plat::savePng(*text, out / "menu.png"));

  Command blank("", &l_, 1, {});
  blank.subCaption = {"", "", ""};
  menu().startAt({blank, Command("Thoát", &l_, 2, {})}, Menu::kPosBottom);
  const Menu::Box same = menu().entryBox(0);
  ASSERT_EQ(same.y, box.y);
  ASSERT_EQ(same.h, box.h);
  ASSERT_EQ(same.w, box.w);
  auto plain = frame();
  ASSERT_TRUE(plain);
  std::vector<int> rows;
  for (int y = box.y; y < box.y + box.h; ++y) {
    for (int x = box.x + 4; x < box.x + box.w - 4; ++x) {
      if (text->at(x, y) != plain->at(x, y)) {
        rows.push_back(y);
        break;
      }
    }
  }
  ASSERT_FALSE(rows.empty());
  ASSERT_TRUE(mFont::S().tahoma_7b_dark);
  const int lh = mFont::S().tahoma_7b_dark->getHeight();
  const int top = box.y + (box.h - 3 * lh) / 2;
  for (int line = 0; line < 3; ++line) {
    bool inked = false;
    for (int y : rows) inked = inked || (y >= top + line * lh && y < top + (line + 1) * lh);
    EXPECT_TRUE(inked) << "line " << line;
  }
}

}  // namespace
}  // namespace rs
