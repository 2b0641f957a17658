#include "net/SessionCore.h"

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
}  // namespace

struct SessionCore::Connection {
  Connection(uint64_t g, bool main, IMessageHandler* h, std::string hostName, int portNo,
             int bodyTimeout, std::size_t maxFrameBytes, std::shared_ptr<Shared> sh)
      : gen(g),
        isMain(main),
        handler(h),
        host(std::move(hostName)),
        port(portNo),
        bodyTimeoutMs(bodyTimeout),
        maxFrame(maxFrameBytes),
        shared(std::move(sh)) {}

  // Captured when the connect started; never changed afterwards.
  const uint64_t gen;
  const bool isMain;
  IMessageHandler* const handler;
  const std::string host;
  const int port;
  const int bodyTimeoutMs;
  const std::size_t maxFrame;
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

  std::thread initThread, sendThread, collectorThread;
  std::atomic<int> running{0};  // threads started and not yet finished

  const char* name() const { return isMain ? "Session_ME" : "Session_ME2"; }
  std::shared_ptr<plat::Socket> socket() {
    std::lock_guard lock(sockMu);
    return sock;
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
  return shared_->recieveMsg.size();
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
  auto c = std::make_shared<Connection>(++gen_, isMainSession_, messageHandler_, host, port,
                                        bodyTimeoutMs_, maxFrame_, shared_);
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

void SessionCore::senderRun(std::shared_ptr<Connection> c) {
  plat::setCurrentThreadName(std::string(c->name()) + " sender");
  const std::shared_ptr<plat::Socket> sock = c->socket();
  Shared& sh = *c->shared;
  std::vector<int8_t> frame;
  while (sock && c->connected.load() && !c->closed.load()) {
    if (c->getKeyComplete.load()) {
      for (;;) {
        std::unique_ptr<Message> m;
        {
          std::lock_guard lock(sh.sendMu);
          if (sh.sendingMessage.empty()) break;
          if (!c->connected.load() || c->closed.load()) break;  // stays for the next connection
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
    }
    plat::sleepMillis(kWorkerSleepMs);
  }
  --c->running;
}

void SessionCore::collectorRun(std::shared_ptr<Connection> c) {
  plat::setCurrentThreadName(std::string(c->name()) + " collector");
  const std::shared_ptr<plat::Socket> sock = c->socket();
  net::FrameDecoder dec(net::Direction::ServerToClient, c->maxFrame);
  dec.setKeyStream(&c->ks);
  std::vector<int8_t> buf(kReadChunk);
  while (sock && c->connected.load() && !c->closed.load()) {
    // Between frames a quiet server is fine; inside a frame it must keep sending.
    const int timeout = dec.atFrameBoundary() ? -1 : c->bodyTimeoutMs;
    const long n = sock->readSome(buf.data(), buf.size(), timeout);
    if (n > 0) {
      if (!processBytes(*c, dec, std::span<const int8_t>(buf.data(), static_cast<size_t>(n)))) break;
      continue;
    }
    if (c->closed.load()) break;
    if (n == plat::Socket::kTimedOut)
      plat::logWarn("Connection closed while receiving message body (no data for ", c->bodyTimeoutMs,
                    " ms, ", dec.pending(), " bytes of the frame received)");
    else if (!dec.atFrameBoundary())
      plat::logWarn("Connection closed while receiving message body (", dec.pending(),
                    " bytes of the frame received)");
    else
      plat::logInfo(c->name(), ": connection closed by the server");
    break;
  }
  // Lost rather than closed by the client: tell which it was by the 500 ms rule.
  if (c->connected.load() && !c->closed.load()) {
    const int64_t up = plat::monotonicMillis() - c->timeConnected.load();
    report(*c, up > kFailWindowMs ? kDisconnected : kFail);
    cleanNetwork(*c);
  }
  --c->running;
}

// Hands a received message over: at once on the frame thread, else through the queue.
void SessionCore::onRecieveMsg(Connection& c, std::unique_ptr<Message> msg) {
  if (plat::currentThreadName() == plat::kMainThreadName) {
    if (c.handler) c.handler->onMessage(*msg);
    return;
  }
  Entry e;
  e.gen = c.gen;
  e.message = std::move(msg);
  std::lock_guard lock(c.shared->receiveMsgLock);
  c.shared->recieveMsg.push_back(std::move(e));
}

// The receive path shared by the collector and the offline feed: unscramble, frame, take the
// key or queue the message. False once the stream cannot go on.
bool SessionCore::processBytes(Connection& c, net::FrameDecoder& dec,
                               std::span<const int8_t> bytes) {
  dec.feed(bytes);
  net::Frame f;
  while (dec.next(f)) {
    c.shared->recvByteCount += static_cast<int32_t>(5 + f.payload.size());
    try {
      if (f.command == net::kKeyCommand) {
        if (c.getKeyComplete.load()) {
          // The key streams are in use by two threads; a key is only taken once per connection.
          plat::logWarn(c.name(), ": a second key message was ignored");
          continue;
        }
        std::optional<net::KeyMessage> km = net::KeyMessage::decode(f.payload);
        if (!km) {
          plat::logWarn(c.name(), ": unusable key message");
          continue;
        }
        c.ks.setKey(km->chainedKey());
        if (km->complete) {
          Entry e;
          e.gen = c.gen;
          e.endpoint = KeyEndpoint{km->host, km->port, km->connect};
          std::lock_guard lock(c.shared->receiveMsgLock);
          c.shared->recieveMsg.push_back(std::move(e));
        }
        c.getKeyComplete = true;
      } else {
        onRecieveMsg(c, std::make_unique<Message>(f.command, std::move(f.payload)));
      }
    } catch (const std::exception& e) {
      plat::logWarn("LOI NHAN  MESS THU 1 ", e.what());
    }
  }
  if (dec.hasError()) {
    plat::logWarn(c.name(), ": ", dec.error());
    return false;
  }
  return true;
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
  std::lock_guard lock(shared_->receiveMsgLock);
  shared_->recieveMsg.clear();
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

void SessionCore::update() {
  reap(false);
  const int64_t deadline = plat::highResNanos() + kDrainBudgetNanos;
  int delivered = 0;
  while (delivered < kMaxDrainMessages) {
    if (isStopReadMessage()) break;
    if (delivered > 0 && plat::highResNanos() > deadline) break;
    Entry e;
    {
      std::lock_guard lock(shared_->receiveMsgLock);
      if (shared_->recieveMsg.empty()) break;
      e = std::move(shared_->recieveMsg.front());
      shared_->recieveMsg.pop_front();
    }
    if (!cur_ || e.gen != cur_->gen) continue;  // an older connection's
    if (e.endpoint) {
      onKeyEndpoint(*e.endpoint);
      continue;
    }
    if (messageHandler_) {
      try {
        messageHandler_->onMessage(*e.message);
      } catch (const std::exception& ex) {
        plat::logWarn("message ", int{e.message->command}, ": ", ex.what());
      } catch (...) {
        plat::logWarn("message ", int{e.message->command}, ": failed");
      }
    }
    ++delivered;
  }
}

SessionCore::OfflineFeed SessionCore::attachOffline(std::vector<int8_t> chainedKey) {
  close();
  auto c = std::make_shared<Connection>(++gen_, isMainSession_, messageHandler_, host_, port_,
                                        bodyTimeoutMs_, maxFrame_, shared_);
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
  return impl_ && processBytes(*impl_->c, impl_->decoder, bytes);
}

}  // namespace rs
