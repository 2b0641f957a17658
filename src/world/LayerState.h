#pragma once

namespace rs {
class ClientInstance;
// Makes the world layer's per-instance state (the layers below are made first).
void makeWorldState(ClientInstance& ci);
}  // namespace rs
