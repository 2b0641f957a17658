// Transport of realmside-world, tested against the real binary on loopback.
#include <gtest/gtest.h>
#include <signal.h>

#include <set>
#include <string>
#include <vector>

#include "ServerHarness.h"
#include "wire/myReader.h"
#include "platform/Clock.h"
#include "wire/RequestTable.h"
#include "content/IconSheets.h"
#include "wire/IconMessages.h"
#include "wire/LoginMessages.h"

namespace rs::test {
namespace {

// Accented letters take several bytes in UTF-8, so a length counted in characters instead of bytes
// would show in the tests that use this text.
const std::string kGreeting = "Chào mừng đến Realmside";

std::string noticeText(const net::Frame& f) { return decodeAs<smsg::Notice>(f).text; }

// The text travels as a two-byte big-endian length and then its bytes. The length is capped at
// 32767, the largest signed 16-bit value.
TEST(ServerMessages, NoticeIsOneUtfString) {
  const auto bytes = smsg::Notice{kGreeting}.encode();
  ASSERT_EQ(bytes.size(), 2 + kGreeting.size());
  // The greeting is shorter than 256 bytes, so the high length byte is zero and the low one holds
  // the whole length.
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(static_cast<uint8_t>(bytes[1]), kGreeting.size());
  myReader r(bytes);
  EXPECT_EQ(smsg::Notice::decode(r).text, kGreeting);
  EXPECT_EQ(r.available(), 0);

  // Five bytes are the length and three bytes of text. The length promises more than is left,
  // which must throw instead of returning a shortened text.
  myReader cut(std::span<const int8_t>(bytes).first(5));
  EXPECT_THROW(smsg::Notice::decode(cut), ReadError);
  // One byte over the cap is refused when encoding; the longest text allowed gives 2 + 32767 =
  // 32769 bytes.
  EXPECT_THROW(smsg::Notice{std::string(32768, 'x')}.encode(), std::length_error);
  EXPECT_EQ(smsg::Notice{std::string(32767, 'x')}.encode().size(), 32769u);
}

TEST(ServerOptions, HelpAndUsageErrors) {
  std::string out;
  ASSERT_EQ(runServer({"--help"}, &out), 0);
  EXPECT_NE(out.find("--greeting"), std::string::npos);
  EXPECT_NE(out.find("reserved"), std::string::npos);
  for (const char* setting :
       {"--hash-workers", "--max-per-address", "--key-seconds", "--login-seconds", "--idle-seconds-before-login",
        "--write-stall-seconds", "--max-output-kb", "--login-free-failures", "--login-max-delay-seconds",
        "--login-forget-minutes", "--throttle-entries", "--accounts-per-hour", "--log-lines-per-second",
        "--db-wait-ms"})
    EXPECT_NE(out.find(setting), std::string::npos) << setting;

  // Covers an unknown option, missing values, numbers out of range or with trailing letters, and
  // pairs that contradict each other, such as one port for both endpoints.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},
      {"--port"},
      {"--port", "70000"},
      {"--port", "12x"},
      {"--idle-seconds", "0"},
      {"--max-connections", "-1"},
      {"--max-per-address", "0"},
      {"--hash-workers", "0"},
      {"--key-seconds", "x"},
      {"--accounts-per-hour"},
      {"--seed", "abc"},
      {"--no-secondary", "--secondary-port", "5000"},
      {"--port", "5000", "--secondary-port", "5000"},
  };
  for (const auto& args : bad) {
    std::string text;
    // Exit status 2 stands for a usage error; a resource set that cannot be loaded ends the server
    // with 1 instead.
    EXPECT_EQ(runServer(args, &text), 2) << args[0];
    EXPECT_NE(text.find("usage:"), std::string::npos) << args[0];
  }
}

// Reads the key message byte by byte instead of through handshake(), so the layout on the wire is
// checked apart from the client's own decoding.
TEST(ServerKey, KeyMessageFormatAndFreshKeys) {
  const std::string key = testing::TempDir() + "server-test-client.key";
  ServerProcess server({"--db", ":memory:", "--seed", "7", "--client-key-file", key});
  ASSERT_TRUE(server.started());
  ASSERT_GT(server.secondaryPort(), 0);
  ASSERT_NE(server.secondaryPort(), server.port());

  std::set<size_t> lengths;
  std::set<std::vector<int8_t>> keys;
  for (int i = 0; i < 40; ++i) {
    // Even rounds use the main port and odd ones the secondary, so both endpoints must hand out
    // keys in the same format.
    TestClient c(i % 2 ? server.secondaryPort() : server.port());
    ASSERT_TRUE(c.connected());
    // The key request is the command byte and a zero length. 0xE5 is -27 as a signed byte, the
    // form in which other tests send it.
    c.sendRaw({0xE5, 0x00, 0x00});
    // Header unscrambled: command E5, a 2-byte big-endian length, then exactly that payload.
    const auto head = c.readRaw(3);
    ASSERT_EQ(head.size(), 3u);
    EXPECT_EQ(head[0], net::kKeyCommand);
    // The bytes are signed, so without the casts a low byte of 0x90 would be extended to -112 and
    // spoil the sum; with them 00 90 gives 144.
    const size_t len = (static_cast<uint8_t>(head[1]) << 8) | static_cast<uint8_t>(head[2]);
    const auto payload = c.readRaw(len);
    ASSERT_EQ(payload.size(), len);
    const auto km = net::KeyMessage::decode(payload);
    ASSERT_TRUE(km && km->complete);
    ASSERT_GE(km->rawKey.size(), 1u);
    ASSERT_LE(km->rawKey.size(), 127u);
    EXPECT_EQ(len, 1 + km->rawKey.size() + 2 + 9 + 4 + 1);  // nothing after the flag
    EXPECT_EQ(km->host, "127.0.0.1");
    // The secondary port is announced on both endpoints, also to a client that is already
    // connected to it.
    EXPECT_EQ(km->port, server.secondaryPort());
    EXPECT_TRUE(km->connect);
    lengths.insert(km->rawKey.size());
    keys.insert(km->rawKey);
  }
  // Sets drop duplicates, so their sizes count distinct values: 40 keys must all differ, while the
  // lengths need just six different values among the 40.
  EXPECT_GT(lengths.size(), 5u) << "the key length is not random";
  EXPECT_EQ(keys.size(), 40u) << "a key was reused";
  EXPECT_TRUE(server.waitForLog("key sent", 40));
}

// Without a secondary endpoint the key message still carries the port and the flag, as 0 and
// false.
TEST(ServerKey, NoSecondaryIsAnnounced) {
  ServerProcess server({"--no-secondary"});
  ASSERT_TRUE(server.started());
  EXPECT_EQ(server.secondaryPort(), 0);
  TestClient c(server.port());
  const auto km = c.handshake();
  ASSERT_TRUE(km);
  EXPECT_FALSE(km->connect);
  EXPECT_EQ(km->port, 0);
}

// Follows one main connection through a refused login and two descriptions, then shows that the
// secondary endpoint takes a description without answering it. The reads are in the order the
// server has to write.
TEST(ServerSession, ScrambledBothWaysAndGreetingOnMainOnly) {
  ServerProcess server({"--greeting", kGreeting});
  ASSERT_TRUE(server.started());
  TestClient main(server.port());
  ASSERT_TRUE(main.handshake());
  // Several frames in one write, the password never reaching the log.
  auto loginBody = req::encode(req::Login{.username = "alice", .pass = "s3cret-pw", .version = "1.0"});
  ASSERT_TRUE(loginBody);
  // Puts sub-command 0 in front of the encoded login, which the log later shows as -29/0.
  const auto loginPayload = withSub(0, *loginBody);
  main.send(-29, std::span<const uint8_t>(loginPayload));
  main.send(-29, std::span<const uint8_t>(clientDescription("Linux|1.0")));

  // The unknown account is refused first, in order.
  const auto refused = main.readFrame();
  ASSERT_TRUE(refused);
  EXPECT_EQ(noticeText(*refused), "Tài khoản hoặc mật khẩu không đúng");
  const auto notice = main.readFrame();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->command, code(Cmd::Notice));
  EXPECT_EQ(noticeText(*notice), kGreeting);
  // Then the resource version the description is answered with.
  const auto version = main.readFrame();
  ASSERT_TRUE(version);
  EXPECT_EQ(version->command, code(Cmd::ResourceDownload));
  // Then the icon versions of the client's zoom: one per icon number, set where there is a picture.
  const auto icons = main.readFrame();
  ASSERT_TRUE(icons);
  const auto versions = decodeAs<smsg::IconVersions>(*icons).versions;
  // The list is indexed by icon number starting at 0, hence one more entry than the highest
  // number.
  ASSERT_EQ(versions.size(), static_cast<size_t>(icons::maxId() + 1));
  EXPECT_NE(versions[2030], 0);
  EXPECT_EQ(versions[0], 0);

  // A second description: the server's write cursor carried on correctly.
  main.send(-29, std::span<const uint8_t>(clientDescription()));
  const auto again = main.readFrame();
  ASSERT_TRUE(again);
  EXPECT_EQ(noticeText(*again), kGreeting);
  const auto versionAgain = main.readFrame();
  ASSERT_TRUE(versionAgain);
  EXPECT_EQ(versionAgain->command, code(Cmd::ResourceDownload));
  const auto iconsAgain = main.readFrame();
  ASSERT_TRUE(iconsAgain);
  // The versions must not change between two descriptions while the server runs.
  EXPECT_EQ(decodeAs<smsg::IconVersions>(*iconsAgain).versions, versions);

  TestClient second(server.secondaryPort());
  ASSERT_TRUE(second.handshake());
  second.send(-29, std::span<const uint8_t>(clientDescription()));
  // Waiting for the log line first proves that the description was handled, so the silence checked
  // next is not just a server that has yet to read it.
  ASSERT_TRUE(server.waitForLog("secondary: client description"));
  EXPECT_FALSE(second.readFrame(300)) << "the secondary connection got a greeting";

  const std::string log = server.log();
  EXPECT_NE(log.find("request login (-29/0)"), std::string::npos) << log;
  EXPECT_NE(log.find("main: client description: type 4, zoom 1, 800x480, platform \"Linux|1.0\""),
            std::string::npos)
      << log;
  // The refused login carried this password, so the refusal path is covered by the search too.
  EXPECT_EQ(log.find("s3cret-pw"), std::string::npos) << "a password reached the log";
}

// TCP may split the stream anywhere. The server has to keep a partial key request, a partial
// header and a partial payload between reads.
TEST(ServerSession, KeyRequestInPiecesAndFramesByteByByte) {
  ServerProcess server({"--greeting", "hi"});
  ASSERT_TRUE(server.started());
  TestClient c(server.port());
  for (int b : {0xE5, 0x00, 0x00}) {
    c.sendRaw({b});
    // The pause makes it likely that each byte reaches the server in a read of its own.
    plat::sleepMillis(20);
  }
  // The request has already gone out by hand, so just the answer is taken here; handshake() would
  // send a second request.
  ASSERT_TRUE(c.acceptKey());
  // The frame is scrambled once as a whole and then cut up, so the client's position in the key
  // advances exactly as for a normal send.
  const auto frame = c.encode(-29, clientDescription());
  for (int8_t b : frame) {
    c.sendRaw(std::span<const int8_t>(&b, 1));
    plat::sleepMillis(2);
  }
  const auto notice = c.readFrame();
  ASSERT_TRUE(notice);
  EXPECT_EQ(noticeText(*notice), "hi");
}

TEST(ServerSession, BytesBeforeTheKeyRequestClose) {
  ServerProcess server({});
  ASSERT_TRUE(server.started());
  // The last case stops after two bytes: a length whose high byte is not zero is already wrong, so
  // the server must close without waiting for the third.
  const std::vector<std::vector<int>> cases = {
      {'G', 'E', 'T', ' ', '/'},  // someone else's protocol
      {0xE5, 0x00, 0x01},         // a key request with a length
      {0x00, 0x00, 0x00},         // another command first
      {0xE5, 0x01},
  };
  for (const auto& bytes : cases) {
    TestClient c(server.port());
    // Bytes go out one at a time, so the server may close before the last one is sent.
    for (int b : bytes) c.sendRaw({b});
    EXPECT_TRUE(c.closedByPeer()) << "first byte " << bytes[0];
  }
  // Expects one such line per case, four in all.
  EXPECT_TRUE(server.waitForLog("closed: bytes before the key request", int(cases.size())));
  // The server still serves.
  TestClient ok(server.port());
  EXPECT_TRUE(ok.handshake());
}

// All three clients finish the handshake before anything is broken, so the good one is open while
// the server closes the others.
TEST(ServerSession, BrokenFramingClosesOnlyThatConnection) {
  ServerProcess server({"--greeting", "still here"});
  ASSERT_TRUE(server.started());
  TestClient good(server.port()), bad(server.port()), huge(server.port());
  ASSERT_TRUE(good.handshake() && bad.handshake() && huge.handshake());
  // A length the cap refuses: the header alone (scrambled) is enough to close.
  const std::vector<uint8_t> big(40000, 0);
  // Encoded in full so that the header is scrambled with this connection's key, then cut to the
  // command and the two length bytes. They announce 40000 bytes that never follow.
  auto frame = bad.encode(-23, big);
  frame.resize(3);
  bad.sendRaw(frame);
  EXPECT_TRUE(bad.closedByPeer());
  EXPECT_TRUE(server.waitForLog("closed: broken framing"));
  // A complete frame just under 64 KiB is still over the cap.
  const std::vector<uint8_t> large(65535, 1);
  huge.send(-23, std::span<const uint8_t>(large));
  EXPECT_TRUE(huge.closedByPeer());

  good.send(-29, std::span<const uint8_t>(clientDescription()));
  const auto notice = good.readFrame();
  ASSERT_TRUE(notice);
  EXPECT_EQ(noticeText(*notice), "still here");
}

TEST(ServerSession, UndecodableRequestsAreLoggedAndDropped) {
  ServerProcess server({"--greeting", "alive"});
  ASSERT_TRUE(server.started());
  TestClient c(server.port());
  ASSERT_TRUE(c.handshake());
  // Sub-command 0, then a field length of 9 with two bytes behind it. Counted with the sub-command
  // this is the 5 bytes the log reports.
  const std::vector<uint8_t> truncatedLogin = {0, 0, 9, 'p', 'w'};  // a cut-short username field
  c.send(-29, std::span<const uint8_t>(truncatedLogin));
  c.send(-29, std::span<const uint8_t>(std::vector<uint8_t>{99}));  // unknown sub-command
  c.send(-29, std::span<const uint8_t>(std::vector<uint8_t>{}));    // no sub-command at all
  c.send(-27, std::span<const uint8_t>(std::vector<uint8_t>{}));    // a second key request
  // One line for each of the four bad requests. Waiting for them all also means that the log
  // copied below is complete.
  ASSERT_TRUE(server.waitForLog("dropped undecodable request", 4)) << server.log();
  const std::string log = server.log();
  EXPECT_NE(log.find("dropped undecodable request -29/0, 5 bytes"), std::string::npos) << log;
  EXPECT_NE(log.find("dropped undecodable request -29/99, 1 bytes"), std::string::npos) << log;

  // The dropped payloads were scrambled too, so this request can be read only if the server moved
  // its key position past them.
  c.send(-29, std::span<const uint8_t>(clientDescription()));
  const auto notice = c.readFrame();
  ASSERT_TRUE(notice) << "the connection did not survive";
  EXPECT_EQ(noticeText(*notice), "alive");
}

// With a cap of 2, one connection on each endpoint fills it, and a third is closed before it can
// shake hands.
TEST(ServerLimits, ConnectionCap) {
  ServerProcess server({"--max-connections", "2"});
  ASSERT_TRUE(server.started());
  // Held by pointer so that the test can close this connection in the middle of its scope.
  auto first = std::make_unique<TestClient>(server.port());
  TestClient second(server.secondaryPort());  // the cap counts both endpoints
  ASSERT_TRUE(first->handshake() && second.handshake());
  TestClient third(server.port());
  EXPECT_TRUE(third.closedByPeer());
  EXPECT_TRUE(server.waitForLog("refused: 2 connections already open"));
  first.reset();
  // The slot is free once the server has noticed the close. Connecting before that line could
  // still be refused.
  ASSERT_TRUE(server.waitForLog("closed: closed by the client"));
  TestClient fourth(server.port());
  EXPECT_TRUE(fourth.handshake());
}

// One address holds at most --max-per-address connections; a connection that has not logged
// in after --login-seconds gives its slot up to a newcomer, a logged-in one never does.
TEST(ServerLimits, PerAddressLimitAndSlotsOfConnectionsThatNeverLogIn) {
  // The low iteration count keeps password hashing short, so registration and login take little of
  // the one-second deadline.
  ServerProcess server({"--max-per-address", "2", "--login-seconds", "1", "--hash-iterations", "10"});
  ASSERT_TRUE(server.started());
  RequestClient player(server.port(), loopbackAddress(1));
  player.send(req::RequestAccountRegistration{.username = "slotowner", .password = "owner-pw", .acceptedTerms = true});
  ASSERT_EQ(player.read().command, 1);
  player.send(req::Login{.username = "slotowner", .pass = "owner-pw", .version = "1.0"});
  ASSERT_EQ(player.read().command, -28);
  TestClient waiting(server.port(), loopbackAddress(1));
  // Takes the second slot of the address and never logs in, which makes it the one that may be
  // displaced later.
  ASSERT_TRUE(waiting.handshake());
  TestClient third(server.port(), loopbackAddress(1));
  // The waiting connection is still within its second here, so there is no slot to give up and the
  // newcomer is refused.
  EXPECT_TRUE(third.closedByPeer());
  EXPECT_TRUE(server.waitForLog("refused: 2 connections already open from 127.0.0.2"));
  TestClient elsewhere(server.port(), loopbackAddress(2));
  EXPECT_TRUE(elsewhere.handshake()) << "another address was held up";

  // Puts the waiting connection 100 ms or more past its one-second deadline.
  plat::sleepMillis(1100);
  TestClient fourth(server.port(), loopbackAddress(1));
  EXPECT_TRUE(fourth.handshake());
  EXPECT_TRUE(waiting.closedByPeer()) << "the connection past its deadline kept its slot";
  EXPECT_TRUE(server.waitForLog("gave its slot up to a newcomer: not logged in after 1 s"));
  // The player is older than the deadline as well; an answer to this request proves that the login
  // protected its slot.
  player.send(req::ClientOk{});
  EXPECT_EQ(player.read().command, 2) << "the logged-in player lost its connection";
  // The address now holds the player and the fourth client, which is still within its second.
  // Neither may be displaced, so the newcomer loses.
  TestClient fifth(server.port(), loopbackAddress(1));
  EXPECT_TRUE(fifth.closedByPeer()) << "a logged-in or a fresh connection gave its slot up";
}

// The key request has a deadline; before the login the idle limit is shorter than after it.
TEST(ServerLimits, KeyDeadlineAndIdleLimitsBeforeAndAfterTheLogin) {
  // Key deadline and idle limit before the login are both 1 s and the later idle limit is 3 s, so
  // the log text has to tell which rule closed a connection.
  ServerProcess server({"--key-seconds", "1", "--idle-seconds", "3", "--idle-seconds-before-login", "1",
                        "--hash-iterations", "10", "--no-secondary"});
  ASSERT_TRUE(server.started());
  RequestClient player(server.port());
  player.send(req::RequestAccountRegistration{.username = "idler", .password = "idler-pw", .acceptedTerms = true});
  ASSERT_EQ(player.read().command, 1);
  player.send(req::Login{.username = "idler", .pass = "idler-pw", .version = "1.0"});
  ASSERT_EQ(player.read().command, -28);
  TestClient silent(server.port()), partial(server.port()), keyed(server.port());
  // Two of the three request bytes: a started key request must not extend the deadline.
  partial.sendRaw({0xE5, 0x00});
  ASSERT_TRUE(keyed.handshake());
  const int64_t t0 = plat::monotonicMillis();
  // The three clients started together, so the first wait covers most of the second and the next
  // two need just a short margin.
  EXPECT_TRUE(silent.closedByPeer(1800));
  EXPECT_TRUE(partial.closedByPeer(500));
  EXPECT_TRUE(keyed.closedByPeer(500));
  // The silent and the partial client fall under the key deadline; the keyed one has met it and
  // closes for being idle.
  EXPECT_EQ(server.countInLog("closed: no key request within 1 s"), 2) << server.log();
  EXPECT_EQ(server.countInLog("closed: idle for 1 s"), 1) << server.log();
  // Waits for what is left until 2.5 s after t0: if 1000 ms have passed, 1500 remain. That lies
  // beyond the 1 s limit and short of the player's 3 s.
  EXPECT_FALSE(player.c.closedByPeer(static_cast<int>(2500 - (plat::monotonicMillis() - t0))))
      << "the logged-in player was held to the shorter limit";
  // Extends the wait to about 4 s after t0, past the 3 s limit counted from the player's login.
  EXPECT_TRUE(player.c.closedByPeer(1500));
  EXPECT_TRUE(server.waitForLog("closed: idle for 3 s"));
}

TEST(ServerLimits, IdleConnectionsClose) {
  ServerProcess server({"--idle-seconds", "1"});
  ASSERT_TRUE(server.started());
  TestClient idle(server.port()), busy(server.port()), silent(server.port());
  ASSERT_TRUE(idle.handshake() && busy.handshake());
  // The busy client sends every 250 ms; the others fall silent. Note when each one closes.
  const int64_t start = plat::monotonicMillis();
  // -1 marks a client that is still open; otherwise the value is the time of its close in
  // milliseconds after start.
  int64_t idleClosed = -1, silentClosed = -1;
  // Eight rounds of two waits of 125 ms make about 2 s, twice the idle limit, so the busy client
  // survives only if its traffic resets the timer.
  for (int i = 0; i < 8; ++i) {
    busy.send(-23, std::span<const uint8_t>());
    // The pairs hold pointers, so a write through closedAt reaches the variables checked after the
    // loop.
    for (auto [client, closedAt] : {std::pair{&idle, &idleClosed}, std::pair{&silent, &silentClosed}}) {
      // Once a client is closed, sleeping for its share keeps the rounds near 250 ms and the busy
      // client at its pace.
      if (*closedAt >= 0)
        plat::sleepMillis(125);
      else if (client->closedByPeer(125))
        *closedAt = plat::monotonicMillis() - start;
    }
  }
  // The lower bound is under 1000 because the server's timer started before start was read; the
  // upper one leaves room for the waits of 125 ms and the server's own delay.
  EXPECT_GE(idleClosed, 900);
  EXPECT_LE(idleClosed, 1700);
  EXPECT_GE(silentClosed, 900) << "a connection that never sent the key request must time out too";
  EXPECT_LE(silentClosed, 1700);
  EXPECT_EQ(server.countInLog("closed: idle for 1 s"), 2) << server.log();
  EXPECT_FALSE(busy.closedByPeer(50)) << "the busy connection was closed";
}

// ~1000 greetings of 32 KB asked for in one burst and never read: the server stops taking the
// reader's requests while a bounded backlog waits (its memory stays flat, others are served
// at once), closes it once it has taken nothing for the stall time, and closes it at once
// when a single turn's answers exceed the output bound.
TEST(ServerLimits, AClientThatStopsReadingIsPausedThenClosed) {
  // The first case lets the stall time run out; the second sets a bound of 64 * 1024 = 65536
  // bytes, which three greetings of 32000 bytes already exceed.
  const struct {
    std::vector<std::string> args;
    std::string closed;
  } cases[] = {
      {{"--write-stall-seconds", "1"}, "closed: took none of its output for 1 s"},
      {{"--max-output-kb", "64"}, "closed: output backlog over 65536 bytes"},
  };
  for (const auto& k : cases) {
    std::vector<std::string> args = k.args;
    args.insert(args.end(), {"--greeting", std::string(32000, 'g')});
    ServerProcess server(args);
    ASSERT_TRUE(server.started());
    // Measured before the burst, so the later check looks at growth and not at the size of the
    // process.
    const long before = server.residentKb();
    TestClient reader(server.port());
    ASSERT_TRUE(reader.handshake());
    std::vector<int8_t> burst;
    for (int i = 0; i < 1000; ++i) {
      // Each frame is encoded in turn because the scrambling depends on what this client has sent
      // before; one frame repeated 1000 times would not decode.
      const auto f = reader.encode(-29, clientDescription());
      burst.insert(burst.end(), f.begin(), f.end());
    }
    reader.sendRaw(burst);
    // Gives the server time to work on the burst, so the second client arrives while the backlog
    // exists.
    plat::sleepMillis(300);
    TestClient other(server.port());
    const int64_t t0 = plat::monotonicMillis();
    ASSERT_TRUE(other.handshake());
    other.send(-29, std::span<const uint8_t>(clientDescription()));
    const auto greeting = other.readFrame();
    ASSERT_TRUE(greeting) << k.closed;
    EXPECT_LT(plat::monotonicMillis() - t0, 500) << "another client waited for the reader";
    // All 1000 greetings would take about 32 million bytes, nearly twice the 16 MB allowed here,
    // so queuing them all would fail this check.
    EXPECT_LT(server.residentKb() - before, 16 * 1024) << "the backlog was not bounded";
    // The log is cut to 3000 characters because the burst can fill it with many lines.
    EXPECT_TRUE(server.waitForLog(k.closed, 1, 5000)) << server.log().substr(0, 3000);
  }
}

// Both signals must lead to an orderly end: exit status 0, and connections on both endpoints
// closed and counted in the log.
TEST(ServerLifecycle, SignalsShutDownCleanly) {
  for (int sig : {SIGTERM, SIGINT}) {
    ServerProcess server({});
    ASSERT_TRUE(server.started());
    TestClient a(server.port()), b(server.secondaryPort());
    ASSERT_TRUE(a.handshake() && b.handshake());
    // Both connections have to be known to the server before the signal, or the count of 2 could
    // come out lower.
    ASSERT_TRUE(server.waitForLog("key sent", 2));
    EXPECT_EQ(server.signalAndWait(sig), 0) << "signal " << sig;
    EXPECT_TRUE(a.closedByPeer(500));
    EXPECT_TRUE(b.closedByPeer(500));
    EXPECT_NE(server.log().find("shutting down: closing 2 connection(s)"), std::string::npos);
  }
}

}  // namespace
}  // namespace rs::test
