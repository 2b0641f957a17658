// One TCP session to a game server: the connect, sender and collector threads, the key
// exchange, the send and receive queues and the frame-thread hand-over. Session_ME and
// Session_ME2 are thin classes over it that differ only in their hooks.
//
// Threads and ownership:
//  - Everything public is called on the frame thread.
//  - Each connect creates a fresh Connection (socket, key stream, flags, threads). Worker
//    threads hold only that Connection (shared_ptr), whose handler pointer, generation and
//    endpoint were captured when the connect started; they never touch per-instance state.
//  - close() marks the connection closed and shuts its socket down; its threads end by
//    themselves and are joined later (on the next connect/update or in the destructor), so
//    the frame thread never waits on the network.
//  - Received messages are queued tagged with their connection's generation; the frame thread
//    drops entries of an older generation, so a closed connection never delivers its bytes.
//    Events of a closed connection are dropped as well (checked under the event lock that
//    close() takes).
//  - The key message's secondary endpoint is queued in order with the messages and applied
//    by update() on the frame thread before any later message is delivered, so the visible
//    order is the order of arrival.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "wire/Framing.h"
#include "net/ISession.h"
#include "wire/Message.h"

namespace rs::plat {
class Socket;
}

namespace rs {

class Message;
class IMessageHandler;

class SessionCore : public ISession {
 public:
  // What the key message says about the secondary endpoint.
  struct KeyEndpoint {
    std::string host;
    int32_t port = 0;
    bool connect = false;
  };

  static constexpr int kConnectGuardMs = 50;
  static constexpr int64_t kFailWindowMs = 500;
  static constexpr int kMaxDrainMessages = 8;
  static constexpr int64_t kDrainBudgetNanos = 4'000'000;
  static constexpr int kWorkerSleepMs = 5;
  static constexpr int kDefaultBodyTimeoutMs = 20'000;

  explicit SessionCore(bool isMain);
  ~SessionCore() override;
  SessionCore(const SessionCore&) = delete;
  SessionCore& operator=(const SessionCore&) = delete;

  // --- ISession ---
  void sendMessage(std::unique_ptr<Message> message) override;
  void setHandler(IMessageHandler* handler) override { messageHandler_ = handler; }
  void connect(const std::string& host, int port) override;
  bool isConnected() const override;
  bool isConnecting() const override;
  void close() override;
  void update() override;
  void clearSendingMessage() override;
  bool isCompareIPConnect() const override { return true; }
  void setMainSession(bool isMain) override { isMainSession_ = isMain; }

  bool isMainSession() const { return isMainSession_; }
  IMessageHandler* handler() const { return messageHandler_; }
  const std::string& host() const { return host_; }
  int port() const { return port_; }
  // Whether the current connection holds its key.
  bool getKeyComplete() const;
  int32_t sendByteCount() const { return shared_->sendByteCount.load(); }
  int32_t recvByteCount() const { return shared_->recvByteCount.load(); }
  // The total traffic as display text ("12.3Kb").
  std::string strRecvByteCount() const;
  std::size_t sendQueueSize() const;
  std::size_t receiveQueueSize() const;

  // Limits on the receive side (applied to connections started afterwards).
  void setBodyTimeoutMs(int ms) { bodyTimeoutMs_ = ms; }
  void setMaxFrame(std::size_t bytes) { maxFrame_ = bytes; }

  // A connection without a socket whose receive path is fed by hand: the same decoding,
  // queueing and draining as the collector and update() use. For benchmarks and tests.
  class OfflineFeed {
   public:
    // Unscrambles, frames and queues the bytes; false once the stream is broken.
    bool feed(std::span<const int8_t> bytes);

   private:
    friend class SessionCore;
    struct Impl;
    std::shared_ptr<Impl> impl_;
  };
  // Closes any connection and installs an offline one holding `chainedKey`.
  OfflineFeed attachOffline(std::vector<int8_t> chainedKey);

 protected:
  // Frame thread: the key message's endpoint reached the front of the receive queue.
  virtual void onKeyEndpoint(const KeyEndpoint& endpoint) = 0;
  // Frame thread: whether message processing is being held back.
  virtual bool isStopReadMessage() const = 0;
  // Frame thread, while connecting and after the network state was cleaned.
  virtual void onConnectStarted() {}

 private:
  struct Entry {
    uint64_t gen = 0;
    std::unique_ptr<Message> message;
    std::optional<KeyEndpoint> endpoint;
  };
  // What outlives single connections and is shared with their threads.
  struct Shared {
    std::mutex sendMu;
    std::deque<std::unique_ptr<Message>> sendingMessage;
    std::mutex receiveMsgLock;
    std::deque<Entry> recieveMsg;
    std::atomic<int32_t> sendByteCount{0}, recvByteCount{0};
  };
 public:
  struct Connection;  // defined in the .cpp

 private:
  static void networkInit(std::shared_ptr<Connection> c);
  static void senderRun(std::shared_ptr<Connection> c);
  static void collectorRun(std::shared_ptr<Connection> c);
  static void cleanNetwork(Connection& c);
  static bool processBytes(Connection& c, net::FrameDecoder& dec, std::span<const int8_t> bytes);
  static void onRecieveMsg(Connection& c, std::unique_ptr<Message> msg);
  // Reports a connection event unless the connection was closed by the client.
  static void report(Connection& c, int event);
  void retire();
  void reap(bool wait);

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  IMessageHandler* messageHandler_ = nullptr;
  bool isMainSession_;
  std::string host_;
  int port_ = 0;
  int64_t timeWaitConnect_ = 0;
  uint64_t gen_ = 0;
  int bodyTimeoutMs_ = kDefaultBodyTimeoutMs;
  std::size_t maxFrame_ = net::kDefaultMaxFrame;
  std::shared_ptr<Connection> cur_;
  std::vector<std::shared_ptr<Connection>> retired_;
};

}  // namespace rs
