// The session of an instance until real sessions are plugged in: it never connects, and a
// connect attempt reports a failure through the handler, as an unreachable server would.
#pragma once

#include <memory>
#include <string>

#include "net/ISession.h"

namespace rs {

class NullSession final : public ISession {
 public:
  void sendMessage(std::unique_ptr<Message> message) override;
  void setHandler(IMessageHandler* handler) override { handler_ = handler; }
  void connect(const std::string& host, int port) override;
  bool isConnected() const override { return false; }
  void close() override {}
  void update() override {}
  void clearSendingMessage() override {}
  bool isCompareIPConnect() const override { return true; }
  void setMainSession(bool isMain) override { isMain_ = isMain; }

  bool isMainSession() const { return isMain_; }
  IMessageHandler* handler() const { return handler_; }
  const std::string& host() const { return host_; }
  int port() const { return port_; }
  int connectCalls() const { return connectCalls_; }

 private:
  IMessageHandler* handler_ = nullptr;
  bool isMain_ = true;
  std::string host_;
  int port_ = 0;
  int connectCalls_ = 0;
};

}  // namespace rs
