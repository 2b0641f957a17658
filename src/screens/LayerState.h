#pragma once

namespace rs {
class ClientInstance;
// Makes the screens layer's per-instance state (the layers below are made first).
void makeScreensState(ClientInstance& ci);
}  // namespace rs
