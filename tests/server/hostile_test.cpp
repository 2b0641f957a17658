// Scripted attackers against the real binary at its default settings (100,000 hashing
// rounds included), each with the figure it was found with: what a player meets while the
// attack runs, against the same player on the idle server of the same run. Attackers speak
// from other loopback addresses (the whole of 127/8 is loopback), as they would from other
// machines. Lines starting with FIGURE are the figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ServerHarness.h"
#include "platform/Clock.h"
#include "wire/LoginMessages.h"
#include "wire/RequestTable.h"

namespace rs::test {
namespace {

const std::string kPlayer = "honest_player";
const std::string kPassword = "a fine password";

double msSince(int64_t t0Nanos) { return static_cast<double>(plat::highResNanos() - t0Nanos) / 1e6; }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

bool isVersions(const net::Frame& f) { return f.command == -28 && !f.payload.empty() && f.payload[0] == 4; }

bool registerPlayer(int port, const std::string& name = kPlayer) {
  RequestClient c(port);
  c.send(req::RequestAccountRegistration{.username = name, .password = kPassword, .acceptedTerms = true});
  const auto f = c.c.readFrame(20000);
  return f && f->command == 1 && !f->payload.empty() && f->payload[0] == 1;
}

// A player's connect, key exchange and login: milliseconds, or -1 when it did not get in.
double playerLoginMs(int port, int timeoutMs = 60000) {
  const int64_t t0 = plat::highResNanos();
  TestClient c(port);
  if (!c.connected() || !c.handshake(timeoutMs)) return -1;
  const auto body = req::encode(req::Login{.username = kPlayer, .pass = kPassword, .version = "1.0"});
  c.send(-29, std::span<const uint8_t>(withSub(0, *body)));
  const auto f = c.readFrame(timeoutMs);
  return f && isVersions(*f) ? msSince(t0) : -1;
}

double medianLoginMs(int port, int times = 3) {
  std::vector<double> v;
  for (int i = 0; i < times; ++i) v.push_back(playerLoginMs(port));
  if (std::find(v.begin(), v.end(), -1.0) != v.end()) return -1;
  return median(v);
}

// Connect, key request, key message: milliseconds, or -1.
double keyExchangeMs(int port) {
  const int64_t t0 = plat::highResNanos();
  TestClient c(port);
  return c.connected() && c.handshake() ? msSince(t0) : -1;
}

std::vector<int8_t> frameOf(TestClient& c, const req::Row& row, const std::vector<uint8_t>& body) {
  return c.encode(row.command, row.hasSub() ? withSub(row.sub, body) : body);
}
template <req::Request Q>
std::vector<int8_t> frameOf(TestClient& c, const Q& q) {
  return frameOf(c, req::rowOf<Q>(), *req::encode(q));
}

// Hashing runs on workers: a key exchange and a client description are answered while eight
// logins keep two workers busy for a while, and the logins all come through.
TEST(ServerHashing, TheLoopAnswersWhileLoginsAreHashed) {
  ServerProcess server({"--hash-workers", "2", "--greeting", "hi", "--no-secondary"});
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(registerPlayer(server.port()));
  std::vector<double> idle;
  for (int i = 0; i < 5; ++i) idle.push_back(keyExchangeMs(server.port()));

  std::vector<std::unique_ptr<TestClient>> burst;
  const int64_t t0 = plat::highResNanos();
  for (uint32_t i = 0; i < 8; ++i) {
    burst.push_back(std::make_unique<TestClient>(server.port(), loopbackAddress(10 + i)));
    ASSERT_TRUE(burst.back()->handshake());
    const auto f = frameOf(*burst.back(), req::Login{.username = kPlayer, .pass = kPassword, .version = "1.0"});
    burst.back()->sendRaw(f);
  }
  const double during = keyExchangeMs(server.port());
  TestClient probe(server.port());
  ASSERT_TRUE(probe.handshake());
  probe.send(-29, std::span<const uint8_t>(clientDescription()));
  const auto greeting = probe.readFrame();
  const double answered = msSince(t0);
  for (auto& c : burst) {
    const auto f = c->readFrame(20000);
    ASSERT_TRUE(f && isVersions(*f));
  }
  const double burstMs = msSince(t0);
  ASSERT_TRUE(greeting);
  std::printf("FIGURE key exchange idle %.2f ms, during 8 logins on 2 workers %.2f ms; description answered "
              "after %.1f ms of a %.1f ms burst\n",
              median(idle), during, answered, burstMs);
  EXPECT_GE(during, 0);
  EXPECT_LT(during, 50);
  EXPECT_LT(answered, burstMs / 2) << "the description waited for the hashing";
}

// What a connection sends after a login waits for the login's answer; a connection that goes
// away while its password is checked is forgotten.
TEST(ServerHashing, RequestsAfterALoginAreAnsweredInOrder) {
  ServerProcess server({"--no-secondary"});
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(registerPlayer(server.port()));
  TestClient c(server.port());
  ASSERT_TRUE(c.handshake());
  std::vector<int8_t> both = frameOf(c, req::Login{.username = kPlayer, .pass = kPassword, .version = "1.0"});
  const auto ok = frameOf(c, req::ClientOk{});
  both.insert(both.end(), ok.begin(), ok.end());
  c.sendRaw(both);
  const auto first = c.readFrame(20000);
  ASSERT_TRUE(first);
  EXPECT_TRUE(isVersions(*first));
  const auto second = c.readFrame(5000);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->command, 2) << "clientOk was answered before the login";

  {
    TestClient gone(server.port());
    ASSERT_TRUE(gone.handshake());
    gone.sendRaw(frameOf(gone, req::Login{.username = kPlayer, .pass = kPassword, .version = "1.0"}));
  }
  ASSERT_TRUE(server.waitForLog("closed: closed by the client"));
  EXPECT_GT(playerLoginMs(server.port()), 0);
}

// Ten clients each ask for 3,000 item template sets (2.8 KB of answers each) and never read.
// The server stops taking their requests while their backlog is full; a new player's
// connect and login is as quick as on the idle server.
TEST(HostileClients, ClientsThatStopReadingDoNotStallANewPlayer) {
  ServerProcess server({"--no-secondary"});
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(registerPlayer(server.port()));
  const double idle = medianLoginMs(server.port());
  ASSERT_GT(idle, 0);

  std::vector<std::unique_ptr<TestClient>> readers;
  for (uint32_t i = 0; i < 10; ++i) {
    readers.push_back(std::make_unique<TestClient>(server.port(), loopbackAddress(1 + i)));
    ASSERT_TRUE(readers.back()->handshake());
  }
  for (auto& r : readers) {
    std::vector<int8_t> burst;
    for (int n = 0; n < 3000; ++n) {
      const auto f = frameOf(*r, req::UpdateItem{});
      burst.insert(burst.end(), f.begin(), f.end());
    }
    r->sendRaw(burst);
  }
  plat::sleepMillis(200);
  const double during = playerLoginMs(server.port());
  std::printf("FIGURE new player's connect+login while 10 clients hold 3,000 unread answers of 2.8 KB: %.1f ms "
              "(idle %.1f ms)\n",
              during, idle);
  ASSERT_GT(during, 0);
  EXPECT_LT(during, std::max(3 * idle, idle + 250));
}

// 20,000 failed logins with 32 KB names, from twenty addresses: the server's memory stays
// where it was.
TEST(HostileClients, FailedLoginsWithHugeNamesLeaveMemoryFlat) {
  ServerProcess server({"--no-secondary"});
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(registerPlayer(server.port()));  // the start: a server that has served a player
  ASSERT_GT(playerLoginMs(server.port()), 0);
  const long start = server.residentKb();
  std::atomic<int> answered{0};
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (uint32_t a = 0; a < 5; ++a) {
        TestClient c(server.port(), loopbackAddress(100 + t * 5 + a));
        if (!c.handshake()) return;
        std::string name(32000, 'x');
        for (int n = 0; n < 1000; ++n) {
          const std::string tag = std::to_string(t) + "." + std::to_string(a) + "." + std::to_string(n) + ".";
          std::copy(tag.begin(), tag.end(), name.begin());
          c.sendRaw(frameOf(c, req::Login{.username = name, .pass = "guess", .version = "1.0"}));
        }
        for (int n = 0; n < 1000; ++n) {
          if (!c.readFrame(60000)) return;
          ++answered;
        }
      }
    });
  for (auto& t : threads) t.join();
  const long after = server.residentKb();
  std::printf("FIGURE resident memory after %d failed logins with 32 KB names: %ld KB -> %ld KB (%+ld KB)\n",
              answered.load(), start, after, after - start);
  EXPECT_EQ(answered.load(), 20000);
  EXPECT_LT(after - start, 10 * 1024);
}

// 64 slow connections (half never finish the key request, half never log in) from eight
// addresses and 100 garbage connections from a hundred more, reconnecting all the time: once
// the slow ones are past their deadlines, a player gets in as quickly as on the idle server.
TEST(HostileClients, SlowAndGarbageConnectionsDoNotLockPlayersOut) {
  ServerProcess server({"--no-secondary"});
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(registerPlayer(server.port()));
  const double idle = medianLoginMs(server.port());
  ASSERT_GT(idle, 0);

  ASSERT_TRUE(server.waitForLog("closed: closed by the client", 4));  // all four are gone
  // Half begin the key request and would send a byte every 100 s; half take their key and
  // begin a request the same way. The first half come back whenever they are closed.
  auto keyless = [&](uint32_t i) {
    auto c = std::make_unique<TestClient>(server.port(), loopbackAddress(0x100 + i / 8));
    c->sendRaw({0xE5});
    return c;
  };
  std::vector<std::unique_ptr<TestClient>> slow;
  for (uint32_t i = 0; i < 64; ++i) {
    if (i % 2) {
      slow.push_back(keyless(i));
      continue;
    }
    slow.push_back(std::make_unique<TestClient>(server.port(), loopbackAddress(0x100 + i / 8)));
    ASSERT_TRUE(slow.back()->handshake()) << i;
    slow.back()->sendRaw(std::vector<int8_t>{slow.back()->encode(-29, clientDescription()).front()});
  }
  const int64_t attackStart = plat::monotonicMillis();
  std::atomic<bool> stop{false};
  std::thread comeBack([&] {
    while (!stop)
      for (uint32_t i = 1; i < 64 && !stop; i += 2)
        if (slow[i]->closedByPeer(1)) slow[i] = keyless(i);
  });
  std::atomic<int> garbage{0};
  std::vector<std::thread> garbageThreads;
  for (uint32_t t = 0; t < 4; ++t)
    garbageThreads.emplace_back([&, t] {
      for (uint32_t n = 0; !stop; ++n) {
        TestClient c(server.port(), loopbackAddress(0x200 + t * 25 + n % 25));
        c.sendRaw(std::vector<int8_t>{'G', 'E', 'T', ' ', '/', '\r', '\n', '\r', '\n'});
        c.closedByPeer(200);
        ++garbage;
        plat::sleepMillis(10);
      }
    });
  const double early = playerLoginMs(server.port(), 3000);
  while (plat::monotonicMillis() - attackStart < 11'000) plat::sleepMillis(50);
  const double during = medianLoginMs(server.port());
  stop = true;
  for (auto& t : garbageThreads) t.join();
  comeBack.join();
  std::printf("FIGURE player's connect+login under 64 slow + 100 garbage connections: %s at once, %.1f ms once "
              "they are past their deadlines (idle %.1f ms; %d garbage connections)\n",
              early < 0 ? "refused" : (std::to_string(early) + " ms").c_str(), during, idle, garbage.load());
  ASSERT_GT(during, 0) << "the player did not get in";
  // A player locked out is refused or waits for a deadline (seconds); the margin is for a
  // machine whose few cores the attacking threads of this test share with the server.
  EXPECT_LT(during, std::max(3 * idle, idle + 250));
  EXPECT_TRUE(server.waitForLog("gave its slot up to a newcomer")) << server.log().substr(0, 4000);
}

// Another address guesses the player's password as fast as the server answers: the guesser
// is slowed down, and the owner logs in as quickly as on the idle server.
TEST(HostileClients, AGuesserElsewhereDoesNotLockTheOwnerOut) {
  ServerProcess server({"--no-secondary"});
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(registerPlayer(server.port()));
  const double idle = medianLoginMs(server.port());
  ASSERT_GT(idle, 0);
  std::atomic<bool> stop{false};
  std::atomic<int> guesses{0}, waits{0};
  std::thread guesser([&] {
    RequestClient c(server.port(), loopbackAddress(3));
    for (int n = 0; !stop; ++n) {
      c.send(req::Login{.username = kPlayer, .pass = "guess" + std::to_string(n), .version = "1.0"});
      const auto f = c.c.readFrame(20000);
      if (!f) return;
      ++(f->command == code(smsg::LoginWait::kCommand) ? waits : guesses);
    }
  });
  plat::sleepMillis(2000);
  const double during = medianLoginMs(server.port());
  stop = true;
  guesser.join();
  std::printf("FIGURE owner's connect+login while another address guesses its password: %.1f ms (idle %.1f ms); "
              "the guesser got %d answers and %d waits in 2 s\n",
              during, idle, guesses.load(), waits.load());
  ASSERT_GT(during, 0) << "the owner was locked out";
  EXPECT_LT(during, std::max(3 * idle, idle + 250));
  EXPECT_LE(guesses.load(), 8) << "the guesser was not slowed down";
}

// One address makes ten accounts an hour, registered or quick play; others are not held up.
TEST(HostileClients, NewAccountsPerAddressAreLimited) {
  ServerProcess server({"--no-secondary"});
  ASSERT_TRUE(server.started());
  RequestClient c(server.port(), loopbackAddress(7));
  int registered = 0;
  std::string refusal;
  for (int i = 0; i < 15; ++i) {
    c.send(req::RequestAccountRegistration{.username = "bulk_" + std::to_string(i), .password = "bulk-pw", .acceptedTerms = true});
    const auto r = decodeAs<smsg::RegistrationResult>(c.read(20000));
    registered += r.ok;
    if (!r.ok) refusal = r.reason;
  }
  int quick = 0;
  for (int i = 0; i < 12; ++i) {
    RequestClient q(server.port(), loopbackAddress(8));
    q.send(req::Login2{});
    quick += q.read(20000).command == code(smsg::QuickPlayAccount::kCommand);
  }
  RequestClient other(server.port(), loopbackAddress(9));
  other.send(req::RequestAccountRegistration{.username = "someone_else", .password = "other-pw", .acceptedTerms = true});
  EXPECT_TRUE(decodeAs<smsg::RegistrationResult>(other.read(20000)).ok);
  std::printf("FIGURE accounts made from one address: %d of 15 registrations, %d of 12 quick-play accounts\n",
              registered, quick);
  EXPECT_EQ(registered, 10);
  EXPECT_EQ(refusal, "Bạn đã tạo quá nhiều tài khoản, vui lòng thử lại sau");
  EXPECT_EQ(quick, 10);
}

// Garbage connections as fast as they come: the log grows by a few lines a second, with the
// count of the lines left out.
TEST(HostileClients, GarbageConnectionsCostTheLogAFewLinesASecond) {
  ServerProcess server({"--no-secondary"});
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(server.waitForLog("listening on"));
  const size_t before = server.log().size();
  std::atomic<int> connections{0};
  std::vector<std::thread> threads;
  const int64_t end = plat::monotonicMillis() + 3000;
  for (uint32_t t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (uint32_t n = 0; plat::monotonicMillis() < end; ++n) {
        TestClient c(server.port(), loopbackAddress(0x300 + t * 64 + n % 64));
        c.sendRaw({'x'});
        c.closedByPeer(200);
        ++connections;
      }
    });
  for (auto& t : threads) t.join();
  const bool counted = server.waitForLog("like this one left out", 1, 3000);
  const size_t grown = server.log().size() - before;
  std::printf("FIGURE log after %d garbage connections in 3 s: %zu bytes (%.1f bytes per connection)\n",
              connections.load(), grown, static_cast<double>(grown) / connections.load());
  EXPECT_TRUE(counted) << "no count of the lines left out";
  EXPECT_GT(connections.load(), 1000);
  EXPECT_LT(grown, 64u * 1024);
}

}  // namespace
}  // namespace rs::test
