/*
 * Builds an instance's state layer by layer, base first and host last. The host state owns objects
 * whose destructors read the other layers, so it must come after them. Only the base layer
 * receives the launch settings.
 */
#include "host/ClientState.h"

#include "automation/LayerState.h"
#include "base/LayerState.h"
#include "host/LayerState.h"
#include "net/LayerState.h"
#include "protocol/LayerState.h"
#include "requests/LayerState.h"
#include "resources/LayerState.h"
#include "screens/LayerState.h"
#include "store/LayerState.h"
#include "ui/LayerState.h"
#include "world/LayerState.h"

#include <utility>

namespace rs {

void makeClientState(ClientInstance& ci, LaunchSettings launch) {
  makeBaseState(ci, std::move(launch));
  makeNetState(ci);
  makeStoreState(ci);
  makeRequestsState(ci);
  makeUiState(ci);
  makeResourcesState(ci);
  makeWorldState(ci);
  makeScreensState(ci);
  makeAutomationState(ci);
  makeProtocolState(ci);
  makeHostState(ci);
}

}  // namespace rs
