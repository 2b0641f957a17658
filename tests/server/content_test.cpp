// The data check served from the content folder: the versions of -28/4 and the template
// sets a logged-in client downloads, decoded with the client's own decoders, on either
// connection; and a server that cannot load its content does not start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ServerHarness.h"
#include "content/Content.h"
#include "wire/myReader.h"
#include "wire/RequestTable.h"
#include "world/Templates.h"
#include "../support/RealContent.h"

namespace rs::test {
namespace {

namespace fs = std::filesystem;

struct Client : RequestClient {
  using RequestClient::RequestClient;
  // A -28 answer: checks the sub-command and returns the rest.
  std::vector<int8_t> readSub(int sub) {
    const auto f = read();
    EXPECT_EQ(f.command, -28);
    if (f.payload.empty()) return {};
    EXPECT_EQ(f.payload[0], sub);
    return {f.payload.begin() + 1, f.payload.end()};
  }
};

std::vector<std::string> args() { return {"--hash-iterations", "10"}; }

// Registers and logs in; returns the -28/4 payload after the sub-command.
std::vector<int8_t> registerAndLogin(Client& p, const std::string& user) {
  p.send(req::RequestRegister{.username = user, .pass = "pw-1"});
  EXPECT_EQ(p.read().command, 1);
  p.send(req::Login{.username = user, .pass = "pw-1", .version = "1.0"});
  return p.readSub(4);
}

// Asks every set on `c` and checks each against the content folder.
void downloadAll(Client& c) {
  const content::Content& want = realContent();
  // Asked before the connection says its zoom, as the client's secondary connection does:
  // the game data comes after the description (and what the description brings).
  c.send(req::UpdateData{});
  c.send(req::SetClientType{.typeClient = 4, .zoomLevel = 1, .w = 800, .h = 480, .platform = "Linux|test"});
  net::Frame data = c.read();
  for (int i = 0; i < 4 && data.command != -87; ++i) data = c.read();
  EXPECT_EQ(data.command, -87);
  const auto gd = decodeGameData(data.payload, true);
  ASSERT_TRUE(gd.ok()) << gd.error;
  EXPECT_EQ(gd.value->version, want.versions.data);
  EXPECT_EQ(gd.value->records.size(), 6u);

  c.send(req::UpdateMap{});
  const auto maps = decodeMapTemplates(c.readSub(6));
  ASSERT_TRUE(maps.ok()) << maps.error;
  EXPECT_EQ(maps.value->version, want.versions.map);
  EXPECT_EQ(maps.value->mapNames, want.maps);
  ASSERT_EQ(maps.value->npcTemplates.size(), want.npcs.size());
  EXPECT_EQ(maps.value->npcTemplates[0].name, want.npcs[0].name);
  ASSERT_EQ(maps.value->mobTemplates.size(), want.mobs.size());
  EXPECT_EQ(maps.value->mobTemplates.back().hp, static_cast<double>(want.mobs.back().hp));

  c.send(req::UpdateSkill{});
  const auto skills = decodeSkills(c.readSub(7));
  ASSERT_TRUE(skills.ok()) << skills.error;
  EXPECT_EQ(skills.value->version, want.versions.skill);
  ASSERT_EQ(skills.value->nClasss.size(), want.classes.size());
  for (size_t k = 0; k < want.classes.size(); ++k) {
    EXPECT_EQ(skills.value->nClasss[k].name, want.classes[k].name);
    EXPECT_EQ(skills.value->nClasss[k].skillTemplates.size(), want.classes[k].skills.size());
  }

  c.send(req::UpdateItem{});
  std::vector<int> kinds;
  for (int i = 0; i < 4; ++i) {
    const auto part = decodeItemPart(c.readSub(8), {});
    ASSERT_TRUE(part.ok()) << part.error;
    EXPECT_EQ(part.value->version, want.versions.item);
    kinds.push_back(part.value->part);
    if (part.value->part == 0) {
      EXPECT_EQ(part.value->options.size(), want.itemOptions.size());
    }
    if (part.value->part == 1) {
      ASSERT_EQ(part.value->templates.size(), want.items.size());
      EXPECT_EQ(part.value->templates[5].name, want.items[5].name);
    }
  }
  EXPECT_EQ(kinds, (std::vector<int>{0, 1, 100, 2}));
}

TEST(ServerContent, LoggedInClientDownloadsEverySetOnEitherConnection) {
  ServerProcess server(args());
  ASSERT_TRUE(server.started()) << server.log();
  ASSERT_GT(server.secondaryPort(), 0);
  Client main(server.port());
  const auto v = registerAndLogin(main, "content1@mail.vn");
  ASSERT_GE(v.size(), 6u);
  const content::Versions& want = realContent().versions;
  EXPECT_EQ(v[0], want.data);
  EXPECT_EQ(v[1], want.map);
  EXPECT_EQ(v[2], want.skill);
  EXPECT_EQ(v[3], want.item);
  {
    SCOPED_TRACE("main connection");
    downloadAll(main);
  }
  Client second(server.secondaryPort());
  {
    SCOPED_TRACE("secondary connection");
    downloadAll(second);
  }
  // The secondary connection still has no say in accounts.
  second.send(req::Login{.username = "content_1", .pass = "pw-1", .version = "1.0"});
  EXPECT_FALSE(second.c.readFrame(300));
  // Nothing went to the main connection for the secondary's requests.
  EXPECT_FALSE(main.c.readFrame(200));
}

struct TempCopy {
  fs::path dir;
  TempCopy() {
    char tmpl[] = "/tmp/rs-world-content-XXXXXX";
    dir = ::mkdtemp(tmpl);
    fs::copy(RS_CONTENT_DIR, dir, fs::copy_options::recursive);
  }
  ~TempCopy() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TEST(ServerContent, ContentOptionIsUsedAndBadContentStopsStart) {
  {
    // A changed version in a copy: the server announces it.
    TempCopy t;
    std::ofstream(t.dir / "versions.txt") << "key\tvalue\ndata\t9\nmap\t8\nskill\t7\nitem\t6\n";
    auto a = args();
    a.insert(a.end(), {"--content", t.dir.string()});
    ServerProcess server(a);
    ASSERT_TRUE(server.started()) << server.log();
    Client p(server.port());
    const auto v = registerAndLogin(p, "content2@mail.vn");
    ASSERT_GE(v.size(), 4u);
    EXPECT_EQ(std::vector<int8_t>(v.begin(), v.begin() + 4), (std::vector<int8_t>{9, 8, 7, 6}));
  }
  {
    TempCopy t;
    std::ofstream(t.dir / "mobs.tsv") << "id\ttype\tname\thp\trange\tspeed\tdart\n0\t0\tSói\t0\t1\t1\t0\n";
    std::string out;
    EXPECT_EQ(runServer({"--content", t.dir.string(), "--db", ":memory:", "--port", "0"}, &out), 1);
    EXPECT_NE(out.find("mobs.tsv:2: hp"), std::string::npos) << out;
  }
  std::string out;
  EXPECT_EQ(runServer({"--content", "/nonexistent/rs-content", "--db", ":memory:", "--port", "0"}, &out), 1);
  EXPECT_NE(out.find("/nonexistent/rs-content"), std::string::npos) << out;
  EXPECT_EQ(runServer({"--content"}, &out), 2);
}

}  // namespace
}  // namespace rs::test
