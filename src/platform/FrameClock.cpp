#include "platform/FrameClock.h"

#include <atomic>
#include <cmath>

namespace rs::plat {

namespace {
std::atomic<double> gTimeScale{1.0};  // engine-wide, like the window

constexpr double kMaxScale = 100.0;
double sanitize(double scale) {
  if (!std::isfinite(scale) || scale <= 0) return 0.0;
  return scale > kMaxScale ? kMaxScale : scale;
}
}  // namespace

void setTimeScale(double scale) { gTimeScale.store(sanitize(scale)); }
double timeScale() { return gTimeScale.load(); }

void FrameClock::start(int64_t nowNanos) {
  started_ = true;
  last_ = nowNanos;
  accumulator_ = 0;
}

int FrameClock::advance(int64_t nowNanos, double scale) {
  if (!started_) {
    start(nowNanos);
    return 0;
  }
  int64_t elapsed = nowNanos - last_;
  last_ = nowNanos;
  if (elapsed < 0) elapsed = 0;  // never run time backwards
  // Beyond a second of real time the cap drops the rest anyway; bounding it first keeps
  // the scaled value far from overflow.
  if (elapsed > 1'000'000'000) {
    dropped_ += static_cast<int64_t>(static_cast<double>(elapsed - 1'000'000'000) * sanitize(scale));
    elapsed = 1'000'000'000;
  }
  accumulator_ += static_cast<int64_t>(static_cast<double>(elapsed) * sanitize(scale));

  int64_t due = accumulator_ / kStepNanos;
  if (due > maxCatchUp_) {
    dropped_ += (due - maxCatchUp_) * kStepNanos;
    accumulator_ -= (due - maxCatchUp_) * kStepNanos;
    due = maxCatchUp_;
  }
  accumulator_ -= due * kStepNanos;
  return static_cast<int>(due);
}

int64_t FrameClock::nanosUntilNextStep(double scale) const {
  scale = sanitize(scale);
  if (scale == 0) return -1;
  const int64_t missing = kStepNanos - accumulator_;
  if (missing <= 0) return 0;
  return static_cast<int64_t>(std::ceil(static_cast<double>(missing) / scale));
}

}  // namespace rs::plat
