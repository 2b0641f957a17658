/*
 * Puts the bottom layer of state into an instance; a second call on the same instance stops the
 * process.
 */
#include "base/LayerState.h"

#include "base/ClientInstance.h"
#include "base/Cout.h"
#include "base/LaunchSettings.h"
#include "base/mSystem.h"

#include <utility>

namespace rs {

void makeBaseState(ClientInstance& ci, LaunchSettings launch) {
  ci.make<LaunchSettings>(std::move(launch));
  ci.make<mSystem::Statics>();
  ci.make<Cout::Statics>();
}

}  // namespace rs
