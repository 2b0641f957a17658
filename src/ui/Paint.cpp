/*
 * Draws the shared frames, the strip behind the soft keys and the soft-key buttons. The painters
 * that need pictures call loadbg on first use and then work from the per-instance Statics. Dialogs
 * and pop-up boxes both end in paintFrame, which differs only by picture and fill colour. A
 * picture that failed to load is null and leads to a plain filled rectangle.
 */
#include "ui/Paint.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "base/ClientInstance.h"
#include "ui/mScreen.h"
#include "platform/Log.h"
#include "content/AssetNames.h"
#include "ui/mGraphics.h"
#include "ui/CanvasState.h"

namespace rs {

namespace {

constexpr int kCorner = 8;    // frame corners and edge tiles
constexpr int kBtnH = 24;     // button pieces
constexpr int kSoftKeyW = 76;

// Turns a load failure into a log line and a null picture, so painting can go on without it.
ImagePtr loadPicture(std::string_view name) {
  try {
    return Image::createImage(std::string(name));
  } catch (const std::exception& e) {
    plat::logWarn("Paint: ", e.what());
    return nullptr;
  }
}

}  // namespace

Paint::Statics& Paint::S() { return per<Paint::Statics>(); }

void Paint::loadbg() {
  auto& s = S();
  s.imgPopupFrame = loadPicture(assets::kPopupFrame.name);
  s.imgDialogFrame = loadPicture(assets::kDialogFrame.name);
  s.imgCmdBar = loadPicture(assets::kCmdBar.name);
  if (s.imgDialogFrame) {
    std::vector<int> rgb(1);
    // Reads the single pixel at the middle of the frame, so the filled centre matches the
    // picture's own colour. The mask below drops the alpha byte.
    s.imgDialogFrame->getRGB(rgb, 0, 1, s.imgDialogFrame->w / 2, s.imgDialogFrame->h / 2, 1, 1);
    s.dialogFill = rgb[0] & 0xffffff;
  }
  // Set even when pictures failed, otherwise each paint would try to load them again.
  s.loaded = true;
}

int Paint::cmdY() { return CanvasState::S().h - mScreen::S().cmdH; }

void Paint::paintCmdBar(mGraphics& g, Command* left, Command* center, Command* right) {
  auto& c = CanvasState::S();
  // Soft keys without a position of their own are drawn over their slots along the bottom
  // (the slots mScreen::getCmdPointerLast hits); positioned ones where they are.
  const int y = cmdY() + (mScreen::S().cmdH - kBtnH) / 2;
  const int xs[3] = {0, c.hw - kSoftKeyW / 2, c.w - kSoftKeyW};
  Command* cmds[3] = {left, center, right};
  for (int i = 0; i < 3; ++i) {
    Command* cmd = cmds[i];
    if (!cmd) continue;
    // The position (0, 0) means that the command has none of its own.
    if (cmd->x != 0 || cmd->y != 0) {
      cmd->paint(g);
      continue;
    }
    cmd->x = xs[i];
    cmd->y = y;
    cmd->paint(g);
    // Restores the unset mark. If the slot position stayed, the next paint would take it for a
    // fixed one and the button would not follow a resized canvas.
    cmd->x = 0;
    cmd->y = 0;
  }
}

void Paint::paintTabSoft(mGraphics& g) {
  auto& c = CanvasState::S();
  if (c.isTouch) return;  // touch buttons float over the scene
  if (!S().loaded) loadbg();
  const int barH = assets::kCmdBar.h;
  const int y = c.h - barH;
  if (const ImagePtr& bar = S().imgCmdBar) {
    // A width of at least 1 keeps the tiling loop below moving forward.
    const int tw = std::max(1, mGraphics::getImageWidth(bar));
    for (int x = 0; x < c.w; x += tw) g.drawImage(bar, x, y, 0);
  } else {
    g.setColor(0x2a1a0c);
    g.fillRect(0, y, c.w, barH);
  }
}

// Fills the centre and tiles the edges between fixed corners. A box narrower or lower than 16 px
// cannot hold two corners and is filled plainly.
void Paint::paintFrame(mGraphics& g, const ImagePtr& frame, int x, int y, int w, int h, int fill) {
  if (w <= 0 || h <= 0) return;
  g.setColor(fill);
  if (!frame || w < 2 * kCorner || h < 2 * kCorner) {
    g.fillRect(x, y, w, h);
    return;
  }
  const int fw = mGraphics::getImageWidth(frame), fh = mGraphics::getImageHeight(frame);
  const int ex = fw - kCorner, ey = fh - kCorner;  // where the far corners start in the picture
  const int mw = std::max(1, ex - kCorner), mh = std::max(1, ey - kCorner);
  g.fillRect(x + kCorner, y + kCorner, w - 2 * kCorner, h - 2 * kCorner);
  // The last tile is cut to fit. With a 24 px wide picture the middle piece is 8 px, so a 50 px
  // box takes four full tiles from 8 to 40 and one of 2 px.
  for (int i = kCorner; i < w - kCorner; i += mw) {
    const int seg = std::min(mw, w - kCorner - i);
    g.drawRegion(frame, kCorner, 0, seg, kCorner, 0, x + i, y, 0);
    g.drawRegion(frame, kCorner, ey, seg, kCorner, 0, x + i, y + h - kCorner, 0);
  }
  for (int j = kCorner; j < h - kCorner; j += mh) {
    const int seg = std::min(mh, h - kCorner - j);
    g.drawRegion(frame, 0, kCorner, kCorner, seg, 0, x, y + j, 0);
    g.drawRegion(frame, ex, kCorner, kCorner, seg, 0, x + w - kCorner, y + j, 0);
  }
  g.drawRegion(frame, 0, 0, kCorner, kCorner, 0, x, y, 0);
  g.drawRegion(frame, ex, 0, kCorner, kCorner, 0, x + w - kCorner, y, 0);
  g.drawRegion(frame, 0, ey, kCorner, kCorner, 0, x, y + h - kCorner, 0);
  g.drawRegion(frame, ex, ey, kCorner, kCorner, 0, x + w - kCorner, y + h - kCorner, 0);
}

void Paint::paintPopUp(mGraphics& g, int x, int y, int w, int h) {
  if (!S().loaded) loadbg();
  paintFrame(g, S().imgDialogFrame, x, y, w, h, S().dialogFill);
}

// The shadow lies below the given height, so a button covers 2 px more than h.
void PopUp::paintPopUp(mGraphics& g, int x, int y, int w, int h, int color, bool isButton) {
  if (!Paint::S().loaded) Paint::loadbg();
  if (isButton) {  // a raised look: a shadow line under the box
    g.setColor(0x6b6b6b);
    g.fillRect(x + 2, y + h, std::max(0, w - 4), 2);
  }
  Paint::paintFrame(g, Paint::S().imgPopupFrame, x, y, w, h, color);
}

}  // namespace rs
