// The map asset cache's scope and what goes with it, the resized-texture disk cache's files,
// and the picture loaders that use both.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "../support/HeadlessClient.h"
#include "../support/MadeInstance.h"
#include "platform/Crypto.h"
#include "platform/Paths.h"
#include "resources/ImageLoader.h"
#include "resources/MapAssetCache.h"
#include "resources/TextureDiskCache.h"
#include "screens/ServerListScreen.h"
#include "store/Rms.h"
#include "ui/mGraphics.h"

namespace rs {
namespace {

namespace fs = std::filesystem;

// Client instances made by the test on a headless display, each with its own scope guard.
class CacheTest : public test::HeadlessDisplayTest {
 protected:
  CacheTest() : HeadlessDisplayTest("rs_cache") {}
  // The guard goes first because it refers to an instance, then the instances, and the headless
  // display of the base class last, so nothing is torn down while something built on it still
  // lives.
  void TearDown() override {
    scope_.reset();
    instances_.clear();
    HeadlessDisplayTest::TearDown();
  }
  // Makes instance `index` (0 or 1) current, making it first when needed.
  void use(int index) {
    // Dropped before the new guard is made. A plain assignment would build the new guard while the
    // old one still lives and run the old one's destructor last.
    scope_.reset();
    while (instances_.size() <= static_cast<size_t>(index)) instances_.push_back(nullptr);
    // Slots are filled with null up to `index` and an instance is made only for the slot asked
    // for. Going back to an index finds the same instance with its tables intact; only restart()
    // gives fresh ones.
    if (!instances_[index]) instances_[index] = std::make_unique<test::MadeInstance>(index);
    scope_ = std::make_unique<InstanceScope>(*instances_[index]);
  }
  // A fresh instance 0 (new tables, the same data directory).
  void restart() {
    // Every instance goes, number 1 included, while the data directory stays. A test that expects
    // a file after this has to call waitIdle() on the disk cache first, since writes run in the
    // background.
    scope_.reset();
    instances_.clear();
    use(0);
  }

  // One colour throughout, given as 0xAARRGGBB. The cache does not own the result until it is
  // passed through Own, or through OwnEffect for a pinned effect.
  static ImagePtr picture(int w, int h, uint32_t argb) {
    plat::Picture p = plat::Picture::blank(w, h);
    for (auto& px : p.argb) px = argb;
    return Image::fromPicture(std::move(p));
  }
  // The picture as packaged for zoom 2, the source that the resizing loader scales from. `name`
  // starts with a slash, so "/bg/b10.png" reads "x2/bg/b10.png". A missing asset gives nullopt.
  static std::optional<plat::Picture> packagedX2(const std::string& name) {
    auto bytes = plat::readAsset("x2" + name, 0);
    return bytes ? plat::decodeImage(*bytes) : std::nullopt;
  }

  std::vector<std::unique_ptr<test::MadeInstance>> instances_;
  // Declared after instances_, so even plain member destruction, which runs in reverse order,
  // releases the guard before the instance it refers to.
  std::unique_ptr<InstanceScope> scope_;
};

// ---------------------------------------------------------------- the map asset cache

TEST_F(CacheTest, StorageKeysChangeWithInstanceServerZoomAndVersionAndOldRecordsAreNotFound) {
  use(0);
  ASSERT_TRUE(ServerListScreen::setServerArrays("A:10.0.0.1:1000:0,B:10.0.0.2:2000:0,0,0"));
  // The scope is the instance, the chosen server's address and port, the zoom and the resource
  // version. The version is -1 as long as none has been set.
  EXPECT_EQ(MapAssetCache::scopeText(), "Game1:10.0.0.1:1000:x1:v-1");
  const std::string key = MapAssetCache::StorageKey("bgItem7");
  // 10 characters of "mapcache2_", 32 hex digits, an underscore and the 7 of "bgItem7" make 50, so
  // the digits start at 10 and the tail at 42.
  ASSERT_EQ(key.size(), std::string("mapcache2_").size() + 32 + 1 + 7);
  EXPECT_EQ(key.substr(0, 10), "mapcache2_");
  EXPECT_EQ(key.substr(42), "_bgItem7");
  EXPECT_EQ(key.substr(10, 32).find_first_not_of("0123456789ABCDEF"), std::string::npos);
  // With a record stored under this key, a failed load under another key shows that the scope
  // hides it, not that the store is empty.
  Rms::saveRMS(key, {1, 2, 3});

  // One part of the scope changed and put back. Because each change is undone before the next,
  // each key differs from the first by a single cause.
  struct Change {
    const char* what;
    std::function<void()> apply, undo;
  };
  auto& list = ServerListScreen::S();
  const Change changes[] = {
      {"another server", [&] { list.ipSelect = 1; }, [&] { list.ipSelect = 0; }},
      {"another zoom", [] { mGraphics::S().zoomLevel = 2; }, [] { mGraphics::S().zoomLevel = 1; }},
      {"another version", [] { MapAssetCache::SetResourceVersion(3, false); },
       [] { MapAssetCache::SetResourceVersion(-1, false); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    const std::string other = MapAssetCache::StorageKey("bgItem7");
    EXPECT_NE(other, key);
    EXPECT_FALSE(Rms::loadRMS(other));
    c.undo();
    // The key has to depend on the scope alone. If it also took in a counter or the time,
    // returning to the old scope would not find the old records again.
    EXPECT_EQ(MapAssetCache::StorageKey("bgItem7"), key) << "the same scope, the same names";
  }
  EXPECT_TRUE(Rms::loadRMS(key));
  // The second instance on the same server, zoom and version has records of its own.
  use(1);
  // The same list as for the first instance, with the first server chosen again, so that "Game2"
  // against "Game1" is all that differs in the scope text.
  ASSERT_TRUE(ServerListScreen::setServerArrays("A:10.0.0.1:1000:0,B:10.0.0.2:2000:0,0,0"));
  EXPECT_EQ(MapAssetCache::scopeText(), "Game2:10.0.0.1:1000:x1:v-1");
  EXPECT_NE(MapAssetCache::StorageKey("bgItem7"), key);
  // The prefix is the MD5 of the scope text.
  const std::string scope = "Game1:10.0.0.1:1000:x1:v-1";
  const auto d = plat::md5(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(scope.data()), scope.size()));
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  // High half of the byte first, in capitals: 0x9F becomes "9F". The scope text is hashed without
  // a terminating zero.
  for (uint8_t b : d) hex += {kHex[b >> 4], kHex[b & 15]};
  EXPECT_EQ(key.substr(10, 32), hex);
  const std::string abc = "abc";
  const auto known = plat::md5(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(abc.data()), 3));
  // A known answer: the MD5 of "abc" starts with 90 and ends with 72. A hash that is wrong in the
  // same way on both sides would still pass the comparison above.
  EXPECT_EQ(known[0], 0x90);
  EXPECT_EQ(known[15], 0x72);
}

// Keeps what the last readData call was given, so a test can compare the type and bytes that came
// through the cache. Empty data is reported as a failed read.
class FakeEffect final : public CachedEffect {
 public:
  explicit FakeEffect(int id) : id_(id) {}
  int effectId() const override { return id_; }
  bool readData(int8_t type, std::span<const int8_t> data) override {
    readType = type;
    read.assign(data.begin(), data.end());
    return !data.empty();
  }
  int8_t readType = -1;
  std::vector<int8_t> read;

 private:
  int id_;
};

TEST_F(CacheTest, AScopeChangeEmptiesTheTablesAndDestroysOnlyTheTexturesTheCacheOwns) {
  use(0);
  MapAssetCache::EnsureScope(false);  // as a map load does before its pictures
  // Own is what makes the cache responsible for a texture. RememberImage alone only files a
  // picture under its name, which is why the second picture goes in without Own.
  ImagePtr owned = MapAssetCache::Own(picture(4, 4, 0xFF112233));
  ImagePtr packaged = picture(4, 4, 0xFF445566);
  MapAssetCache::RememberImage("/bg/own.png", owned);
  MapAssetCache::RememberImage("/bg/pack.png", packaged);
  ImagePtr got;
  EXPECT_TRUE(MapAssetCache::TryGetImage("/bg/own.png", got));
  EXPECT_EQ(got, owned);
  // A null slot and an Image without pixels: the set is remembered, but the lookup refuses it. The
  // next set also has a null slot, yet one drawable picture is enough for a hit.
  MapAssetCache::RememberTiles("4:1", {nullptr, std::make_shared<Image>()});
  std::vector<ImagePtr> tiles;
  EXPECT_FALSE(MapAssetCache::TryGetTiles("4:1", tiles)) << "no picture of it can be drawn";
  MapAssetCache::RememberTiles("4:2", {nullptr, packaged});
  EXPECT_TRUE(MapAssetCache::TryGetTiles("4:2", tiles));
  // A pinned effect takes the effect table's data and owns its picture.
  auto effect = std::make_shared<FakeEffect>(5);
  effect->img = picture(2, 2, 0xFF000000);
  // Static so that the lookup below, a lambda without captures, can reach it. It would outlive the
  // test, so it is emptied again further down.
  static std::shared_ptr<CachedEffect> table;  // the effect table's entry for id 5
  table = effect;
  MapAssetCache::S().effectTableData = [](int id) { return id == 5 ? table : nullptr; };
  // The lookup has to be in place before this call, because pinning is the moment when the entry
  // for id 5 is fetched from the effect table.
  MapAssetCache::PinMapEffect(5);
  EXPECT_EQ(MapAssetCache::GetMapEffect(5), effect);
  MapAssetCache::RememberEffect(std::make_shared<FakeEffect>(6));
  EXPECT_EQ(MapAssetCache::GetMapEffect(6), nullptr) << "not pinned";
  // OwnEffect takes ownership only for a pinned id. For 6 it hands the picture back and leaves it
  // with the caller, so the reset below must not touch it.
  ImagePtr unpinned = MapAssetCache::OwnEffect(6, picture(2, 2, 0xFF000000));

  // Compared as a difference, since the scope set up at the start of the test may already have
  // counted as a reset.
  const int resets = MapAssetCache::S().resets;
  // The version is part of the scope text, so going from -1 to 9 makes a new scope: one reset,
  // which empties the tables and destroys the owned textures.
  MapAssetCache::SetResourceVersion(9, false);
  EXPECT_EQ(MapAssetCache::S().resets, resets + 1);
  // The test still holds the Image, so the object survives the reset and only its pixels are gone.
  // Whoever keeps such a pointer across a scope change has to check hasPicture().
  EXPECT_FALSE(owned->hasPicture()) << "its texture is destroyed";
  EXPECT_FALSE(effect->img->hasPicture());
  EXPECT_TRUE(unpinned->hasPicture()) << "an unpinned effect's picture is not the cache's";
  table = nullptr;
  EXPECT_TRUE(packaged->hasPicture()) << "a packaged picture is never the cache's";
  EXPECT_FALSE(MapAssetCache::TryGetImage("/bg/pack.png", got));
  EXPECT_FALSE(MapAssetCache::TryGetTiles("4:2", tiles));
  EXPECT_FALSE(MapAssetCache::IsMapEffect(5));
  EXPECT_EQ(MapAssetCache::GetMapEffect(5), nullptr);
  // The same version again changes nothing; a completed download resets even then.
  MapAssetCache::SetResourceVersion(9, false);
  EXPECT_EQ(MapAssetCache::S().resets, resets + 1);
  // `true` stands for a completed download: the files may have changed under an unchanged version
  // number, so the tables are emptied although the scope text is the same.
  MapAssetCache::SetResourceVersion(9, true);
  EXPECT_EQ(MapAssetCache::S().resets, resets + 2);
  EXPECT_TRUE(MapAssetCache::S().SkipDiskCacheAfterRefresh);
}

TEST_F(CacheTest, EffectDataRoundTripsThroughTheScopesRecords) {
  use(0);
  // A real PNG, because loading an effect decodes the stored image into `img`; arbitrary bytes
  // would not give a picture.
  const auto png = plat::readAsset("x1/bg/sun0.png", 0);
  ASSERT_TRUE(png);
  const std::vector<int8_t> image(png->begin(), png->end()), data = {4, 5, 6};
  MapAssetCache::SaveEffect(12, 3, data, image);
  MapAssetCache::SaveEffect(13, 0, {}, image);  // no data: nothing stored
  // Pinned before the load, so that the loaded picture belongs to the cache. The check after the
  // version change, that its pixels are gone, rests on this.
  MapAssetCache::PinMapEffect(12);
  FakeEffect effect(12);
  ASSERT_TRUE(MapAssetCache::TryLoadEffect(effect, 12));
  EXPECT_EQ(effect.readType, 3);
  EXPECT_EQ(effect.read, data);
  ASSERT_TRUE(effect.img);
  FakeEffect none(13);
  EXPECT_FALSE(MapAssetCache::TryLoadEffect(none, 13));
  // A type record of two bytes is not one of ours.
  Rms::saveRMS(MapAssetCache::StorageKey("effect12type"), {0, 0});
  EXPECT_FALSE(MapAssetCache::TryLoadEffect(effect, 12));
  // One byte is the accepted length, and the value 0 is a valid type. That the load works again
  // also shows that the refusal left the data and image records in place.
  Rms::saveRMS(MapAssetCache::StorageKey("effect12type"), {0});
  EXPECT_TRUE(MapAssetCache::TryLoadEffect(effect, 12));
  // Under another scope the records are not found, and the pinned picture went with the old one.
  ImagePtr pinned = effect.img;
  MapAssetCache::SetResourceVersion(2, false);
  EXPECT_FALSE(pinned->hasPicture());
  EXPECT_FALSE(MapAssetCache::TryLoadEffect(effect, 12));
}

// ---------------------------------------------------------------- the disk cache

TEST(TextureCacheFile, OnlyAWholeWellFormedFileDecodes) {
  plat::Picture p = plat::Picture::blank(5, 5);
  // The largest index, 24, gives 0x183048, which stays within the low 24 bits. So alpha is 0x80 in
  // each pixel, while red, green and blue differ from index 1 on.
  for (size_t i = 0; i < p.argb.size(); ++i) p.argb[i] = 0x80000000u | static_cast<uint32_t>(i * 0x010203);
  const std::vector<uint8_t> file = texcache::encode(p);
  // A 16-byte header, then 4 bytes for each of the 25 pixels.
  ASSERT_EQ(file.size(), 16u + 100u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "TXR2");
  EXPECT_EQ(file[16], static_cast<uint8_t>(p.argb[0] >> 16)) << "red first";
  EXPECT_EQ(file[19], 0x80) << "alpha last";
  const auto back = texcache::decode(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->argb, p.argb);

  // Overwrites one 32-bit header field, lowest byte first. The fields are the magic at 0, width at
  // 4, height at 8 and the count of pixel bytes at 12, here 100.
  auto with = [&](size_t at, uint32_t v) {
    auto f = file;
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return f;
  };
  // The length has to match exactly. Both a file cut off during writing and one with bytes left
  // over at the end are refused, even though their headers are intact.
  auto shorter = file, longer = file;
  shorter.pop_back();
  longer.push_back(0);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } bad[] = {
      {"a count of 96 for 5 x 5", with(12, 96)},
      {"one byte less", shorter},
      {"one byte more", longer},
      {"another magic", with(0, 0x32525855)},
      {"width 0", with(4, 0)},
      {"a negative height", with(8, 0xFFFFFFFF)},
      {"a size whose pixel count overflows 32 bits", with(4, 0x10000)},
      {"only a header", std::vector<uint8_t>(file.begin(), file.begin() + 16)},
      {"nothing", {}},
  };
  for (const auto& b : bad) EXPECT_FALSE(texcache::decode(b.bytes)) << b.what;
}

TEST_F(CacheTest, AFileThatIsNotOursIsDeletedOnReadAndAFifthWriteInFlightIsDropped) {
  use(0);
  TextureDiskCache& disk = ImageLoader::S().disk;
  // The key decides the folder: "map:" keys lie directly in the data directory, resize keys such
  // as "1:res/..." under "cache". The zoom is part of the folder name in both.
  const fs::path path = TextureDiskCache::pathOf("map:probe", 1);
  EXPECT_EQ(path.parent_path(), plat::dataDir() / "tvx-texture-cache-v4-x1");
  EXPECT_EQ(TextureDiskCache::pathOf("1:res/x2/bg/b10", 1).parent_path(),
            plat::dataDir() / "cache" / "tvx-texture-cache-v4-x1");
  fs::create_directories(path.parent_path());
  // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
  // before load looks at it.
  std::ofstream(path, std::ios::binary) << "not a cache file at all";
  EXPECT_FALSE(disk.load("map:probe", 1));
  EXPECT_FALSE(fs::exists(path)) << "deleted";

  // Held writes stay in flight, which makes the count below certain. Otherwise a quick write could
  // finish and make room for the fifth.
  disk.holdWrites(true);
  const plat::Picture p = plat::Picture::blank(3, 2);
  for (int i = 0; i < texcache::kMaxPendingWrites; ++i)
    EXPECT_TRUE(disk.save("map:w" + std::to_string(i), 1, p)) << i;
  EXPECT_FALSE(disk.save("map:w4", 1, p)) << "a fifth write while four are in flight";
  EXPECT_EQ(disk.pending(), 4);
  // Released before the wait, as held writes stay pending. The refused fifth write was dropped,
  // not queued, so "map:w4" is still absent once all is idle.
  disk.holdWrites(false);
  disk.waitIdle();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(disk.load("map:w" + std::to_string(i), 1)) << i;
  EXPECT_FALSE(disk.load("map:w4", 1));
  // No temporary file stays behind.
  for (const auto& e : fs::directory_iterator(path.parent_path()))
    EXPECT_EQ(e.path().extension(), ".rgba") << e.path();
}

// ---------------------------------------------------------------- the loaders

TEST(Scaling, SizesFollowTheZoomWithHalvesToEvenAndNeverBelowOne) {
  // The size is that of the x2 picture, so the result is size * zoom / 2. A half goes to the even
  // neighbour: 12.5 gives 12, 13.5 gives 14. A size of 1 at zoom 1 would round to 0 and is raised
  // to 1.
  EXPECT_EQ(ImageLoader::scaledSize(25, 1), 12);
  EXPECT_EQ(ImageLoader::scaledSize(27, 1), 14);
  EXPECT_EQ(ImageLoader::scaledSize(1, 1), 1);
  EXPECT_EQ(ImageLoader::scaledSize(25, 3), 38);  // 37.5
  EXPECT_EQ(ImageLoader::scaledSize(11, 3), 16);  // 16.5
  EXPECT_EQ(ImageLoader::scaledSize(24, 4), 48);
  EXPECT_EQ(ImageLoader::cutPng("/bg/b10.png"), "/bg/b10");
  // Each ".png" is cut wherever it stands, not just at the end of the name.
  EXPECT_EQ(ImageLoader::cutPng("a.png.png/b"), "a/b");
  EXPECT_EQ(ImageLoader::cutPng("/mainImage/x"), "/mainImage/x");
  // Nearest: each target pixel takes the source pixel under its centre.
  plat::Picture src = plat::Picture::blank(4, 1);
  src.argb = {1, 2, 3, 4};
  // Halving 4 pixels puts the first target centre at 0.5 * 2 = 1.0, source index 1, and the second
  // at 1.5 * 2 = 3.0, index 3: hence 2 and 4, not 1 and 3.
  EXPECT_EQ(ImageLoader::Resize(src, 2, 1).argb, (std::vector<uint32_t>{2, 4}));
  EXPECT_EQ(ImageLoader::Resize(src, 8, 1).argb, (std::vector<uint32_t>{1, 1, 2, 2, 3, 3, 4, 4}));
}

TEST_F(CacheTest, TheDiskCacheGivesBackThePixelsScalingMadeAndZoomTwoUsesNoDisk) {
  use(0);
  const std::string name = "/bg/b10.png";
  const auto x2 = packagedX2(name);
  ASSERT_TRUE(x2);
  // The expected pixels are scaled here from the packaged picture, apart from the loader's caches.
  // The first load and the later disk load are both held against them.
  const plat::Picture want = ImageLoader::Resize(*x2, ImageLoader::scaledSize(x2->w, 1), ImageLoader::scaledSize(x2->h, 1));
  ImagePtr first = ImageLoader::loadImageResize(name);
  ASSERT_TRUE(first && first->pixels());
  EXPECT_EQ(first->pixels()->argb, want.argb);
  EXPECT_EQ(ImageLoader::S().resizes, 1);
  EXPECT_EQ(ImageLoader::loadImageResize(name), first) << "kept under its resize key";
  // The file is written in the background. Without the wait, the restart below could come before
  // it exists and the second load would scale again.
  ImageLoader::S().disk.waitIdle();
  const fs::path file = TextureDiskCache::pathOf("1:res/x2/bg/b10", 1);
  ASSERT_TRUE(fs::exists(file));

  restart();
  ImagePtr again = ImageLoader::loadImageResize(name);
  ASSERT_TRUE(again && again->pixels());
  EXPECT_EQ(ImageLoader::S().diskHits, 1);
  EXPECT_EQ(ImageLoader::S().resizes, 0) << "read, not scaled again";
  EXPECT_EQ(again->pixels()->argb, want.argb);
  EXPECT_EQ(again->w, want.w);

  restart();
  // Zoom 2 is the size of the packaged x2 picture, so it is used as it is: nothing to scale and
  // nothing worth a file.
  mGraphics::S().zoomLevel = 2;
  ImagePtr asIs = ImageLoader::loadImageResize(name);
  ASSERT_TRUE(asIs && asIs->pixels());
  EXPECT_EQ(asIs->pixels()->argb, x2->argb);
  // Waits here as well, so that a write wrongly begun would have landed before its absence is
  // checked.
  ImageLoader::S().disk.waitIdle();
  EXPECT_EQ(ImageLoader::S().diskHits, 0);
  EXPECT_FALSE(fs::exists(TextureDiskCache::pathOf("2:res/x2/bg/b10", 2)));
}

TEST_F(CacheTest, MapPicturesComeBackFromTheCachesAndACorruptFileIsRewritten) {
  use(0);
  const std::string name = "/bg/b12.png";
  const auto packaged = plat::readAsset("x1" + name, 0);
  ASSERT_TRUE(packaged);
  const auto want = plat::decodeImage(*packaged);
  ImagePtr cold = ImageLoader::loadImageRMS(name);
  ASSERT_TRUE(cold);
  EXPECT_EQ(ImageLoader::S().packagedLoads, 1);
  EXPECT_EQ(ImageLoader::loadImageRMS(name), cold) << "the asset cache has it";
  ImageLoader::S().disk.waitIdle();
  // The storage key carries the scope, so each server, zoom and version has a file of its own. The
  // path stays valid across the restarts below because the scope text does not change.
  const fs::path file = ImageLoader::GetResizedTextureCachePath("map:" + MapAssetCache::StorageKey(name));
  ASSERT_TRUE(fs::exists(file));

  restart();
  ImagePtr warm = ImageLoader::loadImageRMS(name);
  ASSERT_TRUE(warm && warm->pixels());
  EXPECT_EQ(ImageLoader::S().diskHits, 1);
  EXPECT_EQ(ImageLoader::S().packagedLoads, 0) << "no decode";
  EXPECT_EQ(warm->pixels()->argb, want->argb);

  // A torn file: deleted on read, the picture decoded again and the file written anew.
  fs::resize_file(file, fs::file_size(file) - 1);
  restart();
  ImagePtr rebuilt = ImageLoader::loadImageRMS(name);
  ASSERT_TRUE(rebuilt && rebuilt->pixels());
  EXPECT_EQ(ImageLoader::S().packagedLoads, 1);
  EXPECT_EQ(rebuilt->pixels()->argb, want->argb);
  ImageLoader::S().disk.waitIdle();
  // Read past the loader, straight from disk, to show that the new file is whole and not just that
  // the picture in memory is right.
  const auto bytes = plat::readFile(file);
  ASSERT_TRUE(bytes);
  const auto decoded = texcache::decode(*bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->argb, want->argb);

  // After a completed download the disk copy is not trusted: rebuilt, and renewed.
  MapAssetCache::SetResourceVersion(MapAssetCache::S().resourceVersion, true);
  const int loads = ImageLoader::S().packagedLoads;
  ImageLoader::loadImageRMS(name);
  EXPECT_EQ(ImageLoader::S().packagedLoads, loads + 1);
  EXPECT_EQ(ImageLoader::S().diskHits, 0);
}

TEST_F(CacheTest, APictureNotPackagedComesFromItsStoredRecord) {
  use(0);
  const auto png = plat::readAsset("x1/bg/sun1.png", 0);
  ASSERT_TRUE(png);
  // The record name is the zoom prefix and the last element of the path without ".png", so
  // "/t/onlystored.png" is looked up as "x1onlystored".
  Rms::saveRMS("x1onlystored", Rms::Bytes(png->begin(), png->end()));
  ImagePtr img = ImageLoader::loadImageRMS("/t/onlystored.png");
  ASSERT_TRUE(img);
  EXPECT_EQ(ImageLoader::S().recordDecodes, 1);
  // Owned: a scope change takes its texture.
  MapAssetCache::SetResourceVersion(4, false);
  EXPECT_FALSE(img->hasPicture());
  // Neither packaged nor stored: the loader gives null, and callers have to expect that.
  EXPECT_EQ(ImageLoader::loadImageRMS("/t/nowhere.png"), nullptr);
}

}  // namespace
}  // namespace rs
