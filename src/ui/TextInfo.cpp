#include "ui/TextInfo.h"

#include "base/ClientInstance.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"

namespace rs {

namespace {
constexpr int kPauseFrames = 20;  // rest at each end of a scroll
}

TextInfo::Statics& TextInfo::S() { return per<TextInfo::Statics>(); }

void TextInfo::reset() {
  auto& s = S();
  s.dx = 0;
  s.tx = 0;
  s.wait = 0;
}

void TextInfo::paint(mGraphics& g, const std::string& text, int x, int y, int w, int h,
                     const mFont* f) {
  if (!f) return;
  auto& s = S();
  const int tw = f->getWidth(text);
  if (tw <= w) {
    s.dx = 0;
    f->drawString(g, text, x, y, mFont::LEFT);
    return;
  }
  // Clip to the box, restoring whatever clip the caller had.
  const bool hadClip = g.isClip;
  const int cx = g.clipX, cy = g.clipY, cw = g.clipW, ch = g.clipH;
  g.setClip(x, y, w, h);
  f->drawString(g, text, x - s.dx, y, mFont::LEFT);
  if (hadClip)
    g.setClip(cx, cy, cw, ch);
  else
    g.isClip = false;

  if (s.wait > 0) {
    --s.wait;
    if (s.wait == 0 && s.tx == 1) {  // rested at the end: back to the start
      s.dx = 0;
      s.tx = 2;
      s.wait = kPauseFrames;
    }
    return;
  }
  if (s.dx == 0 && s.tx == 0) {
    s.tx = 2;  // first frame at the start: rest before scrolling
    s.wait = kPauseFrames;
    return;
  }
  if (++s.dx >= tw - w) {
    s.dx = tw - w;
    s.tx = 1;
    s.wait = kPauseFrames;
  }
}

}  // namespace rs
