// What the command line says that client code reads later (the server list, the token key
// file). The shell copies it into each instance before the instance starts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/ClientInstance.h"

namespace rs {

struct LaunchSettings {
  // Replaces the built-in server list when set (same text format as the built-in one).
  std::optional<std::string> serverList;
  // The token key shared with the world server; empty: the default file in the data directory.
  std::filesystem::path clientKeyFile;

  static LaunchSettings& S() { return per<LaunchSettings>(); }
};

}  // namespace rs
