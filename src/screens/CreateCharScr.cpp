/*
 * Lets the player enter a name and pick a race and hair style, with a live figure in front of the
 * race's home map. `selected` names the active row (0 name, 1 race, 2 hair) and drives the text
 * field's focus, the right soft key and the highlights. updateKey() turns keys and touches into
 * row changes and steps through the looks, and perform() checks the name before sending it with
 * the chosen look. The painted shapes, the touch boxes and laidOut() all derive from the
 * coordinates that layout() sets.
 */
#include "screens/CreateCharScr.h"

#include <algorithm>
#include <array>
#include <random>

#include "net/ISession.h"
#include "requests/Service.h"
#include "screens/ChooseCharScr.h"
#include "screens/LoginScr.h"
#include "content/TravelTables.h"
#include "world/Char.h"
#include "world/MapTemplate.h"
#include "ui/MsgDlg.h"
#include "ui/Paint.h"
#include "wire/Rules.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"
#include "net/Sessions.h"
#include "screens/ScreenSlot.h"
#include "ui/Scenery.h"
#include "base/mSystem.h"

namespace rs {


namespace {
constexpr int kKeyUp = 21, kKeyDown = 22, kKeyLeft = 23, kKeyRight = 24, kKeyNext = 16;

bool inBox(const std::array<int, 4>& b) { return CanvasState::isPointerHoldIn(b[0], b[1], b[2], b[3]); }

// Brings any index into 0 to n - 1, negatives included, where a plain % would keep the sign:
// wrap(-1, 3) is (-1 + 3) % 3 = 2. n must be positive.
int wrap(int v, int n) { return ((v % n) + n) % n; }

// The race and hair-style texts may be missing before the texts load; never index past them.
std::string textAt(const std::vector<std::string>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : std::string();
}

// The generator lives in the shared statics, so its sequence continues when the screen is created
// again.
std::minstd_rand& rng() { return CreateCharScr::S().rng; }
}  // namespace

CreateCharScr& CreateCharScr::gI() { return ScreenSlot<CreateCharScr>::of(); }

CreateCharScr::CreateCharScr() {
  // Ties the field to this screen through its mScreen base.
  tAddName.setShownWith(static_cast<const mScreen*>(this));
  // Must run before the field is placed, since its x and y come from xPopup and yPopup.
  layout();
  auto& c = CanvasState::S();
  const auto& r = mResources::S();
  tAddName.width = c.w < 200 ? 60 : 160;
  tAddName.height = mScreen::S().ITEM_HEIGHT + 2;
  tAddName.x = xPopup;
  tAddName.y = yPopup - 30;
  tAddName.title = r.char_name;
  tAddName.hint = r.char_name;
  tAddName.setIputType(TField::INPUT_TYPE_ANY);
  if (!c.isTouch) tAddName.setFocus(true);
  cmdClear = Command(r.DELETE, this, kActionClear, std::any{});
  tAddName.cmdClear = &cmdClear;
  yBegin = tAddName.y;
  // The races' home maps of this screen stand behind the box: their grids unless graphics
  // are low, their decorations always.
  for (int k = 0; k < MapTemplate::kSlots; ++k) {
    const int map = content::travel::creationMap(k);
    // Loads the maps of all slots up front, so that changing race in paint() only picks another
    // slot.
    if (!c.lowGraphic) MapTemplate::loadMapFromResource(k, map, content::travel::creationTileSet(k));
    MapTemplate::loadMapTableFromResource(k, map);
  }
  mFontGender = mFont::S().tahoma_7b_dark;
  cmdCreate = Command(r.NEWCHAR, this, kActionCreate, std::any{});
  cmdBack = Command(r.BACK, this, kActionClose, std::any{});
  center = &cmdCreate;
  left = &cmdBack;
}

CreateCharScr::~CreateCharScr() = default;

// Centres a 160 × 160 area. For a 240 × 320 screen that gives xPopup 40, yPopup 80 and cy 150. On
// narrow screens cy gains the 15 that dy loses, so the feet at cy + dy stay at yPopup + 115 while
// the hair arrows, placed from cy, move down.
void CreateCharScr::layout() {
  const auto& c = CanvasState::S();
  xPopup = (c.w - 160) / 2;
  yPopup = (c.h - 160) / 2;
  cx = c.w / 2;
  cy = yPopup + 70;
  dy = 45;
  if (c.w <= 200) {
    cy += 15;
    dy -= 15;
  }
}

void CreateCharScr::switchToMe() {
  MsgDlg::S().isContinueToLogin = false;
  MsgDlg::S().isContinueToLogin = false;
  Dialogs::endDlg();
  Scenery::gI().loadBG(1);
  mScreen::switchToMe();
  // Each visit starts from a random look. Both draws stay below kRaces and kHairs, so they are
  // valid indexes for the part tables.
  indexGender = static_cast<int>(rng()() % kRaces);
  indexHair = static_cast<int>(rng()() % kHairs);
  Char::isLoadingMap() = false;
  // The front screen's failed-connection count resets here once it keeps one.
}

void CreateCharScr::keyPress(int keyCode) {
  // Keys reach the name only while its row is focused; arrows on the other rows pick the look.
  if (selected == 0) tAddName.keyPressed(keyCode);
}

void CreateCharScr::update() {
  // Counts 0 to 30 and starts again. Within each run of 15, values 0 to 4 show frame 0 and 5 to 14
  // show frame 1.
  cp1 = cp1 + 1 >= 31 ? 0 : cp1 + 1;
  cf = cp1 % 15 > 4 ? 1 : 0;
  tAddName.update();
  // Focus follows `selected`, never the other way round; calling setFocus() only on a difference
  // avoids repeating it every step.
  if (tAddName.isFocused() != (selected == 0)) tAddName.setFocus(selected == 0);
}

void CreateCharScr::stepRace(int d) {
  // The count is at least 1, so wrap() never divides by zero while the texts are missing. Capping
  // it at kRaces keeps the index inside the part tables even if the text list is longer.
  const int n = std::max(1, static_cast<int>(mResources::S().MENUGENDER.size()));
  indexGender = wrap(indexGender + d, std::min(n, kRaces));
}

void CreateCharScr::stepHair(int d) { indexHair = wrap(indexHair + d, kHairs); }

// Moves between rows first and then applies left or right to the row now selected. Touch is read
// afterwards, on release, so dragging across the box changes nothing. The base class comes last
// because its soft keys may open a dialog or leave the screen.
void CreateCharScr::updateKey() {
  auto& c = CanvasState::S();
  const auto& F = mFont::S();
  // An open dialog (a refusal, the wait) takes the input.
  if (!c.currentDialog) {
    // Rows wrap: up from the name goes to hair, and down from hair goes to the name.
    if (c.keyPressed[kKeyUp]) selected = selected == 0 ? 2 : selected - 1;
    if (c.keyPressed[kKeyDown] || c.keyPressed[kKeyNext]) selected = selected == 2 ? 0 : selected + 1;
    const bool leftKey = c.keyPressed[kKeyLeft], rightKey = c.keyPressed[kKeyRight];
    switch (selected) {
      case 0:
        // The right soft key offers to clear the text only on the name row of devices without
        // touch; the other rows remove it.
        if (!c.isTouch) right = &cmdClear;
        tAddName.update();
        break;
      case 1:
        if (leftKey) stepRace(-1);
        if (rightKey) stepRace(1);
        right = nullptr;
        mFontGender = F.tahoma_7b_blue;
        break;
      default:
        if (leftKey) stepHair(-1);
        if (rightKey) stepHair(1);
        right = nullptr;
        mFontGender = F.tahoma_7b_dark;
        break;
    }
    // The first box hit wins, so a race name wide enough to reach an arrow takes the touch there.
    if (c.isPointerJustRelease) {
      if (CanvasState::isPointerHoldIn(tAddName.x, tAddName.y, tAddName.width, tAddName.height)) {
        selected = 0;
        mFontGender = F.tahoma_7b_dark;
      } else if (inBox(raceNameBox())) {
        selected = 1;
        mFontGender = F.tahoma_7b_blue;
      } else if (inBox(previewBox())) {
        selected = 2;
        mFontGender = F.tahoma_7b_dark;
      } else if (inBox(raceArrowBox(false))) {
        // The race font is left alone here; the row switch above turns it blue on the next call.
        selected = 1;
        stepRace(-1);
      } else if (inBox(raceArrowBox(true))) {
        selected = 1;
        stepRace(1);
      } else if (inBox(hairArrowBox(false))) {
        selected = 2;
        stepHair(-1);
      } else if (inBox(hairArrowBox(true))) {
        selected = 2;
        stepHair(1);
      }
    }
    // The device keyboard, when it is up, owns the soft keys.
    mScreen::updateKey();
  }
  // Runs even with a dialog open, so keys pressed meanwhile are dropped and do not act on the rows
  // once it closes.
  CanvasState::clearKeyHold();
  CanvasState::clearKeyPressed();
}

// Measured from the current race's text, so the touch area changes width with the race. Without a
// font a 10 × 10 box remains.
std::array<int, 4> CreateCharScr::raceNameBox() const {
  const mFont* f = mFont::S().tahoma_7b_dark;
  const int tw = f ? f->getWidth(raceName()) : 0;
  const int fh = f ? f->getHeight() : 0;
  return {(CanvasState::S().w - tw) / 2 - 10, yPopup + 20, tw + 10, fh + 10};
}
std::array<int, 4> CreateCharScr::previewBox() const { return {xPopup + 40, yPopup + 80, 80, 80}; }
// Larger than the arrow it serves: the left one is painted over x 14 to 26 from xPopup, while
// touches count from 10 to 32.
std::array<int, 4> CreateCharScr::raceArrowBox(bool rightSide) const {
  return {xPopup + (rightSide ? 130 : 10), yPopup + 25, 23, 26};
}
// Measured from cy, not yPopup, so it follows the hair arrows when layout() shifts them on narrow
// screens.
std::array<int, 4> CreateCharScr::hairArrowBox(bool rightSide) const {
  return {xPopup + (rightSide ? 130 : 10), cy + 20, 23, 26};
}

std::string CreateCharScr::raceName() const {
  return textAt(mResources::S().MENUGENDER, indexGender);
}

// The table is indexed by race, then by hair style. Each index is checked on its own, and a
// missing entry gives an empty text.
std::string CreateCharScr::hairName() const {
  const auto& table = mResources::S().hairStyleName;
  if (indexGender < 0 || indexGender >= static_cast<int>(table.size())) return {};
  return textAt(table[static_cast<size_t>(indexGender)], indexHair);
}

// Closes the main session as well as the screen, so the front screen has to connect anew. Without
// a front screen the session, dialog and flag are still reset, but no switch happens.
void CreateCharScr::closeToFront() {
  auto& c = CanvasState::S();
  Sessions::main().close();
  Dialogs::endDlg();
  S().isCreateChar = false;
  if (c.serverScreen) c.serverScreen->switchToMe();
}

void CreateCharScr::perform(int idAction, const std::any&) {
  const auto& r = mResources::S();
  switch (idAction) {
    case kActionCreate: {
      const std::string& name = tAddName.getText();
      // Length in letters: a Vietnamese letter takes up to three bytes.
      const rules::Verdict v = rules::characterNameLength(name);
      if (v == rules::Verdict::Empty) {
        Dialogs::startOKDlg(r.char_name_blank);
      } else if (v == rules::Verdict::NameShort) {
        Dialogs::startOKDlg(r.char_name_short);
      } else if (v == rules::Verdict::NameLong) {
        Dialogs::startOKDlg(r.char_name_long);
      } else {
        Dialogs::startWaitDlg(r.PLEASEWAIT);
        // Wrapped again right before indexing, so the table lookup stays in range whatever the
        // fields hold. The server gets the id from hairIDOld, while paint() draws with hairID; the
        // two tables must keep the same race and hair order.
        const int race = wrap(indexGender, kRaces), hair = wrap(indexHair, kHairs);
        Service::gI().createChar(name, race,
                                 hairIDOld[static_cast<size_t>(race)][static_cast<size_t>(hair)]);
      }
      break;
    }
    case kActionClose:
      // With isLogin2 set, leaving needs a confirmation first. The two commands are members
      // because the dialog receives their addresses.
      if (LoginScr::S().isLogin2) {
        cmdYes = Command(r.YES, this, kActionYes, std::any{});
        cmdNo = Command(r.NO, this, kActionNo, std::any{});
        Dialogs::startYesNoDlg(r.note, &cmdYes, &cmdNo);
      } else {
        mSystem::S().isBackWindowsPhone = false;
        closeToFront();
      }
      break;
    case kActionYes:
      closeToFront();
      break;
    case kActionNo:
      Dialogs::endDlg();
      break;
    case kActionClear:
      tAddName.clear();
      break;
    default:
      break;
  }
}

// Mirrors the positions in paint() and must change with them. Unlike paint(), it lists the box and
// its contents even while a dialog is open.
Layout CreateCharScr::laidOut() const {
  const auto& c = CanvasState::S();
  const auto& F = mFont::S();
  Layout out;
  const std::string box = "creation box";
  out.push_back({box, xPopup - 20, yPopup - 60, 200, 220, {}});
  layout::addField(out, "name", tAddName, box);
  layout::addText(out, "race", mFontGender ? mFontGender : F.tahoma_7b_dark, raceName(), c.w / 2, yPopup + 30,
                  mFont::CENTER, box);
  // The arrows are 13 × 16, centred where they are painted.
  const auto arrow = [&](const char* what, int x, int y) { out.push_back({what, x - 6, y - 8, 13, 16, box}); };
  arrow("race left", xPopup + 20, yPopup + 35);
  arrow("race right", xPopup + 140, yPopup + 35);
  arrow("hair left", xPopup + 20, cy + 30);
  arrow("hair right", xPopup + 140, cy + 30);
  out.push_back(charFigureBox("preview", cx, cy + dy, box));
  layout::addText(out, "hair", selected == 2 ? F.tahoma_7b_blue : F.tahoma_7b_dark, hairName(), c.w / 2, cy + dy + 8,
                  mFont::CENTER, box);
  layout::addSoftKeys(out, *this);
  return out;
}

// x and y are the centre. Columns shrink by two pixels each, from 16 down to 4, and the direction
// only mirrors the column order.
void CreateCharScr::paintArrow(mGraphics& g, int x, int y, bool rightSide) {
  // A 13 × 16 solid triangle, one column at a time.
  g.setColor(0x6a3a10);
  for (int i = 0; i < 7; ++i) {
    const int col = rightSide ? x - 6 + i : x + 6 - i;
    g.fillRect(col, y - 8 + i, 1, 16 - 2 * i);
  }
  // The lighter fill is a smaller triangle inside the first, leaving two pixels of the dark colour
  // above and below in each of its columns.
  g.setColor(0xf0b030);
  for (int i = 1; i < 5; ++i) {
    const int col = rightSide ? x - 5 + i : x + 5 - i;
    g.fillRect(col, y - 5 + i, 1, 10 - 2 * i);
  }
}

// Paints from back to front: scenery, home map, box, then soft keys. An open dialog hides the box
// but leaves the background.
void CreateCharScr::paint(mGraphics& g) {
  auto& c = CanvasState::S();
  Scenery::gI().paintBGGameScr(g);
  // The selected race's home map: its ground low on the screen, below the box.
  MapTemplate::paint(g, wrap(indexGender, kRaces), std::max(c.h - 96, yPopup + 170), !c.lowGraphic);
  if (!c.currentDialog) {
    const auto& F = mFont::S();
    PopUp::paintPopUp(g, xPopup - 20, yPopup - 60, 200, 220, 0xffffff, true);
    const mFont* raceFont = mFontGender ? mFontGender : F.tahoma_7b_dark;
    if (raceFont) raceFont->drawString(g, raceName(), c.w / 2, yPopup + 30, mFont::CENTER);
    paintArrow(g, xPopup + 20, yPopup + 35, false);
    paintArrow(g, xPopup + 140, yPopup + 35, true);
    if (selected == 2) {
      const auto b = previewBox();
      g.setColor(0xf0a000);
      // Raised by 6 and shortened by 14 against the touch box, so the outline spans yPopup + 74 to
      // + 140 around the figure and the start of the hair name.
      g.drawRect(b[0], b[1] - 6, b[2], b[3] - 14);
    }
    // Indexes are wrapped before use because the part tables have no bounds check, unlike the name
    // lookups through textAt().
    const size_t race = static_cast<size_t>(wrap(indexGender, kRaces));
    const size_t hair = static_cast<size_t>(wrap(indexHair, kHairs));
    paintCharFigure(g, cx, cy + dy, hairID[race][hair], defaultBody[race], defaultLeg[race], cf);
    paintArrow(g, xPopup + 20, cy + 30, false);
    paintArrow(g, xPopup + 140, cy + 30, true);
    const mFont* hairFont = selected == 2 ? F.tahoma_7b_blue : F.tahoma_7b_dark;
    if (hairFont) hairFont->drawString(g, hairName(), c.w / 2, cy + dy + 8, mFont::CENTER);
    tAddName.paint(g);
  }
  mScreen::paint(g);
}

}  // namespace rs
