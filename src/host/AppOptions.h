// The command line of the client: the same options in a window and headless.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rs {

struct AppOptions {
  bool headless = false;
  int width = 0, height = 0;  // device size; 0 when not given
  std::optional<std::filesystem::path> dataDir, assetDir, script, stateLog, clientKeyFile;
  std::optional<std::string> serverList;
  int64_t maxSteps = 0;  // 0: no limit
  // A script's steps keep the pace of the real step (the game speed's), so its step counts
  // stand for the time the client's own timers and the network take; off: as fast as possible.
  bool paced = true;
};

struct OptionParse {
  bool ok = false;
  bool help = false;
  AppOptions options;
  std::string error;
};

// Options as "--name value" or "--name=value"; `args` excludes the program name.
OptionParse parseOptions(const std::vector<std::string>& args);
// "WxH" with both between 1 and 16384.
bool parseSize(const std::string& text, int& w, int& h);
std::string usageText();

}  // namespace rs
