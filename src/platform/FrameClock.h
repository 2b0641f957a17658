// The fixed-step clock of the frame loop: 50 steps per second of scaled time, from a
// monotonic clock, through an accumulator. A stall (a debugger, a slow disk on another
// process) must not make the loop run hundreds of steps to catch up, so the number of
// steps handed out per frame is capped and the excess time is dropped.
//
// The time scale is engine-wide (the game-speed feature of either instance sets it; a
// hidden window sets it to 0), so it lives here rather than in a client instance.
#pragma once

#include <cstdint>

namespace rs::plat {

inline constexpr int kStepsPerSecond = 50;
inline constexpr int64_t kStepNanos = 1'000'000'000 / kStepsPerSecond;

// Engine time scale: 1 is normal speed, 0 stops the fixed steps. Negative values and
// non-finite values are treated as 0.
void setTimeScale(double scale);
double timeScale();

class FrameClock {
 public:
  explicit FrameClock(int maxCatchUpSteps = 5) : maxCatchUp_(maxCatchUpSteps < 1 ? 1 : maxCatchUpSteps) {}

  // Starts measuring from `nowNanos` (a monotonic reading) with an empty accumulator.
  void start(int64_t nowNanos);
  // Adds the scaled time since the previous call and returns how many fixed steps are due
  // now (0 .. maxCatchUp). Time beyond the cap is dropped, not carried.
  int advance(int64_t nowNanos, double scale);
  // Real nanoseconds until the next step is due at `scale` (0 when one is due; -1 when the
  // scale stops time).
  int64_t nanosUntilNextStep(double scale) const;

  int64_t accumulatedNanos() const { return accumulator_; }
  int64_t droppedNanos() const { return dropped_; }

 private:
  int maxCatchUp_;
  bool started_ = false;
  int64_t last_ = 0;
  int64_t accumulator_ = 0;  // scaled nanoseconds not yet turned into steps
  int64_t dropped_ = 0;      // scaled nanoseconds thrown away by the catch-up cap
};

}  // namespace rs::plat
