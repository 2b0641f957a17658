// A session for tests: records every message the client sends and never touches the network,
// and reads each back as the typed request the world server would decode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/ISession.h"
#include "wire/Message.h"
#include "wire/RequestTable.h"

namespace rs::test {

using Bytes = std::vector<uint8_t>;

struct Sent {
  int8_t command;
  Bytes data;  // the payload as written, empty when nothing was
  // The payload as the protocol's signed bytes (as myWriter and Message hold them).
  std::vector<int8_t> signedData() const { return {data.begin(), data.end()}; }
  // The request decoded by the request table, when it is a Q (else none).
  template <req::Request Q>
  std::optional<Q> as() const {
    const auto d = req::decode(command, data);
    const Q* q = d.ok() ? d.request->as<Q>() : nullptr;
    return q ? std::optional<Q>(*q) : std::nullopt;
  }
};

class RecordingSession final : public ISession {
 public:
  void sendMessage(std::unique_ptr<Message> m) override {
    Bytes data;
    if (auto d = m->getData()) data.assign(d->begin(), d->end());
    sent.push_back({m->command, std::move(data)});
  }
  void setHandler(IMessageHandler*) override {}
  void connect(const std::string& host, int port) override { connects.emplace_back(host, port); }
  bool isConnected() const override { return connected; }
  bool isConnecting() const override { return connecting; }
  void close() override { ++closes; }
  void update() override {}
  void clearSendingMessage() override {}
  bool isCompareIPConnect() const override { return true; }
  void setMainSession(bool) override {}

  // The messages of `command`, in order.
  std::vector<Sent> sentWith(int8_t command) const {
    std::vector<Sent> out;
    for (const Sent& s : sent)
      if (s.command == command) out.push_back(s);
    return out;
  }

  std::vector<Sent> sent;
  bool connected = true, connecting = false;
  std::vector<std::pair<std::string, int>> connects;  // the address of each connect, in order
  int closes = 0;
};

}  // namespace rs::test
