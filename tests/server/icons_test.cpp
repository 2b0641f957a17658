// The world server's icons through the real binary: the versions a client description brings,
// the picture of the client's zoom on the connection that asked, the icon table inside the
// game data, sealed pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServerHarness.h"
#include "content/IconSheets.h"
#include "platform/Paths.h"
#include "wire/IconMessages.h"
#include "wire/TemplateMessages.h"

namespace rs::test {
namespace {

std::vector<int8_t> iconFile(int zoom, int id) {
  const auto bytes = plat::readAsset(icons::worldIcon(zoom, id), 0);
  EXPECT_TRUE(bytes) << "no picture " << icons::worldIcon(zoom, id);
  return bytes ? std::vector<int8_t>(bytes->begin(), bytes->end()) : std::vector<int8_t>();
}

smsg::IconPicture pictureOf(const net::Frame& f, bool sealed) {
  EXPECT_EQ(f.command, code(smsg::IconPicture::kCommand));
  myReader r(f.payload);
  smsg::IconPicture m = smsg::IconPicture::decode(r, sealed);
  EXPECT_EQ(r.available(), 0);
  return m;
}

void describe(RequestClient& c, int zoom) {
  c.send(req::SetClientType{.typeClient = 4, .zoomLevel = zoom, .flag = false, .w = 512, .h = 300, .isQwerty = true,
                            .isTouch = true, .platform = "Linux|test"});
}

TEST(ServerIcons, EachConnectionGetsThePicturesOfItsZoom) {
  ServerProcess server({});
  ASSERT_TRUE(server.started());
  RequestClient main(server.port());
  describe(main, 2);
  // The resource version comes first; the icon versions follow it.
  EXPECT_EQ(main.read().command, code(Cmd::ResourceDownload));
  const auto versions = decodeAs<smsg::IconVersions>(main.read()).versions;
  ASSERT_EQ(versions.size(), static_cast<size_t>(icons::maxId() + 1));
  for (const icons::Group& g : icons::kGroups)
    for (int id = g.first; id < g.first + g.count; ++id) EXPECT_GT(versions[static_cast<size_t>(id)], 0) << id;
  EXPECT_EQ(versions[1999], 0) << "a number without a picture";

  main.send(req::RequestIcon{.id = 2030});
  const smsg::IconPicture got = pictureOf(main.read(), false);
  EXPECT_EQ(got.id, 2030);
  EXPECT_FALSE(got.key);
  EXPECT_EQ(got.bytes, iconFile(2, 2030));

  // The game data carries the icon table of the same zoom.
  main.send(req::UpdateData{});
  const auto data = decodeAs<smsg::GameData>(main.read());
  ASSERT_EQ(data.records.size(), smsg::GameData::kRecordCount);
  const auto table = icons::encodeTable(2);
  EXPECT_EQ(data.records[3], std::vector<int8_t>(table.begin(), table.end()));

  // A number without a picture is not answered; the connection goes on.
  main.send(req::RequestIcon{.id = 1999});
  main.send(req::RequestIcon{.id = -5});
  main.send(req::RequestIcon{.id = 3300});
  EXPECT_EQ(pictureOf(main.read(), false).id, 3300);
  EXPECT_TRUE(server.waitForLog("icon 1999 (x2): no such picture"));

  // The secondary connection, which the client asks for icons on, describes itself too; one
  // that did not is served at zoom 1.
  RequestClient second(server.secondaryPort());
  second.send(req::RequestIcon{.id = 2030});
  EXPECT_EQ(pictureOf(second.read(), false).bytes, iconFile(1, 2030));
}

// The client's secondary connection asks for the game data before it describes itself: the
// icon table must still be the one of the client's zoom, not of zoom 1.
TEST(ServerIcons, GameDataAskedBeforeTheDescriptionHasTheTableOfTheZoomDescribed) {
  ServerProcess server({});
  ASSERT_TRUE(server.started());
  RequestClient second(server.secondaryPort());
  second.send(req::UpdateData{});
  describe(second, 2);
  const auto data = decodeAs<smsg::GameData>(second.read());
  ASSERT_EQ(data.records.size(), smsg::GameData::kRecordCount);
  const auto table = icons::encodeTable(2);
  EXPECT_EQ(data.records[3], std::vector<int8_t>(table.begin(), table.end()));
  // Asked again once described, it comes at once, and only once per request.
  second.send(req::UpdateData{});
  EXPECT_EQ(decodeAs<smsg::GameData>(second.read()).records[3], data.records[3]);
  EXPECT_FALSE(second.c.readFrame(200));
}

TEST(ServerIcons, SealedPicturesOpenWithTheKeyTheySendAlong) {
  ServerProcess server({"--seal-icons", "--no-secondary"});
  ASSERT_TRUE(server.started());
  RequestClient c(server.port());
  c.send(req::RequestIcon{.id = 2030});
  const smsg::IconPicture first = pictureOf(c.read(), true);
  ASSERT_TRUE(first.key);
  EXPECT_EQ(smsg::openIconPicture(*first.key, first.bytes), iconFile(1, 2030));
  // Every picture has a key of its own.
  c.send(req::RequestIcon{.id = 2030});
  const smsg::IconPicture again = pictureOf(c.read(), true);
  ASSERT_TRUE(again.key);
  EXPECT_NE(*again.key, *first.key);
  EXPECT_NE(again.bytes, first.bytes);
}

}  // namespace
}  // namespace rs::test
