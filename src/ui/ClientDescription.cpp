/*
 * Collects what a session reports about its client from shared state objects and one packaged
 * file.
 */
#include "ui/ClientDescription.h"

#include <algorithm>

#include "base/mSystem.h"
#include "store/MyStream.h"
#include "store/Rms.h"
#include "ui/CanvasState.h"
#include "ui/TField.h"
#include "ui/mGraphics.h"

namespace rs {

Service::ClientDescription describeClient(bool useSystemClientType) {
  Service::ClientDescription d;
  if (useSystemClientType) {
    d.typeClient = mSystem::S().clientType;
  } else {
    // A result of -1 keeps the type already in mSystem; with, say, 4 stored, 4 is written there
    // first and then reported, so this branch changes shared state.
    const int stored = Rms::loadRMSInt("clienttype");
    if (stored != -1) mSystem::S().typeClient = stored;
    d.typeClient = mSystem::S().typeClient;
  }
  d.zoomLevel = mGraphics::S().zoomLevel;
  d.w = CanvasState::S().w;
  d.h = CanvasState::S().h;
  d.isQwerty = TField::S().isQwerty;
  d.isTouch = CanvasState::S().isTouch;
  d.platformAndVersion = mSystem::S().platformName + "|" + mSystem::S().VERSION;
  if (auto in = MyStream::readFile("/info")) {
    // A negative available() becomes a request for 0 bytes.
    const auto bytes = in->r.readBytes(std::max(0, in->available()));
    d.info = req::Bytes(bytes.begin(), bytes.end());
  }
  return d;
}

}  // namespace rs
