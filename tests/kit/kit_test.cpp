// Commands, dialogs, pop-ups and their drawing helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "../support/MadeInstance.h"
#include "base/ClientInstance.h"
#include "ui/mScreen.h"
#include "platform/Clock.h"
#include "platform/backend.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "ui/AdminPopup.h"
#include "ui/ClanMessage.h"
#include "ui/Command.h"
#include "ui/Dialog.h"
#include "ui/MsgDlg.h"
#include "ui/Paint.h"
#include "ui/PopUpYesNo.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "ui/CanvasState.h"
#include "base/mSystem.h"

namespace rs {
namespace {

// Collects the action ids in the order they were performed, so one comparison covers which actions
// ran, how often and in what order.
struct Recorder : IActionListener {
  std::vector<int> ids;
  void perform(int idAction, const std::any&) override { ids.push_back(idAction); }
};

// Gives each test a fresh instance with a canvas of 400 by 240. The half sizes are set by hand, as
// they are separate fields, and the positions expected in the tests follow from these numbers.
class KitTest : public ::testing::Test {
 protected:
  KitTest() : inst_(0), scope_(inst_) {
    auto& c = CanvasState::S();
    c.w = 400;
    c.h = 240;
    c.hw = 200;
    c.hh = 120;
  }
  // The pointer pressed and released at (x, y) without moving: a click.
  static void clickAt(int x, int y) {
    // Current, first and last positions are made equal, so no movement can be read from them. Only
    // state is set here: nothing reacts until the test calls update or asks the command.
    auto& c = CanvasState::S();
    c.px = c.pxFirst = c.pxLast = x;
    c.py = c.pyFirst = c.pyLast = y;
    c.isPointerDown = false;
    c.isPointerClick = true;
    c.isPointerJustRelease = true;
  }
  // Must be declared before scope_, which refers to it and has to be destroyed first.
  test::MadeInstance inst_;
  InstanceScope scope_;
};

// ---------- Command ----------

TEST_F(KitTest, PerformActionReportsOnlyPositiveIdsAndAlwaysClearsPointer) {
  Recorder rec;
  int clicks = 0;
  // The hook refers to a local of this test, so it must not be called after the test returns; it
  // is cleared further down.
  Command::S().playClick = [&] { ++clicks; };
  struct Case {
    int id;
    std::string caption;
    bool withImage;
    bool expectPerformed;
    bool expectClick;
  };
  // Assigned before the table is built, because two of the cases use it as their caption.
  const std::string saying = mResources::S().saying = "saying";
  // The two results are independent. An action is reported when its id is above 0, whatever the
  // caption. The click sounds when there is a real caption or a picture; an empty caption, or one
  // equal to the saying text, is silent.
  const Case cases[] = {
      {5, "OK", false, true, true},     {0, "OK", false, false, true},
      {-3, "OK", false, false, true},   {7, "", false, true, false},
      {7, saying, false, true, false},  {7, "", true, true, true},
  };
  for (const Case& k : cases) {
    rec.ids.clear();
    clicks = 0;
    Command cmd(k.caption, &rec, k.id, std::any{});
    if (k.withImage) cmd.img = Image::createImage(2, 2);
    // Raised again for each case, so that the checks below prove performAction cleared them, even
    // for ids it does not report.
    CanvasState::S().isPointerClick = CanvasState::S().isPointerJustRelease = true;
    cmd.performAction();
    EXPECT_EQ(rec.ids.size(), k.expectPerformed ? 1u : 0u) << "id " << k.id << " '" << k.caption << "'";
    EXPECT_EQ(clicks, k.expectClick ? 1 : 0) << "id " << k.id << " '" << k.caption << "'";
    EXPECT_FALSE(CanvasState::S().isPointerClick);
    EXPECT_FALSE(CanvasState::S().isPointerJustRelease);
  }
  // No click hook: still performs.
  Command::S().playClick = nullptr;
  Command quiet("OK", &rec, 9, std::any{});
  quiet.isPlaySoundButton = false;
  rec.ids.clear();
  quiet.performAction();
  EXPECT_EQ(rec.ids, std::vector<int>{9});
}

TEST_F(KitTest, CommandWithoutListenerGoesToPlayScreenOrIsDropped) {
  // Built without a size, so it takes the standard one from mScreen.
  Command cmd("Đi", 42);
  EXPECT_EQ(cmd.w, mScreen::S().cmdW);
  EXPECT_EQ(cmd.h, mScreen::S().cmdH);
  {
    plat::LogCapture log;
    cmd.performAction();  // nobody to report to
    EXPECT_TRUE(log.contains("dropped"));
  }
  Recorder play;
  // A command's own listener comes first; this one is the fallback for commands that have none.
  Command::S().playScreenListener = &play;
  cmd.performAction();
  EXPECT_EQ(play.ids, std::vector<int>{42});
}

TEST_F(KitTest, IsPointerPressInside) {
  // Placed at (50, 60) and then resized to 40 by 20, so it covers x from 50 to 90 and y from 60 to
  // 80. The point (60, 70) lies inside and (120, 70) to the right of it.
  Command cmd("A", nullptr, 1, std::any{}, 50, 60);
  cmd.w = 40;
  cmd.h = 20;
  auto& c = CanvasState::S();
  // Click released inside.
  clickAt(60, 70);
  EXPECT_TRUE(cmd.isPointerPressInside());
  EXPECT_FALSE(cmd.isFocus);
  // Held down inside: pressed look, no click yet.
  clickAt(60, 70);
  // clickAt describes a finished click, so the flags are turned back afterwards to describe a
  // finger still down.
  c.isPointerDown = true;
  c.isPointerJustRelease = false;
  EXPECT_FALSE(cmd.isPointerPressInside());
  EXPECT_TRUE(cmd.isFocus);
  // Released outside (and a drag that stopped being a click) miss and drop the focus.
  clickAt(120, 70);
  EXPECT_FALSE(cmd.isPointerPressInside());
  EXPECT_FALSE(cmd.isFocus);
  clickAt(60, 70);
  // The position is inside and the release is still set; the missing click flag alone must be
  // enough to refuse it.
  c.isPointerClick = false;
  EXPECT_FALSE(cmd.isPointerPressInside());
}

TEST_F(KitTest, TypesAndChat) {
  Command cmd("x", 1);
  cmd.setType();
  // Type, width and half width. The half width is a stored field and not always half the width:
  // the delete type has 50 and 28.
  EXPECT_EQ(std::vector<int>({cmd.type, cmd.w, cmd.hw}), std::vector<int>({1, 160, 80}));
  cmd.setTypeDelete();
  EXPECT_EQ(std::vector<int>({cmd.type, cmd.w, cmd.hw}), std::vector<int>({2, 50, 28}));
  std::string got;
  // Without a chat receiver the text is dropped quietly.
  cmd.perform("ignored without a receiver");
  cmd.actionChat = [&](const std::string& s) { got = s; };
  cmd.perform("xin chào");
  EXPECT_EQ(got, "xin chào");
}

// ---------- Dialog input ----------

TEST_F(KitTest, DialogSoftKeysPerformAndClearTheirKey) {
  // Three commands with different ids, so the recorded id tells which of the left, centre and
  // right keys fired.
  Recorder rec;
  Command l("L", &rec, 1, std::any{}), m("C", &rec, 2, std::any{}), r("R", &rec, 3, std::any{});
  MsgDlg dlg;
  struct Case {
    bool isPC;
    int key;
    int expect;  // 0: nothing
  };
  // The centre key depends on the platform: 25 on a PC and 5 elsewhere, and each does nothing on
  // the other. The left key 12 and the right key 13 work on both.
  const Case cases[] = {{true, 25, 2}, {true, 5, 0}, {false, 5, 2}, {false, 25, 0},
                        {true, 12, 1}, {true, 13, 3}, {false, 12, 1}, {false, 13, 3}};
  auto& c = CanvasState::S();
  c.isTouch = false;
  for (const Case& k : cases) {
    mSystem::S().isPC = k.isPC;
    dlg.setInfo("hỏi", &l, &m, &r);
    dlg.show();
    rec.ids.clear();
    c.keyPressed[k.key] = true;
    // Any value other than -1 would do; it lets the test see that performing a soft key resets it.
    mScreen::S().keyTouch = 2;
    dlg.update();
    if (k.expect) {
      EXPECT_EQ(rec.ids, std::vector<int>{k.expect}) << "key " << k.key << " pc " << k.isPC;
      EXPECT_FALSE(c.keyPressed[k.key]);
      EXPECT_EQ(mScreen::S().keyTouch, -1);
    } else {
      EXPECT_TRUE(rec.ids.empty()) << "key " << k.key << " pc " << k.isPC;
      // A key the dialog did not take stays pressed, so it is released by hand before it can leak
      // into the next case.
      c.keyPressed[k.key] = false;
    }
  }
}

TEST_F(KitTest, DialogPointerReleaseOnSoftKey) {
  Recorder rec;
  auto& c = CanvasState::S();
  c.isTouch = true;
  Command l("L", &rec, 1, std::any{}), r("R", &rec, 3, std::any{});
  MsgDlg dlg;
  dlg.setInfo("hỏi", &l, nullptr, &r);  // touch: buttons placed at the bottom
  dlg.show();
  // The right button has no position until setInfo places it, so the click is worked out from its
  // fields afterwards. On this canvas the button is at (205, 190) and the click at (210, 195).
  clickAt(r.x + 5, r.y + 5);
  dlg.update();
  EXPECT_EQ(rec.ids, std::vector<int>{3});
  EXPECT_FALSE(c.isPointerClick);
  EXPECT_FALSE(c.isPointerJustRelease);
  // A release elsewhere fires nothing.
  rec.ids.clear();
  clickAt(2, 2);
  dlg.update();
  EXPECT_TRUE(rec.ids.empty());
}

TEST_F(KitTest, DialogKeyPressMapsRawSoftKeys) {
  MsgDlg dlg;
  auto& c = CanvasState::S();
  // Raw key codes become the indexes that the dialog's update reads: -6 the left soft key, 12, and
  // -22 the right one, 13.
  dlg.keyPress(-6);
  EXPECT_TRUE(c.keyPressed[12]);
  dlg.keyPress(-22);
  EXPECT_TRUE(c.keyPressed[13]);
}

// ---------- MsgDlg layout and timing ----------

TEST_F(KitTest, PadLeftByCanvasWidth) {
  // The cases sit on both sides of each step: widths up to 176 give 10, up to 320 give 35, and
  // anything wider gives 80.
  const std::pair<int, int> cases[] = {{120, 10}, {176, 10}, {177, 35}, {320, 35}, {321, 80}, {800, 80}};
  for (auto [w, pad] : cases) {
    EXPECT_EQ(MsgDlg::padLeftFor(w), pad) << w;
    // setInfo reads the canvas width, so the width must be set before it is called.
    CanvasState::S().w = w;
    MsgDlg dlg;
    dlg.setInfo("a");
    EXPECT_EQ(dlg.padLeft, pad) << w;
  }
}

TEST_F(KitTest, TouchButtonsAtTheBottom) {
  auto& c = CanvasState::S();
  c.isTouch = true;
  Command l("Có", 1), m("", 1), r("Không", 2);
  MsgDlg dlg;
  dlg.setInfo("Đồng ý?", &l, &m, &r);
  // The buttons are placed around the middle of the canvas, x = 200: left 73 before it, right 5
  // after it and centre 35 before it. All are 50 above the bottom, 240 - 50 = 190. The centre
  // command is placed even though its caption is empty.
  EXPECT_EQ(std::make_pair(l.x, l.y), std::make_pair(200 - 73, 190));
  EXPECT_EQ(std::make_pair(r.x, r.y), std::make_pair(200 + 5, 190));
  EXPECT_EQ(std::make_pair(m.x, m.y), std::make_pair(200 - 35, 190));
  EXPECT_FALSE(dlg.isWait);
}

TEST_F(KitTest, PleaseWaitClosesAfterFiveSecondsUnlessReplaced) {
  // Stands in for the real time, which then moves only when the test advances it.
  plat::ManualClock clock;
  auto& c = CanvasState::S();
  mResources::S().PLEASEWAIT = "Xin chờ";
  MsgDlg dlg;
  dlg.pleasewait();
  EXPECT_EQ(c.currentDialog, &dlg);
  EXPECT_EQ(dlg.text, "Xin chờ");
  EXPECT_EQ(dlg.left, nullptr);
  // Exactly five seconds is still open; the dialog closes one millisecond later.
  clock.advance(5000);
  dlg.update();
  EXPECT_EQ(c.currentDialog, &dlg);
  clock.advance(1);
  dlg.update();
  EXPECT_EQ(c.currentDialog, nullptr);

  // show() and both setInfo forms cancel the deadline.
  for (int way = 0; way < 3; ++way) {
    // Starts a new deadline in each round, so that each of the three ways has one to cancel.
    dlg.pleasewait();
    if (way == 0) dlg.show();
    if (way == 1) dlg.setInfo("khác", nullptr, nullptr, nullptr);
    if (way == 2) dlg.setInfo("khác");
    // Made current by hand, so the check depends only on the deadline and not on whether setInfo
    // shows the dialog. A deadline still running would close it in the update after a minute.
    c.currentDialog = &dlg;
    clock.advance(60'000);
    dlg.update();
    EXPECT_EQ(c.currentDialog, &dlg) << way;
  }
}

// ---------- PopUpYesNo ----------

TEST_F(KitTest, PopUpYesNoCountsDownAndIsDropped) {
  plat::ManualClock clock;
  struct Case {
    std::string text;
    int dem;
  };
  std::string viet;
  for (int i = 0; i < 60; ++i) viet += "ă";  // 60 characters, 120 bytes
  // The time to answer is one second for every three characters, but at least 15: 90 gives 30, 60
  // gives 20, and 44 would give 14 and is raised to 15. The last text counts as 60 characters;
  // counting its bytes would give 40.
  const Case cases[] = {{std::string(90, 'x'), 30}, {std::string(44, 'x'), 15},
                        {std::string(45, 'x'), 15}, {std::string(60, 'x'), 20}, {viet, 20}};
  for (const Case& k : cases) {
    PopUpYesNo pop;
    Command yes("Có", 1), no("Không", 2);
    int dropped = 0;
    pop.onExpired = [&] { ++dropped; };
    pop.setPopUp(k.text, &yes, &no);
    EXPECT_EQ(pop.dem, k.dem) << k.text.size();
    EXPECT_EQ(pop.H, 29);
    pop.update();  // under a second: nothing counted
    EXPECT_EQ(pop.dem, k.dem);
    // Stops one second early, to show that the pop-up is still there at 1 and is dropped only on
    // reaching 0.
    for (int s = 1; s < k.dem; ++s) {
      clock.advance(1000);
      pop.update();
    }
    EXPECT_EQ(pop.dem, 1);
    EXPECT_EQ(dropped, 0);
    clock.advance(1000);
    pop.update();
    EXPECT_EQ(pop.dem, 0);
    EXPECT_EQ(dropped, 1);
  }
}

TEST_F(KitTest, PopUpYesNoPlacementAndButtons) {
  // The shared button picture gives both commands their size, so it has to exist before setPopUp
  // is called.
  PopUpYesNo::S().imgNut = Image::createImage(30, 20);
  PopUpYesNo pop;
  Command yes("Có", 1), no("Không", 2);
  pop.setPopUp("Mời vào bang", &yes, &no);
  EXPECT_EQ(yes.img, PopUpYesNo::S().imgNut);
  EXPECT_EQ(std::make_pair(yes.w, yes.h), std::make_pair(30, 20));
  auto& c = CanvasState::S();
  c.w = 400;  // wide: top right corner
  // The position is worked out in update, not in setPopUp, so a change of canvas width takes
  // effect at the next update. At 400 the pop-up is at x = 225 with the yes button 35 to its left,
  // at 190.
  pop.update();
  EXPECT_EQ(std::make_pair(pop.X, pop.Y), std::make_pair(400 - 120 - 55, 5));
  EXPECT_EQ(std::make_pair(yes.x, yes.y), std::make_pair(pop.X - 35, 5));
  c.w = 300;  // 275 < 250 fails: lower, nearer the edge
  pop.update();
  // On the narrower canvas the pop-up stays 120 wide but keeps only 5 from the right edge, which
  // gives x = 175.
  EXPECT_EQ(std::make_pair(pop.X, pop.Y), std::make_pair(300 - 120 - 5, 45));
}

// ---------- ClanMessage ----------

std::shared_ptr<ClanMessage> msg(int id, int type = 0, int recieve = 0, int maxCap = 0) {
  // Type 1 is a request for beans, with recieve out of maxCap given so far; type 0 is a chat line.
  auto m = std::make_shared<ClanMessage>();
  m->id = id;
  m->type = type;
  m->recieve = recieve;
  m->maxCap = maxCap;
  return m;
}

std::vector<int> ids() {
  std::vector<int> out;
  for (auto& m : ClanMessage::S().vMessage) out.push_back(m->id);
  return out;
}

TEST_F(KitTest, ClanMessageAddMovesReplacesAndPrunes) {
  auto& v = ClanMessage::S().vMessage;
  // With -1 a new message goes to the end of the list, with 0 to the front. The last argument
  // moves a message whose id is already known to the top.
  for (int id : {1, 2, 3}) ClanMessage::addMessage(msg(id), -1, false);
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3}));
  ClanMessage::addMessage(msg(0), 0, false);  // new, not appended: front
  EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2, 3}));
  auto repl = msg(2);
  ClanMessage::addMessage(repl, -1, false);  // known id stays in place
  EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2, 3}));
  // The ids alone would look the same if the new message had been ignored, so the object itself is
  // compared.
  EXPECT_EQ(v[2], repl);
  ClanMessage::addMessage(msg(3), -1, true);  // known id, upToTop
  EXPECT_EQ(ids(), (std::vector<int>{3, 0, 1, 2}));

  // Completed bean requests met on the way are removed; open ones and chats stay.
  v.clear();
  // Rows 10 and 14 are full, at 5 of 5 and 3 of 3, and must go. Row 11 has 2 of 5, row 12 is a
  // chat line in spite of its 4 of 4, and row 13 has a capacity of 0, which does not count as
  // full.
  v = {msg(10, 1, 5, 5), msg(11, 1, 2, 5), msg(12, 0, 4, 4), msg(13, 1, 0, 0), msg(14, 1, 3, 3)};
  ClanMessage::addMessage(msg(99), -1, false);
  EXPECT_EQ(ids(), (std::vector<int>{11, 12, 13, 99}));

  // Never more than 20 rows; the oldest (last) goes.
  v.clear();
  // Each message goes to the front, so the newest is first. After 25 of them the list holds ids 24
  // down to 5, and 0 to 4 have been cut from the end.
  for (int id = 0; id < 25; ++id) ClanMessage::addMessage(msg(id), 0, false);
  EXPECT_EQ(v.size(), 20u);
  EXPECT_EQ(v.front()->id, 24);
  EXPECT_EQ(v.back()->id, 5);
  for (int id = 100; id < 103; ++id) ClanMessage::addMessage(msg(id), -1, false);
  EXPECT_EQ(v.size(), 20u);
  // Appended rows are the oldest: on a full list they are the ones cut again.
  EXPECT_EQ(v.back()->id, 5);
  EXPECT_EQ(v.front()->id, 24);
}

TEST_F(KitTest, ClanMessageTimeAgo) {
  plat::ManualClock clock;
  ClanMessage m;
  m.update();  // no time: unchanged
  EXPECT_EQ(m.timeAgo, 0);
  // The message time is in seconds and the clock in milliseconds, hence the division.
  m.time = clock.now() / 1000 - 90;
  m.update();
  EXPECT_EQ(m.timeAgo, 90);
}

// ---------- AdminPopup ----------

void putInt(std::vector<uint8_t>& b, int32_t v) {
  // Writes the highest byte first, so 1234 becomes 00 00 04 D2. The value is made unsigned before
  // the shift, which keeps negative numbers such as -1 well defined.
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> s));
}
// A two-byte length, high byte first, and then the text. The length counts UTF-8 bytes, not
// characters.
void putUtf(std::vector<uint8_t>& b, const std::string& s) {
  b.push_back(static_cast<uint8_t>(s.size() >> 8));
  b.push_back(static_cast<uint8_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}

TEST_F(KitTest, AdminPopupReadsFieldsAndSurvivesShortAndGarbagePayloads) {
  // The fields are appended in the order the pop-up reads them; the cut positions tested below
  // depend on that order.
  std::vector<uint8_t> full;
  putInt(full, 77);   // iconNPC
  putInt(full, 3);    // size
  putUtf(full, "Thông báo");
  putUtf(full, "Quản trị");
  putInt(full, 1234);  // iconID
  putInt(full, 5);     // quantity
  putInt(full, 2);     // sizeOption
  putInt(full, 9);     // optionID
  putInt(full, -1);    // param
  {
    AdminPopup p;
    plat::LogCapture log;
    p.readInfoPopup(full);
    EXPECT_TRUE(log.contains("77"));
    EXPECT_TRUE(p.isShow);
    EXPECT_EQ(p.iconNPC, 77);
    EXPECT_EQ(p.size, 3);
    EXPECT_EQ(p.text, "Thông báo");
    EXPECT_EQ(p.name, "Quản trị");
    EXPECT_EQ(p.iconID, 1234);
    EXPECT_EQ(p.quantity, 5);
    EXPECT_EQ(p.sizeOption, 2);
    EXPECT_EQ(p.optionID, 9);
    EXPECT_EQ(p.param, -1);
    EXPECT_EQ(p.scr.nItem, 3);
  }
  // Every truncation: the fields before the cut are kept, nothing is shown.
  const std::size_t afterSize = 8, afterText = afterSize + 2 + std::string("Thông báo").size();
  for (std::size_t n = 0; n < full.size(); ++n) {
    AdminPopup p;
    p.readInfoPopup(std::span<const uint8_t>(full.data(), n));
    EXPECT_FALSE(p.isShow) << n;
    // Each field is either read whole or left at its default: with three bytes of the first
    // integer the icon is still 0, not a partial number.
    EXPECT_EQ(p.iconNPC, n >= 4 ? 77 : 0) << n;
    EXPECT_EQ(p.size, n >= afterSize ? 3 : 0) << n;
    EXPECT_EQ(p.text, n >= afterText ? "Thông báo" : "") << n;
  }
  // A string length beyond the payload.
  {
    std::vector<uint8_t> bad;
    putInt(bad, 1);
    putInt(bad, 2);
    // The length reads 65535 with a single byte behind it. The text must stay empty while the size
    // read before it is kept.
    bad.push_back(0xff);
    bad.push_back(0xff);
    bad.push_back('a');
    AdminPopup p;
    p.readInfoPopup(bad);
    EXPECT_FALSE(p.isShow);
    EXPECT_EQ(p.size, 2);
    EXPECT_EQ(p.text, "");
  }
  // Random bytes never crash; a huge size stays harmless for the scroller.
  std::mt19937 rng(7);
  // Lengths run from 0 to 63 bytes, so both short and complete payloads occur. The generator has a
  // fixed seed, which makes a failing round repeatable.
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> junk(rng() % 64);
    for (auto& b : junk) b = static_cast<uint8_t>(rng());
    AdminPopup p;
    p.readInfoPopup(junk);
    EXPECT_GE(p.scr.cmyLim, 0);
  }
}

TEST_F(KitTest, AdminPopupGeometryAndPerform) {
  AdminPopup& p = AdminPopup::gI();
  p.addPopup(4, 0);
  EXPECT_EQ(p.w, 320);
  EXPECT_EQ(p.h, 120);
  // Centred across the canvas, which gives x = 40; vertically it is centred and then raised by 20,
  // which gives y = 40.
  EXPECT_EQ(p.x, 200 - 160);
  EXPECT_EQ(p.y, 120 - 60 - 20);
  EXPECT_THROW(p.perform(1, std::any{}), std::logic_error);
  p.addPopup(4, 0);
  EXPECT_TRUE(p.isShow);
  // The scroll limit is the height of all items but one, (4 - 1) * 120 = 360. A negative item
  // count must give 0 and not a negative limit.
  EXPECT_EQ(p.scr.cmyLim, 3 * 120);
  p.addPopup(-5, 0);
  EXPECT_EQ(p.scr.cmyLim, 0);
}

// ---------- drawing ----------

// One display for the whole program: pictures of each test's instance are freed after its
// fixture, and their textures must not outlive the renderer.
plat::Display* sharedDisplay() {
  static std::unique_ptr<plat::Display> d = plat::createHeadlessDisplay(800, 480);
  return d.get();
}

// Draws to a headless display and reads the pixels back. open() comes first in a test: it sets the
// zoom that solid() sizes its pictures by, and clears the frame to black, which the checks take to
// mean that nothing was drawn.
class KitDrawTest : public KitTest {
 protected:
  void SetUp() override {
    if (!plat::initBackend(true) || !sharedDisplay()) GTEST_SKIP() << "no SDL video";
    display_ = sharedDisplay();
    plat::setDisplay(display_);
  }
  // Picks the zoom and clears the frame; the logical size must fit the 800×480 display.
  void open(int zoom, int logicalW, int logicalH) {
    // A failed assertion here leaves only open(), not the test that called it.
    ASSERT_LE(logicalW * zoom, 800);
    ASSERT_LE(logicalH * zoom, 480);
    mGraphics::S().zoomLevel = zoom;
    display_->renderer().clear(0xFF000000u);
  }
  // A solid picture of logical w×h at the current zoom.
  static ImagePtr solid(int w, int h, int rgb) {
    const int z = mGraphics::S().zoomLevel;
    // The pixels are in device size: a 10 by 24 picture at zoom 2 has 20 * 48 = 960 of them.
    return Image::createRGBImage(std::vector<int>(w * z * h * z, rgb), w * z, h * z, false);
  }
  uint32_t at(const std::optional<plat::Picture>& frame, int x, int y) {
    // Coordinates are device pixels, and the alpha byte is masked off so colours compare as plain
    // RGB. A missing frame reads as 0, the same as background, so a check for 0 alone does not
    // prove that a frame was read.
    return frame ? frame->at(x, y) & 0xffffff : 0;
  }
  plat::Display* display_ = nullptr;
};

TEST_F(KitDrawTest, PaintOngMauCoversExactlyTheButtonWidth) {
  for (int zoom : {1, 2}) {
    // Between the two 10-wide ends, sizes 160 and 50 leave a whole number of middle pieces. Sizes
    // 76 and 73 leave 56 and 53, so the last middle piece does not fit and must neither leave a
    // gap nor spill over the right end.
    for (int size : {76, 160, 50, 73}) {
      open(zoom, 240, 60);
      const ImagePtr l = solid(10, 24, 0xff0000), m = solid(10, 24, 0x00ff00),
                     r = solid(10, 24, 0x0000ff);
      mGraphics g;
      const int x0 = 7, y0 = 5;
      Command::paintOngMau(l, m, r, x0, y0, size, g);
      auto frame = display_->readFrame();
      ASSERT_TRUE(frame);
      // A row through the middle of the pieces: (5 + 12) * zoom, so 17 or 34.
      const int z = zoom, row = (y0 + 12) * z;
      std::string where = "zoom " + std::to_string(zoom) + " size " + std::to_string(size);
      EXPECT_EQ(at(frame, x0 * z - 1, row), 0u) << where;
      EXPECT_EQ(at(frame, (x0 + size) * z, row), 0u) << where;
      for (int dx = 0; dx < size * z; ++dx) {
        const uint32_t px = at(frame, x0 * z + dx, row);
        // For size 50 at zoom 2 the row is 100 pixels: red for the first 20, blue from 80 on and
        // green between.
        const uint32_t want = dx < 10 * z ? 0xff0000 : dx >= (size - 10) * z ? 0x0000ff : 0x00ff00;
        ASSERT_EQ(px, want) << where << " at +" << dx;
      }
      // Full height, nothing above or below.
      EXPECT_EQ(at(frame, (x0 + size / 2) * z, y0 * z - 1), 0u) << where;
      EXPECT_NE(at(frame, (x0 + size / 2) * z, y0 * z), 0u) << where;
      EXPECT_NE(at(frame, (x0 + size / 2) * z, (y0 + 24) * z - 1), 0u) << where;
      EXPECT_EQ(at(frame, (x0 + size / 2) * z, (y0 + 24) * z), 0u) << where;
    }
  }
}

TEST_F(KitDrawTest, CommandPaintUsesPressedPiecesAndTypeWidth) {
  open(1, 240, 60);
  auto& s = Command::S();
  // All three pieces share one picture, because this test is about the total width and the choice
  // between normal and pressed, not about the joints.
  s.btn0left = s.btn0mid = s.btn0right = solid(10, 24, 0x808080);
  s.btn1left = s.btn1mid = s.btn1right = solid(10, 24, 0xffff00);
  mGraphics g;
  Command plain("", 1, 0, 0);
  plain.caption = "A";
  plain.x = 2;
  plain.y = 2;
  plain.paint(g);
  Command wide("B", 1, 0, 30);
  wide.setType();
  wide.isFocus = true;
  wide.paint(g);
  auto frame = display_->readFrame();
  // The button starts at x = 2, so its last column is 77 and column 78 must be background.
  EXPECT_EQ(at(frame, 2 + 75, 4), 0x808080u);   // soft key: 76 wide
  EXPECT_EQ(at(frame, 2 + 76, 4), 0u);
  EXPECT_EQ(at(frame, 159, 32), 0xffff00u);     // wide, pressed: 160 wide
  EXPECT_EQ(at(frame, 160, 32), 0u);
}

// Writes a frame picture into a temporary asset folder.
class KitFrameTest : public KitDrawTest {
 protected:
  // A skip in the base SetUp returns only from that function, so it has to be asked for here
  // before going on.
  void SetUp() override {
    KitDrawTest::SetUp();
    if (IsSkipped()) return;
    dir_ = std::filesystem::temp_directory_path() / ("kit_assets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "x1/mainImage");
    // A frame picture of nine 8 by 8 tiles, with the middle one in another colour, so that the
    // checks can tell border from fill.
    plat::Picture surf = plat::Picture::blank(24, 24);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x)
        surf.row(y)[x] = x >= 8 && x < 16 && y >= 8 && y < 16 ? 0xffeeddaau : 0xff201000u;
    ASSERT_TRUE(plat::savePng(surf, dir_ / "x1/mainImage/dialogframe.png"));
    // Remembered only once the picture has been written. If SetUp stopped earlier this stays
    // empty, which tells TearDown that the asset folder was not changed.
    oldAssets_ = plat::assetDir();
    plat::setAssetDir(dir_);
  }
  void TearDown() override {
    if (!oldAssets_.empty()) plat::setAssetDir(oldAssets_);
    // Taking an error code keeps the removal from throwing when the folder was never made.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_, oldAssets_;
};

TEST_F(KitFrameTest, MsgDlgPaintsItsFrameUnlessLoginContinues) {
  open(1, 400, 240);
  mGraphics g;
  auto& c = CanvasState::S();
  MsgDlg dlg;
  dlg.setInfo("Máy chủ tắt", nullptr, nullptr, nullptr);
  // With this flag set, paint must leave the frame out, so a point where the dialog would be stays
  // black. It is checked first, while the display is still clear.
  MsgDlg::S().isContinueToLogin = true;
  dlg.paint(g);
  auto frame = display_->readFrame();
  EXPECT_EQ(at(frame, 200, c.h - 38 - 40), 0u);
  MsgDlg::S().isContinueToLogin = false;
  dlg.paint(g);
  frame = display_->readFrame();
  // The dialog ends 38 above the bottom of the canvas. With a height of 80 its top is 240 - 80 -
  // 38 = 122, and the side margins of 80 make it cover x from 80 to 319. The checks take the
  // pixels just inside and just outside those edges.
  const int top = c.h - dlg.h - 38;
  EXPECT_EQ(at(frame, dlg.padLeft + 2, top + 2), 0x201000u);                // border
  EXPECT_EQ(at(frame, dlg.padLeft + 30, top + 30), 0xeeddaau);              // centre fill
  EXPECT_EQ(at(frame, c.w - dlg.padLeft - 1, top + dlg.h - 1), 0x201000u);  // far corner
  EXPECT_EQ(at(frame, c.w - dlg.padLeft, top + 30), 0u);                    // just outside
  EXPECT_EQ(at(frame, dlg.padLeft - 1, top + 30), 0u);
  EXPECT_EQ(at(frame, 200, top - 1), 0u);
}

// Wrapping needs the generated glyph sheets.
TEST_F(KitDrawTest, DialogHeightByLineCount) {
  const std::filesystem::path assets = RS_BINARY_DIR "/assets";
  if (!std::filesystem::exists(assets / "myfont")) GTEST_SKIP() << "generated assets absent";
  open(1, 400, 240);
  // The folder must be set before the fonts are initialised, since their glyph sheets are found
  // through it.
  plat::setAssetDir(assets);
  mFont::init();
  ASSERT_NE(mFont::S().tahoma_8b, nullptr);
  const int lh = mFont::S().tahoma_8b->getHeight();
  ASSERT_GT(lh, 0);
  MsgDlg dlg;
  for (int want : {1, 4, 5, 7}) {
    std::string text = "chữ";
    // Adds one word at a time until the text wraps to the wanted number of lines. One short word
    // adds at most one line, so no count is jumped over. The guard ends the loop if the text never
    // wraps.
    for (int guard = 0; guard < 500; ++guard) {
      dlg.setInfo(text);
      if (static_cast<int>(dlg.info.size()) >= want) break;
      text += " chữ";
    }
    ASSERT_EQ(static_cast<int>(dlg.info.size()), want);
    // Up to four lines share a fixed height of 80; from five on the dialog grows to the lines'
    // height plus 20.
    EXPECT_EQ(dlg.h, want > 4 ? want * lh + 20 : 80) << want << " lines";
  }
}

}  // namespace
}  // namespace rs
