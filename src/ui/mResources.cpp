/*
 * Stores the chosen language number, refills the client instance's text table, then raises the
 * canvas's reload flag.
 */
#include "ui/mResources.h"

#include "base/ClientInstance.h"
#include "ui/CanvasState.h"

namespace rs {

mResources::Statics& mResources::S() { return per<mResources::Statics>(); }

void mResources::loadLanguague(int8_t newLanguage) {
  Statics& s = S();
  s.language = newLanguage;
  T1::load();
  CanvasState::S().isLoadRes = true;
}

}  // namespace rs
