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
//  - The sender sleeps on a condition until a message is queued, the key arrives or the
//    connection ends; the collector sleeps in its read. An idle session wakes nobody.
//
// Receive path and its bounds: the collector reads up to 64 KiB at a time and lends them to
// the decoder, which unscrambles each payload while copying it, once, into a pooled buffer;
// the messages of one read are queued under one lock and the frame thread takes the queue
// whole, builds each Message on its stack over the buffer and hands the buffer back. The
// queue is bounded in messages and in bytes: at the bound the collector stops decoding and
// reading until the frame thread has made room, so a flooding server meets TCP back-pressure
// and nothing is dropped or reordered.
//
// The key must come within the key time-out of the socket being up, and be usable (1..127
// bytes); otherwise the connection fails (onConnectionFail) instead of waiting for ever.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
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
  static constexpr int kDefaultBodyTimeoutMs = 20'000;
  static constexpr int kDefaultKeyTimeoutMs = 10'000;
  static constexpr std::size_t kDefaultMaxQueuedMessages = 1024;
  static constexpr std::size_t kDefaultMaxQueuedBytes = std::size_t{8} << 20;
  // What one queued message counts for beside its payload (so that empty frames count too).
  static constexpr std::size_t kQueuedEntryCost = 64;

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

  // Limits on the receive side (applied to connections started afterwards): how long a frame
  // may stall, the largest payload, how long the key may take from the socket being up, and
  // the receive queue's bound (messages, and bytes of payload plus kQueuedEntryCost each).
  void setBodyTimeoutMs(int ms) { bodyTimeoutMs_ = ms; }
  // The time one update() may spend handing messages over (the first always goes).
  void setDrainBudgetNanos(int64_t ns) { drainBudgetNanos_ = ns; }
  void setMaxFrame(std::size_t bytes) { maxFrame_ = bytes; }
  void setKeyTimeoutMs(int ms) { keyTimeoutMs_ = ms; }
  int keyTimeoutMs() const { return keyTimeoutMs_; }
  void setReceiveQueueBound(std::size_t messages, std::size_t bytes) {
    maxQueuedMessages_ = messages;
    maxQueuedBytes_ = bytes;
  }
  // The bytes queued and not yet delivered, as the bound counts them.
  std::size_t receiveQueueBytes() const;

  // A connection without a socket whose receive path is fed by hand: the same decoding,
  // queueing and draining as the collector and update() use. For benchmarks, tests and fuzz
  // targets. Where the collector would wait for room in the queue, the feed keeps the rest of
  // the bytes in its decoder instead; a later feed (an empty one will do) goes on with them.
  class OfflineFeed {
   public:
    // Unscrambles, frames and queues the bytes; false once the stream is broken (a broken
    // frame or an unusable key message).
    bool feed(std::span<const int8_t> bytes);

   private:
    friend class SessionCore;
    struct Impl;
    std::shared_ptr<Impl> impl_;
  };
  // Closes any connection and installs an offline one holding `chainedKey` (none: the bytes
  // start with the key exchange).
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
    int8_t command = 0;
    std::vector<int8_t> payload;
    std::unique_ptr<KeyEndpoint> endpoint;  // the key message's, in order with the messages
  };
  static std::size_t costOf(const Entry& e) { return e.payload.size() + kQueuedEntryCost; }
  // What outlives single connections and is shared with their threads.
  struct Shared {
    std::mutex sendMu;
    // A message was queued, a key arrived or a connection ended.
    std::condition_variable sendCv;
    std::deque<std::unique_ptr<Message>> sendingMessage;
    std::mutex receiveMsgLock;
    // The frame thread made room in the receive queue, or a connection was closed.
    std::condition_variable room;
    // Appended by the collector, taken whole by the frame thread (under receiveMsgLock).
    std::vector<Entry> recieveMsg;
    // Entries queued and not yet delivered, the frame thread's taken part included.
    std::size_t queuedMessages = 0, queuedBytes = 0;
    // Payload buffers handed back by the frame thread for the collector to decode into.
    std::vector<std::vector<int8_t>> spare;
    std::atomic<int32_t> sendByteCount{0}, recvByteCount{0};
  };
  static constexpr std::size_t kMaxSpareBuffers = 64;
  static constexpr std::size_t kMaxSpareCapacity = 16 * 1024;

 public:
  struct Connection;  // defined in the .cpp

 private:
  static void networkInit(std::shared_ptr<Connection> c);
  static void senderRun(std::shared_ptr<Connection> c);
  static void collectorRun(std::shared_ptr<Connection> c);
  static void cleanNetwork(Connection& c);
  // Unscrambles, frames and queues; waits for room in the queue when `wait`, else keeps the
  // rest in the decoder. False once the stream cannot go on.
  static bool processBytes(Connection& c, net::FrameDecoder& dec, std::span<const int8_t> bytes, bool wait);
  static bool takeKey(Connection& c, const net::Frame& f);
  static void flush(Connection& c);
  static bool waitForRoom(Connection& c);
  static void wakeSender(Connection& c);
  // Reports a connection event unless the connection was closed by the client.
  static void report(Connection& c, int event);
  void retire();
  void reap(bool wait);
  void recycle(std::vector<int8_t> buffer);
  // Gives the delivered entries' room and buffers back to the collector.
  void settle();

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  IMessageHandler* messageHandler_ = nullptr;
  bool isMainSession_;
  std::string host_;
  int port_ = 0;
  int64_t timeWaitConnect_ = 0;
  uint64_t gen_ = 0;
  int bodyTimeoutMs_ = kDefaultBodyTimeoutMs;
  int64_t drainBudgetNanos_ = kDrainBudgetNanos;
  int keyTimeoutMs_ = kDefaultKeyTimeoutMs;
  std::size_t maxFrame_ = net::kDefaultMaxFrame;
  std::size_t maxQueuedMessages_ = kDefaultMaxQueuedMessages;
  std::size_t maxQueuedBytes_ = kDefaultMaxQueuedBytes;
  std::shared_ptr<Connection> cur_;
  std::vector<std::shared_ptr<Connection>> retired_;
  // Frame thread: the entries taken from the queue, delivered from readyHead_ on; what was
  // delivered since the last settle(); buffers to hand back.
  std::vector<Entry> ready_;
  std::size_t readyHead_ = 0;
  std::size_t doneMessages_ = 0, doneBytes_ = 0;
  std::vector<std::vector<int8_t>> recycled_;
};

}  // namespace rs
