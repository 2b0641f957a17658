// Clocks and sleeps of the engine layer.
#pragma once

#include <cstdint>
#include <functional>

namespace rs::plat {

// Wall clock: milliseconds since 1970-01-01 UTC (what game timers compare against).
int64_t nowMillis();
// Monotonic tick in milliseconds and a high-resolution clock in nanoseconds.
int64_t monotonicMillis();
int64_t highResNanos();
void sleepMillis(int ms);
void sleepNanos(int64_t ns);

// Tests drive time by hand: while set, nowMillis() returns the function's value.
void setWallClockForTest(std::function<int64_t()> clock);

// A manual wall clock for tests; installs itself for its lifetime.
class ManualClock {
 public:
  explicit ManualClock(int64_t startMs = 1'700'000'000'000);
  ~ManualClock();
  void advance(int64_t ms) { now_ += ms; }
  int64_t now() const { return now_; }

 private:
  int64_t now_;
};

}  // namespace rs::plat
