/*
 * Runs both clocks on the time the caller passes in, measured from last. Each tick answers true
 * once, on the update that ends its clock, and switches it off.
 */
#include "world/FightClocks.h"

#include <algorithm>

namespace rs::fight {

void FreezeClock::start(int forSeconds, int64_t now) {
  // Even a freeze of no seconds holds until the next second has passed.
  on = true;
  seconds = std::max(0, forSeconds);
  last = cur = now;
}

bool FreezeClock::tick(int64_t now) {
  if (!on) return false;
  cur = now;
  if (cur < last) last = cur;
  const int64_t passed = (cur - last) / 1000;
  if (passed == 0) return false;
  // Only whole seconds are taken off: after 2300 ms last moves by 2000, and the other 300 count
  // towards the next second.
  last += passed * 1000;
  seconds = static_cast<int>(std::max<int64_t>(0, seconds - passed));
  if (seconds > 0) return false;
  on = false;
  return true;
}

void ChargeClock::start(int32_t forMs, int64_t now) {
  on = true;
  ms = std::max(0, forMs);
  last = now;
}

int ChargeClock::permille(int64_t now) const {
  if (ms <= 0) return 1000;
  const int64_t done = std::clamp<int64_t>(now - last, 0, ms);
  return static_cast<int>(done * 1000 / ms);
}

bool ChargeClock::tick(int64_t now) {
  if (!on) return false;
  if (now < last) last = now;
  if (now - last < ms) return false;
  on = false;
  return true;
}

}  // namespace rs::fight
