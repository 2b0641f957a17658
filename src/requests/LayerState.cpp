/*
 * Creates the service's statics, then the service itself, per client instance.
 */
#include "requests/LayerState.h"

#include "base/ClientInstance.h"
#include "requests/Service.h"

namespace rs {

void makeRequestsState(ClientInstance& ci) {
  ci.make<Service::Statics>();
  ci.make<Service>();
}

}  // namespace rs
