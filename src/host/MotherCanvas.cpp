/*
 * Derives a zoom factor and a logical screen size from the recorded device size. initScaleGUI has
 * to run before a MotherCanvas is built, because the constructor chooses the zoom from whatever
 * size is recorded.
 */
#include "host/MotherCanvas.h"

#include "platform/backend.h"
#include "platform/Log.h"
#include "ui/mGraphics.h"
#include "base/mSystem.h"

namespace rs {

void ScaleGUI::initScaleGUI() {
  const plat::Display* d = plat::display();
  const int w = d ? d->width() : 0;
  const int h = d ? d->height() : 0;
  plat::logInfo("Init Scale GUI: Screen.w=", w, " Screen.h=", h);
  S().WIDTH = static_cast<float>(w);
  S().HEIGHT = static_cast<float>(h);
}

MotherCanvas::MotherCanvas() {
  mGraphics::S().zoomLevel = mGraphics::chooseZoom(getWidth(), getHeight(), mSystem::S().isPC);
  zoomLevel = mGraphics::S().zoomLevel;
}

int MotherCanvas::getWidth() const { return static_cast<int>(ScaleGUI::S().WIDTH); }
int MotherCanvas::getHeight() const { return static_cast<int>(ScaleGUI::S().HEIGHT); }

int MotherCanvas::getWidthz() const {
  // The floor of 1 avoids dividing by zero; 801 device pixels at zoom 2 give 400 + 1 = 401.
  return mGraphics::logicalSize(getWidth(), std::max(1, mGraphics::S().zoomLevel));
}
int MotherCanvas::getHeightz() const {
  return mGraphics::logicalSize(getHeight(), std::max(1, mGraphics::S().zoomLevel));
}

}  // namespace rs
