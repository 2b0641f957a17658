// One client connection of the world server: its socket, its key stream, the decoder of what
// the client sends and the bytes waiting to go out. Socket I/O is non-blocking; the event
// loop (WorldServer) calls in when poll() reports the socket ready, and takes the decoded
// requests one by one, a bounded number per turn, so no client holds the loop up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "LogLimit.h"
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
// While this much output waits for a client, none of its requests are taken (its socket is
// not read): a client that stops reading stops costing the server anything but this.
inline constexpr std::size_t kPauseOutput = 256 * 1024;

class Connection {
 public:
  // `fd` is closed with the connection (-1: none, for a host without sockets); `address` is
  // the peer's IPv4 address in host order. More than `maxOutput` bytes waiting closes it.
  Connection(int fd, int id, Endpoint endpoint, uint32_t address, std::string peer, int64_t nowMs,
             std::size_t maxOutput, LogLimiter& log);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int fd() const { return fd_; }
  int id() const { return id_; }
  Endpoint endpoint() const { return endpoint_; }
  uint32_t address() const { return address_; }
  const std::string& peer() const { return peer_; }
  int64_t openedMs() const { return openedMs_; }
  int64_t lastActivityMs() const { return lastActivityMs_; }
  bool keyed() const { return ks_.hasKey(); }
  bool loggedIn() const { return loggedIn_; }
  void setLoggedIn() { loggedIn_ = true; }

  // Bytes read from the socket. Before the key only the key request E5 00 00 is accepted
  // (answered with a fresh key from `announce`); what follows waits for nextFrame(). Returns
  // the reason to close the connection, or nullopt.
  std::optional<std::string> receive(std::span<const int8_t> bytes, int64_t nowMs, const SecondaryAnnounce& announce);
  // The next complete request; false when none is complete yet, or when the framing broke
  // (closeReason() is set then).
  bool nextFrame(net::Frame& frame);
  // Decoder state when the peer closed: true when no frame was cut short.
  bool atFrameBoundary() const { return decoder_.atFrameBoundary() && preKeyGot_ == 0; }

  // While held (a password is being checked for it) no further request is taken, so its
  // requests are answered in order.
  void hold() { held_ = true; }
  void release() {
    held_ = false;
    framesMayWait_ = true;
  }
  bool held() const { return held_; }
  // Whether complete requests may be waiting in the decoder (the loop stopped taking them:
  // its share of the turn was used, the connection was held, or output piled up).
  bool framesMayWait() const { return framesMayWait_; }
  void setFramesMayWait(bool may) { framesMayWait_ = may; }
  // Whether the loop should take requests now, and read the socket now.
  bool runnable() const { return !held_ && queuedOutput() < kPauseOutput && closeReason_.empty(); }
  bool wantsRead() const { return runnable() && !framesMayWait_; }

  // Queues a server frame (scrambled once keyed). False, with closeReason() set, when the
  // output backlog is over its bound or the frame cannot be encoded.
  bool send(int8_t command, std::span<const int8_t> payload);
  // Writes what the socket takes now. False on a write error (closeReason() says which).
  bool flush(int64_t nowMs);
  bool wantsWrite() const { return outHead_ < out_.size(); }
  // Output was queued since the last flush (worth a write before the next poll).
  bool hasNewOutput() const { return newOutput_; }
  std::size_t queuedOutput() const { return out_.size() - outHead_; }
  // Since when waiting output has not moved: the last write that took some, or when output
  // began to wait. Meaningful while wantsWrite().
  int64_t outputStalledSinceMs() const { return outputMovedMs_; }
  const std::string& closeReason() const { return closeReason_; }
  // Asks the event loop to close the connection once the frame being handled is done.
  void requestClose(std::string reason) {
    if (closeReason_.empty()) closeReason_ = std::move(reason);
  }

 private:
  std::optional<std::string> answerKeyRequest(const SecondaryAnnounce& announce);
  // Room for `n` more bytes, growing the buffer geometrically: appending stays linear however
  // many frames pile up.
  void reserveOutput(std::size_t n);

  int fd_;
  int id_;
  Endpoint endpoint_;
  uint32_t address_;
  std::string peer_;
  int64_t openedMs_;
  int64_t lastActivityMs_;
  int64_t outputMovedMs_;
  std::size_t maxOutput_;
  LogLimiter& log_;
  bool loggedIn_ = false;
  bool held_ = false;
  bool framesMayWait_ = false;
  bool newOutput_ = false;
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
