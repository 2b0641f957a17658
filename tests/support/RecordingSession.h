// A session for tests: records every message the client sends and never touches the network;
// and a reader of the payloads it records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/ISession.h"
#include "wire/Message.h"

namespace rs::test {

using Bytes = std::vector<uint8_t>;

struct Sent {
  int8_t command;
  Bytes data;  // the payload as written, empty when nothing was
  // The payload as the protocol's signed bytes (as myWriter and Message hold them).
  std::vector<int8_t> signedData() const { return {data.begin(), data.end()}; }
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

// Reads a payload as the request encoders write it: big-endian, a string as its two-byte
// length and its bytes. Past the end byte() gives -999 and utf() "<short>".
struct PayloadReader {
  const Bytes& d;
  std::size_t i = 0;

  int byte() { return i < d.size() ? static_cast<int8_t>(d[i++]) : -999; }
  int32_t i32() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | (i < d.size() ? d[i++] : 0u);
    return static_cast<int32_t>(v);
  }
  std::string utf() {
    if (i + 2 > d.size()) return "<short>";
    const std::size_t n = (d[i] << 8) | d[i + 1];
    i += 2;
    if (i + n > d.size()) return "<short>";
    std::string s(d.begin() + static_cast<long>(i), d.begin() + static_cast<long>(i + n));
    i += n;
    return s;
  }
  bool done() const { return i == d.size(); }
};

}  // namespace rs::test
