// One client connection of the world server: its socket, its key stream, the decoder of what
// the client sends and the bytes waiting to go out. Socket I/O is non-blocking; the event
// loop (WorldServer) calls in when poll() reports the socket ready.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wire/Framing.h"

namespace rs::world {

enum class Endpoint { Main, Secondary };
const char* endpointName(Endpoint e);

// What every key message announces about the secondary endpoint.
struct SecondaryAnnounce {
  std::string host = "127.0.0.1";
  int32_t port = 0;
  bool connect = false;
};

// The largest request the client builds is the client description with its info blob
// (at most 32767 bytes); anything much larger is not a client of ours.
inline constexpr std::size_t kMaxRequestPayload = 36 * 1024;
// A client that stops reading is dropped once this much output waits for it (one frame may
// go over: the check is made before queueing).
inline constexpr std::size_t kMaxQueuedOutput = 8u << 20;

class Connection {
 public:
  using FrameHandler = std::function<void(Connection&, net::Frame&)>;

  Connection(int fd, int id, Endpoint endpoint, int64_t nowMs);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int fd() const { return fd_; }
  int id() const { return id_; }
  Endpoint endpoint() const { return endpoint_; }
  int64_t lastActivityMs() const { return lastActivityMs_; }

  // Processes bytes read from the socket. Before the key only the key request E5 00 00 is
  // accepted (answered with a fresh key from `announce`); afterwards each complete frame goes
  // to `onFrame`. Returns the reason to close the connection, or nullopt.
  std::optional<std::string> receive(std::span<const int8_t> bytes, int64_t nowMs,
                                     const SecondaryAnnounce& announce, const FrameHandler& onFrame);
  // Decoder state when the peer closed: true when no frame was cut short.
  bool atFrameBoundary() const { return decoder_.atFrameBoundary() && preKeyGot_ == 0; }

  // Queues a server frame (scrambled once keyed). False, with closeReason() set, when the
  // output backlog is over its bound or the frame cannot be encoded.
  bool send(int8_t command, std::span<const int8_t> payload);
  // Writes what the socket takes now. False on a write error (closeReason() says which).
  bool flush();
  bool wantsWrite() const { return outHead_ < out_.size(); }
  std::size_t queuedOutput() const { return out_.size() - outHead_; }
  const std::string& closeReason() const { return closeReason_; }
  // Asks the event loop to close the connection once the frame being handled is done.
  void requestClose(std::string reason) {
    if (closeReason_.empty()) closeReason_ = std::move(reason);
  }

 private:
  std::optional<std::string> answerKeyRequest(const SecondaryAnnounce& announce);

  int fd_;
  int id_;
  Endpoint endpoint_;
  int64_t lastActivityMs_;
  net::KeyStream ks_;
  net::FrameDecoder decoder_{net::Direction::ClientToServer, kMaxRequestPayload};
  int preKeyGot_ = 0;  // bytes of E5 00 00 seen so far
  std::vector<int8_t> out_;
  std::size_t outHead_ = 0;
  std::string closeReason_;
};

// A fresh key for one connection: 1..127 secure random bytes, the length random too.
std::vector<int8_t> freshKey();

}  // namespace rs::world
