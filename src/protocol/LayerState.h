#pragma once

namespace rs {
class ClientInstance;
// Makes the protocol layer's per-instance state (the layers below are made first).
void makeProtocolState(ClientInstance& ci);
}  // namespace rs
