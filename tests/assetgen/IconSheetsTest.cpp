// The icon sheets and tables the asset tool generated, read the way the client reads them:
// the table through the icon store's own record and decoder, the sheets through its loader,
// every icon drawn by the icon store and compared with the single picture the world server
// would send for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "../support/MadeInstance.h"
#include "content/Content.h"
#include "platform/backend.h"
#include "platform/Paths.h"
#include "store/Rms.h"
#include "content/AssetNames.h"
#include "content/FontTable.h"
#include "content/IconSheets.h"
#include "ui/SmallImage.h"
#include "ui/mGraphics.h"
#include "../support/HeadlessClient.h"
#include "../support/RealContent.h"

namespace rs {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(RS_BINARY_DIR) / "assets";

std::optional<plat::Picture> loadArgb(const fs::path& file) {
  auto bytes = plat::readFile(file);
  if (!bytes) return std::nullopt;
  return plat::decodeImage(*bytes);
}

std::vector<int> allIds() {
  std::vector<int> ids;
  for (const icons::Group& g : icons::kGroups)
    for (int id = g.first; id < g.first + g.count; ++id) ids.push_back(id);
  return ids;
}

class IconFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kAssets / "manifest.txt")) GTEST_SKIP() << "no generated assets in " << kAssets;
  }
};

TEST_F(IconFiles, TablesAndSheetsAreTheSharedLayout) {
  for (int z = fonts::kMinZoom; z <= fonts::kMaxZoom; ++z) {
    SCOPED_TRACE("x" + std::to_string(z));
    auto table = plat::readFile(kAssets / icons::worldTable(z));
    ASSERT_TRUE(table);
    EXPECT_EQ(*table, icons::encodeTable(z));
    const SmallImage::IconTable decoded = SmallImage::decodeIconTable(*table);
    EXPECT_TRUE(decoded.error.empty()) << decoded.error;
    ASSERT_EQ(decoded.records.size(), size_t(icons::maxId()) + 1);
    // Every placed region lies inside its sheet, within the values the client accepts, and
    // no two overlap.
    std::map<int, std::vector<SmallImage::IconRecord>> bySheet;
    for (int id = 0; id <= icons::maxId(); ++id) {
      const auto& rec = decoded.records[size_t(id)];
      if (!icons::place(id, z)) {
        EXPECT_EQ(rec[0], icons::kNoSheet) << id;
        continue;
      }
      ASSERT_TRUE(icons::find(id)) << id;
      EXPECT_EQ(rec[0], icons::find(id)->sheet) << id;
      for (int i = 1; i < 5; ++i) EXPECT_LE(rec[size_t(i)], icons::kMaxRecordValue) << id;
      bySheet[rec[0]].push_back(rec);
    }
    for (int sheet = 0; sheet < icons::kSheets; ++sheet) {
      SCOPED_TRACE("Big" + std::to_string(sheet));
      auto s = loadArgb(kAssets / ("x" + std::to_string(z)) / assets::bigSheet(sheet).substr(1));
      ASSERT_TRUE(s);
      EXPECT_EQ((std::array<int, 2>{s->w, s->h}), icons::sheetSize(sheet, z));
      const auto& recs = bySheet[sheet];
      EXPECT_FALSE(recs.empty());
      for (size_t i = 0; i < recs.size(); ++i) {
        EXPECT_LE(recs[i][1] + recs[i][3], s->w);
        EXPECT_LE(recs[i][2] + recs[i][4], s->h);
        for (size_t j = 0; j < i; ++j) {
          const bool apart = recs[i][1] + recs[i][3] <= recs[j][1] || recs[j][1] + recs[j][3] <= recs[i][1] ||
                             recs[i][2] + recs[i][4] <= recs[j][2] || recs[j][2] + recs[j][4] <= recs[i][2];
          EXPECT_TRUE(apart) << "two icons share pixels on sheet " << sheet;
        }
      }
    }
  }
  // The first zooms hold every icon on a sheet; the larger ones send the rest one by one.
  for (int id : allIds()) {
    EXPECT_TRUE(icons::place(id, 1)) << id;
    EXPECT_TRUE(icons::place(id, 2)) << id;
  }
}

TEST_F(IconFiles, EveryIconHasItsOwnPicture) {
  std::map<std::vector<uint32_t>, int> seen;
  for (int id : allIds()) {
    auto s = loadArgb(kAssets / icons::worldIcon(1, id));
    ASSERT_TRUE(s) << id;
    const int cell = icons::cellOf(icons::find(id)->sheet);
    ASSERT_EQ(s->w, cell);
    ASSERT_EQ(s->h, cell);
    std::vector<uint32_t> pixels;
    int opaque = 0;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        const uint32_t p = s->at(x, y);
        pixels.push_back(p);
        opaque += (p >> 24) != 0;
      }
    EXPECT_GT(opaque, cell * cell / 20) << id << " is all but empty";
    auto [it, fresh] = seen.emplace(pixels, id);
    EXPECT_TRUE(fresh) << id << " looks exactly like " << it->second;
  }
}

// The numbers the world's content draws by are all in the table, with a fitting look.
TEST_F(IconFiles, TheContentsIconNumbersAreDrawn) {
  const content::Content& c = test::realContent();
  auto lookOf = [](int id) { return icons::find(id) ? std::optional(icons::find(id)->look) : std::nullopt; };
  for (const content::ItemKind& it : c.items) {
    SCOPED_TRACE(it.name);
    ASSERT_TRUE(icons::lookOfItemType(it.type)) << "item kind " << int(it.type) << " has no look";
    EXPECT_EQ(lookOf(it.icon), icons::lookOfItemType(it.type)) << "icon " << it.icon;
  }
  for (const content::CharClass& cls : c.classes)
    for (const content::SkillKind& sk : cls.skills) {
      SCOPED_TRACE(sk.name);
      ASSERT_TRUE(lookOf(sk.icon)) << "icon " << sk.icon;
      EXPECT_TRUE(icons::isSkillLook(*lookOf(sk.icon)));
      if (*lookOf(sk.icon) == icons::Look::Punch) {
        EXPECT_EQ(icons::find(sk.icon)->variant, cls.id);
      }
    }
  std::set<int> animated;  // head parts that take turns with another
  for (const auto& group : c.heads2Fr) animated.insert(group.begin(), group.end());
  for (const content::BodyPart& p : c.parts) {
    // Bodies, legs and the NPCs' heads are drawn from their looks (WorldPicturesTest).
    if (p.type != 0 || c.world.partLook(p.id)) continue;
    for (const content::PlacedPicture& pic : p.pictures) {
      ASSERT_TRUE(lookOf(pic.id)) << "head part " << p.id << " picture " << pic.id;
      EXPECT_EQ(*lookOf(pic.id), animated.count(p.id) ? icons::Look::AnimatedHead : icons::Look::Head)
          << "head part " << p.id << " picture " << pic.id;
    }
  }
  for (const content::EffectKind& e : c.effects)
    for (const content::PlacedPicture& pic : e.frames) {
      EXPECT_EQ(lookOf(pic.id), icons::Look::Effect) << "effect " << e.id << " picture " << pic.id;
      if (lookOf(pic.id)) {
        EXPECT_EQ(icons::find(pic.id)->variant, e.id);
      }
    }
  for (const content::ArrowKind& a : c.arrows)
    for (int16_t id : a.pictures) EXPECT_EQ(lookOf(id), icons::Look::Beam) << "arrow " << a.id << " picture " << id;
  for (const content::DartKind& d : c.darts) {
    int list = 0;
    for (const auto* pics : {&d.tail, &d.tailBorder}) {
      for (int16_t id : *pics) {
        EXPECT_EQ(lookOf(id), icons::Look::Dart) << id;
        if (lookOf(id)) {
          EXPECT_EQ(icons::find(id)->variant, d.id * 4 + list) << id;
        }
      }
      ++list;
    }
    for (const auto* rows : {&d.head, &d.headBorder}) {
      for (const auto& row : *rows)
        for (int16_t id : row) {
          EXPECT_EQ(lookOf(id), icons::Look::Dart) << id;
          if (lookOf(id)) {
            EXPECT_EQ(icons::find(id)->variant, d.id * 4 + list) << id;
          }
        }
      ++list;
    }
  }
}

// The client's icon store at each zoom, fed the generated table as the record the server's
// game data leaves, with the generated sheets as its packaged pictures.
class IconStore : public test::HeadlessDisplayTest, public ::testing::WithParamInterface<int> {
 protected:
  IconStore() : HeadlessDisplayTest("rs_icons", 128, 128) {}
  void SetUp() override {
    if (!fs::exists(kAssets / "manifest.txt")) GTEST_SKIP() << "no generated assets in " << kAssets;
    ASSERT_NO_FATAL_FAILURE(HeadlessDisplayTest::SetUp());
    instance_ = std::make_unique<test::MadeInstance>(0);
    scope_ = std::make_unique<InstanceScope>(*instance_);
  }
  void TearDown() override {
    scope_.reset();
    instance_.reset();
    HeadlessDisplayTest::TearDown();
  }

  // Draws icon `id` at the top left on a magenta ground and compares it with the world
  // server's single picture: opaque pixels as drawn, transparent ones showing the ground.
  ::testing::AssertionResult drawsLikeItsPicture(int id) {
    display_->renderer().clear(0xFFFF00FFu);
    SmallImage::drawSmallImage(g_, id, 0, 0, 0, 0);
    auto frame = display_->readFrame();
    auto want = loadArgb(kAssets / icons::worldIcon(GetParam(), id));
    if (!frame || !want) return ::testing::AssertionFailure() << "no frame or no picture";
    for (int y = 0; y < want->h; ++y)
      for (int x = 0; x < want->w; ++x) {
        const uint32_t p = want->at(x, y), a = p >> 24;
        if (a != 0 && a != 0xFF) return ::testing::AssertionFailure() << "half-transparent pixel";
        const uint32_t expected = a ? p : 0xFFFF00FFu;
        const uint32_t got = frame->at(x, y) | 0xFF000000u;
        if (got != expected)
          return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << got
                                               << ", not " << expected;
      }
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<ClientInstance> instance_;
  std::unique_ptr<InstanceScope> scope_;
  mGraphics g_;
};

TEST_P(IconStore, DrawsEveryIconFromTheSheetsOrAsksForIt) {
  const int z = GetParam();
  mGraphics::S().zoomLevel = z;
  auto table = plat::readFile(kAssets / icons::worldTable(z));
  ASSERT_TRUE(table);
  Rms::saveRMS("TV_image", Rms::Bytes(table->begin(), table->end()));
  SmallImage::init();
  SmallImage::loadBigImage();
  // The icon versions the server announces cover every number of the table; a shorter
  // announcement would make the first draw of each sheet icon ask for a single picture.
  SmallImage::onIconVersions(std::vector<int8_t>(size_t(icons::maxId()) + 1, 0));
  auto& s = SmallImage::S();
  ASSERT_TRUE(s.smallImg);
  ASSERT_TRUE(s.imgbig);
  for (int sheet = 0; sheet < icons::kSheets; ++sheet) EXPECT_TRUE((*s.imgbig)[size_t(sheet)]) << sheet;
  std::vector<int> asked;
  s.requestIcon = [&](int id) { asked.push_back(id); };
  std::vector<int> offSheets;
  for (int id : allIds()) {
    const int before = s.requests;
    if (icons::place(id, z)) {
      EXPECT_TRUE(drawsLikeItsPicture(id)) << "icon " << id;
      EXPECT_EQ(s.requests, before) << "icon " << id << " is on a sheet but was asked for";
    } else {
      SmallImage::drawSmallImage(g_, id, 0, 0, 0, 0);
      EXPECT_EQ(s.requests, before + 1) << "icon " << id;
      offSheets.push_back(id);
      // What the server answers with draws as its picture.
      auto bytes = plat::readFile(kAssets / icons::worldIcon(z, id));
      ASSERT_TRUE(bytes) << id;
      SmallImage::onIconPicture(id, *bytes);
      EXPECT_TRUE(drawsLikeItsPicture(id)) << "icon " << id << " after it arrived";
    }
  }
  EXPECT_EQ(asked, offSheets);
  if (z <= 2) {
    EXPECT_TRUE(offSheets.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Zooms, IconStore, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "x" + std::to_string(info.param); });

}  // namespace
}  // namespace rs
