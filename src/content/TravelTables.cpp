/*
 * Turns text rows of space-separated numbers into travel links and waypoint chains, and builds the
 * links that depend on race. Both table readers share parseLine and leave out rows that give no
 * usable numbers instead of reporting them.
 */
#include "content/TravelTables.h"

#include <charconv>

namespace rs::content::travel {

namespace {

std::string_view trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// A blank or comment line gives an empty vector, while a malformed one gives nullopt; callers must
// test both before indexing.
std::optional<std::vector<int32_t>> parseLine(std::string_view line) {
  line = trim(line);
  std::vector<int32_t> out;
  if (line.empty() || line.front() == '#') return out;
  // Single spaces only: two in a row leave an empty piece, which does not parse.
  for (;;) {
    const size_t at = line.find(' ');
    const std::string_view piece = line.substr(0, at);
    int32_t v = 0;
    const auto [p, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    if (piece.empty() || ec != std::errc() || p != piece.data() + piece.size()) return std::nullopt;
    out.push_back(v);
    if (at == std::string_view::npos) return out;
    line.remove_prefix(at + 1);
  }
}

std::vector<Link> npcLinks() {
  std::vector<Link> out;
  for (std::string_view line : kDataXMap) {
    const auto v = parseLine(line);
    if (!v || v->size() < 3) continue;
    // The first three numbers fill the link's fixed fields and the rest become its arguments: "5 6
    // 1 9 0" leaves {9, 0}. Exactly three leave none.
    out.push_back({(*v)[0], (*v)[1], static_cast<LinkKind>((*v)[2]), {v->begin() + 3, v->end()}});
  }
  return out;
}

std::vector<std::vector<int32_t>> chains() {
  std::vector<std::vector<int32_t>> out;
  for (std::string_view line : kDataWayPoint)
    if (auto v = parseLine(line); v && !v->empty()) out.push_back(std::move(*v));
  return out;
}

// The outside and home maps need two entries, one for each direction.
std::vector<Link> raceLinks(int race) {
  return {
      {outsideMap(race), homeMap(race), LinkKind::AutoWaypoint, {}},
      {homeMap(race), outsideMap(race), LinkKind::AutoWaypoint, {}},
      {kSupermarketMap, stationMap(race), LinkKind::NpcMenu, {kSupermarketNpc, 0}},
  };
}

}  // namespace rs::content::travel
