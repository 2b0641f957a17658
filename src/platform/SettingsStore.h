// The engine's own small key-value settings (desktop window size), kept apart from the
// record store in "<data>/engine/engine-settings.ini" so a record wipe keeps it.
//
// File format: one "key=value" line per setting, value a decimal int. Lines that do not
// fit (bad key, bad number, stray bytes) are ignored on reading.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace rs::plat {

class SettingsStore {
 public:
  // Reads `file` when it exists; a missing or unreadable file starts empty.
  explicit SettingsStore(std::filesystem::path file);

  int getInt(std::string_view key, int defaultValue) const;
  // Keys are [A-Za-z0-9_.-]+; any other key is refused (returns false, logged).
  bool setInt(std::string_view key, int value);
  // Writes the settings atomically when something changed; false when the write failed.
  bool flush();

  const std::filesystem::path& file() const { return file_; }

  static std::filesystem::path defaultFile();  // dataDir()/engine/engine-settings.ini
  static bool isValidKey(std::string_view key);
  // Pure parser and writer of the file format.
  static std::map<std::string, int> parse(const uint8_t* data, size_t size);
  static std::string serialize(const std::map<std::string, int>& values);

 private:
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::map<std::string, int> values_;
  bool dirty_ = false;
};

// The process-wide engine settings of the current data directory (each directory's store is
// loaded once and lives until the process ends).
SettingsStore& engineSettings();

}  // namespace rs::plat
