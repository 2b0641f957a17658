/*
 * Settles where the data and asset directories are, and finds and reads files under the latter.
 * Each directory is chosen on first use unless its setter ran earlier, and is kept in a global
 * under one mutex. readAsset has findAsset check the name and look in the zoom folder and then the
 * plain one, and passes the path to readFile. A name that is refused, not found or unreadable
 * gives nullopt.
 */
#include "platform/Paths.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>

#include "platform/Log.h"

#ifndef RS_DEFAULT_ASSET_DIR
#define RS_DEFAULT_ASSET_DIR "assets"
#endif

namespace rs::plat {

namespace fs = std::filesystem;

namespace {
std::mutex gPathMutex;
fs::path gDataDir;
fs::path gAssetDir;

fs::path defaultDataDir() {
  // A variable that is set but empty counts as unset; with neither, the directory is relative to
  // the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "realmside";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/realmside";
  return fs::path("realmside-data");
}

// A resource name is a relative path of plain segments.
bool safeRelative(const fs::path& rel) {
  if (rel.empty() || rel.is_absolute()) return false;
  // "a/../b" yields the parts "a", ".." and "b" and is refused; "a/" ends in an empty part and is
  // refused too.
  for (const auto& part : rel) {
    const auto s = part.native();
    if (s.empty() || s == "." || s == "..") return false;
  }
  return true;
}
}  // namespace

void setDataDir(const fs::path& dir) {
  std::lock_guard<std::mutex> lock(gPathMutex);
  gDataDir = dir;
  std::error_code ec;
  fs::create_directories(gDataDir, ec);
}

const fs::path& dataDir() {
  std::lock_guard<std::mutex> lock(gPathMutex);
  if (gDataDir.empty()) {
    gDataDir = defaultDataDir();
    std::error_code ec;
    fs::create_directories(gDataDir, ec);
  }
  return gDataDir;
}

void setAssetDir(const fs::path& dir) {
  std::lock_guard<std::mutex> lock(gPathMutex);
  gAssetDir = dir;
}

const fs::path& assetDir() {
  std::lock_guard<std::mutex> lock(gPathMutex);
  if (gAssetDir.empty()) {
    const char* env = std::getenv("REALMSIDE_ASSETS");
    gAssetDir = (env && *env) ? fs::path(env) : fs::path(RS_DEFAULT_ASSET_DIR);
  }
  return gAssetDir;
}

std::optional<fs::path> findAsset(std::string_view name, int zoom) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  const fs::path rel(name);
  if (!safeRelative(rel)) return std::nullopt;
  const fs::path& root = assetDir();
  std::error_code ec;
  // With zoom 2, "ui/a.png" is looked up as x2/ui/a.png under the root and then as ui/a.png; zoom
  // 0 or less goes straight to the second.
  if (zoom > 0) {
    // Appended, not "x" + to_string(): GCC 12's -Wrestrict misreads the inlined insert.
    std::string folder = "x";
    folder += std::to_string(zoom);
    fs::path zoomed = root / folder / rel;
    if (fs::is_regular_file(zoomed, ec)) return zoomed;
  }
  fs::path plain = root / rel;
  if (fs::is_regular_file(plain, ec)) return plain;
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> readAsset(std::string_view name, int zoom) {
  auto file = findAsset(name, zoom);
  if (!file) return std::nullopt;
  return readFile(*file);
}

std::optional<std::vector<uint8_t>> readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 on failure, which the cast to size_t would turn into a huge allocation.
  if (size < 0) return std::nullopt;
  in.seekg(0, std::ios::beg);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // An empty file skips the read and gives an empty vector, which callers can tell from nullopt.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

}  // namespace rs::plat
