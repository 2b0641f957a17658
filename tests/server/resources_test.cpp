// The resource download as the world server serves it, against a small set of its own: the
// version on the description, the count, the files, the music and the completion in order;
// tokens that do not verify or come twice close the connection, and the log names the peer,
// never the key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ServerHarness.h"
#include "platform/Crypto.h"
#include "resources/ClientVerifier.h"
#include "wire/IconMessages.h"
#include "wire/ResourceMessages.h"

namespace rs::test {
namespace {

namespace fs = std::filesystem;

// Stored in client.key with a newline after it, while the tokens are computed over these bytes
// alone, so the line end must not count as part of the key. The log check searches for the same
// text.
constexpr const char* kKey = "the world's own key";

// Gives each test a folder of its own with a manifest, the files it names and a key file. No
// server is started here, so a test can still change the folder or the arguments first.
class ResourceServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test name together keep test runs in parallel from sharing a
    // folder.
    dir_ = fs::path(testing::TempDir()) / ("rs-res-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same number would mix old files into the set.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "x1" / "bg");
    // One tab-separated line per entry; for a file the third field is the path the client is told
    // and the fourth the file under this folder, as in /bg/b12 from x1/bg/b12.png.
    std::string manifest = "# a small set\n";
    for (int i = 0; i < 4; ++i) {
      // The hex escape ends at 89 because P is no hex digit; the last digit gives each picture
      // different bytes.
      write("x1/bg/b1" + std::to_string(i) + ".png", std::string("\x89PNG-") + char('0' + i));
      manifest += "file\t1\t/bg/b1" + std::to_string(i) + "\tx1/bg/b1" + std::to_string(i) + ".png\n";
    }
    write("tile", "tile bytes");
    manifest += "file\t1\t/t/tile\ttile\n";
    write("song.wav", "RIFF....");
    manifest += "music\t0\tsong.wav\n";
    write("resources.tsv", manifest);
    write("client.key", std::string(kKey) + "\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary, so it is flushed and closed when the statement ends, before a
  // server reads the file. An existing file is replaced; the parent folder must already be there.
  void write(const std::string& name, const std::string& bytes) { std::ofstream(dir_ / name, std::ios::binary) << bytes; }
  std::vector<std::string> args() const {
    return {"--resources", (dir_ / "resources.tsv").string(), "--client-key-file", (dir_ / "client.key").string()};
  }
  static std::vector<uint8_t> key(const std::string& k = kKey) { return {k.begin(), k.end()}; }
  // The same key and nonce byte give the same token again, which is how the reuse case is built.
  // Requests meant to be accepted on one connection therefore need different nonce bytes.
  static req::Bytes token(const std::vector<uint8_t>& k, uint8_t nonceByte) {
    const std::array<uint8_t, smsg::kTokenNonceSize> nonce{nonceByte, 1, 2, 3, 4, 5, 6, 7};
    const ResourceToken t = ClientVerifier::tokenOf(k, nonce);
    return {t.begin(), t.end()};
  }
  static smsg::ResourceMessage readResource(RequestClient& rc) {
    // The description is answered with the icon versions too; these tests pass them over.
    net::Frame f = rc.read();
    while (f.command == code(smsg::IconVersions::kCommand)) f = rc.read();
    EXPECT_EQ(f.command, code(Cmd::ResourceDownload));
    myReader r(f.payload);
    return smsg::decodeResourceMessage(r);
  }
  // Brings the resource version back, which a test has to read before its first request, or it
  // would take the version for the answer.
  static void describe(RequestClient& rc) {
    rc.c.send(-29, std::span<const uint8_t>(clientDescription()));
  }

  fs::path dir_;
};

// std::get throws on another kind of message, so the sequence of reads is itself the check of the
// order.
TEST_F(ResourceServer, ServesTheSetInOrderAndAnswersProgress) {
  ServerProcess server(args());
  ASSERT_TRUE(server.started()) << server.log();
  RequestClient rc(server.port());
  describe(rc);
  const auto version = std::get<smsg::ResourceVersion>(readResource(rc)).version;
  EXPECT_GE(version, 1);
  rc.send(req::GetResource{.token = token(key(), 1), .action = 1});
  // The music is not counted: the manifest has six entries, five of them files.
  EXPECT_EQ(std::get<smsg::ResourceStart>(readResource(rc)).count, 5);
  rc.send(req::GetResource{.token = token(key(), 2), .action = 2});
  std::vector<std::string> paths;
  for (int i = 0; i < 5; ++i) {
    const auto f = std::get<smsg::ResourceFile>(readResource(rc));
    EXPECT_EQ(static_cast<size_t>(f.size), f.bytes.size());
    paths.push_back(f.path);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"/bg/b10", "/bg/b11", "/bg/b12", "/bg/b13", "/t/tile"}));
  // Kept in a variable because get_if returns a pointer into the message, which has to outlive the
  // checks.
  const smsg::ResourceMessage musicMessage = readResource(rc);
  const auto* music = std::get_if<smsg::ResourceMusic>(&musicMessage);
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->name, "0");
  EXPECT_EQ(std::string(music->bytes.begin(), music->bytes.end()), "RIFF....");
  EXPECT_EQ(std::get<smsg::ResourceDone>(readResource(rc)).version, version);
  // No answer is read for these last two requests; their effect is looked for in the log.
  rc.send(req::ReportResourceProgress{.token = token(key(), 3), .savedFiles = 5});
  rc.send(req::GetResource{.token = token(key(), 4), .action = 3});
  EXPECT_TRUE(server.waitForLog("resources: progress 5 of 5 files")) << server.log();
  EXPECT_TRUE(server.waitForLog("the client stored version")) << server.log();
}

TEST_F(ResourceServer, ABadOrReusedTokenClosesTheConnectionAndTheLogNamesThePeer) {
  ServerProcess server(args());
  ASSERT_TRUE(server.started()) << server.log();
  const struct {
    const char* what;
    std::vector<req::Bytes> tokens;  // the last one is refused
    const char* logged;
  } cases[] = {
      {"another key", {token(key("not the key"), 1)}, "a token that does not verify"},
      {"a token used twice", {token(key(), 9), token(key(), 9)}, "a token already used on this connection"},
      {"a changed byte", {[] {
         // Flipping one bit keeps the token's length, so the refusal has to come from its content.
         auto t = token(key(), 1);
         t[20] ^= 1;
         return t;
       }()},
       "a token that does not verify"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RequestClient rc(server.port());
    describe(rc);
    (void)readResource(rc);
    // Sends all tokens but the last: none when there is one (0 + 1 < 1 is false), the first when
    // there are two.
    for (size_t i = 0; i + 1 < c.tokens.size(); ++i) {
      rc.send(req::GetResource{.token = c.tokens[i], .action = 1});
      EXPECT_TRUE(std::holds_alternative<smsg::ResourceStart>(readResource(rc)));
    }
    rc.send(req::GetResource{.token = c.tokens.back(), .action = 1});
    EXPECT_TRUE(rc.c.closedByPeer());
    EXPECT_TRUE(server.waitForLog(c.logged)) << server.log();
  }
  const std::string log = server.log();
  EXPECT_NE(log.find("resources: request from 127.0.0.1:"), std::string::npos) << log;
  EXPECT_EQ(log.find(kKey), std::string::npos) << "the key reached the log";
  // The progress report is checked as well.
  RequestClient rc(server.port());
  describe(rc);
  (void)readResource(rc);
  rc.send(req::ReportResourceProgress{.token = token(key("x"), 1), .savedFiles = 1});
  EXPECT_TRUE(rc.c.closedByPeer());
}

TEST_F(ResourceServer, AKeyFileIsMadeWhenMissingAndABrokenSetStopsTheStart) {
  const fs::path made = dir_ / "new" / "client.key";
  {
    ServerProcess server({"--resources", (dir_ / "resources.tsv").string(), "--client-key-file", made.string()});
    ASSERT_TRUE(server.started()) << server.log();
  }
  ASSERT_TRUE(fs::exists(made));
  // The mask drops special bits and leaves the nine permission bits, which must be 0600.
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::file_size(made), 30u) << "29 characters and a newline";
  // The key file from SetUp is still in place, so the manifest is the one thing wrong at this
  // start.
  write("resources.tsv", "file\t1\t/bg/b10\tmissing.png\n");
  std::string out;
  EXPECT_EQ(runServer(args(), &out), 1);
  EXPECT_NE(out.find("cannot read missing.png"), std::string::npos) << out;
  // The expected message is about the folder and not about reading, so the path is refused for
  // where it points.
  write("resources.tsv", "file\t1\t/bg/b10\t../escape.png\n");
  EXPECT_EQ(runServer(args(), &out), 1);
  EXPECT_NE(out.find("not inside the resource folder"), std::string::npos) << out;
}

}  // namespace
}  // namespace rs::test
