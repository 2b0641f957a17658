/*
 * Turns a server payload into a visible pop-up and draws its icon rows. readInfoPopup() fills the
 * fields in wire order and, once all of them are read, calls addPopup(), which places the box,
 * sets the scroll limits and raises isShow. paint() draws nothing until that flag is set, then
 * uses the box from layout() and the offset in scr.
 */
#include "ui/AdminPopup.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "base/ClientInstance.h"
#include "platform/Log.h"
#include "ui/Paint.h"
#include "ui/SmallImage.h"
#include "ui/mGraphics.h"
#include "ui/CanvasState.h"
#include "wire/myReader.h"

namespace rs {

namespace {

constexpr int kRowStep = 20;  // icon rows

}  // namespace

AdminPopup& AdminPopup::gI() { return per<AdminPopup>(); }

AdminPopup::AdminPopup() { layout(); }

// A 480 by 400 canvas gives x 80, y 80 and h 200: centred across, with the middle of the box 20
// pixels above that of the canvas.
void AdminPopup::layout() {
  auto& c = CanvasState::S();
  w = 320;
  h = c.h / 2;
  x = c.w / 2 - 160;
  y = c.h / 2 - c.h / 4 - 20;
}

void AdminPopup::readInfoPopup(std::span<const uint8_t> payload) {
  try {
    myReader r(std::span<const int8_t>(reinterpret_cast<const int8_t*>(payload.data()), payload.size()));
    // Each field lands as soon as it is read; the first short read ends the message.
    const auto readInt = [&r](int& out) {
      const auto v = r.tryReadInt();
      if (v) out = *v;
      return v.has_value();
    };
    const auto readUTF = [&r](std::string& out) {
      auto v = r.tryReadUTF();
      if (v) out = std::move(*v);
      return v.has_value();
    };
    if (!readInt(iconNPC)) throw std::runtime_error("short -71 (iconNPC)");
    plat::logInfo("AdminPopup iconNPC= ", iconNPC);
    // The || chain reads strictly left to right and stops at the first short field, so its order
    // is the wire order and must not be rearranged.
    if (!readInt(size) || !readUTF(text) || !readUTF(name) || !readInt(iconID) || !readInt(quantity) ||
        !readInt(sizeOption) || !readInt(optionID) || !readInt(param))
      throw std::runtime_error("short -71");
    addPopup(size, sizeOption);
  } catch (const std::exception& e) {
    plat::logError("AdminPopup.readInfoPopup: ", e.what());
  }
}

void AdminPopup::addPopup(int size_, int sizeOption_) {
  // Placed for the canvas of the moment: the pop-up may have been made before the canvas.
  layout();
  size = size_;
  sizeOption = sizeOption_;
  isShow = true;
  scr.nItem = std::max(0, size_);
  scr.itemH = h;
  // Widened to 64 bits because a server-sent count times the box height can overflow int. Three
  // rows at h 200 make 600, so cmyLim becomes 400.
  const int64_t total = int64_t{scr.nItem} * std::max(0, h);
  scr.cmyLim = static_cast<int>(std::clamp<int64_t>(total - h, 0, INT32_MAX));
  scr.cmy = std::clamp(scr.cmy, 0, scr.cmyLim);
}

void AdminPopup::paint(mGraphics& g) {
  try {
    if (!isShow) return;
    PopUp::paintPopUp(g, x, y, w, h, 0xffffff, false);
    const int n = std::max(0, size);
    if (n == 0) return;
    // Only the rows inside the box: the count comes from the server.
    const int first = std::clamp(scr.cmy / kRowStep - 1, 0, n);
    const int last = std::clamp((scr.cmy + h) / kRowStep + 1, 0, n);
    // The caller's clip is saved here and put back after the rows, or switched off again if there
    // was none.
    const bool hadClip = g.isClip;
    const int cx = g.clipX, cy = g.clipY, cw = g.clipW, ch = g.clipH;
    g.setClip(x, y, w, h);
    for (int i = first; i < last; ++i)
      SmallImage::drawSmallImage(g, iconID, x + 5, y + kRowStep * i - scr.cmy, 0, 0);
    if (hadClip)
      g.setClip(cx, cy, cw, ch);
    else
      g.isClip = false;
  } catch (const std::exception& e) {
    plat::logError("AdminPopup.paint: ", e.what());
  }
}

void AdminPopup::perform(int, const std::any&) { throw std::logic_error("not implemented"); }

}  // namespace rs
