// The front screen's side of the resource download (resources/ResourceDownload.h).
#pragma once

namespace rs {
class ClientInstance;
// Plugs the front road into the download's hooks and the map asset cache's server text.
void installDownloadFront(ClientInstance& ci);
}  // namespace rs
