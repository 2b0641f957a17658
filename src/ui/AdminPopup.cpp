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

namespace rs {

namespace {

constexpr int kRowStep = 20;  // icon rows

// Bounds-checked big-endian reads over the payload; a failed read sets `bad` for good.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : b_(b) {}
  bool readInt(int& out) {
    if (bad || b_.size() - pos_ < 4) return fail();
    const uint32_t v = (uint32_t{b_[pos_]} << 24) | (uint32_t{b_[pos_ + 1]} << 16) |
                       (uint32_t{b_[pos_ + 2]} << 8) | uint32_t{b_[pos_ + 3]};
    pos_ += 4;
    out = static_cast<int>(v);
    return true;
  }
  bool readUTF(std::string& out) {
    if (bad || b_.size() - pos_ < 2) return fail();
    const std::size_t n = (std::size_t{b_[pos_]} << 8) | b_[pos_ + 1];
    if (b_.size() - pos_ - 2 < n) return fail();
    out.assign(reinterpret_cast<const char*>(b_.data() + pos_ + 2), n);
    pos_ += 2 + n;
    return true;
  }
  bool bad = false;

 private:
  bool fail() {
    bad = true;
    return false;
  }
  std::span<const uint8_t> b_;
  std::size_t pos_ = 0;
};

}  // namespace

AdminPopup& AdminPopup::gI() { return per<AdminPopup>(); }

AdminPopup::AdminPopup() { layout(); }

void AdminPopup::layout() {
  auto& c = CanvasState::S();
  w = 320;
  h = c.h / 2;
  x = c.w / 2 - 160;
  y = c.h / 2 - c.h / 4 - 20;
}

void AdminPopup::readInfoPopup(std::span<const uint8_t> payload) {
  try {
    Reader r(payload);
    // Each field lands as soon as it is read; the first short read ends the message.
    if (!r.readInt(iconNPC)) throw std::runtime_error("short -71 (iconNPC)");
    plat::logInfo("AdminPopup iconNPC= ", iconNPC);
    if (!r.readInt(size) || !r.readUTF(text) || !r.readUTF(name) || !r.readInt(iconID) ||
        !r.readInt(quantity) || !r.readInt(sizeOption) || !r.readInt(optionID) ||
        !r.readInt(param))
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
