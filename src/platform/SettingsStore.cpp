/*
 * Keeps integer settings in memory and writes them back as key=value lines. The constructor loads
 * the file through parse, getInt and setInt work on the map under the store's mutex, and flush
 * writes the serialized map when something has changed. The destructor does not write, so changes
 * reach the disk only through flush. engineSettings hands out one store per settings file from a
 * map with its own mutex.
 */
#include "platform/SettingsStore.h"

#include <charconv>
#include <memory>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace rs::plat {

namespace fs = std::filesystem;

namespace {
std::mutex gEngineMutex;
// One store per data directory, kept for the process's life so references stay valid.
std::map<fs::path, std::unique_ptr<SettingsStore>> gEngine;

using text::trim;
}  // namespace

SettingsStore::SettingsStore(fs::path file) : file_(std::move(file)) {
  if (auto bytes = readFile(file_)) values_ = parse(bytes->data(), bytes->size());
}

// The allowed characters leave out '=', white space and newline, so an accepted key survives
// serialize and parse unchanged.
bool SettingsStore::isValidKey(std::string_view key) {
  if (key.empty() || key.size() > 128) return false;
  for (char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::map<std::string, int> SettingsStore::parse(const uint8_t* data, size_t size) {
  std::map<std::string, int> out;
  if (data == nullptr) return out;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    // Without a newline nl is npos, so substr takes all that remains and the loop ends after this
    // line.
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, eq));
    const std::string_view value = trim(line.substr(eq + 1));
    if (!isValidKey(key) || value.empty()) continue;
    int parsed = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // from_chars stops at the first character that does not fit: "12px" leaves end short of the
    // value's end and is dropped, as is a number outside the range of int.
    if (ec != std::errc{} || end != value.data() + value.size()) continue;
    // When a key is repeated, its last valid line wins.
    out[std::string(key)] = parsed;
  }
  return out;
}

std::string SettingsStore::serialize(const std::map<std::string, int>& values) {
  std::string out;
  // The map iterates in key order, so equal settings always give the same text.
  for (const auto& [key, value] : values) out += key + "=" + std::to_string(value) + "\n";
  return out;
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = values_.find(std::string(key));
  return it == values_.end() ? defaultValue : it->second;
}

bool SettingsStore::setInt(std::string_view key, int value) {
  if (!isValidKey(key)) {
    logError("settings: refused key ", key);
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // try_emplace leaves an existing entry alone, so the old value can still be compared; setting an
  // equal value does not mark the store dirty and spares a write.
  auto [it, inserted] = values_.try_emplace(std::string(key), value);
  if (!inserted && it->second == value) return true;
  it->second = value;
  dirty_ = true;
  return true;
}

bool SettingsStore::flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!dirty_) return true;
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  const std::string text = serialize(values_);
  const auto result = writeFileAtomic(
      file_, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0600);
  if (!result) {
    logError("settings: cannot write ", file_.string(), ": ", result.error);
    // dirty_ stays set, so the next flush tries again.
    return false;
  }
  dirty_ = false;
  return true;
}

fs::path SettingsStore::defaultFile() { return dataDir() / "engine" / "engine-settings.ini"; }

SettingsStore& engineSettings() {
  // Resolved before gEngineMutex is taken, so dataDir's own mutex is not locked inside it. As this
  // happens on each call, a changed data directory leads to another store, while references to the
  // earlier one stay valid.
  const fs::path file = SettingsStore::defaultFile();
  std::lock_guard<std::mutex> lock(gEngineMutex);
  auto& store = gEngine[file];
  if (!store) store = std::make_unique<SettingsStore>(file);
  return *store;
}

}  // namespace rs::plat
