// What the client tells the server about itself when a session connects (setClientType):
// its kind, zoom factor, canvas size, keyboard and touch, platform and version, and the
// packaged "info" blob.
#pragma once

#include "requests/Service.h"

namespace rs {

// The current instance's description. The main session's reports the "clienttype" record
// (and applies it to mSystem's typeClient); the secondary session's, the system's client type.
Service::ClientDescription describeClient(bool useSystemClientType);

}  // namespace rs
