// The caches of the resource layer, each against its own baseline in the same run:
//  - a client instance's start-up to the front screen (its scenery loaded through the lookup
//    chain) with a cold resized-texture disk cache (the pictures decoded and written) against
//    a warm one (their pixels read back);
//  - the pictures of one map decoded and uploaded from their stored records against found in
//    the map asset cache (and, between the two, read from the disk cache).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "../tests/support/MadeInstance.h"
#include "Report.h"
#include "host/GameMidlet.h"
#include "host/Main.h"
#include "net/Sessions.h"
#include "platform/Paths.h"
#include "platform/Thread.h"
#include "platform/backend.h"
#include "resources/ImageLoader.h"
#include "resources/MapAssetCache.h"
#include "screens/ServerListScreen.h"
#include "store/Rms.h"
#include "ui/CanvasState.h"
#include "ui/Scenery.h"

namespace fs = std::filesystem;

namespace {

fs::path gDataDir;
std::unique_ptr<rs::plat::Display> gDisplay;

// One client instance from nothing to its front screen with the scenery drawn.
struct Started {
  rs::test::MadeInstance instance{0};
  std::unique_ptr<rs::InstanceScope> scope = std::make_unique<rs::InstanceScope>(instance);
  rs::Main main;
  Started() {
    // No server: sessions that never connect.
    rs::Sessions::S().install(rs::Sessions::S().nullMain, rs::Sessions::S().nullSecond);
    main.onCreate();
    main.onFirstFrame();
    for (int i = 0; i < 10; ++i) main.fixedUpdate();
    rs::ServerListScreen::gI().switchToMe();
    main.fixedUpdate();
  }
  ~Started() { rs::ImageLoader::S().disk.waitIdle(); }
  bool ready() {
    const auto& sc = instance.state<rs::Scenery>();
    return sc.isLoadBGok && sc.imgBG[0] && sc.imgBG[3];
  }
};

// Every zoom's folder of the disk cache (the display's size picks the zoom).
void dropTextureCache() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(gDataDir, ec))
    if (e.path().filename().string().rfind("tvx-texture-cache-", 0) == 0) fs::remove_all(e.path(), ec);
}

void startUp(benchmark::State& state, bool warm) {
  int diskHits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!warm) dropTextureCache();
    state.ResumeTiming();
    {
      Started s;
      if (!s.ready()) state.SkipWithError("the front screen has no scenery");
      diskHits = rs::ImageLoader::S().diskHits;
      state.PauseTiming();  // the background writes and the teardown are not start-up
    }
    state.ResumeTiming();
  }
  state.counters["disk_hits"] = diskHits;
}

void BM_StartUpColdTextureCache(benchmark::State& state) { startUp(state, false); }
BENCHMARK(BM_StartUpColdTextureCache)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StartUpWarmTextureCache(benchmark::State& state) {
  // Two starts fill it: the first may drop the writes beyond the four in flight.
  { Started a; }
  { Started b; }
  startUp(state, true);
}
BENCHMARK(BM_StartUpWarmTextureCache)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---------------------------------------------------------------- one map's pictures

// The map pictures of the zoom-1 set (scenery, tile sets) as stored records.
struct MapPictures {
  std::vector<std::pair<std::string, rs::Rms::Bytes>> records;  // path, bytes
  MapPictures() {
    for (const auto& e : fs::directory_iterator(rs::plat::assetDir() / "x1" / "bg")) {
      const auto bytes = rs::plat::readFile(e.path());
      if (bytes) records.emplace_back("/bg/" + e.path().filename().string(), rs::Rms::Bytes(bytes->begin(), bytes->end()));
    }
  }
};

void BM_MapPicturesFromTheStore(benchmark::State& state) {
  rs::test::MadeInstance instance(0);
  rs::InstanceScope scope(instance);
  const MapPictures map;
  for (auto _ : state) {
    for (const auto& [path, bytes] : map.records) {
      rs::ImagePtr img = rs::Image::createImage(bytes, 0, static_cast<int>(bytes.size()));
      benchmark::DoNotOptimize(img->tex());
    }
  }
  state.counters["pictures"] = static_cast<double>(map.records.size());
}
BENCHMARK(BM_MapPicturesFromTheStore)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_MapPicturesFromTheDiskCache(benchmark::State& state) {
  rs::test::MadeInstance instance(0);
  rs::InstanceScope scope(instance);
  const MapPictures map;
  for (const auto& [path, bytes] : map.records) {
    rs::ImagePtr img = rs::Image::createImage(bytes, 0, static_cast<int>(bytes.size()));
    rs::ImageLoader::S().disk.waitIdle();
    rs::ImageLoader::SaveResizedTextureToDisk("map:bench" + path, img);
  }
  rs::ImageLoader::S().disk.waitIdle();
  for (auto _ : state) {
    for (const auto& [path, bytes] : map.records) {
      rs::ImagePtr img;
      if (!rs::ImageLoader::TryLoadResizedTextureFromDisk("map:bench" + path, img)) state.SkipWithError("missed");
      benchmark::DoNotOptimize(img->tex());
    }
  }
}
BENCHMARK(BM_MapPicturesFromTheDiskCache)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_MapPicturesFromTheAssetCache(benchmark::State& state) {
  rs::test::MadeInstance instance(0);
  rs::InstanceScope scope(instance);
  const MapPictures map;
  rs::MapAssetCache::EnsureScope(false);
  for (const auto& [path, bytes] : map.records)
    rs::MapAssetCache::RememberImage(path, rs::Image::createImage(bytes, 0, static_cast<int>(bytes.size())));
  for (auto _ : state) {
    for (const auto& [path, bytes] : map.records) {
      rs::ImagePtr img;
      if (!rs::MapAssetCache::TryGetImage(path, img)) state.SkipWithError("missed");
      benchmark::DoNotOptimize(img->tex());
    }
  }
}
BENCHMARK(BM_MapPicturesFromTheAssetCache)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/rs-bench-res-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  gDataDir = pattern;
  rs::plat::setDataDir(gDataDir);
  rs::plat::setCurrentThreadName(rs::plat::kMainThreadName);
  if (!rs::plat::initBackend(true)) return 1;
  gDisplay = rs::plat::createHeadlessDisplay(1024, 600);
  rs::plat::setDisplay(gDisplay.get());

  {
    // The first start wipes the fresh store (a new client version); then a stored set makes
    // the front screen draw its scenery.
    Started first;
    rs::Rms::saveRMSString("ResVersion", "1");
    rs::Rms::gI().flush();
  }
  rs::bench::Collect reporter;
  if (!rs::bench::runBenchmarks(argc, argv, reporter)) return 2;
  int status = 0;
  const auto print = [&](const char* what, const char* a, const char* b) {
    const auto x = reporter.nanos(a), y = reporter.nanos(b);
    if (x && y && *y > 0)
      std::printf("ratio %s = %.2f\n", what, *x / *y);
    else
      status = 1;
  };
  print("start-up cold / warm texture cache", "BM_StartUpColdTextureCache", "BM_StartUpWarmTextureCache");
  print("map pictures from the store / from the asset cache", "BM_MapPicturesFromTheStore",
        "BM_MapPicturesFromTheAssetCache");
  print("map pictures from the store / from the disk cache", "BM_MapPicturesFromTheStore",
        "BM_MapPicturesFromTheDiskCache");
  rs::plat::setDisplay(nullptr);
  gDisplay.reset();
  std::error_code ec;
  fs::remove_all(gDataDir, ec);
  return status;
}
