// The protocol handler of one client instance: receives what both sessions report.
// Connection events arrive on session threads and only set flags; the canvas update acts on
// them on the frame thread.
#pragma once

#include <atomic>

#include "host/ClientInstance.h"
#include "net/IMessageHandler.h"

namespace rs {

class Controller final : public IMessageHandler {
 public:
  static Controller& gI() { return per<Controller>(); }

  void onMessage(Message& message) override;
  void onConnectionFail(bool isMain) override;
  void onDisconnected(bool isMain) override;
  void onConnectOK(bool isMain) override;

  std::atomic<bool> isConnectOK{false};
  std::atomic<bool> isConnectionFail{false};
  std::atomic<bool> isDisconnected{false};
  // Which session reported last.
  std::atomic<bool> isMain{true};
  // A resource download is running (set by the download, frame thread).
  bool isLoadingData = false;
  bool isStopReadMessage = false;
};

}  // namespace rs
