// A client instance whose whole state is made, as the host makes it at start.
#pragma once

#include "base/ClientInstance.h"
#include "host/ClientState.h"

#include <utility>

namespace rs::test {

class MadeInstance : public ClientInstance {
 public:
  explicit MadeInstance(int index, LaunchSettings launch = {}) : ClientInstance(index) {
    makeClientState(*this, std::move(launch));
  }
};

}  // namespace rs::test
