/*
 * Runs a pop-up that counts down and reports its expiry to the owner. setPopUp starts the count,
 * update places the box and takes off one about every second, and paint shows the rest. Since
 * update sets X and Y, it should run before the first paint.
 */
#include "ui/PopUpYesNo.h"

#include "base/ClientInstance.h"
#include "base/Cout.h"
#include "platform/Clock.h"
#include "ui/Paint.h"
#include "ui/TextInfo.h"
#include "wire/Utf8.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "ui/CanvasState.h"

namespace rs {

PopUpYesNo::Statics& PopUpYesNo::S() { return per<PopUpYesNo::Statics>(); }

void PopUpYesNo::setPopUp(const std::string& text, Command* yes, Command* no) {
  info = {text};
  H = 29;
  cmdYes = yes;
  cmdNo = no;
  auto& s = S();
  for (Command* c : {cmdYes, cmdNo}) {
    if (!c) continue;
    c->img = s.imgNut;
    c->imgFocus = s.imgNutF;
    // The button takes the size of its picture; without one the command keeps the size it had.
    if (s.imgNut) {
      c->w = mGraphics::getImageWidth(s.imgNut);
      c->h = mGraphics::getImageHeight(s.imgNut);
    }
  }
  last = plat::nowMillis();
  // Characters, not bytes: the texts are Vietnamese.
  const int len = static_cast<int>(utf8::decode(text).size());
  // The count starts at 15 for short texts and grows with length: 60 characters give 20.
  dem = len < 45 ? 15 : len / 3;
  TextInfo::reset();
}

void PopUpYesNo::update() {
  const int cw = CanvasState::S().w;
  X = cw - W - 5;
  Y = 45;
  // With W at 120 this needs a canvas wider than 325 px; the box then moves to the top and 50 px
  // further left.
  if (W + 155 < cw - 50) {
    X = cw - W - 55;
    Y = 5;
  }
  if (cmdYes) {
    cmdYes->x = X - 35;
    cmdYes->y = Y;
  }
  curr = plat::nowMillis();
  Cout::println("curr - last= " + std::to_string(curr - last));
  // Less than a second since the last count, so nothing changes yet. After a long pause the count
  // still drops by just one.
  if (curr - last < 1000) return;
  last = curr;
  if (dem > 0) --dem;
  if (dem <= 0 && onExpired) {
    // Running the member itself would destroy the function during its own call, so a local copy is
    // run.
    auto drop = onExpired;  // the call may destroy this pop-up
    drop();
  }
}

void PopUpYesNo::paint(mGraphics& g) {
  const bool touch = CanvasState::S().isTouch;
  auto& F = mFont::S();
  // Without touch the box is 10 px taller, to hold the line with the accept hint and the count.
  PopUp::paintPopUp(g, X, Y, W, H + (touch ? 0 : 10), 0xffffff, false);
  if (!info.empty())
    TextInfo::paint(g, info[0], X + 5, Y + H / 2 - 4 - (touch ? 0 : 2), W - 10, H, F.tahoma_7);
  if (touch) {
    if (cmdYes) {
      cmdYes->paint(g);
      if (F.tahoma_7_yellow)
        F.tahoma_7_yellow->drawStringBorder(g, std::to_string(dem), cmdYes->x + cmdYes->w / 2,
                                            cmdYes->y + cmdYes->h + 5, mFont::CENTER,
                                            F.tahoma_7_grey);
    }
  } else if (F.tahoma_7b_blue) {
    F.tahoma_7b_blue->drawString(g, mResources::S().do_accept + std::to_string(dem) + ")",
                                 X + W / 2, Y + H - 6, mFont::CENTER);
  }
}

}  // namespace rs
