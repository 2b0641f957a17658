// The two sessions against a loopback server that speaks the shared framing.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/ClientInstance.h"
#include "wire/Framing.h"
#include "net/IMessageHandler.h"
#include "wire/Message.h"
#include "net/Session_ME.h"
#include "net/Session_ME2.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "requests/Service.h"
#include "../support/Bytes.h"
#include "net/Sessions.h"
#include "../support/MadeInstance.h"

namespace rs {
namespace {

using Bytes = std::vector<int8_t>;

constexpr auto bytes = &test::signedBytes;

// Records what a session reports; events come from worker threads.
struct RecordingHandler : IMessageHandler {
  struct Got {
    int8_t command;
    Bytes payload;
  };
  std::vector<Got> messages;  // frame thread only
  std::atomic<int> fails{0}, disconnects{0}, oks{0}, mainOks{0}, secondOks{0};
  void onMessage(Message& m) override {
    messages.push_back({m.command, Bytes(m.payload().begin(), m.payload().end())});
  }
  void onConnectionFail(bool) override { ++fails; }
  void onDisconnected(bool) override { ++disconnects; }
  void onConnectOK(bool isMain) override {
    ++oks;
    ++(isMain ? mainOks : secondOks);
  }
};

// One accepted connection, seen from the server side.
struct Peer {
  int fd = -1;
  net::KeyStream ks;
  net::FrameDecoder decoder{net::Direction::ClientToServer};
  Peer() { decoder.setKeyStream(&ks); }
  ~Peer() {
    if (fd >= 0) ::close(fd);
  }

  // Up to n bytes within timeoutMs (fewer when the time runs out or the stream ends).
  Bytes read(size_t n, int timeoutMs) {
    Bytes out;
    const int64_t end = plat::monotonicMillis() + timeoutMs;
    while (out.size() < n) {
      const int64_t left = end - plat::monotonicMillis();
      if (left <= 0) break;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
      int8_t buf[4096];
      const ssize_t got = ::recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
      if (got <= 0) break;
      out.insert(out.end(), buf, buf + got);
    }
    return out;
  }
  void write(const Bytes& b) { ::send(fd, b.data(), b.size(), MSG_NOSIGNAL); }
  void sendKey(const Bytes& rawKey, const std::string& host = "127.0.0.1", int port = 1,
               bool connect2 = false) {
    net::KeyMessage km;
    km.rawKey = rawKey;
    km.host = host;
    km.port = port;
    km.connect = connect2;
    write(net::encodeServerFrame(net::kKeyCommand, km.encode(), nullptr));
    ks.setKey(km.chainedKey());
  }
  void send(int8_t cmd, const Bytes& payload) { write(net::encodeServerFrame(cmd, payload, &ks)); }
  // The next client frame (unscrambled once the key was sent), or nullopt.
  std::optional<net::Frame> readFrame(int timeoutMs) {
    const int64_t end = plat::monotonicMillis() + timeoutMs;
    for (;;) {
      if (auto f = decoder.next()) return f;
      const int64_t left = end - plat::monotonicMillis();
      if (left <= 0) return std::nullopt;
      Bytes b = read(1, static_cast<int>(left));
      if (b.empty()) return std::nullopt;
      decoder.feed(b);
    }
  }
};

class TestServer {
 public:
  TestServer() {
    lfd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    EXPECT_EQ(::bind(lfd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(lfd_, 16), 0);
    socklen_t len = sizeof a;
    ::getsockname(lfd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~TestServer() { ::close(lfd_); }
  int port() const { return port_; }
  int accepts() const { return accepts_; }

  // The next connection within timeoutMs, or null.
  std::unique_ptr<Peer> accept(int timeoutMs = 2000) {
    pollfd p{lfd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return nullptr;
    auto peer = std::make_unique<Peer>();
    peer->fd = ::accept(lfd_, nullptr, nullptr);
    if (peer->fd < 0) return nullptr;
    ++accepts_;
    return peer;
  }
  // Counts the connections that arrive within timeoutMs.
  int acceptAll(int timeoutMs, std::vector<std::unique_ptr<Peer>>& keep) {
    int n = 0;
    while (auto p = accept(timeoutMs)) {
      keep.push_back(std::move(p));
      ++n;
    }
    return n;
  }

 private:
  int lfd_ = -1;
  int port_ = 0;
  int accepts_ = 0;
};

// The threads of this process, and what they have cost: context switches (from their status)
// and time on a CPU (schedstat, nanoseconds; 0 where the kernel does not keep it).
std::set<int> threadIds() {
  std::set<int> ids;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ids.insert(std::atoi(e->d_name));
    ::closedir(d);
  }
  return ids;
}
struct ThreadCost {
  long switches = 0;
  long long cpuNanos = 0;
};
ThreadCost costOf(const std::set<int>& ids) {
  ThreadCost total;
  for (int id : ids) {
    const std::string dir = "/proc/self/task/" + std::to_string(id);
    std::ifstream status(dir + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        total.switches += std::stol(line.substr(line.find(':') + 1));
    std::ifstream sched(dir + "/schedstat");
    long long onCpu = 0;
    if (sched >> onCpu) total.cpuNanos += onCpu;
  }
  return total;
}

class NetSessionTest : public ::testing::Test {
 protected:
  NetSessionTest() {
    plat::setCurrentThreadName(plat::kMainThreadName);
    main().setHandler(&h);
    second().setHandler(&h);
  }
  static Session_ME& main() { return Session_ME::gI(); }
  static Session_ME2& second() { return Session_ME2::gI(); }

  // Steps both sessions (as the frame loop does) until pred holds or timeoutMs pass.
  bool pump(const std::function<bool()>& pred, int timeoutMs = 2000) {
    const int64_t end = plat::monotonicMillis() + timeoutMs;
    while (!pred()) {
      if (plat::monotonicMillis() > end) return false;
      main().update();
      second().update();
      plat::sleepMillis(2);
    }
    return true;
  }
  // Connects the main session and completes the key exchange.
  std::unique_ptr<Peer> open(TestServer& server, const Bytes& rawKey) {
    const int okBefore = h.oks;
    main().connect("127.0.0.1", server.port());
    auto peer = server.accept();
    if (!peer) return nullptr;
    EXPECT_EQ(peer->read(3, 1000), bytes({0xE5, 0, 0}));
    EXPECT_TRUE(pump([&] { return h.oks > okBefore; }));
    peer->sendKey(rawKey);
    EXPECT_TRUE(pump([&] { return main().getKeyComplete(); }));
    main().update();  // the key's endpoint entry
    EXPECT_EQ(main().receiveQueueSize(), 0u);
    return peer;
  }

  RecordingHandler h;  // outlives the instance and its sessions
  test::MadeInstance ci{0};
  InstanceScope scope{ci};
};

TEST_F(NetSessionTest, RequestsWaitForTheKeyThenLeaveScrambledInOrder) {
  TestServer server;
  main().connect("127.0.0.1", server.port());
  auto peer = server.accept();
  ASSERT_TRUE(peer);
  EXPECT_EQ(peer->read(3, 1000), bytes({0xE5, 0, 0}));
  ASSERT_TRUE(pump([&] { return h.oks == 1; }));
  EXPECT_TRUE(main().isConnected());
  EXPECT_FALSE(main().isConnecting());

  main().sendMessage(std::make_unique<Message>(5));
  auto second = std::make_unique<Message>(7);
  second->writer().writeInt(0x01020304);
  main().sendMessage(std::move(second));
  // Nothing but the key request before the key.
  EXPECT_TRUE(peer->read(1, 150).empty());

  peer->sendKey(bytes({1, 2, 4}));  // working key 01 03 07
  EXPECT_EQ(peer->read(3, 1000), bytes({0x04, 0x03, 0x07}));
  // The second request continues the stream at key[0] (the cursor wrapped).
  std::vector<int8_t> raw = peer->read(7, 1000);
  ASSERT_EQ(raw.size(), 7u);
  const Bytes work = bytes({1, 3, 7});
  Bytes plain;
  for (size_t i = 0; i < raw.size(); ++i) plain.push_back(static_cast<int8_t>(raw[i] ^ work[i % 3]));
  EXPECT_EQ(plain, bytes({7, 0, 4, 1, 2, 3, 4}));
  EXPECT_EQ(main().sendQueueSize(), 0u);

  // The other way: a 3-byte-length command and an ordinary one, in order.
  Bytes big(256);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<int8_t>(i);
  peer->send(-32, big);
  peer->send(12, bytes({9}));
  ASSERT_TRUE(pump([&] { return h.messages.size() == 2; }));
  EXPECT_EQ(h.messages[0].command, -32);
  EXPECT_EQ(h.messages[0].payload, big);
  EXPECT_EQ(h.messages[1].command, 12);
  EXPECT_EQ(h.messages[1].payload, bytes({9}));
  EXPECT_EQ(main().recvByteCount(), 5 + 20 + 5 + 256 + 5 + 1);  // key message, two messages
  EXPECT_EQ(main().sendByteCount(), 5 + 5 + 5 + 4);
  EXPECT_EQ(h.fails + h.disconnects, 0);
}

TEST_F(NetSessionTest, LossWithinHalfASecondIsAFailureLaterADisconnect) {
  struct Case {
    const char* name;
    int closeAfterMs;  // -1: nothing listens
    int fails, disconnects, oks;
  } cases[] = {
      {"nothing listening", -1, 1, 0, 0},
      {"closed after 300 ms", 300, 1, 0, 1},
      {"closed after 2 s", 2000, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHandler rec;
    main().setHandler(&rec);
    main().close();
    plat::sleepMillis(SessionCore::kConnectGuardMs + 5);
    std::unique_ptr<Peer> peer;
    if (c.closeAfterMs < 0) {
      int port;
      {
        TestServer gone;
        port = gone.port();
      }
      main().connect("127.0.0.1", port);
    } else {
      TestServer server;
      main().connect("127.0.0.1", server.port());
      peer = server.accept();
      ASSERT_TRUE(peer);
      plat::sleepMillis(c.closeAfterMs);
      ::shutdown(peer->fd, SHUT_RDWR);
    }
    ASSERT_TRUE(pump([&] { return rec.fails + rec.disconnects > 0; }));
    plat::sleepMillis(20);
    EXPECT_EQ(rec.fails, c.fails);
    EXPECT_EQ(rec.disconnects, c.disconnects);
    EXPECT_EQ(rec.oks, c.oks);
    EXPECT_FALSE(main().isConnected());
    EXPECT_FALSE(main().isConnecting());
    main().setHandler(&h);
  }
}

TEST_F(NetSessionTest, ABurstIsHandedOverEightPerStepInOrder) {
  TestServer server;
  auto peer = open(server, bytes({0x5A, 0x11}));
  ASSERT_TRUE(peer);
  Bytes burst;
  for (int i = 0; i < 20; ++i) {
    auto f = net::encodeServerFrame(3, bytes({i}), &peer->ks);
    burst.insert(burst.end(), f.begin(), f.end());
  }
  peer->write(burst);
  // Let all of it arrive without stepping.
  for (int i = 0; i < 500 && main().receiveQueueSize() < 20; ++i) plat::sleepMillis(2);
  ASSERT_EQ(main().receiveQueueSize(), 20u);

  Sessions::S().isStopReadMessage = true;
  main().update();
  EXPECT_TRUE(h.messages.empty());
  Sessions::S().isStopReadMessage = false;

  // The count is the subject here, not the time budget (a loaded machine may use it up).
  main().setDrainBudgetNanos(int64_t{1} << 40);
  for (size_t expected : {8u, 16u, 20u, 20u}) {
    main().update();
    EXPECT_EQ(h.messages.size(), expected);
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(h.messages[i].payload, bytes({i}));
}

TEST_F(NetSessionTest, ConnectsWithinFiftyMillisecondsMakeOneAttempt) {
  TestServer server;
  std::vector<std::unique_ptr<Peer>> peers;
  const int64_t first = plat::monotonicMillis();
  main().connect("127.0.0.1", server.port());
  main().connect("127.0.0.1", server.port());  // still connecting
  ASSERT_TRUE(pump([&] { return h.oks == 1; }));
  main().close();
  main().connect("127.0.0.1", server.port());  // closed, but inside the guard
  ASSERT_LT(plat::monotonicMillis() - first, SessionCore::kConnectGuardMs);
  EXPECT_EQ(server.acceptAll(200, peers), 1);
  EXPECT_FALSE(main().isConnecting());
  main().close();
  plat::sleepMillis(SessionCore::kConnectGuardMs + 5);
  main().connect("127.0.0.1", server.port());
  EXPECT_EQ(server.acceptAll(200, peers), 1);
  EXPECT_EQ(server.accepts(), 2);
}

TEST_F(NetSessionTest, AReconnectStartsBothKeyCursorsAtZero) {
  TestServer server;
  auto peer = open(server, bytes({0x10, 0x20, 0x30, 0x40, 0x50}));
  ASSERT_TRUE(peer);
  // Move both cursors off zero.
  main().sendMessage(std::make_unique<Message>(1));
  ASSERT_TRUE(peer->readFrame(1000));
  peer->send(2, bytes({1}));
  ASSERT_TRUE(pump([&] { return h.messages.size() == 1; }));
  main().close();
  plat::sleepMillis(SessionCore::kConnectGuardMs + 5);

  auto again = open(server, bytes({1, 2, 4}));
  ASSERT_TRUE(again);
  main().sendMessage(std::make_unique<Message>(5));
  EXPECT_EQ(again->read(3, 1000), bytes({0x04, 0x03, 0x07}));
  again->send(6, bytes({42}));  // the server's fresh stream starts at key[0] too
  ASSERT_TRUE(pump([&] { return h.messages.size() == 2; }));
  EXPECT_EQ(h.messages[1].command, 6);
  EXPECT_EQ(h.messages[1].payload, bytes({42}));
}

TEST_F(NetSessionTest, CloseDuringABlockedReadThenReconnectDeliversOnlyTheNewConnection) {
  TestServer server;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    auto old = open(server, bytes({0x33, round}));
    ASSERT_TRUE(old);
    plat::sleepMillis(SessionCore::kConnectGuardMs + 5);  // the collector sits in its read
    if (round % 2) old->send(9, bytes({1, 2, 3}));         // may be mid-flight at the close
    main().close();
    old->send(9, bytes({4, 5, 6}));
    main().connect("127.0.0.1", server.port());
    auto fresh = server.accept();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->read(3, 1000), bytes({0xE5, 0, 0}));
    fresh->sendKey(bytes({0x44, round}));
    fresh->send(10, bytes({round}));
    const size_t before = h.messages.size();
    ASSERT_TRUE(pump([&] { return h.messages.size() > before; }));
    plat::sleepMillis(10);
    main().update();
    ASSERT_EQ(h.messages.size(), before + 1);
    EXPECT_EQ(h.messages.back().command, 10);
    EXPECT_EQ(h.messages.back().payload, bytes({round}));
    main().close();
    plat::sleepMillis(SessionCore::kConnectGuardMs + 5);
  }
  EXPECT_EQ(h.fails + h.disconnects, 0);
}

TEST_F(NetSessionTest, AStalledOrOversizedFrameEndsTheConnection) {
  struct Case {
    const char* name;
    std::size_t maxFrame;
    int waitMs;        // before the partial frame goes out
    int minMs, maxMs;  // when the loss is seen, after the partial frame was sent
  } cases[] = {
      // Sent late enough that the loss falls after the 500 ms window: a disconnect.
      {"256 announced, 10 sent", net::kDefaultMaxFrame, 450, 250, 1500},
      {"above the cap", 100, 0, 0, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    main().setBodyTimeoutMs(300);
    main().setMaxFrame(c.maxFrame);
    TestServer server;
    auto peer = open(server, bytes({0x7E}));
    ASSERT_TRUE(peer);
    plat::sleepMillis(c.waitMs);
    Bytes frame = net::encodeServerFrame(1, Bytes(256, 1), &peer->ks);
    frame.resize(3 + 10);
    const int64_t sent = plat::monotonicMillis();
    const int before = h.disconnects + h.fails;
    peer->write(frame);
    ASSERT_TRUE(pump([&] { return h.disconnects + h.fails > before; }, 3000));
    const int64_t took = plat::monotonicMillis() - sent;
    EXPECT_GE(took, c.minMs);
    EXPECT_LE(took, c.maxMs);
    EXPECT_FALSE(main().isConnected());
    EXPECT_TRUE(h.messages.empty());
    main().close();
    plat::sleepMillis(SessionCore::kConnectGuardMs + 5);
  }
  EXPECT_GE(h.disconnects, 1);  // the stalled frame came after the 500 ms window
}

TEST_F(NetSessionTest, TheKeyMessageDecidesWhetherTheSecondaryConnects) {
  TestServer mainServer, secondServer;
  {
    SCOPED_TRACE("isConnect2 false");
    main().connect("127.0.0.1", mainServer.port());
    auto peer = mainServer.accept();
    ASSERT_TRUE(peer);
    peer->read(3, 1000);
    peer->sendKey(bytes({9, 8}), "127.0.0.1", secondServer.port(), false);
    peer->send(20, {});
    ASSERT_TRUE(pump([&] { return h.messages.size() == 1; }));
    EXPECT_EQ(Sessions::S().PORT2, secondServer.port());
    EXPECT_FALSE(Sessions::S().isConnect2);
    std::vector<std::unique_ptr<Peer>> none;
    EXPECT_EQ(secondServer.acceptAll(100, none), 0);
    EXPECT_FALSE(second().isConnected());
    Service::gI().updateData();  // a request the secondary would carry
    EXPECT_TRUE(peer->readFrame(1000));
    main().close();
    plat::sleepMillis(SessionCore::kConnectGuardMs + 5);
  }
  {
    SCOPED_TRACE("isConnect2 true");
    main().connect("127.0.0.1", mainServer.port());
    auto peer = mainServer.accept();
    ASSERT_TRUE(peer);
    peer->read(3, 1000);
    peer->sendKey(bytes({9, 8}), "127.0.0.1", secondServer.port(), true);
    ASSERT_TRUE(pump([&] { return Sessions::S().isConnect2; }));
    auto peer2 = secondServer.accept();
    ASSERT_TRUE(peer2);
    EXPECT_EQ(peer2->read(3, 1000), bytes({0xE5, 0, 0}));
    ASSERT_TRUE(pump([&] { return h.secondOks == 1; }));
    peer2->sendKey(bytes({3}), "127.0.0.1", 1, true);  // the secondary never chains on
    peer2->send(21, bytes({7, 7}));
    ASSERT_TRUE(pump([&] { return h.messages.size() == 2; }));
    EXPECT_EQ(h.messages[1].command, 21);
    EXPECT_EQ(h.messages[1].payload, bytes({7, 7}));
    EXPECT_EQ(Sessions::S().PORT2, 1);
    std::vector<std::unique_ptr<Peer>> more;
    EXPECT_EQ(secondServer.acceptAll(100, more), 0);
  }
}


TEST_F(NetSessionTest, AnIdleSessionWakesNobody) {
  const std::set<int> before = threadIds();
  TestServer server;
  auto peer = open(server, bytes({0x61, 0x62, 0x63}));
  ASSERT_TRUE(peer);
  // Both directions once, so that the sender and the collector have run and now wait.
  main().sendMessage(std::make_unique<Message>(4));
  ASSERT_TRUE(peer->readFrame(1000));
  peer->send(5, bytes({1}));
  ASSERT_TRUE(pump([&] { return h.messages.size() == 1; }));
  plat::sleepMillis(50);  // the connect thread has ended
  std::set<int> session;
  for (int id : threadIds())
    if (!before.count(id)) session.insert(id);
  ASSERT_EQ(session.size(), 2u);  // sender and collector
  const ThreadCost start = costOf(session);
  plat::sleepMillis(1000);
  const ThreadCost idle = costOf(session);
  const long switches = idle.switches - start.switches;
  std::printf("idle session, 1 s: %ld context switches, %lld us on a CPU\n", switches,
              (idle.cpuNanos - start.cpuNanos) / 1000);
  // Waking every 5 ms would be about 200.
  EXPECT_LE(switches, 5);
  // And it still works: a request queued now leaves at once.
  main().sendMessage(std::make_unique<Message>(6));
  auto f = peer->readFrame(1000);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->command, 6);
}

TEST_F(NetSessionTest, AKeyThatNeverComesOrCannotBeUsedFailsTheConnection) {
  // The time-out is past the 500 ms window on purpose: without a key it is still a failed
  // connection, not a lost one.
  constexpr int kKeyTimeoutMs = 700;
  struct Case {
    const char* name;
    std::optional<Bytes> keyPayload;  // none: never sent
    int minMs, maxMs;                 // when the failure is seen, after the connect
  } cases[] = {
      {"never sent", std::nullopt, kKeyTimeoutMs, kKeyTimeoutMs + 1000},
      {"key length 0", bytes({0x00, 0x00, 0x00}), 0, 400},
      {"key length 128", bytes({0x80, 1, 2, 3}), 0, 400},
      {"key length 255", bytes({0xFF, 1, 2, 3}), 0, 400},
      {"fewer key bytes than announced", bytes({0x05, 1, 2}), 0, 400},
  };
  main().setKeyTimeoutMs(kKeyTimeoutMs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHandler rec;
    main().setHandler(&rec);
    TestServer server;
    const int64_t started = plat::monotonicMillis();
    main().connect("127.0.0.1", server.port());
    auto peer = server.accept();
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->read(3, 1000), bytes({0xE5, 0, 0}));
    ASSERT_TRUE(pump([&] { return rec.oks == 1; }));
    main().sendMessage(std::make_unique<Message>(7));  // waits for a key that is no good
    if (c.keyPayload) peer->write(net::encodeServerFrame(net::kKeyCommand, *c.keyPayload, nullptr));
    ASSERT_TRUE(pump([&] { return rec.fails + rec.disconnects > 0; }, 3000));
    const int64_t took = plat::monotonicMillis() - started;
    EXPECT_GE(took, c.minMs);
    EXPECT_LE(took, c.maxMs);
    EXPECT_EQ(rec.fails, 1);
    EXPECT_EQ(rec.disconnects, 0);
    EXPECT_FALSE(main().isConnected());
    EXPECT_FALSE(main().getKeyComplete());
    EXPECT_TRUE(peer->read(1, 100).empty());  // the request never left: the socket is closed
    EXPECT_TRUE(rec.messages.empty());
    main().clearSendingMessage();
    main().close();
    main().setHandler(&h);
    plat::sleepMillis(SessionCore::kConnectGuardMs + 5);
  }
}

// Counts what it is given and checks that it comes in the order it was sent.
struct SequenceHandler : IMessageHandler {
  std::function<int8_t(size_t)> expected;  // command of the i-th message
  size_t count = 0, bytes = 0, misordered = 0;
  void onMessage(Message& m) override {
    if (m.command != expected(count)) ++misordered;
    bytes += m.payload().size();
    ++count;
  }
  void onConnectionFail(bool) override {}
  void onDisconnected(bool) override {}
  void onConnectOK(bool) override {}
};

TEST_F(NetSessionTest, AFloodMeetsTheBoundedQueueAndLosesNothing) {
  constexpr size_t kBoundMessages = 200, kBoundBytes = 64 * 1024;
  constexpr size_t kEmpty = 600'000, kLarge = 4'000, kLargeBytes = 4096;
  main().setReceiveQueueBound(kBoundMessages, kBoundBytes);
  TestServer server;
  auto peer = open(server, bytes({0x13, 0x57, 0x9B, 0xDF, 0x24}));
  ASSERT_TRUE(peer);
  // Empty frames, then frames of 4 KiB, then one last notice: 18 MB in all, more than the
  // socket buffers of both ends hold.
  auto commandOf = [](size_t i) -> int8_t {
    if (i < kEmpty) return static_cast<int8_t>(1 + i % 8);
    if (i < kEmpty + kLarge) return 9;
    return 10;
  };
  Bytes flood;
  flood.reserve(kEmpty * 3 + kLarge * (kLargeBytes + 3) + 8);
  for (size_t i = 0; i < kEmpty; ++i) net::encodeServerFrame(commandOf(i), {}, &peer->ks, flood);
  for (size_t i = 0; i < kLarge; ++i) net::encodeServerFrame(9, Bytes(kLargeBytes, static_cast<int8_t>(i)), &peer->ks, flood);
  net::encodeServerFrame(10, bytes({42}), &peer->ks, flood);
  std::atomic<bool> written{false};
  std::thread writer([&] {
    peer->write(flood);
    written = true;
  });

  SequenceHandler seq;
  seq.expected = commandOf;
  main().setHandler(&seq);
  // Nobody drains: the queue fills to its bound and stays there.
  plat::sleepMillis(300);
  EXPECT_EQ(main().receiveQueueSize(), kBoundMessages);
  plat::sleepMillis(200);
  EXPECT_EQ(main().receiveQueueSize(), kBoundMessages);
  EXPECT_FALSE(written.load());  // the rest waits in the socket: the peer is held back

  size_t maxMessages = 0, maxBytes = 0;
  const int64_t end = plat::monotonicMillis() + 60'000;
  while (seq.count < kEmpty + kLarge + 1 && plat::monotonicMillis() < end) {
    maxMessages = std::max(maxMessages, main().receiveQueueSize());
    maxBytes = std::max(maxBytes, main().receiveQueueBytes());
    main().update();
  }
  writer.join();
  EXPECT_TRUE(written.load());
  EXPECT_EQ(seq.count, kEmpty + kLarge + 1);
  EXPECT_EQ(seq.misordered, 0u);
  EXPECT_EQ(seq.bytes, kLarge * kLargeBytes + 1);
  EXPECT_LE(maxMessages, kBoundMessages);
  // In bytes the bound is passed by at most the one entry that reached it.
  EXPECT_LE(maxBytes, kBoundBytes + kLargeBytes + SessionCore::kQueuedEntryCost);
  EXPECT_GT(maxBytes, kBoundBytes / 2);  // the 4 KiB frames did fill it
  EXPECT_TRUE(main().isConnected());
  main().setHandler(&h);
}

}  // namespace
}  // namespace rs
