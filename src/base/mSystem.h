// Small platform services and the test flag of one client instance.
#pragma once

#include <cstdint>
#include <string>

#include "base/ClientInstance.h"

namespace rs {

class mSystem {
 public:
  struct Statics {
    // Turns on the general log (Cout).
    bool isTest = false;
    // The kind of client reported to the server; stored under "clienttype" when below 8.
    int clientType = 4;
    // The platform's package name reported after the client description; empty: none.
    std::string android_pack;
    // The platform part of the client description.
    std::string platformName = "PC";
  };
  static Statics& S() { return per<Statics>(); }

  // Milliseconds since 1970-01-01 UTC.
  static int64_t currentTimeMillis();
  // Releases every held key and pointer state of the canvas.
  static void endKey();
  // Nothing to collect in this runtime; kept so callers read as their counterparts.
  static void gcc() {}
  // The phone-platform exit: the same as asking the engine to quit.
  static void exitWP();
};

}  // namespace rs
