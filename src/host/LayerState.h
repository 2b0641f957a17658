#pragma once

namespace rs {
class ClientInstance;
// Makes the host layer's per-instance state (the layers below are made first).
void makeHostState(ClientInstance& ci);
}  // namespace rs
