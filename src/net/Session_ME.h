// The main session of a client instance (one long-lived connection to the game server).
#pragma once

#include "base/ClientInstance.h"
#include "net/SessionCore.h"

namespace rs {

class Session_ME final : public SessionCore {
 public:
  Session_ME() : SessionCore(true) {}
  static Session_ME& gI() { return per<Session_ME>(); }

 protected:
  // Records the secondary endpoint and, when the server wants it, connects the secondary.
  void onKeyEndpoint(const KeyEndpoint& endpoint) override;
  bool isStopReadMessage() const override;
};

}  // namespace rs
