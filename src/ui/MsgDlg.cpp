/*
 * Shows a wrapped message above the bottom of the canvas, optionally with a spinner and up to
 * three commands. The setInfo calls wrap the text and set the box height that paint uses. The time
 * field holds the deadline that update checks, and it is cleared by setInfo and show, so a
 * deadline must be set after them.
 */
#include "ui/MsgDlg.h"


#include "base/ClientInstance.h"
#include "ui/mScreen.h"
#include "platform/Clock.h"
#include "ui/Paint.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "ui/CanvasState.h"
#include "ui/Dialogs.h"

namespace rs {

namespace {
constexpr int64_t kPleaseWaitMs = 5000;
constexpr int kMinHeight = 80;  // room for four lines
constexpr int kSpinnerFrames = 8, kSpinnerSize = 16;
}  // namespace



MsgDlg::MsgDlg() { padLeft = padLeftFor(CanvasState::S().w); }

int MsgDlg::padLeftFor(int canvasW) {
  if (canvasW <= 176) return 10;
  if (canvasW > 320) return 80;
  return 35;
}

int MsgDlg::lineHeight() {
  const mFont* f = mFont::S().tahoma_8b;
  return f ? f->getHeight() : mScreen::S().ITEM_HEIGHT - 8;
}

// Wraps to the width inside the side margins less 20 px: a 320 px canvas has margins of 35, which
// leaves 230 px. Without a font the text stays on one line.
void MsgDlg::wrap(const std::string& s) {
  text = s;
  padLeft = padLeftFor(CanvasState::S().w);
  const mFont* f = mFont::S().tahoma_8b;
  if (f)
    info = f->splitFontArray(s, CanvasState::S().w - 2 * padLeft - 20);
  else
    info = {s};
  const int n = static_cast<int>(info.size());
  // Up to four lines share the minimum height; five lines of 14 px give 5 * 14 + 20 = 90.
  h = n > 4 ? n * lineHeight() + 20 : kMinHeight;
}

// Keeps the command pointers as given, so they must outlive their use here. On touch screens it
// also overwrites their positions; elsewhere they keep their own.
void MsgDlg::setInfo(const std::string& s, Command* l, Command* c, Command* r) {
  wrap(s);
  left = l;
  center = c;
  right = r;
  auto& cv = CanvasState::S();
  if (cv.isTouch) {
    const int by = cv.h - 50;
    if (left) {
      left->x = cv.w / 2 - 73;
      left->y = by;
    }
    if (right) {
      right->x = cv.w / 2 + 5;
      right->y = by;
    }
    if (center) {
      center->x = cv.w / 2 - 35;
      center->y = by;
    }
  }
  isWait = false;
  time = -1;
}

// A new text also ends a pending self-close: the deadline belonged to the old text.
void MsgDlg::setInfo(const std::string& s) {
  wrap(s);
  time = -1;
}

void MsgDlg::show() {
  Dialog::show();
  time = -1;
}

void MsgDlg::pleasewait() {
  setInfo(mResources::S().PLEASEWAIT, nullptr, nullptr, nullptr);
  Dialog::show();
  // Comes last because setInfo has just cleared the deadline.
  time = plat::nowMillis() + kPleaseWaitMs;
}

void MsgDlg::update() {
  Dialog::update();
  if (time != -1 && plat::nowMillis() > time) {
    // Cleared before closing, so the deadline fires only once.
    time = -1;
    Dialogs::endDlg();
  }
}

void MsgDlg::paint(mGraphics& g) {
  if (S().isContinueToLogin) return;
  auto& cv = CanvasState::S();
  g.translate(-g.getTranslateX(), -g.getTranslateY());
  g.setClip(0, 0, cv.w, cv.h);
  const int boxY = cv.h - h - 38;
  Paint::paintPopUp(g, padLeft, boxY, cv.w - 2 * padLeft, h);
  const int lh = lineHeight();
  const int n = static_cast<int>(info.size());
  // Centres the text block, then lifts it by 2 px: two 12 px lines in an 80 px box start at 26.
  int ly = boxY + (h - n * lh) / 2 - 2;
  if (isWait) {
    ly += 8;  // 6 px lower than the centred block
    if (cv.imgShuriken) {
      // The frames are stacked vertically and change every 100 ms, so a full turn takes 800 ms.
      const int frame = static_cast<int>((plat::nowMillis() / 100) % kSpinnerFrames);
      g.drawRegion(cv.imgShuriken, 0, frame * kSpinnerSize, kSpinnerSize, kSpinnerSize, 0, cv.hw,
                   ly - 6 - kSpinnerSize, mGraphics::HCENTER | mGraphics::TOP);
    }
  }
  if (const mFont* f = mFont::S().tahoma_7b_dark)
    for (int i = 0; i < n; ++i) f->drawString(g, info[i], cv.hw, ly + i * lh, mFont::CENTER);
  Dialog::paint(g);
}

}  // namespace rs
