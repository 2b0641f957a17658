// Log lines that outside input repeats at will (a connection opened, refused or closed, a
// request, a refused login) are limited per kind: a burst, then a steady rate; the lines
// beyond are counted and the count is written once with the first of them as a sample, so
// a flood of garbage connections costs the log a few lines a second instead of one each.
#pragma once

#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/Clock.h"
#include "platform/Log.h"

namespace rs::world {

enum class LogKind : uint8_t {
  Opened,    // a connection accepted
  Refused,   // a connection refused or evicted at the door
  Closed,    // a connection closed
  Key,       // a key sent
  Request,   // a request received, decoded or not
  Account,   // a login, a registration, a quick-play account
  Play,      // characters, the data check
  Fight,     // attack reports and revivals refused
  kCount
};

class LogLimiter {
 public:
  // `perSecond` lines of each kind a second, after a burst of five times as many.
  explicit LogLimiter(int perSecond = 20);

  template <class... Parts>
  void info(LogKind kind, const Parts&... parts) {
    write(kind, plat::LogLevel::Info, parts...);
  }
  template <class... Parts>
  void warn(LogKind kind, const Parts&... parts) {
    write(kind, plat::LogLevel::Warn, parts...);
  }
  // Writes the count of lines left out of a kind a second after the last of them, or every
  // ten seconds while they go on. The loop calls it every turn; it is cheap when nothing was
  // left out.
  void flush(int64_t nowMs);
  // Lines left out so far (all kinds); for tests.
  int64_t leftOut() const { return leftOutTotal_; }

 private:
  struct Kind {
    double tokens = -1;  // -1: full
    int64_t lastMs = 0;
    int64_t leftOut = 0;      // since the last count was written
    int64_t lastLeftOutMs = 0;
    int64_t countSinceMs = 0;  // when the first line of the current count was left out
    std::string sample;       // the first line left out since then
  };
  bool allow(Kind& k, int64_t nowMs);
  template <class... Parts>
  void write(LogKind kind, plat::LogLevel level, const Parts&... parts);
  void writeCount(Kind& k, int64_t nowMs);

  double perSecond_;
  double burst_;
  std::array<Kind, static_cast<size_t>(LogKind::kCount)> kinds_{};
  int64_t leftOutTotal_ = 0;
  bool anyLeftOut_ = false;
};

template <class... Parts>
void LogLimiter::write(LogKind kind, plat::LogLevel level, const Parts&... parts) {
  Kind& k = kinds_[static_cast<size_t>(kind)];
  const int64_t now = plat::monotonicMillis();
  if (allow(k, now)) {
    std::ostringstream out;
    (out << ... << parts);
    plat::logLine(level, out.str());
    return;
  }
  if (k.leftOut++ == 0) {
    k.countSinceMs = now;
    std::ostringstream out;
    (out << ... << parts);
    k.sample = out.str();
  }
  k.lastLeftOutMs = now;
  ++leftOutTotal_;
  anyLeftOut_ = true;
}

}  // namespace rs::world
