/*
 * Shows the account's characters as slots on a centred panel and passes the player's choice to the
 * service. updateChooseCharacter() must run after playerData is filled, since it builds the slot
 * positions and the two panel commands that update(), paint() and laidOut() read. The character
 * list and the position vectors can differ in length, so isSlot() guards access where a character
 * is painted, measured or sent. Touch and keys both move `focus`, and perform() acts on it. The
 * free functions here format power values and draw a standing figure; the creation screen shares
 * the figure.
 */
#include "screens/ChooseCharScr.h"

#include <algorithm>
#include <cstdlib>

#include "requests/Service.h"
#include "screens/CreateCharScr.h"
#include "screens/ServerListScreen.h"
#include "ui/MsgDlg.h"
#include "ui/Paint.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "screens/ConnectionFlow.h"
#include "screens/ScreenSlot.h"
#include "ui/Scenery.h"
#include "ui/SmallImage.h"
#include "world/Char.h"
#include "world/Templates.h"

namespace rs {

namespace {
constexpr int kPanelW = 300, kPanelH = 200;
constexpr int kSlotTop = 50, kSlotStep = 70;

// The feet of a slot's figure: the figure stands in the slot, clear of its frame.
int figureFeet(int slotY) { return slotY + 15; }

}  // namespace

// Works on the unsigned magnitude and puts the sign back last, so the dots never count the minus.
// A dot goes before each digit whose remaining count is a multiple of three: 1234567 has seven
// digits, so dots fall before indexes 1 and 4, giving "1.234.567". Zero gives "0".
std::string formatPower(int64_t value) {
  const bool negative = value < 0;
  // Digits of the magnitude, without overflowing on the smallest value.
  uint64_t m = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(m);
  std::string out;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out.push_back('.');
    out.push_back(digits[static_cast<size_t>(i)]);
  }
  return negative ? "-" + out : out;
}

// Builds a throwaway Char on each call, so nothing carries over between frames or slots. The
// shadow is painted before the body so that the body covers it.
void paintCharFigure(mGraphics& g, int x, int yFeet, int head, int body, int leg, int frame) {
  // A figure of the world standing at (x, yFeet), drawn from its parts as on the map; its
  // shadow under the feet.
  Char figure;
  figure.cgender = -1;
  figure.head = static_cast<int16_t>(head);
  figure.body = static_cast<int16_t>(body);
  figure.leg = static_cast<int16_t>(leg);
  figure.xSd = x;
  figure.ySd = yFeet;
  figure.paintShadow(g);
  figure.paintCharBody(g, x, yFeet, 1, frame);
}

// The box runs from 41 above the feet to 2 below them, which leaves room for the shadow. With feet
// at y 100 it covers rows 59 to 102.
LayoutBox charFigureBox(const std::string& what, int x, int yFeet, const std::string& inside) {
  // Arms reach 10 either side; the head (its picture or the hair) rises 40 above the feet.
  return {what, x - 10, yFeet - 41, 21, 44, inside};
}

// Registers the pointer again on every call, so CanvasState follows whichever object the slot
// holds now.
ChooseCharScr& ChooseCharScr::gI() {
  ChooseCharScr& scr = ScreenSlot<ChooseCharScr>::of();
  CanvasState::S().chooseCharScr = &scr;
  return scr;
}

// Two slot positions stand in until updateChooseCharacter() runs. The panel commands stay without
// captions until then, and update() and paint() skip them for that reason.
ChooseCharScr::ChooseCharScr() {
  layoutPanel();
  const auto& c = CanvasState::S();
  cx = {c.w / 2 - 100, c.w / 2 - 100};
  cy = {0, 0};
  cmdNewChar = Command(mResources::S().NEWCHAR, this, kActionNewChar, std::any{});
  left = &cmdNewChar;
}

// Clears the shared pointer only if it still names this object, so destroying an old screen cannot
// unregister a newer one.
ChooseCharScr::~ChooseCharScr() {
  if (CanvasState::S().chooseCharScr == this) CanvasState::S().chooseCharScr = nullptr;
}

void ChooseCharScr::layoutPanel() {
  const auto& c = CanvasState::S();
  rectPanel = {c.w / 2 - kPanelW / 2, c.h / 2 - kPanelH / 2, kPanelW, kPanelH};
}

void ChooseCharScr::prepareSelection() {
  SmallImage::init();
  SmallImage::loadBigRMS();
  // The play screen's selection backdrop: its scenery, loaded once.
  if (!Scenery::gI().isLoadBGok) Scenery::gI().loadBG(0);
}

// The three flags cleared here also feed ConnectionFlow::isLoadingOverlayUp(); one left set would
// keep the loading overlay up over this screen. They are cleared, and the pictures and scenery
// prepared, before the screen becomes current.
void ChooseCharScr::switchToMe() {
  MsgDlg::S().isContinueToLogin = false;
  ServerListScreen::S().waitToLogin = false;
  auto& c = CanvasState::S();
  c.isLoadingMap = false;
  prepareSelection();
  mScreen::switchToMe();
}

// Rebuilds the geometry from n; a negative n counts as zero. Two slots need 50 + 140 + 10 = 200,
// exactly the normal panel height, and three need 270.
void ChooseCharScr::updateChooseCharacter(int n) {
  n = std::max(0, n);
  // The screen size may have changed since construction (zoom, a resized window).
  layoutPanel();
  // More slots than the usual two stretch the panel instead of running past it.
  rectPanel[3] = std::max(kPanelH, kSlotTop + kSlotStep * n + 10);
  // Centres again with the new height. A panel taller than the screen starts at 0, so it overflows
  // at the bottom and its first slots stay visible.
  rectPanel[1] = std::max(0, CanvasState::S().h / 2 - rectPanel[3] / 2);
  cx.assign(static_cast<size_t>(n), rectPanel[0] + 20);
  cy.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) cy[static_cast<size_t>(i)] = rectPanel[1] + kSlotTop + kSlotStep * i;
  // The commands are placed from the panel's final bottom edge, so this must follow the stretch
  // above.
  const int by = rectPanel[1] + rectPanel[3] - 30;
  vc_players[1] = Command("Vào game", this, kActionEnter, std::any{},
                          rectPanel[0] + rectPanel[2] - 160, by);
  vc_players[0] = Command("Trờ ra", this, kActionBack, std::any{},
                          rectPanel[0] + rectPanel[2] - 80, by);
  // A refilled list may be shorter, so a highlight outside it returns to the first slot.
  if (focus < 0 || focus >= n) focus = 0;
  cmdNewChar.caption = mResources::S().NEWCHAR;
}

// Checks all three containers because playerData is replaced separately from the layout: a longer
// list without a new updateChooseCharacter() has characters with no position yet.
bool ChooseCharScr::isSlot(int i) const {
  return i >= 0 && i < static_cast<int>(S().playerData.size()) && i < static_cast<int>(cx.size()) &&
         i < static_cast<int>(cy.size());
}

void ChooseCharScr::update() {
  auto& c = CanvasState::S();
  // Ticks 0 to 2 of every ten show frame 0 and ticks 3 to 9 show frame 1. All slots share the
  // frame, so the figures breathe together.
  cf = c.gameTick % 10 > 2 ? 1 : 0;
  for (Command& cmd : vc_players) {
    if (cmd.caption.empty()) continue;
    if (cmd.isPointerPressInside()) {
      cmd.performAction();
      return;  // the action may have left this screen
    }
  }
  const int n = static_cast<int>(std::min(cx.size(), cy.size()));
  for (int i = 0; i < n; ++i) {
    // Highlights while the pointer is down, without waiting for the release; entering still takes
    // the command or the fire key.
    if (c.isPointerDown && CanvasState::isPointerHoldIn(offsetX + cx[static_cast<size_t>(i)],
                                                       offsetY + cy[static_cast<size_t>(i)],
                                                       rectPanel[2], kSlotH)) {
      focus = i;
      break;
    }
  }
}

void ChooseCharScr::updateKey() {
  // Keyboard choice: up and down move the highlight, fire enters with it.
  auto& c = CanvasState::S();
  const int n = static_cast<int>(S().playerData.size());
  // With no characters the keys stay untouched for the base class, and the wrap below never yields
  // -1.
  if (n > 0) {
    if (c.keyPressed[21]) {
      c.keyPressed[21] = false;
      // Wraps at both ends: with three characters, up from 0 goes to 2 and down from 2 goes to 0.
      focus = focus <= 0 ? n - 1 : focus - 1;
    } else if (c.keyPressed[22]) {
      c.keyPressed[22] = false;
      focus = focus >= n - 1 ? 0 : focus + 1;
    } else if (c.keyPressed[15]) {
      // Both entries are cleared before acting, so the same press cannot trigger anything again on
      // the screen that follows.
      c.keyPressed[15] = c.keyPressed[25] = false;
      perform(kActionEnter, {});
      return;
    }
  }
  mScreen::updateKey();
}

void ChooseCharScr::perform(int idAction, const std::any&) {
  auto& c = CanvasState::S();
  switch (idAction) {
    case kActionEnter:
      // The highlight may name no character (an empty list, or one shortened since).
      if (!isSlot(focus)) return;
      Dialogs::startWaitDlg();
      // Sends the character's own playerID, not its slot index. The wait dialog is already up by
      // then.
      Service::gI().finishUpdate(S().playerData[static_cast<size_t>(focus)].playerID);
      break;
    case kActionBack:
      ConnectionFlow::doResetToLoginScr(c.serverScreen);
      break;
    case kActionNewChar:
      // Set before the screen is fetched and shown; CreateCharScr::closeToFront() clears it again.
      CreateCharScr::S().isCreateChar = true;
      CreateCharScr::gI().switchToMe();
      break;
    default:
      break;
  }
}

// Reports the rectangles that paint() draws without drawing them. The offsets are repeated in both
// methods, so a change to one must be made in the other.
Layout ChooseCharScr::laidOut() const {
  const auto& F = mFont::S();
  Layout out;
  const std::string panel = "panel";
  out.push_back({panel, rectPanel[0] - 10, rectPanel[1], rectPanel[2] + 20, rectPanel[3], {}});
  for (size_t i = 0; i < vc_players.size(); ++i) layout::add(out, "command " + std::to_string(i), vc_players[i], panel);
  const auto& list = S().playerData;
  for (int i = 0; i < static_cast<int>(list.size()) && isSlot(i); ++i) {
    const int x = cx[static_cast<size_t>(i)], y = cy[static_cast<size_t>(i)];
    const std::string slot = "slot " + std::to_string(i);
    out.push_back({slot, x - 20, offsetY + y, rectPanel[2], kSlotH, panel});
    out.push_back(charFigureBox(slot + " figure", x + 10, figureFeet(y), slot));
    const mFont* font = i == focus ? F.tahoma_7b_yellow : F.tahoma_7b_dark;
    const int tx = x + rectPanel[2] - 33, ty = y + offsetY + 12;
    const PlayerData& p = list[static_cast<size_t>(i)];
    layout::addText(out, slot + " name", font, p.name, tx, ty, mFont::RIGHT, slot);
    // The power line sits one font height below the name, so it can only be placed once the font
    // is loaded.
    if (font)
      layout::addText(out, slot + " power", font, mResources::S().power_point + " " + formatPower(p.ppoint), tx,
                      ty + font->getHeight(), mFont::RIGHT, slot);
  }
  layout::addSoftKeys(out, *this);
  return out;
}

void ChooseCharScr::paint(mGraphics& g) {
  Scenery::gI().paintBGGameScr(g);
  PopUp::paintPopUp(g, rectPanel[0] - 10, rectPanel[1], rectPanel[2] + 20, rectPanel[3], 0xffffff,
                    true);
  const auto& F = mFont::S();
  for (Command& cmd : vc_players)
    if (!cmd.caption.empty()) cmd.paint(g);
  const auto& list = S().playerData;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    // Positions are filled from index 0 upwards, so the first index without one ends the list.
    if (!isSlot(i)) break;
    const PlayerData& p = list[static_cast<size_t>(i)];
    const int x = cx[static_cast<size_t>(i)], y = cy[static_cast<size_t>(i)];
    const bool on = i == focus;
    // The frame starts 35 above y and is 60 high, so it ends at y + 25; the feet at y + 15 stand
    // 10 above its lower edge.
    PopUp::paintPopUp(g, x - 20, offsetY + y, rectPanel[2], kSlotH, on ? 0x6a4424 : 0xffffff, false);
    // Yellow names need the dark fill of the highlighted slot to read.
    paintCharFigure(g, x + 10, figureFeet(y), p.head, p.body, p.leg, cf);
    const mFont* font = on ? F.tahoma_7b_yellow : F.tahoma_7b_dark;
    // Without a font only the texts are skipped; the frame and figure are already painted.
    if (!font) continue;
    const int tx = x + rectPanel[2] - 33;  // clear of the slot frame
    const int ty = y + offsetY + 12;
    font->drawString(g, p.name, tx, ty, mFont::RIGHT);
    font->drawString(g, mResources::S().power_point + " " + formatPower(p.ppoint), tx,
                     ty + font->getHeight(), mFont::RIGHT);
  }
  mScreen::paint(g);
}

}  // namespace rs
