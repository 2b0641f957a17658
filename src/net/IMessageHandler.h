// What a session reports to its owner. Session worker threads call the connection events;
// implementations must only record them (no per-instance state is current on those threads).
#pragma once

namespace rs {

class Message;

class IMessageHandler {
 public:
  virtual ~IMessageHandler() = default;
  // A received message; the session keeps ownership, the handler must not hold on to it.
  virtual void onMessage(Message& message) = 0;
  // The connection could not be made (or was lost within its first 500 ms).
  virtual void onConnectionFail(bool isMain) = 0;
  // An established connection was lost.
  virtual void onDisconnected(bool isMain) = 0;
  // The TCP connection is up; the key has been asked for.
  virtual void onConnectOK(bool isMain) = 0;
};

}  // namespace rs
