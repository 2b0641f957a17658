#include "world/Char.h"

#include "content/Races.h"
#include "ui/CanvasState.h"

namespace rs {

bool& Char::isLoadingMap() { return CanvasState::S().isLoadingMap; }

void Char::setDefaultPart() {
  // The creation screen's preview parts are the races' unclothed look.
  if (cgender < 0 || cgender >= content::kRaces) {
    body = leg = -1;
    return;
  }
  body = static_cast<int16_t>(content::defaultBody[static_cast<size_t>(cgender)]);
  leg = static_cast<int16_t>(content::defaultLeg[static_cast<size_t>(cgender)]);
}

}  // namespace rs
