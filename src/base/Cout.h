// The general log: writes only while mSystem::S().isTest is set, alternating two prefixes
// so consecutive lines stand apart.
#pragma once

#include <string>

#include "base/ClientInstance.h"

namespace rs {

class Cout {
 public:
  struct Statics {
    int count = 0;
  };
  static Statics& S() { return per<Statics>(); }

  static void println(const std::string& text);
  static void LogWarning(const std::string& text);
  static void LogError(const std::string& text);
};

}  // namespace rs
