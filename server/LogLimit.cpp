/*
 * Limits repeated log lines with a token bucket per kind and, in flush(), reports how many were
 * left out.
 */
#include "LogLimit.h"

#include <algorithm>

namespace rs::world {

LogLimiter::LogLimiter(int perSecond) : perSecond_(perSecond), burst_(5.0 * perSecond) {}

bool LogLimiter::allow(Kind& k, int64_t nowMs) {
  if (k.tokens < 0) {
    // A negative count marks a kind not used yet; it starts with a full bucket.
    k.tokens = burst_;
  } else {
    // At 10 per second, 250 ms add 2.5 tokens, up to the burst of 50.
    k.tokens = std::min(burst_, k.tokens + static_cast<double>(nowMs - k.lastMs) * perSecond_ / 1000.0);
  }
  k.lastMs = nowMs;
  if (k.tokens < 1) return false;
  k.tokens -= 1;
  return true;
}

void LogLimiter::writeCount(Kind& k, int64_t nowMs) {
  // Seconds are rounded up: 1200 ms count as 2 s.
  plat::logWarn(k.leftOut, k.leftOut == 1 ? " line" : " lines", " like this one left out in ",
                (nowMs - k.countSinceMs + 999) / 1000, " s: ", k.sample);
  k.leftOut = 0;
  k.sample.clear();
}

void LogLimiter::flush(int64_t nowMs) {
  if (!anyLeftOut_) return;
  anyLeftOut_ = false;
  for (Kind& k : kinds_) {
    if (k.leftOut == 0) continue;
    // Still flooding: one count every ten seconds.
    if (nowMs - k.lastLeftOutMs < 1000 && nowMs - k.countSinceMs < 10'000) {
      anyLeftOut_ = true;
      continue;
    }
    writeCount(k, nowMs);
  }
}

}  // namespace rs::world
