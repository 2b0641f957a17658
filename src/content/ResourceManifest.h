// The world's resource set as the asset generator lists it and the world server serves it:
// a text file, one entry a line, fields separated by tabs; '#' starts a comment line.
//
//   file   <zoom> <served path> <file>     a picture (or table) for clients at that zoom
//   music  <name> <file>                    a music piece, for every client
//
// <file> is relative to the manifest's own folder (the packaged resources' root). A client stores a file under
// "x" + zoom + the last element of its served path, so within one zoom no two paths may end
// in the same element, and that element must make a plain record name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rs::content {

inline constexpr int kResourceMinZoom = 1;
inline constexpr int kResourceMaxZoom = 4;

struct ResourceEntry {
  int zoom = 0;
  std::string path;  // "/bg/b10": as sent, without an extension
  std::string file;  // "x1/bg/b10.png"
  bool operator==(const ResourceEntry&) const = default;
};
struct MusicEntry {
  std::string name;  // stored by the client as "music_" + name
  std::string file;
  bool operator==(const MusicEntry&) const = default;
};
struct ResourceManifest {
  std::vector<ResourceEntry> files;
  std::vector<MusicEntry> music;
  bool operator==(const ResourceManifest&) const = default;
};

// The last element of a served path (after the last '/'), or nullopt when it cannot name a
// record: empty, "." or "..", or holding a backslash or a control byte.
std::optional<std::string_view> lastPathElement(std::string_view path);
// Whether a music name can follow "music_" in a record name.
bool isMusicName(std::string_view name);

struct ManifestParse {
  std::optional<ResourceManifest> manifest;
  std::string error;  // "line N: what is wrong"
};
ManifestParse parseResourceManifest(std::string_view text);
std::string encodeResourceManifest(const ResourceManifest& m);

}  // namespace rs::content
