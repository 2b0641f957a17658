#pragma once

namespace rs {
class ClientInstance;
// Makes the store layer's per-instance state (the layers below are made first).
void makeStoreState(ClientInstance& ci);
}  // namespace rs
