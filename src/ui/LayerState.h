#pragma once

namespace rs {
class ClientInstance;
// Makes the ui layer's per-instance state (the layers below are made first).
void makeUiState(ClientInstance& ci);
}  // namespace rs
