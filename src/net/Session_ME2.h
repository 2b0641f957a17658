// The secondary session: same wire and threads as the main one, to the endpoint the main
// server names in its key message; bulk downloads go over it while it is connected.
#pragma once

#include "base/ClientInstance.h"
#include "net/SessionCore.h"

namespace rs {

class Session_ME2 final : public SessionCore {
 public:
  Session_ME2() : SessionCore(false) {}
  static Session_ME2& gI() { return per<Session_ME2>(); }

 protected:
  // Records the endpoint only; the secondary never starts another connection.
  void onKeyEndpoint(const KeyEndpoint& endpoint) override;
  bool isStopReadMessage() const override;
};

}  // namespace rs
