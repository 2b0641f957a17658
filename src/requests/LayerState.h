#pragma once

namespace rs {
class ClientInstance;
// Makes the requests layer's per-instance state (the layers below are made first).
void makeRequestsState(ClientInstance& ci);
}  // namespace rs
