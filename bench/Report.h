// What the bench programs share: the reporter, which prints the usual console table (coloured
// only on a terminal) and keeps each result for the summary a program prints after it, and
// the run of the benchmarks the command line selects.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "automation/ModFunc.h"
#include "platform/FrameClock.h"

namespace rs::bench {

// A step's budget: the engine's fixed step at the default game speed (1.5: 13.3 ms).
inline double realStepNanos() { return static_cast<double>(plat::kStepNanos) / ModFunc{}.gameSpeed; }

class Collect : public benchmark::ConsoleReporter {
 public:
  Collect() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Of repeated runs, the mean.
      if (r.error_occurred || (r.run_type == Run::RT_Aggregate && r.aggregate_name != "mean")) continue;
      const std::string& name = r.run_name.function_name;
      nanos_[name] = r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (auto it = r.counters.find("bytes_per_second"); it != r.counters.end()) rate_[name] = it->second;
    }
  }

  // Both by the benchmark's name (BENCHMARK's, or the one Name() gives) without arguments or
  // options, and none when it did not run or failed.
  // The real time of one iteration in nanoseconds, whatever unit the table shows.
  std::optional<double> nanos(const std::string& name) const { return find(nanos_, name); }
  // Bytes per second of real time, of a benchmark that counts the bytes it processed.
  std::optional<double> bytesPerSecond(const std::string& name) const { return find(rate_, name); }

 private:
  static std::optional<double> find(const std::map<std::string, double>& m, const std::string& name) {
    const auto it = m.find(name);
    return it == m.end() ? std::nullopt : std::optional<double>(it->second);
  }

  std::map<std::string, double> nanos_, rate_;
};

// Reads the library's options from the command line, runs the benchmarks they select through
// `reporter` and shuts the library down. False, having said so, on an option it does not know.
inline bool runBenchmarks(int& argc, char** argv, Collect& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return true;
}

}  // namespace rs::bench
