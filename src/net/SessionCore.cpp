#include "net/SessionCore.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "net/IMessageHandler.h"
#include "wire/Message.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Socket.h"
#include "platform/Thread.h"

namespace rs {

namespace {
enum Event { kFail, kDisconnected, kConnectOK };
constexpr std::size_t kReadChunk = 64 * 1024;
// Decoded entries go to the shared queue at least this often within one read.
constexpr std::size_t kBatch = 64;
}  // namespace

struct SessionCore::Connection {
  struct Limits {
    int bodyTimeoutMs;
    int keyTimeoutMs;
    std::size_t maxFrame;
    std::size_t maxQueuedMessages;
    std::size_t maxQueuedBytes;
  };

  Connection(uint64_t g, bool main, IMessageHandler* h, std::string hostName, int portNo, Limits lim,
             std::shared_ptr<Shared> sh)
      : gen(g), isMain(main), handler(h), host(std::move(hostName)), port(portNo), limits(lim), shared(std::move(sh)) {}

  // Captured when the connect started; never changed afterwards.
  const uint64_t gen;
  const bool isMain;
  IMessageHandler* const handler;
  const std::string host;
  const int port;
  const Limits limits;
  const std::shared_ptr<Shared> shared;

  std::atomic<bool> connected{false}, connecting{false}, getKeyComplete{false};
  std::atomic<bool> socketUp{false};
  // Set by the client's close(): no further events, threads wind down.
  std::atomic<bool> closed{false};
  std::atomic<int64_t> timeConnected{0};

  std::mutex sockMu;
  std::shared_ptr<plat::Socket> sock;
  std::mutex eventMu;

  // curW: the connect thread (key request, unscrambled) then the sender; curR: the collector.
  net::KeyStream ks;

  // The receiving thread's own (the collector, or the offline feed's caller): decoded entries
  // not yet queued, the queue's fill as last seen (it only falls meanwhile, so the bound holds),
  // buffers to decode into, and why the connection is refused (the key never came or was
  // unusable: a failed connection whatever its age).
  std::vector<Entry> batch;
  std::size_t batchBytes = 0;
  std::size_t seenMessages = 0, seenBytes = 0;
  std::vector<std::vector<int8_t>> spare;
  int32_t unreportedBytes = 0;
  bool refused = false;

  std::thread initThread, sendThread, collectorThread;
  std::atomic<int> running{0};  // threads started and not yet finished

  const char* name() const { return isMain ? "Session_ME" : "Session_ME2"; }
  std::shared_ptr<plat::Socket> socket() {
    std::lock_guard lock(sockMu);
    return sock;
  }
  bool alive() const { return connected.load() && !closed.load(); }
  bool hasRoom() const {
    return seenMessages + batch.size() < limits.maxQueuedMessages && seenBytes + batchBytes < limits.maxQueuedBytes;
  }
};

struct SessionCore::OfflineFeed::Impl {
  Impl(std::shared_ptr<Connection> conn, std::size_t maxFrame)
      : c(std::move(conn)), decoder(net::Direction::ServerToClient, maxFrame) {
    decoder.setKeyStream(&c->ks);
  }
  std::shared_ptr<Connection> c;
  net::FrameDecoder decoder;
};

SessionCore::SessionCore(bool isMain) : isMainSession_(isMain) {}

SessionCore::~SessionCore() {
  close();
  reap(true);
}

void SessionCore::sendMessage(std::unique_ptr<Message> message) {
  if (!message) return;
  std::lock_guard lock(shared_->sendMu);
  shared_->sendingMessage.push_back(std::move(message));
  shared_->sendCv.notify_all();
}

void SessionCore::clearSendingMessage() {
  std::lock_guard lock(shared_->sendMu);
  shared_->sendingMessage.clear();
}

std::size_t SessionCore::sendQueueSize() const {
  std::lock_guard lock(shared_->sendMu);
  return shared_->sendingMessage.size();
}

std::size_t SessionCore::receiveQueueSize() const {
  std::lock_guard lock(shared_->receiveMsgLock);
  return shared_->recieveMsg.size() + (ready_.size() - readyHead_);
}

std::size_t SessionCore::receiveQueueBytes() const {
  std::lock_guard lock(shared_->receiveMsgLock);
  return shared_->queuedBytes - doneBytes_;
}

bool SessionCore::isConnected() const {
  return cur_ && cur_->connected.load() && cur_->socketUp.load();
}

bool SessionCore::isConnecting() const { return cur_ && cur_->connecting.load(); }

bool SessionCore::getKeyComplete() const { return cur_ && cur_->getKeyComplete.load(); }

std::string SessionCore::strRecvByteCount() const {
  return net::trafficText(int64_t{shared_->sendByteCount.load()} + shared_->recvByteCount.load());
}

void SessionCore::connect(const std::string& host, int port) {
  reap(false);
  if (cur_ && (cur_->connected.load() || cur_->connecting.load())) return;
  const int64_t now = plat::monotonicMillis();
  if (now < timeWaitConnect_) return;
  timeWaitConnect_ = now + kConnectGuardMs;
  onConnectStarted();
  host_ = host;
  port_ = port;
  close();
  plat::logInfo("host: ", host, ":", port);
  auto c = std::make_shared<Connection>(
      ++gen_, isMainSession_, messageHandler_, host, port,
      Connection::Limits{bodyTimeoutMs_, keyTimeoutMs_, maxFrame_, maxQueuedMessages_, maxQueuedBytes_}, shared_);
  // Flagged here rather than on the thread: a second connect right after must see it.
  c->connecting = true;
  c->connected = true;
  cur_ = c;
  c->running = 1;
  try {
    c->initThread = std::thread(networkInit, c);
  } catch (const std::exception& e) {
    c->running = 0;
    plat::logError(c->name(), ": cannot start the connect thread: ", e.what());
    cleanNetwork(*c);
    report(*c, kFail);
  }
}

void SessionCore::networkInit(std::shared_ptr<Connection> c) {
  plat::setCurrentThreadName(std::string(c->name()) + " connect");
  try {
    std::string error;
    std::shared_ptr<plat::Socket> sock = plat::Socket::connect(c->host, c->port, &c->closed, &error);
    if (!sock) throw std::runtime_error(error);
    {
      std::lock_guard lock(c->sockMu);
      if (c->closed.load()) {
        sock->shutdown();
        --c->running;
        return;
      }
      c->sock = sock;
    }
    c->timeConnected = plat::monotonicMillis();
    ++c->running;
    c->sendThread = std::thread(senderRun, c);
    if (!c->isMain) plat::logInfo("new -----");
    ++c->running;
    c->collectorThread = std::thread(collectorRun, c);
    c->socketUp = true;
    c->connecting = false;
    // The key request goes out unscrambled and bypasses the queue; the key of a fresh
    // connection is empty already (clearing it here could race a key the collector took).
    const std::vector<int8_t> keyRequest = net::encodeClientFrame(net::kKeyCommand, {}, nullptr);
    if (!sock->writeAll(keyRequest.data(), keyRequest.size()))
      throw std::runtime_error("cannot send the key request");
    c->shared->sendByteCount += 5;
    report(*c, kConnectOK);
  } catch (const std::exception& e) {
    if (!c->closed.load()) plat::logWarn(c->name(), ": connect to ", c->host, ":", c->port, " failed: ", e.what());
    cleanNetwork(*c);
    report(*c, kFail);
  }
  --c->running;
}

// Whoever changes what the sender waits for takes its lock to tell it, so no wake-up is lost.
void SessionCore::wakeSender(Connection& c) {
  std::lock_guard lock(c.shared->sendMu);
  c.shared->sendCv.notify_all();
}

void SessionCore::senderRun(std::shared_ptr<Connection> c) {
  plat::setCurrentThreadName(std::string(c->name()) + " sender");
  const std::shared_ptr<plat::Socket> sock = c->socket();
  Shared& sh = *c->shared;
  std::vector<int8_t> frame;
  while (sock) {
    std::unique_ptr<Message> m;
    {
      std::unique_lock lock(sh.sendMu);
      // Messages wait for the key; once the connection ends they stay for the next one.
      sh.sendCv.wait(lock, [&] { return !c->alive() || (c->getKeyComplete.load() && !sh.sendingMessage.empty()); });
      if (!c->alive()) break;
      m = std::move(sh.sendingMessage.front());
      sh.sendingMessage.pop_front();
    }
    try {
      const std::span<const int8_t> payload = m->writtenBytes();
      frame.clear();
      net::encodeClientFrame(m->command, payload, &c->ks, frame);
      if (!sock->writeAll(frame.data(), frame.size())) {
        if (!c->closed.load()) plat::logWarn("error send message! ");
      }
      sh.sendByteCount += static_cast<int32_t>(5 + payload.size());
    } catch (const std::exception& e) {
      plat::logWarn(c->name(), ": ", e.what());
    }
  }
  --c->running;
}

void SessionCore::collectorRun(std::shared_ptr<Connection> c) {
  plat::setCurrentThreadName(std::string(c->name()) + " collector");
  const std::shared_ptr<plat::Socket> sock = c->socket();
  net::FrameDecoder dec(net::Direction::ServerToClient, c->limits.maxFrame);
  dec.setKeyStream(&c->ks);
  std::vector<int8_t> buf(kReadChunk);
  const int64_t keyDeadline = c->timeConnected.load() + c->limits.keyTimeoutMs;
  while (sock && c->alive()) {
    // Between frames a quiet server is fine; inside a frame it must keep sending; before the
    // key it has until the key deadline.
    int timeout = dec.atFrameBoundary() ? -1 : c->limits.bodyTimeoutMs;
    const bool keyDue = !c->getKeyComplete.load();
    if (keyDue) {
      const int64_t left = keyDeadline - plat::monotonicMillis();
      if (left <= 0) {
        plat::logWarn(c->name(), ": no key within ", c->limits.keyTimeoutMs, " ms");
        c->refused = true;
        break;
      }
      timeout = timeout < 0 ? static_cast<int>(left) : std::min<int>(timeout, static_cast<int>(left));
    }
    const long n = sock->readSome(buf.data(), buf.size(), timeout);
    if (n > 0) {
      if (!processBytes(*c, dec, std::span<const int8_t>(buf.data(), static_cast<size_t>(n)), true)) break;
      continue;
    }
    if (c->closed.load()) break;
    if (n == plat::Socket::kTimedOut) {
      if (keyDue && plat::monotonicMillis() >= keyDeadline) continue;  // said at the top
      plat::logWarn("Connection closed while receiving message body (no data for ", c->limits.bodyTimeoutMs,
                    " ms, ", dec.pending(), " bytes of the frame received)");
    } else if (!dec.atFrameBoundary()) {
      plat::logWarn("Connection closed while receiving message body (", dec.pending(),
                    " bytes of the frame received)");
    } else {
      plat::logInfo(c->name(), ": connection closed by the server");
    }
    break;
  }
  // Lost rather than closed by the client: tell which it was by the 500 ms rule. A connection
  // that never got a usable key failed, however long it lasted.
  if (c->connected.load() && !c->closed.load()) {
    const int64_t up = plat::monotonicMillis() - c->timeConnected.load();
    report(*c, c->refused || up <= kFailWindowMs ? kFail : kDisconnected);
    cleanNetwork(*c);
  }
  --c->running;
}

// The key message: installs the key and queues its endpoint in order with the messages. False
// when it is unusable (no key of 1..127 bytes): the connection cannot go on.
bool SessionCore::takeKey(Connection& c, const net::Frame& f) {
  if (c.getKeyComplete.load()) {
    // The key streams are in use by two threads; a key is only taken once per connection.
    plat::logWarn(c.name(), ": a second key message was ignored");
    return true;
  }
  std::optional<net::KeyMessage> km = net::KeyMessage::decode(f.payload);
  if (!km) {
    plat::logWarn(c.name(), ": unusable key message (", f.payload.size(), " bytes, key length ",
                  f.payload.empty() ? 0 : int{f.payload[0]}, ")");
    c.refused = true;
    return false;
  }
  c.ks.setKey(km->chainedKey());
  if (km->complete) {
    Entry e;
    e.gen = c.gen;
    e.endpoint = std::make_unique<KeyEndpoint>(KeyEndpoint{km->host, km->port, km->connect});
    c.batchBytes += costOf(e);
    c.batch.push_back(std::move(e));
    // Handed over before the key shows complete: a frame that sees the key sees its endpoint.
    flush(c);
  }
  c.getKeyComplete = true;
  wakeSender(c);
  return true;
}

// Hands the batch to the frame thread under one lock, and takes back its fill and buffers.
void SessionCore::flush(Connection& c) {
  Shared& sh = *c.shared;
  // Counted before the messages can be seen.
  sh.recvByteCount += c.unreportedBytes;
  c.unreportedBytes = 0;
  {
    std::lock_guard lock(sh.receiveMsgLock);
    if (!c.batch.empty()) {
      sh.queuedMessages += c.batch.size();
      sh.queuedBytes += c.batchBytes;
      if (sh.recieveMsg.empty()) {
        sh.recieveMsg.swap(c.batch);  // the common case: no entry moves under the lock
      } else {
        for (Entry& e : c.batch) sh.recieveMsg.push_back(std::move(e));
      }
    }
    c.seenMessages = sh.queuedMessages;
    c.seenBytes = sh.queuedBytes;
    if (c.spare.empty() && !sh.spare.empty()) c.spare.swap(sh.spare);
  }
  c.batch.clear();
  c.batchBytes = 0;
}

// At the bound the collector sleeps until the queue is down to half of it, so that a
// sustained flood wakes it once per half a queue rather than once per frame-thread step.
bool SessionCore::waitForRoom(Connection& c) {
  Shared& sh = *c.shared;
  std::unique_lock lock(sh.receiveMsgLock);
  sh.room.wait(lock, [&] {
    return !c.alive() ||
           (sh.queuedMessages <= c.limits.maxQueuedMessages / 2 && sh.queuedBytes <= c.limits.maxQueuedBytes / 2);
  });
  c.seenMessages = sh.queuedMessages;
  c.seenBytes = sh.queuedBytes;
  if (c.spare.empty() && !sh.spare.empty()) c.spare.swap(sh.spare);
  return c.alive();
}

// The receive path shared by the collector and the offline feed: unscramble, frame, take the
// key or queue the message. False once the stream cannot go on.
bool SessionCore::processBytes(Connection& c, net::FrameDecoder& dec, std::span<const int8_t> bytes, bool wait) {
  dec.lend(bytes);
  net::Frame f;
  bool ok = true;
  for (;;) {
    if (!c.hasRoom()) {
      flush(c);
      if (!c.hasRoom() && !(wait && waitForRoom(c))) {
        // Offline, or closed while waiting: the rest stays in the decoder.
        dec.retain();
        break;
      }
    }
    if (f.payload.capacity() == 0 && !c.spare.empty()) {
      f.payload = std::move(c.spare.back());
      c.spare.pop_back();
    }
    if (!dec.next(f)) break;
    c.unreportedBytes += static_cast<int32_t>(5 + f.payload.size());
    if (f.command == net::kKeyCommand) {
      if (!takeKey(c, f)) {
        ok = false;
        break;
      }
      continue;
    }
    Entry e;
    e.gen = c.gen;
    e.command = f.command;
    e.payload = std::move(f.payload);
    f.payload = {};
    c.batchBytes += costOf(e);
    c.batch.push_back(std::move(e));
    if (c.batch.size() >= kBatch) flush(c);
  }
  if (f.payload.capacity() != 0) c.spare.push_back(std::move(f.payload));
  flush(c);
  if (dec.hasError()) {
    plat::logWarn(c.name(), ": ", dec.error());
    return false;
  }
  return ok;
}

void SessionCore::report(Connection& c, int event) {
  std::lock_guard lock(c.eventMu);
  if (c.closed.load() || !c.handler) return;
  switch (event) {
    case kFail: c.handler->onConnectionFail(c.isMain); break;
    case kDisconnected: c.handler->onDisconnected(c.isMain); break;
    default: c.handler->onConnectOK(c.isMain); break;
  }
}

void SessionCore::cleanNetwork(Connection& c) {
  c.connected = false;
  c.connecting = false;
  c.socketUp = false;
  std::shared_ptr<plat::Socket> sock;
  {
    std::lock_guard lock(c.sockMu);
    sock = std::move(c.sock);
  }
  // Wakes the collector; the descriptor closes when its last holder lets go.
  if (sock) sock->shutdown();
  wakeSender(c);
}

void SessionCore::close() {
  if (cur_) {
    {
      std::lock_guard lock(cur_->eventMu);
      cur_->closed = true;
    }
    cleanNetwork(*cur_);
    retire();
  }
  {
    std::lock_guard lock(shared_->receiveMsgLock);
    shared_->recieveMsg.clear();
    shared_->queuedMessages = 0;
    shared_->queuedBytes = 0;
    // A collector waiting for room sees its connection closed.
    shared_->room.notify_all();
  }
  ready_.clear();
  readyHead_ = 0;
  doneMessages_ = 0;
  doneBytes_ = 0;
}

void SessionCore::retire() {
  if (cur_) retired_.push_back(std::move(cur_));
  cur_.reset();
}

void SessionCore::reap(bool wait) {
  for (auto it = retired_.begin(); it != retired_.end();) {
    Connection& c = **it;
    if (!wait && c.running.load() != 0) {
      ++it;
      continue;
    }
    // The connect thread creates the other two: join it first.
    if (c.initThread.joinable()) c.initThread.join();
    if (c.sendThread.joinable()) c.sendThread.join();
    if (c.collectorThread.joinable()) c.collectorThread.join();
    it = retired_.erase(it);
  }
}

void SessionCore::recycle(std::vector<int8_t> buffer) {
  if (buffer.capacity() != 0 && buffer.capacity() <= kMaxSpareCapacity && recycled_.size() < kMaxSpareBuffers)
    recycled_.push_back(std::move(buffer));
}

void SessionCore::settle() {
  if (doneMessages_ == 0 && recycled_.empty()) return;
  Shared& sh = *shared_;
  std::lock_guard lock(sh.receiveMsgLock);
  sh.queuedMessages -= std::min(doneMessages_, sh.queuedMessages);
  sh.queuedBytes -= std::min(doneBytes_, sh.queuedBytes);
  doneMessages_ = 0;
  doneBytes_ = 0;
  while (!recycled_.empty() && sh.spare.size() < kMaxSpareBuffers) {
    sh.spare.push_back(std::move(recycled_.back()));
    recycled_.pop_back();
  }
  recycled_.clear();
  // Cheap when nobody waits; the collector waits only at the bound.
  sh.room.notify_all();
}

void SessionCore::update() {
  reap(false);
  const int64_t deadline = plat::highResNanos() + drainBudgetNanos_;
  int delivered = 0;
  while (delivered < kMaxDrainMessages) {
    if (isStopReadMessage()) break;
    if (delivered > 0 && plat::highResNanos() > deadline) break;
    if (readyHead_ == ready_.size()) {
      ready_.clear();
      readyHead_ = 0;
      {
        std::lock_guard lock(shared_->receiveMsgLock);
        ready_.swap(shared_->recieveMsg);
      }
      if (ready_.empty()) break;
    }
    // The handler may close the session, which clears ready_: nothing of the entry is used
    // after the handler ran.
    Entry& e = ready_[readyHead_++];
    ++doneMessages_;
    doneBytes_ += costOf(e);
    if (!cur_ || e.gen != cur_->gen) {  // an older connection's
      recycle(std::move(e.payload));
      continue;
    }
    if (e.endpoint) {
      const KeyEndpoint endpoint = *e.endpoint;
      onKeyEndpoint(endpoint);
      continue;
    }
    Message m(e.command, std::move(e.payload));
    if (messageHandler_) {
      try {
        messageHandler_->onMessage(m);
      } catch (const std::exception& ex) {
        plat::logWarn("message ", int{m.command}, ": ", ex.what());
      } catch (...) {
        plat::logWarn("message ", int{m.command}, ": failed");
      }
    }
    recycle(m.takePayload());
    ++delivered;
  }
  settle();
}

SessionCore::OfflineFeed SessionCore::attachOffline(std::vector<int8_t> chainedKey) {
  close();
  auto c = std::make_shared<Connection>(
      ++gen_, isMainSession_, messageHandler_, host_, port_,
      Connection::Limits{bodyTimeoutMs_, keyTimeoutMs_, maxFrame_, maxQueuedMessages_, maxQueuedBytes_}, shared_);
  if (!chainedKey.empty()) {
    c->ks.setKey(std::move(chainedKey));
    c->getKeyComplete = true;
  }
  cur_ = c;
  OfflineFeed feed;
  feed.impl_ = std::make_shared<OfflineFeed::Impl>(c, maxFrame_);
  return feed;
}

bool SessionCore::OfflineFeed::feed(std::span<const int8_t> bytes) {
  return impl_ && processBytes(*impl_->c, impl_->decoder, bytes, false);
}

}  // namespace rs
