// What the client knows of the world's ids without being told: the travel graph's built-in
// links and chains, the maps tied to a race, the map sets the client treats apart, and the
// rows of the map-name table it quotes. Written once here as immutable data, so the world's
// content is checked against the same tables the client's travel code reads, and the world
// server, the asset tool and the tests see one copy.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rs::content::travel {

// ---- the travel graph's tables, in the text form the client parses at every load ----
// A line is trimmed; empty lines and lines starting with '#' are skipped; the rest is
// decimal int32 values separated by single spaces.

// NPC links, "from to kind info...": all of kind 1 (an NPC's menu), info = NPC template id
// and the menu entries confirmed one after the other.
inline constexpr std::array<std::string_view, 31> kDataXMap = {{
    "24 25 1 10 0",  "25 24 1 11 0",  "45 48 1 19 3",   "48 45 1 20 3 0", "48 50 1 20 3 1", "50 48 1 44 0",
    "24 26 1 10 1",  "26 24 1 12 0",  "25 26 1 11 1",   "26 25 1 12 1",   "24 84 1 10 2",   "25 84 1 11 2",
    "26 84 1 12 2",  "19 68 1 12 1",  "68 19 1 12 0",   "80 131 1 60 0",  "27 102 1 38 1",  "28 102 1 38 1",
    "29 102 1 38 1", "102 24 1 38 1", "27 53 1 25 0",   "52 129 1 23 3",  "0 149 1 67 3 0", "139 25 1 63 1",
    "139 26 1 63 2", "24 139 1 63 0", "139 24 1 63 0",  "19 126 1 53 0",  "126 19 1 53 0",  "0 122 1 74 0",
    "80 160 1 60 0",
}};

// Chains of maps joined by walkable exits, both ways between neighbours.
inline constexpr std::array<std::string_view, 29> kDataWayPoint = {{
    "42 0 1 2 3 4 5 6",
    "3 27 28 29 30",
    "2 24",
    "1 47 46 45",
    "5 29",
    "47 111",
    "53 58 59 60 61 62 55 56 54 57",
    "53 27",
    "43 7 8 9 11 12 13 10",
    "11 31 32 33 34",
    "9 25",
    "13 33",
    "52 44 14 15 16 17 18 20 19",
    "17 35 36 37 38",
    "16 26",
    "20 37",
    "68 69 70 71 72 64 65 63 66 67 73 74 75 76 77 81 82 83 79 80",
    "102 92 93 94 96 97 98 99 100 103",
    "109 108 107 110 106",
    "109 105",
    "109 106",
    "106 107",
    "108 105",
    "131 132 133",
    "80 105",
    "160 161 162 163",
    "139 140",
    "149 147 152 151 148",
    "122 123 124",
}};

// Kinds of a link (the client's TypeMapNext).
enum class LinkKind : int32_t { AutoWaypoint = 0, NpcMenu = 1, NpcPanel = 2, Position = 3, Capsule = 4 };

struct Link {
  int32_t from = 0, to = 0;
  LinkKind kind = LinkKind::AutoWaypoint;
  std::vector<int32_t> info;  // NpcMenu: NPC template id, then the menu entries
  bool operator==(const Link&) const = default;
};

// One line of either table: nullopt when it does not parse, an empty list for a line that
// is skipped, else its numbers.
std::optional<std::vector<int32_t>> parseLine(std::string_view line);
// The NPC links in table order; lines that do not parse, or name fewer than three numbers,
// are left out (the built-in tables have none, a test holds that).
std::vector<Link> npcLinks();
// The chains in table order.
std::vector<std::vector<int32_t>> chains();

// ---- maps tied to a race (0, 1, 2) ----
inline constexpr int kRaces = 3;
constexpr int homeMap(int race) { return 21 + race; }     // where a new character starts
constexpr int outsideMap(int race) { return 7 * race; }   // the home map's neighbour
constexpr int stationMap(int race) { return 24 + race; }  // the spaceship station
constexpr int creationMap(int race) { return 39 + race; } // the creation screen's backdrop
// The creation screen draws its backdrop map before any tile set is sent: with this one.
constexpr int creationTileSet(int race) { return 1 + race; }

// Links that depend on the character (race g, its task).
inline constexpr int kSupermarketMap = 84, kSupermarketNpc = 10;
inline constexpr int kZarnFrom = 19, kZarnTo = 109, kZarnNpc = 12, kZarnFirstTask = 31;
// The home links, 7g -> 21+g and back, and the supermarket link 84 -> 24+g: what the client
// adds for a character of `race`.
std::vector<Link> raceLinks(int race);

// Capsule item templates (normal, VIP).
inline constexpr int kCapsuleItem = 193, kCapsuleVipItem = 194;

// ---- the map-name table ----
inline constexpr int kMapNameCount = 165;

struct QuotedName {
  int id;
  std::string_view name;
};
// The rows the client's tables and texts name.
inline constexpr std::array<QuotedName, 22> kQuotedMapNames = {{
    {1, "Đồi hoa cúc"},      {2, "Thung lũng tre"},   {3, "Rừng nấm"},         {4, "Rừng xương"},
    {24, "Trạm tàu vũ trụ"}, {25, "Trạm tàu vũ trụ"}, {26, "Trạm tàu vũ trụ"}, {36, "Rừng đá"},
    {77, "Rừng đá"},         {84, "Siêu Thị"},        {95, "95"},              {101, "101"},
    {105, "Cánh đồng tuyết"}, {106, "Rừng tuyết"},    {107, "Núi tuyết"},      {108, "Dòng sông băng"},
    {109, "Rừng băng"},      {110, "Hang băng"},      {122, "Ngũ Hành Sơn"},   {123, "Ngũ Hành Sơn"},
    {124, "Ngũ Hành Sơn"},   {160, "Khu hang động"},
}};

// The texts the name resolution maps to race maps instead of looking them up.
inline constexpr std::string_view kGoHomeText = "Về nhà";              // -> homeMap(g)
inline constexpr std::string_view kBackToText = "Về chỗ cũ: ";

// ---- map sets ----
inline constexpr std::array<int, 6> kOfflineMaps = {21, 22, 23, 39, 40, 41};
inline constexpr std::array<int, 6> kHigherMaps = {21, 22, 23, 24, 25, 26};
inline constexpr std::array<int, 3> kToOfflineMaps = {0, 7, 14};
inline constexpr std::array<int, 3> kTrainingMaps = {39, 40, 41};
inline constexpr std::array<int, 6> kArenaMaps = {51, 103, 112, 113, 129, 130};
inline constexpr std::array<int, 3> kSkyMaps = {45, 46, 48};
inline constexpr std::array<int, 17> kDoubleMaps = {45,  46,  48,  51,  52,  103, 112, 113, 115,
                                                    117, 118, 119, 120, 121, 125, 129, 130};
inline constexpr std::array<int, 6> kWaterEffectMaps = {54, 55, 56, 57, 138, 167};
// Maps whose exits with minX below this are dropped by the client.
inline constexpr std::array<int, 3> kHomeMaps = {21, 22, 23};
inline constexpr int kHomeExitMinX = 25;

template <size_t N>
constexpr bool in(const std::array<int, N>& set, int id) {
  for (int v : set)
    if (v == id) return true;
  return false;
}

// ---- travel-menu groups ----
struct Group {
  std::string_view label;
  std::string_view maps;  // ids separated by spaces, in menu order
};
inline constexpr std::array<Group, 7> kGroups = {{
    {"Korat", "44 23 14 15 16 17 18 20 19 35 36 37 38 26 52 84 129"},
    {"Trái Đất", "42 21 0 1 2 3 4 5 6 27 28 29 30 47 46 45 48 50 111 24 53 58 59 60 61 62 55 56 54 57"},
    {"Velun", "43 22 7 8 9 11 12 13 10 31 32 33 34 25"},
    {"Dorsa", "68 69 70 71 72 64 65 63 66 67 73 74 75 76 77 81 82 83 79 80 131 132 133"},
    {"Tương Lai", "102 92 93 94 96 97 98 99 100 103"},
    {"Zarn", "109 108 107 110 106 105"},
    {"Ngũ Hành Sơn", "122 123 124"},
}};

}  // namespace rs::content::travel
