#pragma once

namespace rs {
class ClientInstance;
// Makes the net layer's per-instance state (the layers below are made first).
void makeNetState(ClientInstance& ci);
}  // namespace rs
