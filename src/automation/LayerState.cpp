/*
 * Gives the client instance passed in its own ModFunc object.
 */
#include "automation/LayerState.h"

#include "base/ClientInstance.h"
#include "automation/ModFunc.h"

namespace rs {

void makeAutomationState(ClientInstance& ci) {
  ci.make<ModFunc>();
}

}  // namespace rs
