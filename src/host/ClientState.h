// Builds the per-instance state of every layer, from the ground up.
#pragma once

#include "base/LaunchSettings.h"

namespace rs {
class ClientInstance;
// Makes the whole state of a client instance, layer by layer (none of it may exist yet).
void makeClientState(ClientInstance& ci, LaunchSettings launch = {});
}  // namespace rs
