// The world's resource set: what realmside-world hands out over the resource download. It is
// chosen from what the other writers made (every picture under a map or icon-sheet folder of
// each zoom, and the icon table of each zoom), plus a little music drawn here, and listed in
// "resources.tsv" at the root (content/ResourceManifest.h; files relative to the root). Runs
// after every other writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assetgen/Output.h"

namespace rs::assetgen {

inline constexpr const char* kResourceManifest = "resources.tsv";

// The served path of a written file when it belongs to the set ("x2/bg/b10.png" -> zoom 2,
// "/bg/b10"), else nullopt.
struct Served {
  int zoom;
  std::string path;
};
std::optional<Served> servedPath(std::string_view written);

// A music piece as 8-bit mono PCM in a WAV file: piece n of the set.
std::vector<uint8_t> synthesizeMusic(int piece);
inline constexpr int kMusicPieces = 2;

bool writeResourceSet(Output& out, std::string& error);

}  // namespace rs::assetgen
