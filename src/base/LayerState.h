// Each layer makes its own per-instance state with one function; the host calls them in the
// layers' order when it builds an instance (host/ClientState.h).
#pragma once

#include "base/LaunchSettings.h"

namespace rs {
class ClientInstance;
// The launch settings come first: the state made after them may read them.
void makeBaseState(ClientInstance& ci, LaunchSettings launch);
}  // namespace rs
