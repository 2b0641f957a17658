// The world server run as a child process on port 0, and a minimal protocol client built
// from the shared framing, for the transport tests.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "wire/Framing.h"
#include "wire/RequestTable.h"
#include "wire/ServerMessage.h"
#include "wire/myReader.h"

namespace rs::test {

class ServerProcess {
 public:
  // Starts realmside-world with `args` (plus --port 0 unless args name a port) and waits
  // for the port lines on its stdout. stderr goes to a file (log()).
  explicit ServerProcess(std::vector<std::string> args);
  ~ServerProcess();
  bool started() const { return port_ > 0; }
  int port() const { return port_; }
  int secondaryPort() const { return secondaryPort_; }
  std::string log() const;
  // Waits until the log holds `needle` `times` times.
  bool waitForLog(const std::string& needle, int times = 1, int timeoutMs = 3000) const;
  int countInLog(const std::string& needle) const;
  // The server's resident memory in KiB (0 when it cannot be read).
  long residentKb() const;
  pid_t pid() const { return pid_; }
  // Sends the signal and waits for the exit; the exit status, or -1 on a time-out / crash.
  int signalAndWait(int sig, int timeoutMs = 3000);

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int secondaryPort_ = 0;
  std::string dir_;
  std::string logPath_;
};

// The binary under test: the build's, or the one $RS_WORLD_BINARY names (to measure another
// build with the same attacks).
std::string serverBinary();

// Runs the binary to completion (for option checks); returns the exit status.
int runServer(const std::vector<std::string>& args, std::string* out = nullptr, int timeoutMs = 3000);

// 127.0.0.1 + n: the whole of 127/8 is loopback, so a test can speak from many addresses.
uint32_t loopbackAddress(uint32_t n);

class TestClient {
 public:
  // From 127.0.0.1 unless `source` (host order) names another loopback address.
  explicit TestClient(int port, uint32_t source = 0x7F000001);
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;
  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  void sendRaw(std::span<const int8_t> bytes);
  void sendRaw(std::initializer_list<int> bytes);
  // The raw bytes of the first server frame, as they came off the wire (for the key message).
  std::vector<int8_t> readRaw(std::size_t n, int timeoutMs = 2000);
  // Sends the key request and reads the key message; installs the key on success.
  std::optional<net::KeyMessage> handshake(int timeoutMs = 2000);
  // Reads the key message (the key request already sent) and installs the key.
  std::optional<net::KeyMessage> acceptKey(int timeoutMs = 2000);
  // A scrambled frame's bytes, without sending them (advances the write cursor).
  std::vector<int8_t> encode(int8_t command, std::span<const uint8_t> payload);
  // A scrambled client->server frame.
  void send(int8_t command, std::span<const int8_t> payload);
  void send(int8_t command, std::span<const uint8_t> payload);
  std::optional<net::Frame> readFrame(int timeoutMs = 2000);
  // True when the server closed the connection within the time-out.
  bool closedByPeer(int timeoutMs = 2000);

 private:
  int fd_ = -1;
  net::KeyStream ks_;
  net::FrameDecoder decoder_{net::Direction::ServerToClient};
};

// A keyed client that sends typed requests of the request table. What goes wrong (no key, a
// request the table refuses to encode, no answer) fails the test.
struct RequestClient {
  TestClient c;
  explicit RequestClient(int port, uint32_t source = 0x7F000001);
  template <req::Request Q>
  void send(const Q& request) {
    const req::Row& row = req::rowOf<Q>();
    const auto body = req::encode(request);
    ASSERT_TRUE(body) << row.name;
    send(row, *body);
  }
  void send(const req::Row& row, const std::vector<uint8_t>& body);
  // The next frame; an empty one when none came within the time-out.
  net::Frame read(int timeoutMs = 3000);
};

// The client description (-29/2 payload, sub-command byte first).
std::vector<uint8_t> clientDescription(const std::string& platform = "Linux|test");
// The sub-command byte, then the body.
std::vector<uint8_t> withSub(int sub, const std::vector<uint8_t>& body);

// The frame decoded as the wire message M: its command (and sub-command) checked, and every
// byte of it read.
template <class M>
M decodeAs(const net::Frame& f) {
  EXPECT_EQ(f.command, code(M::kCommand));
  myReader r(f.payload);
  if constexpr (requires { M::kSub; }) {
    EXPECT_EQ(r.readSByte(), code(M::kSub));
  }
  M m = M::decode(r);
  EXPECT_EQ(r.available(), 0);
  return m;
}

}  // namespace rs::test
