// A session for tests: records every message the client sends and never touches the network.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/ISession.h"
#include "net/Message.h"

namespace rs::test {

using Bytes = std::vector<uint8_t>;

struct Sent {
  int8_t command;
  Bytes data;  // the payload as written, empty when nothing was
};

class RecordingSession final : public ISession {
 public:
  void sendMessage(std::unique_ptr<Message> m) override {
    Bytes data;
    if (auto d = m->getData()) data.assign(d->begin(), d->end());
    sent.push_back({m->command, std::move(data)});
  }
  void setHandler(IMessageHandler*) override {}
  void connect(const std::string&, int) override { ++connects; }
  bool isConnected() const override { return connected; }
  bool isConnecting() const override { return connecting; }
  void close() override { ++closes; }
  void update() override {}
  void clearSendingMessage() override {}
  bool isCompareIPConnect() const override { return true; }
  void setMainSession(bool) override {}

  std::vector<Sent> sent;
  bool connected = true, connecting = false;
  int connects = 0, closes = 0;
};

}  // namespace rs::test
