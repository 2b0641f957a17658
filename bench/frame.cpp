// One fixed step plus one rendered frame of the splash, headless at 1024x600, against an
// empty frame (clear + present) on the same display in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "host/App.h"
#include "screens/SplashScr.h"
#include "Report.h"

namespace {

std::unique_ptr<rs::App> gApp;  // benchmark fixture, shared by both measurements
std::filesystem::path gDataDir;

bool setUp() {
  char pattern[] = "/tmp/rs-bench-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  gDataDir = pattern;
  rs::AppOptions o;
  o.headless = true;
  o.width = 1024;
  o.height = 600;
  o.dataDir = gDataDir;
  gApp = std::make_unique<rs::App>(o);
  if (!gApp->startUp()) return false;
  for (int i = 0; i < 10; ++i) gApp->runStep();  // the splash is current from step 10
  return gApp->state().screen == "SplashScr";
}

void holdOnSplash() {
  // The splash hands over after a few seconds; keep it mid-way so every step is a splash step.
  rs::InstanceScope scope(gApp->instance(0));
  rs::SplashScr::S().splashScrStat = rs::SplashScr::kReadSettingsStep + 1;
}

void BM_StepAndPaintSplash(benchmark::State& state) {
  for (auto _ : state) {
    holdOnSplash();
    gApp->fixedStep();
    gApp->renderFrame();
  }
  const rs::StateSnapshot s = gApp->state();
  if (s.screen != "SplashScr" || !s.dialog.empty()) state.SkipWithError("left the splash");
}
BENCHMARK(BM_StepAndPaintSplash)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_EmptyPresent(benchmark::State& state) {
  rs::plat::Renderer& r = gApp->display()->renderer();
  for (auto _ : state) {
    r.clear(0xFF000000u);
    gApp->display()->present();
  }
}
BENCHMARK(BM_EmptyPresent)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!setUp()) {
    std::fprintf(stderr, "bench_frame: the client did not reach its splash\n");
    return 1;
  }
  rs::bench::Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto paint = reporter.nanos("BM_StepAndPaintSplash");
  const auto empty = reporter.nanos("BM_EmptyPresent");
  int status = 0;
  if (paint && empty && *empty > 0) {
    std::printf("ratio step+paint / empty present = %.2f\n", *paint / *empty);
  } else {
    status = 1;
  }
  gApp.reset();
  std::error_code ec;
  std::filesystem::remove_all(gDataDir, ec);
  benchmark::Shutdown();
  return status;
}
