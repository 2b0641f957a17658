#pragma once

namespace rs {
class ClientInstance;
// Makes the automation layer's per-instance state (the layers below are made first).
void makeAutomationState(ClientInstance& ci);
}  // namespace rs
