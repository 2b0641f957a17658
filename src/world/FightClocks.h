// The clocks the server's skills without a target start on a character or a monster: a
// freeze that counts down whole seconds and ends by itself, and a timed charge that fills
// over its milliseconds. Pure: the caller passes the time, once per update.
#pragma once

#include <cstdint>

namespace rs::fight {

// Frozen for `seconds` whole seconds (at least one); a second passes for each 1000 ms since
// `last`.
struct FreezeClock {
  bool on = false;
  int seconds = 0;
  int64_t last = 0, cur = 0;
  void start(int forSeconds, int64_t now);
  void stop() { *this = {}; }
  // One update: true on the update it runs out (and it is off from then on). A clock put
  // back never stalls it: the count starts again from the earlier time.
  bool tick(int64_t now);
};

// A charge of `ms` milliseconds from `last`; it ends once they have passed.
struct ChargeClock {
  bool on = false;
  int32_t ms = 0;
  int64_t last = 0;
  void start(int32_t forMs, int64_t now);
  void stop() { *this = {}; }
  // How much of the charge is done, 0 to 1000 (1000 once it is over or has no length).
  int permille(int64_t now) const;
  // One update: true on the update it ends.
  bool tick(int64_t now);
};

}  // namespace rs::fight
