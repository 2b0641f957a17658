// What a record write costs the frame thread: queued behind it now, against the atomic
// write to disk it used to wait for (the baseline, measured in the same run), for the
// records of a login's data check.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "host/ClientState.h"
#include "store/Rms.h"
#include "platform/Paths.h"
#include "platform/Thread.h"
#include "Report.h"

namespace {

namespace fs = std::filesystem;

// The data check stores six blobs, three tables and four versions; 10 records of 8 KiB
// stand for them.
constexpr int kRecords = 10;
constexpr std::size_t kRecordBytes = 8 * 1024;

struct Dir {
  fs::path path = fs::temp_directory_path() / ("rs-bench-storage-" + std::to_string(::getpid()));
  Dir() {
    fs::remove_all(path);
    fs::create_directories(path);
    rs::plat::setDataDir(path);
    rs::plat::setCurrentThreadName(rs::plat::kMainThreadName);
  }
  ~Dir() { fs::remove_all(path); }
};

const rs::Rms::Bytes& record() {
  static const rs::Rms::Bytes b = [] {
    rs::Rms::Bytes out(kRecordBytes);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int8_t>(i * 13);
    return out;
  }();
  return b;
}

void BM_DirectWrites(benchmark::State& state) {
  Dir dir;
  for (auto _ : state) {
    for (int i = 0; i < kRecords; ++i) rs::Rms::__saveRMS("rec" + std::to_string(i), record());
  }
}
BENCHMARK(BM_DirectWrites)->Name("direct_writes")->Unit(benchmark::kMicrosecond);

void BM_QueuedWrites(benchmark::State& state) {
  Dir dir;
  rs::ClientInstance ci(0);
  rs::makeClientState(ci);
  rs::InstanceScope scope(ci);
  for (auto _ : state) {
    for (int i = 0; i < kRecords; ++i) rs::Rms::saveRMS("rec" + std::to_string(i), record());
    // The disk work is not the frame thread's: let it land outside the timing.
    state.PauseTiming();
    rs::Rms::gI().flush();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_QueuedWrites)->Name("queued_writes")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  rs::bench::Collect reporter;
  if (!rs::bench::runBenchmarks(argc, argv, reporter)) return 1;
  const auto directNs = reporter.nanos("direct_writes"), queuedNs = reporter.nanos("queued_writes");
  if (directNs && queuedNs) {
    const double direct = *directNs, queued = *queuedNs, step = rs::bench::realStepNanos();
    std::printf("%d records of %zu KiB on the frame thread: queued %.0f us (%.2f%% of a %.1f ms step), "
                "written directly %.0f us (%.1f%% of it), ratio %.4f\n",
                kRecords, kRecordBytes / 1024, queued / 1e3, 100.0 * queued / step, step / 1e6, direct / 1e3,
                100.0 * direct / step, queued / direct);
  }
  return 0;
}
