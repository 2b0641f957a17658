/*
 * Draws the player's name, bars and skill slots, and turns a tap on a slot into a skill choice.
 * update moves the displayed bar values and counts the red flashes down, both kept in the
 * per-client Statics; paint only reads them, so their speed follows the calls to update and not
 * the calls to paint. Tapping and painting take their boxes from the same slot function, which
 * keeps the touch area on the picture.
 */
#include "world/Hud.h"

#include <algorithm>
#include <string>

#include "base/mSystem.h"
#include "ui/CanvasState.h"
#include "ui/SmallImage.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "world/Char.h"
#include "world/FightRules.h"
#include "world/GameScr.h"
#include "world/PlayInfo.h"

namespace rs {

namespace {

// The panel leaves 5 pixels on both sides of a bar: 5 + 138 + 5 = 148.
constexpr int kBarsW = 148, kBarW = 138, kMinBarH = 9;

// The bars are as tall as their numbers' line, at least kMinBarH; without fonts (tests) the
// fallback heights.
int barHeight() {
  const mFont* f = mFont::S().tahoma_7_white;
  return std::max(kMinBarH, f ? f->getHeight() : 12);
}
int nameHeight() {
  const mFont* f = mFont::S().tahoma_7b_white;
  return f ? f->getHeight() : 12;
}

// A rectangle in a colour with its own opacity (0..255). Opaque ones cost far less to draw
// (no blending), so only the cool-down's shade and the locked slots' dimming see through.
void fill(mGraphics& g, int x, int y, int w, int h, int colour, int alpha) {
  g.setColor(colour, static_cast<float>(alpha) / 255.f);
  g.fillRect(x, y, w, h);
}

// The right and bottom edges lie outside, so two boxes that touch never claim the same pixel.
bool inside(int px, int py, const Hud::Box& b) { return px >= b.x && px < b.x + b.w && py >= b.y && py < b.y + b.h; }

// Without a current task the check runs as for task id 0.
bool skillsLocked() {
  const PlayInfo& p = PlayInfo::S();
  return !fight::skillsOpen(p.taskMaint ? p.taskMaint->taskId : 0);
}

// The number drawn is the real value, so it runs ahead of the bar while the bar eases. A shown
// value of -1 counts as an empty bar here.
void paintBar(mGraphics& g, int x, int y, int64_t shown, int64_t value, int64_t full, int colour, int ease) {
  const int barH = barHeight();
  fill(g, x, y, kBarW, barH, 0x101010, 255);
  const int now = Hud::filled(value, full, kBarW - 2), was = Hud::filled(shown, full, kBarW - 2);
  // What a blow took stays in a light colour while the bar runs down to it.
  if (was > now) fill(g, x + 1 + now, y + 1, was - now, barH - 2, ease, 255);
  fill(g, x + 1, y + 1, std::min(now, was), barH - 2, colour, 255);
  // On a gain the solid part ends at the old width and the rest stays fainter until the shown
  // value catches up.
  if (now > was) fill(g, x + 1 + was, y + 1, now - was, barH - 2, colour, 160);
  if (const mFont* f = mFont::S().tahoma_7_white)
    f->drawString(g, std::to_string(std::max<int64_t>(0, value)) + "/" + std::to_string(full), x + kBarW / 2,
                  y + (barH - f->getHeight()) / 2, mFont::CENTER);
}

}  // namespace

Hud::Box Hud::bars(int, int) { return {4, 4, kBarsW, 2 + nameHeight() + 2 * (barHeight() + 2)}; }

Hud::Box Hud::slot(int i, int w, int h) {
  // Five slots of 26 and four gaps of 4 take 146 pixels; on a canvas 320 wide slot 0 starts at 87
  // and slot 1 at 117.
  const int gap = 4, all = kSlots * kSlot + (kSlots - 1) * gap;
  return {(w - all) / 2 + i * (kSlot + gap), h - kSlot - 6, kSlot, kSlot};
}

int64_t Hud::ease(int64_t shown, int64_t value) {
  if (shown < 0 || shown == value) return value;
  // From 100 towards 60 the steps are 40 / 4 = 10, then 30 / 4 = 7. Below a difference of 4 the
  // quarter rounds to 0, and the minimum of 1 keeps the bar from stalling short of its value.
  const int64_t step = std::max<int64_t>(1, (shown > value ? shown - value : value - shown) / 4);
  return shown > value ? std::max(value, shown - step) : std::min(value, shown + step);
}

int Hud::coolDownShade(const Skill& s, int64_t now, int height) {
  if (s.coolDown <= 0) return 0;
  const int64_t left = s.coolDown - (now - s.lastTimeUseThisSkill);
  if (left <= 0) return 0;
  // Rounds up, so 1 ms left of 1000 still shades one row of 24. The min caps the shade at the full
  // height when the last use lies later than now.
  return static_cast<int>((std::min<int64_t>(left, s.coolDown) * height + s.coolDown - 1) / s.coolDown);
}

// The product is taken in double because value * width could overflow int64. For 1 of 1000 at
// width 136 it gives 0.136, which the minimum raises to 1.
int Hud::filled(int64_t value, int64_t full, int width) {
  if (full <= 0 || value <= 0) return 0;
  if (value >= full) return width;
  // Any HP left shows as a pixel at least.
  return std::max(1, static_cast<int>(static_cast<double>(value) * width / static_cast<double>(full)));
}

void Hud::update() {
  Statics& s = S();
  Char& me = Char::myCharz();
  s.hpShown = ease(s.hpShown, me.cHP);
  s.mpShown = ease(s.mpShown, me.cMP);
  for (int i = 0; i < kSlots; ++i) {
    // Counting down before looking for a new refusal gives that refusal its full 16 frames.
    if (s.refused[i] > 0) --s.refused[i];
    if (static_cast<size_t>(i) >= me.vSkill.size()) continue;
    Skill& k = me.vSkill[static_cast<size_t>(i)];
    // The refusal may be marked on myskill and not on the list's entry, so it is matched by id and
    // moved there. Clearing the flag as it is read makes one refusal start one flash.
    if (me.myskill && me.myskill->skillId == k.skillId && me.myskill->paintCanNotUseSkill) {
      me.myskill->paintCanNotUseSkill = false;
      k.paintCanNotUseSkill = true;
    }
    if (k.paintCanNotUseSkill) {
      k.paintCanNotUseSkill = false;
      s.refused[i] = kRefusedFrames;
    }
  }
}

bool Hud::tap() {
  CanvasState::Statics& c = CanvasState::S();
  if (!c.isPointerJustRelease || !c.isPointerClick) return false;
  Char& me = Char::myCharz();
  for (int i = 0; i < kSlots; ++i) {
    if (!inside(c.px, c.py, slot(i, c.w, c.h))) continue;
    // The tap is used up even on a slot without a skill, so it does not also act on what lies
    // below the bar.
    CanvasState::clearAllPointerEvent();
    if (static_cast<size_t>(i) < me.vSkill.size()) GameScr::doSelectSkill(me.vSkill[static_cast<size_t>(i)], true);
    return true;
  }
  return false;
}

void Hud::paint(mGraphics& g) {
  const CanvasState::Statics& c = CanvasState::S();
  const Statics& s = S();
  const Char& me = Char::myCharz();
  const mFont::Statics& fonts = mFont::S();

  const Box b = bars(c.w, c.h);
  fill(g, b.x, b.y, b.w, b.h, 0x2a3440, 255);
  if (fonts.tahoma_7b_white) fonts.tahoma_7b_white->drawString(g, me.cName, b.x + 5, b.y + 2, mFont::LEFT);
  const int hpY = b.y + 2 + nameHeight(), mpY = hpY + barHeight() + 2;
  paintBar(g, b.x + 5, hpY, s.hpShown, me.cHP, me.cHPFull, 0xd8402c, 0xf4c0a0);
  paintBar(g, b.x + 5, mpY, s.mpShown, me.cMP, me.cMPFull, 0x3a78e0, 0xa8c8f8);

  const int64_t now = mSystem::currentTimeMillis();
  const bool locked = skillsLocked();
  for (int i = 0; i < kSlots; ++i) {
    const Box r = slot(i, c.w, c.h);
    const bool known = static_cast<size_t>(i) < me.vSkill.size();
    const bool chosen = known && me.myskill && me.myskill->skillId == me.vSkill[static_cast<size_t>(i)].skillId;
    // Red and dark alternate in groups of four counts: 16 is red, 15 to 12 dark, 11 to 8 red, 7 to
    // 4 dark, 3 to 1 red.
    fill(g, r.x, r.y, r.w, r.h, s.refused[i] > 0 && (s.refused[i] / 4) % 2 == 0 ? 0x901010 : 0x181818, 255);
    g.setColor(chosen ? 0xf8d840 : 0x707070);
    g.drawRect(r.x, r.y, r.w - 1, r.h - 1);
    if (!known) continue;
    const Skill& k = me.vSkill[static_cast<size_t>(i)];
    if (const SkillTemplate* t = me.skillTemplateOf(k))
      SmallImage::drawSmallImage(g, t->iconId, r.x + r.w / 2, r.y + r.h / 2, mGraphics::TRANS_NONE,
                                 mGraphics::HCENTER | mGraphics::VCENTER);
    // The shade stands on the slot's bottom edge and sinks as the wait runs out; it is drawn after
    // the icon to darken it.
    if (const int shade = coolDownShade(k, now, r.h - 2); shade > 0)
      fill(g, r.x + 1, r.y + r.h - 1 - shade, r.w - 2, shade, 0x000000, 150);
    if (locked) fill(g, r.x + 1, r.y + 1, r.w - 2, r.h - 2, 0x202020, 170);
    else if (fonts.tahoma_7_yellow) fonts.tahoma_7_yellow->drawString(g, std::to_string(i + 1), r.x + 3, r.y + 1, mFont::LEFT);
  }
}

}  // namespace rs
