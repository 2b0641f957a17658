#include "assetgen/ResourceSet.h"

#include <cmath>
#include <numbers>

#include "content/ResourceManifest.h"
#include "content/IconSheets.h"

namespace rs::assetgen {

namespace {

// Folders of each zoom whose pictures the client finds through its downloaded records: the
// map pictures (scenery, tile sets, water, decorations, effects) and the icon sheets.
constexpr std::string_view kSetFolders[] = {"bg/", "t/", "tWater/", "bgItem/", "effect/", "img/Big"};

std::string withoutPng(std::string_view s) {
  if (s.size() > 4 && s.substr(s.size() - 4) == ".png") s.remove_suffix(4);
  return std::string(s);
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v & 0xFF));
  out.push_back(uint8_t((v >> 8) & 0xFF));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void tag(std::vector<uint8_t>& out, const char* t) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
}

}  // namespace

std::optional<Served> servedPath(std::string_view written) {
  if (written.size() < 3 || written[0] != 'x' || written[2] != '/') return std::nullopt;
  const int zoom = written[1] - '0';
  if (zoom < content::kResourceMinZoom || zoom > content::kResourceMaxZoom) return std::nullopt;
  const std::string_view rest = written.substr(3);
  for (std::string_view folder : kSetFolders)
    if (rest.substr(0, folder.size()) == folder) return Served{zoom, "/" + withoutPng(rest)};
  return std::nullopt;
}

std::vector<uint8_t> synthesizeMusic(int piece) {
  constexpr uint32_t kRate = 11025;
  // Two short loops in a pentatonic scale: semitones above A3 and beats of an eighth note.
  static const std::vector<std::pair<int, int>> kTunes[kMusicPieces] = {
      {{3, 2}, {7, 2}, {10, 2}, {12, 4}, {10, 2}, {7, 2}, {5, 4}, {3, 6}},
      {{0, 2}, {3, 2}, {5, 2}, {7, 3}, {5, 1}, {3, 2}, {0, 2}, {-2, 4}, {0, 6}},
  };
  const auto& tune = kTunes[piece % kMusicPieces];
  constexpr uint32_t kEighth = kRate / 5;
  std::vector<uint8_t> pcm;
  for (const auto& [semitone, beats] : tune) {
    const double freq = 220.0 * std::pow(2.0, semitone / 12.0);
    const uint32_t n = kEighth * static_cast<uint32_t>(beats);
    for (uint32_t i = 0; i < n; ++i) {
      const double t = double(i) / kRate;
      // A soft attack and decay per note, a sine with a little of its octave.
      const double env = std::min(1.0, t * 40.0) * std::exp(-3.0 * t);
      const double s = std::sin(2 * std::numbers::pi * freq * t) + 0.3 * std::sin(4 * std::numbers::pi * freq * t);
      pcm.push_back(static_cast<uint8_t>(std::lround(128.0 + 90.0 * env * s / 1.3)));
    }
  }
  std::vector<uint8_t> wav;
  tag(wav, "RIFF");
  put32(wav, 36 + static_cast<uint32_t>(pcm.size()));
  tag(wav, "WAVE");
  tag(wav, "fmt ");
  put32(wav, 16);
  put16(wav, 1);  // PCM
  put16(wav, 1);  // mono
  put32(wav, kRate);
  put32(wav, kRate);  // bytes per second
  put16(wav, 1);      // block align
  put16(wav, 8);      // bits per sample
  tag(wav, "data");
  put32(wav, static_cast<uint32_t>(pcm.size()));
  wav.reserve(wav.size() + pcm.size());
  for (uint8_t b : pcm) wav.push_back(b);
  return wav;
}

bool writeResourceSet(Output& out, std::string& error) {
  content::ResourceManifest m;
  for (const auto& [name, size] : out.written())
    if (auto served = servedPath(name)) m.files.push_back({served->zoom, served->path, name});
  for (int z = content::kResourceMinZoom; z <= content::kResourceMaxZoom; ++z) {
    const std::string table = icons::worldTable(z);
    if (out.written().count(table)) m.files.push_back({z, "/img/TV_image", table});
  }
  for (int i = 0; i < kMusicPieces; ++i) {
    const std::string file = "world/music/" + std::to_string(i) + ".wav";
    if (!out.writeBytes(file, synthesizeMusic(i))) return error = out.error(), false;
    m.music.push_back({std::to_string(i), file});
  }
  const std::string text = content::encodeResourceManifest(m);
  // What the server will refuse is refused here, where the picture that caused it is known.
  const content::ManifestParse check = content::parseResourceManifest(text);
  if (!check.manifest) return error = "resource set: " + check.error, false;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (!out.writeBytes(kResourceManifest, bytes)) return error = out.error(), false;
  return true;
}

}  // namespace rs::assetgen
