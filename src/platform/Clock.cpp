/*
 * Takes wall time from system_clock, or from a test function while one is installed, and ticks
 * from steady_clock, which the test function does not affect.
 */
#include "platform/Clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace rs::plat {

namespace {
std::mutex gClockMutex;
std::function<int64_t()> gTestClock;
}  // namespace

int64_t nowMillis() {
  {
    std::lock_guard<std::mutex> lock(gClockMutex);
    // Runs with the mutex held, so the function must not call nowMillis() or setWallClockForTest()
    // itself.
    if (gTestClock) return gTestClock();
  }
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t monotonicMillis() {
  using namespace std::chrono;
  // The steady clock's epoch is unspecified, so only differences between two readings mean
  // anything.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t highResNanos() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void sleepNanos(int64_t ns) {
  if (ns > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

void sleepMillis(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void setWallClockForTest(std::function<int64_t()> clock) {
  std::lock_guard<std::mutex> lock(gClockMutex);
  gTestClock = std::move(clock);
}

ManualClock::ManualClock(int64_t startMs) : now_(startMs) {
  setWallClockForTest([this] { return now_; });
}

// The installed lambda holds this, so it must go before now_ does.
ManualClock::~ManualClock() { setWallClockForTest(nullptr); }

}  // namespace rs::plat
