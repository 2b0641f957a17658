/*
 * Reads the tab-separated manifest text into a ResourceManifest and writes one back. The parser
 * goes line by line, stops at the first bad entry and returns its line number with the reason; the
 * manifest is filled in only when the whole text passes. Names, paths and file references go
 * through the same small checks on bytes and path parts, so what gets through can also be encoded
 * and parsed again unchanged.
 */
#include "content/ResourceManifest.h"

#include <charconv>
#include <set>
#include <utility>

namespace rs::content {

namespace {

// Bytes from 0x80 up pass, so UTF-8 names are accepted. The unsigned type matters: as negative
// chars those bytes would fall below 0x20.
bool plainText(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
  return true;
}

// A relative file inside the resource folder: no absolute path, no step out of it.
bool insideFolder(std::string_view file) {
  if (file.empty() || file.front() == '/' || !plainText(file)) return false;
  size_t start = 0;
  // The bound is inclusive so that a trailing slash is caught: "a/" sets start to 2, equal to the
  // size, and the last part is empty. Without a trailing slash start ends at size + 1.
  while (start <= file.size()) {
    const size_t end = std::min(file.find('/', start), file.size());
    const std::string_view part = file.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// Keeps empty fields and returns at least one, so f[0] exists. The views point into the caller's
// text.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  for (;;) {
    const size_t tab = line.find('\t');
    out.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return out;
    line.remove_prefix(tab + 1);
  }
}

}  // namespace

std::optional<std::string_view> lastPathElement(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last.empty() || last == "." || last == ".." || !plainText(last)) return std::nullopt;
  return last;
}

bool isMusicName(std::string_view name) {
  // lastPathElement alone would accept "a/b" because of its "b", hence the separate slash test.
  return !name.empty() && name.find('/') == std::string_view::npos && lastPathElement(name).has_value();
}

ManifestParse parseResourceManifest(std::string_view text) {
  ManifestParse out;
  ResourceManifest m;
  std::set<std::pair<int, std::string>> records;
  std::set<std::string> musicNames;
  int number = 0;
  auto fail = [&](std::string why) {
    out.error = "line " + std::to_string(number) + ": " + std::move(why);
    return out;
  };
  while (!text.empty()) {
    ++number;
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> f = fields(line);
    if (f[0] == "file") {
      if (f.size() != 4) return fail("a file entry has zoom, path and file");
      int zoom = 0;
      const auto [end, ec] = std::from_chars(f[1].data(), f[1].data() + f[1].size(), zoom);
      // Comparing end with the field's end refuses trailing characters, such as "2x".
      if (ec != std::errc{} || end != f[1].data() + f[1].size() || zoom < kResourceMinZoom || zoom > kResourceMaxZoom)
        return fail("zoom " + std::string(f[1]) + " is not 1..4");
      if (f[2].empty() || f[2].front() != '/' || !plainText(f[2])) return fail("path must start with '/', without a backslash or a control byte");
      const auto last = lastPathElement(f[2]);
      if (!last) return fail("path " + std::string(f[2]) + " names no record");
      // "/bg/b10" and "/map/b10" clash at zoom 1, but the same element may appear again at zoom 2.
      if (!records.emplace(zoom, std::string(*last)).second)
        return fail("a second path ending in " + std::string(*last) + " at zoom " + std::to_string(zoom));
      if (!insideFolder(f[3])) return fail("file " + std::string(f[3]) + " is not inside the resource folder");
      m.files.push_back({zoom, std::string(f[2]), std::string(f[3])});
    } else if (f[0] == "music") {
      if (f.size() != 3) return fail("a music entry has name and file");
      if (!isMusicName(f[1])) return fail("music name " + std::string(f[1]) + " names no record");
      if (!musicNames.emplace(f[1]).second) return fail("a second music piece named " + std::string(f[1]));
      if (!insideFolder(f[2])) return fail("file " + std::string(f[2]) + " is not inside the resource folder");
      m.music.push_back({std::string(f[1]), std::string(f[2])});
    } else {
      return fail("unknown entry " + std::string(f[0]));
    }
  }
  out.manifest = std::move(m);
  return out;
}

std::string encodeResourceManifest(const ResourceManifest& m) {
  std::string out = "# The world's resource set: written by realmside-assetgen, served by realmside-world.\n";
  for (const ResourceEntry& e : m.files)
    out += "file\t" + std::to_string(e.zoom) + "\t" + e.path + "\t" + e.file + "\n";
  for (const MusicEntry& e : m.music) out += "music\t" + e.name + "\t" + e.file + "\n";
  return out;
}

}  // namespace rs::content
