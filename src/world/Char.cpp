#include "world/Char.h"

#include "host/GameCanvas.h"
#include "screens/CreateCharScr.h"

namespace rs {

bool& Char::isLoadingMap() { return GameCanvas::S().isLoadingMap; }

void Char::setDefaultPart() {
  // The creation screen's preview parts are the races' unclothed look.
  if (cgender < 0 || cgender >= CreateCharScr::kRaces) {
    body = leg = -1;
    return;
  }
  body = static_cast<int16_t>(CreateCharScr::defaultBody[static_cast<size_t>(cgender)]);
  leg = static_cast<int16_t>(CreateCharScr::defaultLeg[static_cast<size_t>(cgender)]);
}

}  // namespace rs
