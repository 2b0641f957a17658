#pragma once

namespace rs {
class ClientInstance;
// Makes the resources layer's per-instance state (the layers below are made first).
void makeResourcesState(ClientInstance& ci);
}  // namespace rs
