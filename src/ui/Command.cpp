/*
 * Carries a button from hit test to action and drawing. isPointerPressInside() sets isFocus, which
 * paint() reads to pick the pressed look, and its true result reports a completed click.
 * performAction() sends the action to the command's own listener or, without one, to the play
 * screen's listener in the shared statics. Button pieces and the flare come from the same statics
 * and are skipped while unset.
 */
#include "ui/Command.h"

#include "base/ClientInstance.h"
#include "ui/mScreen.h"
#include "platform/Log.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "ui/CanvasState.h"

namespace rs {

namespace {
constexpr int kPieceW = 10;   // caps and middle tiles
constexpr int kPieceH = 24;
constexpr int kSoftKeyW = 76;  // drawn width of plain soft keys
}  // namespace

Command::Statics& Command::S() { return per<Command::Statics>(); }

// The size is copied from mScreen here, so a later change of cmdW or cmdH does not reach existing
// commands.
Command::Command() : w(mScreen::S().cmdW), h(mScreen::S().cmdH) {}

Command::Command(std::string caption_, IActionListener* listener, int action, std::any p_)
    : caption(std::move(caption_)),
      actionListener(listener),
      idAction(action),
      p(std::move(p_)),
      w(mScreen::S().cmdW),
      h(mScreen::S().cmdH) {}

Command::Command(std::string caption_, IActionListener* listener, int action, std::any p_, int x_,
                 int y_)
    : Command(std::move(caption_), listener, action, std::move(p_)) {
  x = x_;
  y = y_;
}

Command::Command(std::string caption_, int action)
    : Command(std::move(caption_), nullptr, action, std::any{}) {}

Command::Command(std::string caption_, int action, std::any p_)
    : Command(std::move(caption_), nullptr, action, std::move(p_)) {}

Command::Command(std::string caption_, int action, int x_, int y_)
    : Command(std::move(caption_), nullptr, action, std::any{}) {
  x = x_;
  y = y_;
}

void Command::performAction() {
  CanvasState::clearAllPointerEvent();
  auto& s = S();
  // The click comes before the idAction test, so a command with action 0 can still sound; one with
  // neither caption nor image stays silent.
  if (isPlaySoundButton && s.playClick &&
      ((!caption.empty() && caption != mResources::S().saying) || img))
    s.playClick();
  if (idAction < 1) return;
  if (actionListener) {
    // p is passed by reference to this command's own field, so the command must stay alive until
    // perform() returns.
    actionListener->perform(idAction, p);
  } else if (s.playScreenListener) {
    s.playScreenListener->perform(idAction, p);
  } else {
    plat::logWarn("Command '", caption, "' action ", idAction, " dropped: no play screen");
  }
}

bool Command::isPointerPressInside() {
  isFocus = false;
  if (!CanvasState::isPointerHoldIn(x, y, w, h)) return false;
  auto& c = CanvasState::S();
  // The pressed look needs the pointer down inside the box; the return value needs a release that
  // counts as a click, so holding alone does not fire.
  if (c.isPointerDown) isFocus = true;
  return c.isPointerJustRelease && c.isPointerClick;
}

void Command::perform(const std::string& str) {
  if (actionChat) actionChat(str);
}

void Command::setType() {
  type = 1;
  w = 160;
  hw = 80;
}

void Command::setTypeDelete() {
  type = 2;
  w = 50;
  hw = 28;
}

void Command::paint(mGraphics& g) {
  auto& s = S();
  auto& F = mFont::S();
  const mFont* font = isFocus ? F.tahoma_7b_green : F.tahoma_7b_dark;
  const int addY = mGraphics::S().addYWhenOpenKeyBoard;
  if (img) {
    g.drawImage(img, x, y + addY, 0);
    if (isFocus) {
      if (imgFocus) {
        g.drawImage(imgFocus, x, y + addY, 0);
      } else if (s.imageFlare) {
        if (cmdClosePanel)
          g.drawImage(s.imageFlare, x + 8, y + addY + 8, mGraphics::HCENTER | mGraphics::VCENTER);
        else
          g.drawImage(s.imageFlare, img == s.imgMenu ? x - 10 : x, y + addY, 0);
      }
    }
    if (font && !caption.empty() && caption != "menu")
      font->drawString(g, caption, x + mGraphics::getImageWidth(img) / 2,
                       y + mGraphics::getImageHeight(img) / 2 - 5, mFont::CENTER);
    return;
  }
  if (caption.empty()) return;
  // Plain soft keys draw 76 px wide whatever w says, while the hit test uses w.
  const int size = type == 1 ? 160 : type == 2 ? w : kSoftKeyW;
  if (isFocus)
    paintOngMau(s.btn1left, s.btn1mid, s.btn1right, x, y, size, g);
  else
    paintOngMau(s.btn0left, s.btn0mid, s.btn0right, x, y, size, g);
  if (font)
    font->drawString(g, caption, (type == 1 || type == 2) ? x + hw : x + kSoftKeyW / 2, y + 7,
                     mFont::CENTER);
}

void Command::paintOngMau(const ImagePtr& img0, const ImagePtr& img1, const ImagePtr& img2, int x,
                          int y, int size, mGraphics& g) {
  if (!img0 || !img1 || !img2 || size <= 0) return;
  // For size 76 the full tiles start at 10 to 50 and cover up to 60, the remainder of 6 fills 60
  // to 66, and the right cap starts at 66. For 160 the tiles reach 150 and no remainder is drawn.
  for (int i = kPieceW; i <= size - 2 * kPieceW; i += kPieceW) g.drawImage(img1, x + i, y, 0);
  const int rest = size % kPieceW;
  if (rest > 0) g.drawRegion(img1, 0, 0, rest, kPieceH, 0, x + size - rest - kPieceW, y, 0);
  g.drawImage(img0, x, y, 0);
  g.drawImage(img2, x + size - kPieceW, y, 0);
}

}  // namespace rs
