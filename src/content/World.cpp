/*
 * Loads the world's content from a directory of text tables and grid files into a World, refusing
 * the first row that contradicts another table or the built-in travel tables. readWorld drives the
 * readers in a fixed order, because each one indexes lists the earlier ones filled: tile sets
 * before grids, grids before anything that must stand on ground, exits and NPCs before the travel
 * checks. The lookup methods near the end serve the readers too, and World::find and
 * World::partLook work only after their lists have been sorted. The World stays a local value
 * until every check has passed and is then moved into the Content.
 */
#include "content/World.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "content/Content.h"
#include "content/IconSheets.h"
#include "content/Table.h"
#include "content/TravelTables.h"

namespace rs::content {

namespace {

namespace tt = travel;

template <size_t N>
bool known(const std::array<std::string_view, N>& looks, const std::string& look) {
  return std::find(looks.begin(), looks.end(), look) != looks.end();
}

// Joins the names with ", " for an error message; the separator is left out while the result is
// still empty, so "a" and "b" give "a, b".
template <size_t N>
std::string listOf(const std::array<std::string_view, N>& looks) {
  std::string out;
  for (std::string_view l : looks) out += (out.empty() ? "" : ", ") + std::string(l);
  return out;
}

// Empty pieces are dropped, so doubled, leading or trailing spaces add no words and an empty
// string gives an empty list.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  for (auto& w : splitOn(s, ' '))
    if (!w.empty()) out.push_back(std::move(w));
  return out;
}

// Turns exactly six hex digits of either case into one number, the first digit ending up highest:
// "FF8000" becomes 0xFF8000, which is 16744448. The length test keeps the result within 24 bits.
// The column is passed only so that the message can name it.
uint32_t hexColor(const Row& r, const std::string& s, const char* column) {
  uint32_t v = 0;
  if (s.size() != 6) r.fail(std::string(column) + ": \"" + s + "\" is not a colour RRGGBB");
  for (char ch : s) {
    int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
    if (d < 0) r.fail(std::string(column) + ": \"" + s + "\" is not a colour RRGGBB");
    v = v << 4 | uint32_t(d);
  }
  return v;
}

std::vector<uint32_t> colorList(const Row& r, const char* column, size_t want) {
  std::vector<uint32_t> out;
  for (const auto& w : words(r.text(column))) out.push_back(hexColor(r, w, column));
  // Callers index the result by fixed position, such as colors[0] and colors[1], and rely on this
  // exact count.
  if (out.size() != want)
    r.fail(std::string(column) + ": " + std::to_string(want) + " colours, found " + std::to_string(out.size()));
  return out;
}

// Compares the raw cell with the two lower-case words, so "Yes" or an empty cell is refused
// instead of being read as no.
bool yesNo(const Row& r, const char* column) {
  const std::string& v = r.raw(column);
  if (v == "yes") return true;
  if (v != "no") r.fail(std::string(column) + ": \"" + v + "\", expected yes or no");
  return false;
}

bool zeroOne(const Row& r, const char* column) { return r.number<int>(column, 0, 1) == 1; }

// Combines the words of the flags cell into one bit mask; "-" stands for no flags. "wall" is short
// for both wall sides, so "top wall" gives kTop | kWallRight | kWallLeft. Repeating a word changes
// nothing, since the bits are or-ed.
int32_t parseFlags(const Row& r) {
  static const std::map<std::string, int32_t> kNames = {
      {"top", cell::kTop},           {"wall-right", cell::kWallRight},
      {"wall-left", cell::kWallLeft}, {"wall", cell::kWallRight | cell::kWallLeft},
      {"parallax", cell::kParallax}, {"waterfall", cell::kWaterfall},
      {"water", cell::kWater},       {"waterfall-top", cell::kWaterfallTop},
      {"hidden", cell::kHidden},     {"bridge", cell::kBridge},
      {"ceiling", cell::kCeiling}};
  const std::string text = r.text("flags");
  if (text == "-") return 0;
  int32_t flags = 0;
  for (const auto& w : words(text)) {
    // "pressed" would be refused as an unknown flag anyway; testing it first gives the writer of
    // the table the reason.
    if (w == "pressed") r.fail("flags: a pressed bridge piece is the client's state, not a tile's");
    const auto it = kNames.find(w);
    if (it == kNames.end()) r.fail("flags: unknown flag \"" + w + "\"");
    flags |= it->second;
  }
  return flags;
}

// Lines of the rows of a table whose first column is an id, by id.
std::map<int, int> lineOfIds(const std::filesystem::path& dir, const std::string& file,
                             const std::vector<std::string>& columns) {
  std::map<int, int> lines;
  // Reads the table once more purely to learn line numbers for error messages. The first entry of
  // columns has to be the id column, and if an id occurs twice the later line wins.
  readTable(dir, file, columns, [&](const Row& r) { lines[r.number<int>(columns[0].c_str())] = r.line(); });
  return lines;
}

std::string chainText(const std::vector<int32_t>& chain) {
  std::string s;
  for (int32_t m : chain) s += (s.empty() ? "" : " ") + std::to_string(m);
  return "\"" + s + "\"";
}

// ---- the map-name table ----

void checkNames(const std::filesystem::path& dir, const Content& c) {
  const std::map<int, int> line = lineOfIds(dir, "maps.tsv", {"id", "name"});
  // This count has to be tested before the loops below, which index c.maps up to kMapNameCount - 1
  // without a bound check of their own.
  if (c.maps.size() != static_cast<size_t>(tt::kMapNameCount))
    throw RowError("maps.tsv", 0,
                   "the client's map-name table has " + std::to_string(tt::kMapNameCount) + " entries (ids 0.." +
                       std::to_string(tt::kMapNameCount - 1) + "), found " + std::to_string(c.maps.size()));
  std::map<int, std::string_view> quoted;
  for (const tt::QuotedName& q : tt::kQuotedMapNames) quoted[q.id] = q.name;
  for (const auto& [id, name] : quoted)
    if (c.maps[static_cast<size_t>(id)] != name)
      throw RowError("maps.tsv", line.at(id),
                     "map " + std::to_string(id) + " is \"" + std::string(name) + "\" in the client's tables, not \"" +
                         c.maps[static_cast<size_t>(id)] + "\"");
  // The client resolves a name to the first map that has it: only the names it shares
  // itself may stand twice.
  std::map<std::string, int> first;
  for (int id = 0; id < tt::kMapNameCount; ++id) {
    const std::string& name = c.maps[static_cast<size_t>(id)];
    // emplace leaves the earlier entry in place when the name is taken, so it->second is the
    // lowest id with that name. Map 25 meets the name of map 24; both are quoted with the same
    // text, so the pair is accepted. If map 50 repeated the name of map 3 it would be refused,
    // because 50 is not among the quoted rows.
    const auto [it, fresh] = first.emplace(name, id);
    if (fresh) continue;
    const bool shared = quoted.count(id) && quoted.count(it->second) && quoted.at(it->second) == quoted.at(id);
    if (!shared)
      throw RowError("maps.tsv", line.at(id),
                     "\"" + name + "\" is already the name of map " + std::to_string(it->second) + " (line " +
                         std::to_string(line.at(it->second)) + "): names lead travel to the first map that has them");
  }
}

// ---- tile sets and decorations ----

void readTileSets(const std::filesystem::path& dir, World& w) {
  readTable(dir, "tilesets.tsv", {"id", "name", "top", "soil", "rock", "wood", "water"}, [&](const Row& r) {
    TileSet s;
    s.id = r.number<int8_t>("id", 1);
    // Ids without gaps let the set with id n sit at index n - 1, which is how the tiles below find
    // their set.
    if (s.id != static_cast<int>(w.tileSets.size()) + 1)
      r.fail("id " + std::to_string(s.id) + " out of order: tile set ids count from 1 and the next is " +
             std::to_string(w.tileSets.size() + 1));
    // Because ids also may not skip a number, refusing 13 limits the table to 12 tile sets.
    if (s.id == 13) r.fail("id: the client draws no tile of set 13");
    s.name = r.text("name");
    s.top = hexColor(r, r.raw("top"), "top");
    s.soil = hexColor(r, r.raw("soil"), "soil");
    s.rock = hexColor(r, r.raw("rock"), "rock");
    s.wood = hexColor(r, r.raw("wood"), "wood");
    s.water = hexColor(r, r.raw("water"), "water");
    w.tileSets.push_back(std::move(s));
  });
  if (w.tileSets.empty()) throw RowError("tilesets.tsv", 0, "no tile sets");
  // The tiles come in a second pass because each is appended to a set that must already be stored.
  // The list of sets no longer grows here, so the reference s stays valid for the whole row.
  readTable(dir, "tiles.tsv", {"set", "tile", "symbol", "look", "flags", "note"}, [&](const Row& r) {
    const int set = r.number<int>("set", 1, 127);
    if (set > static_cast<int>(w.tileSets.size())) r.fail("set: no tile set " + std::to_string(set));
    TileSet& s = w.tileSets[static_cast<size_t>(set - 1)];
    TileKind t;
    const int n = r.number<int>("tile", 1, kMaxTile);
    // Numbers start at 1 within each set because readGrid writes 0 for an empty cell.
    if (n != static_cast<int>(s.tiles.size()) + 1)
      r.fail("tile " + std::to_string(n) + " out of order: tiles of set " + std::to_string(set) +
             " count from 1 and the next is " + std::to_string(s.tiles.size() + 1));
    t.number = static_cast<uint8_t>(n);
    const std::string& sym = r.raw("symbol");
    // "." is an empty cell in a grid file and a line starting with "#" is skipped there, so
    // neither can stand for a tile. The length is counted in bytes, which also rules out an
    // accented letter encoded as several bytes.
    if (sym.size() != 1 || sym[0] <= ' ' || sym[0] > '~' || sym[0] == '.' || sym[0] == '#')
      r.fail("symbol: \"" + sym + "\" is not one printable character other than \".\" and \"#\"");
    t.symbol = sym[0];
    // Looked up before the new tile is appended, so it can only match an earlier tile. Without
    // this test the later tile could not be placed, as bySymbol returns the first match.
    if (s.bySymbol(t.symbol)) r.fail("symbol: \"" + sym + "\" already stands for another tile of set " + std::to_string(set));
    t.look = r.text("look");
    if (!known(kTileLooks, t.look)) r.fail("look: \"" + t.look + "\" is none of " + listOf(kTileLooks));
    t.flags = parseFlags(r);
    (void)r.text("note", true);
    s.tiles.push_back(std::move(t));
  });
  for (const TileSet& s : w.tileSets)
    if (s.tiles.empty()) throw RowError("tiles.tsv", 0, "tile set " + std::to_string(s.id) + " has no tiles");
}

void readDecorations(const std::filesystem::path& dir, World& w) {
  readTable(dir, "decoration_pictures.tsv", {"id", "look", "w", "h", "colors"}, [&](const Row& r) {
    DecorationPicture p;
    p.id = r.number<int16_t>("id", 0);
    // The id must equal the index, since decorations refer to a picture by its position in this
    // list.
    if (p.id != static_cast<int>(w.decorationPictures.size()))
      r.fail("id " + std::to_string(p.id) + " out of order: ids count from 0 and the next is " +
             std::to_string(w.decorationPictures.size()));
    p.look = r.text("look");
    if (!known(kDecorationLooks, p.look)) r.fail("look: \"" + p.look + "\" is none of " + listOf(kDecorationLooks));
    p.w = r.number<int16_t>("w", 1, 240);
    p.h = r.number<int16_t>("h", 1, 240);
    const auto colors = colorList(r, "colors", 2);
    p.colors = {colors[0], colors[1]};
    w.decorationPictures.push_back(std::move(p));
  });
  readTable(dir, "decorations.tsv", {"id", "image", "layer", "dx", "dy", "note"}, [&](const Row& r) {
    DecorationKind d;
    d.id = r.number<int16_t>("id", 0);
    if (d.id != static_cast<int>(w.decorations.size()))
      r.fail("id " + std::to_string(d.id) + " out of order: ids count from 0 and the next is " +
             std::to_string(w.decorations.size()));
    d.image = r.number<int16_t>("image", 0);
    // This bound guards the direct index into decorationPictures a few lines down, and it is why
    // the pictures are read before the decorations.
    if (d.image >= static_cast<int>(w.decorationPictures.size()))
      r.fail("image: no picture " + std::to_string(d.image) + " in decoration_pictures.tsv");
    d.layer = r.number<int8_t>("layer", 1, 3);
    d.dx = r.number<int16_t>("dx", -480, 480);
    d.dy = r.number<int16_t>("dy", -480, 480);
    (void)r.text("note", true);
    const DecorationPicture& p = w.decorationPictures[static_cast<size_t>(d.image)];
    // Division rounding down, which plain integer division does not do for negative offsets. If a
    // tile were 10 pixels, -1 and -10 would both give -1 and -11 would give -2, whereas -1 / 10 is
    // 0 and would put a pixel left of the anchor into the anchor's own column.
    auto tileOf = [](int v) { return v >= 0 ? v / kTileSize : -((-v + kTileSize - 1) / kTileSize); };
    // Lists each tile the picture touches, relative to the tile it is placed on. The - 1 takes the
    // last pixel inside the picture: with 10-pixel tiles, dy = -20 and a height of 20 cover rows
    // -2 and -1 but not row 0. As w and h are at least 1, the list holds at least one tile.
    for (int ty = tileOf(d.dy); ty <= tileOf(d.dy + p.h - 1); ++ty)
      for (int tx = tileOf(d.dx); tx <= tileOf(d.dx + p.w - 1); ++tx) {
        d.tileX.push_back(static_cast<int8_t>(tx));
        d.tileY.push_back(static_cast<int8_t>(ty));
      }
    if (d.tileX.size() > 127) r.fail("covers more than 127 tiles");
    w.decorations.push_back(std::move(d));
  });
  if (w.decorations.size() > 32767) throw RowError("decorations.tsv", 0, "more than 32767 decorations");
}

// ---- maps ----

void readGrid(const std::filesystem::path& dir, const World& w, MapDef& m) {
  const std::string file = "grids/" + std::to_string(m.id) + ".txt";
  // Opened in binary mode so that line ends arrive unchanged on every platform; a carriage return
  // is then removed by hand.
  std::ifstream in(dir / file, std::ios::binary);
  if (!in) throw RowError(file, 0, "cannot open " + (dir / file).string() + " (the grid of map " + std::to_string(m.id) + ")");
  const TileSet& set = w.tileSetOf(m);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // This comes before the test for blank lines, because a blank line ending in CR LF would
    // otherwise look like a row one tile wide.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The first row that is not skipped fixes the width and the others must match it. Cells are
    // appended row by row, so tile (x, y) is at y * w + x: in a map 30 wide, tile (4, 2) is at
    // index 64. A row of another length would shift each cell after it.
    if (m.w == 0) m.w = static_cast<int>(line.size());
    if (static_cast<int>(line.size()) != m.w)
      throw RowError(file, number, std::to_string(line.size()) + " tiles, the rows above have " + std::to_string(m.w));
    if (m.w < 2 || m.w > kMaxGridSide)
      throw RowError(file, number, "a row of " + std::to_string(m.w) + " tiles: rows hold 2.." + std::to_string(kMaxGridSide));
    for (size_t x = 0; x < line.size(); ++x) {
      // An empty cell gets number 0, which belongs to no tile kind and so receives no flags in the
      // rule pass.
      if (line[x] == '.') {
        m.tiles.push_back(0);
        continue;
      }
      const TileKind* t = set.bySymbol(line[x]);
      if (!t)
        throw RowError(file, number, "column " + std::to_string(x + 1) + ": \"" + std::string(1, line[x]) +
                                         "\" is no tile of set " + std::to_string(set.id) + " (tiles.tsv)");
      m.tiles.push_back(t->number);
    }
    if (++m.h > kMaxGridSide) throw RowError(file, number, "more than " + std::to_string(kMaxGridSide) + " rows");
  }
  // A file that is empty or holds only comments ends up here with h still 0.
  if (m.h < 2) throw RowError(file, number, "a grid has at least 2 rows");
  // The client's rule pass: every rule of the set or-s its bits into the cells it names.
  m.flags.assign(m.tiles.size(), 0);
  // rules() puts a tile number into at most one rule, so a cell receives the flags of its own tile
  // kind and nothing more. Both sides of the comparison are cast to int8_t, the type the rules
  // store.
  for (const TileSet::Rule& rule : set.rules())
    for (size_t i = 0; i < m.tiles.size(); ++i)
      if (std::find(rule.tiles.begin(), rule.tiles.end(), static_cast<int8_t>(m.tiles[i])) != rule.tiles.end())
        m.flags[i] |= rule.flags;
}

// Returns the map itself for the caller to add to. The reference holds while w.maps neither grows
// nor is reordered, so this may be used only after readMaps has finished. There is no return after
// r.fail, which therefore must not come back.
MapDef& mapOf(World& w, const Row& r, const char* column) {
  const int id = r.number<int>(column, 0, 255);
  for (MapDef& m : w.maps)
    if (m.id == id) return m;
  r.fail(std::string(column) + ": map " + std::to_string(id) + " is not in world_maps.tsv");
}

void readMaps(const std::filesystem::path& dir, const Content& c, World& w) {
  readTable(dir, "world_maps.tsv", {"id", "tileset", "bg", "bgtype", "planet", "typemap", "builtin"},
            [&](const Row& r) {
              MapDef m;
              m.id = r.number<int>("id", 0, 255);
              if (m.id >= static_cast<int>(c.maps.size()))
                r.fail("id: map " + std::to_string(m.id) + " has no name in maps.tsv");
              for (const MapDef& other : w.maps)
                if (other.id == m.id)
                  r.fail("id: map " + std::to_string(m.id) + " twice (first on line " + std::to_string(other.line) + ")");
              m.name = c.maps[static_cast<size_t>(m.id)];
              // The line is kept with the map because sorting loses the order of the file, and
              // later checks still have to point at the row.
              m.line = r.line();
              m.tileSet = r.number<int8_t>("tileset", 1);
              if (m.tileSet > static_cast<int>(w.tileSets.size()))
                r.fail("tileset: no tile set " + std::to_string(m.tileSet) + " in tilesets.tsv");
              m.bg = r.number<int8_t>("bg", 0, kSceneryTypes - 1);
              m.bgType = r.number<int8_t>("bgtype");
              m.planet = r.number<int8_t>("planet");
              m.typeMap = r.number<int8_t>("typemap");
              m.builtIn = yesNo(r, "builtin");
              w.maps.push_back(std::move(m));
            });
  if (w.maps.empty()) throw RowError("world_maps.tsv", 0, "no maps");
  // Rows may stand in any order in the file; World::find does a binary search by id and needs them
  // sorted before readPlacements first calls it.
  std::sort(w.maps.begin(), w.maps.end(), [](const MapDef& a, const MapDef& b) { return a.id < b.id; });
  for (MapDef& m : w.maps) readGrid(dir, w, m);
}

// The far edges may equal the map's full pixel size, one past its last pixel, so an exit can reach
// right to the border. A rectangle with equal minimum and maximum is accepted too.
void checkRect(const Row& r, const MapDef& m, const Exit& e) {
  if (e.minX < 0 || e.minX > e.maxX || e.maxX > m.pxw() || e.minY < 0 || e.minY > e.maxY || e.maxY > m.pxh())
    r.fail("the rectangle (" + std::to_string(e.minX) + ", " + std::to_string(e.minY) + ") .. (" + std::to_string(e.maxX) +
           ", " + std::to_string(e.maxY) + ") is not one inside map " + std::to_string(m.id) + " (" +
           std::to_string(m.pxw()) + " x " + std::to_string(m.pxh()) + " pixels)");
}

// All four edges count as inside.
bool inside(const Exit& e, int x, int y) { return x >= e.minX && x <= e.maxX && y >= e.minY && y <= e.maxY; }

void readPlacements(const std::filesystem::path& dir, const Content& c, World& w) {
  readTable(dir, "map_exits.tsv", {"map", "to", "minx", "miny", "maxx", "maxy", "enter", "offline", "ax", "ay"},
            [&](const Row& r) {
              MapDef& m = mapOf(w, r, "map");
              Exit e;
              e.line = r.line();
              e.to = mapOf(w, r, "to").id;
              if (e.to == m.id) r.fail("to: an exit of map " + std::to_string(m.id) + " leads to itself");
              // One exit for each target map is the rule that lets exitTo return a single answer.
              // The test runs before the new exit is appended, so it cannot find itself.
              if (const Exit* other = m.exitTo(e.to))
                r.fail("to: map " + std::to_string(m.id) + " already has an exit to map " + std::to_string(e.to) +
                       " (line " + std::to_string(other->line) + ")");
              // Travel finds an exit by its label, the target's name: two targets of one name
              // could not be told apart.
              for (const Exit& other : m.exits)
                if (w.find(other.to)->name == w.find(e.to)->name)
                  r.fail("to: map " + std::to_string(m.id) + " already has an exit labelled \"" + w.find(e.to)->name +
                         "\" (line " + std::to_string(other.line) + ")");
              e.minX = r.number<int16_t>("minx");
              e.minY = r.number<int16_t>("miny");
              e.maxX = r.number<int16_t>("maxx");
              e.maxY = r.number<int16_t>("maxy");
              checkRect(r, m, e);
              if (tt::in(tt::kHomeMaps, m.id) && e.minX < tt::kHomeExitMinX)
                r.fail("minx: the client drops an exit of home map " + std::to_string(m.id) + " that starts left of x " +
                       std::to_string(tt::kHomeExitMinX));
              e.enter = zeroOne(r, "enter");
              e.offline = zeroOne(r, "offline");
              // The flag is tied to the target in both directions: an offline exit must lead to
              // one of kOfflineMaps, and an exit to a home map must be offline unless it starts on
              // an offline map. So 0 -> 21 needs offline = 1, while 21 -> 22 may have 0.
              if (e.offline && !tt::in(tt::kOfflineMaps, e.to))
                r.fail("offline: map " + std::to_string(e.to) + " is not one the client handles without the server");
              if (!e.offline && tt::in(tt::kHomeMaps, e.to) && !tt::in(tt::kOfflineMaps, m.id))
                r.fail("offline: the way to home map " + std::to_string(e.to) + " is an offline exit");
              // Only the outside maps 0, 7 and 14 are concerned. On map 7, race 1, an offline exit
              // may lead to map 22 but not to 21 or 23.
              for (int race = 0; race < tt::kRaces; ++race)
                if (e.offline && m.id == tt::outsideMap(race) && e.to != tt::homeMap(race))
                  r.fail("offline: on map " + std::to_string(m.id) + " the client keeps only the offline exit to home map " +
                         std::to_string(tt::homeMap(race)));
              // The arrival point lies on this exit's own map, not on its target: it is where
              // someone stands who comes back from e.to. Exit 0 -> 7 thus holds the spot on map 0
              // for travellers arriving from map 7, which is why the ground of m is tested.
              e.arriveX = r.number<int16_t>("ax");
              e.arriveY = r.number<int16_t>("ay");
              if (!m.standsOnGround(e.arriveX, e.arriveY))
                r.fail("ax, ay: (" + std::to_string(e.arriveX) + ", " + std::to_string(e.arriveY) +
                       ") is not on the ground of map " + std::to_string(m.id));
              if (m.exits.size() >= 127) r.fail("more than 127 exits on map " + std::to_string(m.id));
              m.exits.push_back(e);
            });
  // An arrival point inside an exit one walks through would send the arrival straight back.
  for (const MapDef& m : w.maps)
    for (const Exit& a : m.exits)
      for (const Exit& e : m.exits)
        if (!e.enter && inside(e, a.arriveX, a.arriveY))
          throw RowError("map_exits.tsv", a.line,
                         "ax, ay: the arrival point lies inside the exit to map " + std::to_string(e.to) + " (line " +
                             std::to_string(e.line) + ")");

  readTable(dir, "map_npcs.tsv", {"map", "npc", "x", "y", "status"}, [&](const Row& r) {
    MapDef& m = mapOf(w, r, "map");
    NpcPlacement p;
    p.line = r.line();
    p.npc = r.number<int>("npc", 0, 127);
    if (p.npc >= static_cast<int>(c.npcs.size())) r.fail("npc: no NPC " + std::to_string(p.npc) + " in npcs.tsv");
    if (p.npc == 6) r.fail("npc: the client never shows NPC 6");
    p.x = r.number<int16_t>("x");
    p.y = r.number<int16_t>("y");
    if (!m.standsOnGround(p.x, p.y))
      r.fail("x, y: (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") is not on the ground of map " +
             std::to_string(m.id));
    p.status = r.number<int8_t>("status");
    if (m.npcs.size() >= 127) r.fail("more than 127 NPCs on map " + std::to_string(m.id));
    m.npcs.push_back(p);
  });

  readTable(dir, "map_mobs.tsv", {"map", "mob", "x", "y", "level", "boss"}, [&](const Row& r) {
    MapDef& m = mapOf(w, r, "map");
    MobSpawn s;
    s.line = r.line();
    s.mob = r.number<int>("mob", 0, 127);
    if (s.mob >= static_cast<int>(c.mobs.size())) r.fail("mob: no monster " + std::to_string(s.mob) + " in mobs.tsv");
    s.x = r.number<int16_t>("x");
    s.y = r.number<int16_t>("y");
    // Monsters of types 4 and 5 are placed in the air and the others on the ground, and the two
    // cases have opposite conditions: a walker needs a tile with kTop under its feet, a flyer a
    // cell whose tile number is 0.
    const int type = c.mobs[static_cast<size_t>(s.mob)].type;
    const bool flies = type == 4 || type == 5;
    if (!flies && !m.standsOnGround(s.x, s.y))
      r.fail("x, y: (" + std::to_string(s.x) + ", " + std::to_string(s.y) + ") is not on the ground of map " +
             std::to_string(m.id) + ", where " + c.mobs[static_cast<size_t>(s.mob)].name + " walks");
    // Evaluated before the tile lookup below, which would otherwise index outside m.tiles. The
    // name hides the function inside() within this lambda.
    const bool inside = s.x >= 0 && s.y >= 0 && s.x < m.pxw() && s.y < m.pxh();
    if (flies && (!inside || m.tiles[static_cast<size_t>(s.y / kTileSize * m.w + s.x / kTileSize)] != 0))
      r.fail("x, y: (" + std::to_string(s.x) + ", " + std::to_string(s.y) + ") is not open air of map " +
             std::to_string(m.id) + ", where " + c.mobs[static_cast<size_t>(s.mob)].name + " flies");
    s.level = r.number<int8_t>("level", 1);
    s.boss = zeroOne(r, "boss");
    if (m.mobs.size() >= 127) r.fail("more than 127 monsters on map " + std::to_string(m.id));
    m.mobs.push_back(s);
  });

  readTable(dir, "map_decorations.tsv", {"map", "decoration", "tx", "ty"}, [&](const Row& r) {
    MapDef& m = mapOf(w, r, "map");
    DecorationPlacement d;
    d.decoration = r.number<int16_t>("decoration", 0);
    if (d.decoration >= static_cast<int>(w.decorations.size()))
      r.fail("decoration: no decoration " + std::to_string(d.decoration) + " in decorations.tsv");
    // The ranges depend on the map, so ty * w + tx is a valid index into m.flags for the ground
    // test below.
    d.tx = r.number<int16_t>("tx", 0, m.w - 1);
    d.ty = r.number<int16_t>("ty", 0, m.h - 1);
    // dy is the offset of the picture's upper edge, so dy + h is its lower edge. With h = 48 and
    // dy = -48 the sum is 0 and the picture rests on the upper edge of its tile; with another sum
    // no ground is asked for.
    const DecorationKind& k = w.decorations[static_cast<size_t>(d.decoration)];
    const DecorationPicture& p = w.decorationPictures[static_cast<size_t>(k.image)];
    // A picture that stands on its tile needs ground there.
    if (k.dy + p.h == 0 && !(m.flags[static_cast<size_t>(d.ty * m.w + d.tx)] & cell::kTop))
      r.fail("tx, ty: decoration " + std::to_string(d.decoration) + " stands on tile (" + std::to_string(d.tx) + ", " +
             std::to_string(d.ty) + "), which is not ground");
    if (m.decorations.size() >= 32767) r.fail("more than 32767 decorations on map " + std::to_string(m.id));
    m.decorations.push_back(d);
  });

  readTable(dir, "map_settings.tsv", {"map", "key", "value"}, [&](const Row& r) {
    MapDef& m = mapOf(w, r, "map");
    const std::string key = r.text("key"), value = r.text("value");
    if (key != "eff" && key != "beff") r.fail("key: \"" + key + "\" is not eff or beff");
    // Whole numbers joined by dots: id.layer.x.y[...] for an effect, one number for a background.
    size_t pieces = 1;
    // digits tells whether the current piece has a digit yet, and each dot closes a piece and
    // resets it. "12.-1.30.40" has four pieces and passes for eff. "1..2" fails at the second dot,
    // "5-" at the minus, which may only open a piece, and "7." after the loop because its last
    // piece is empty.
    bool digits = false, ok = true;
    for (size_t i = 0; i < value.size(); ++i) {
      const char ch = value[i];
      if (ch == '.') {
        ok = ok && digits;
        digits = false;
        ++pieces;
      } else if (ch >= '0' && ch <= '9') {
        digits = true;
      } else if (!(ch == '-' && (i == 0 || value[i - 1] == '.'))) {
        ok = false;
      }
    }
    if (!ok || !digits || (key == "eff" && (pieces < 4 || pieces > 9)) || (key == "beff" && pieces != 1))
      r.fail("value: \"" + value + "\" is not " + (key == "eff" ? "id.layer.x.y[...]" : "one number"));
    if (m.settings.size() >= 32767) r.fail("more than 32767 settings on map " + std::to_string(m.id));
    // Repeated keys are kept as separate entries in file order, so a map can have several effects.
    m.settings.emplace_back(key, value);
  });

  bool seen[tt::kRaces] = {};
  readTable(dir, "homes.tsv", {"race", "map", "x", "y"}, [&](const Row& r) {
    Home h;
    // The range keeps h.race a valid index for seen and w.homes.
    h.race = r.number<int>("race", 0, tt::kRaces - 1);
    if (seen[h.race]) r.fail("race: race " + std::to_string(h.race) + " twice");
    seen[h.race] = true;
    const MapDef& m = mapOf(w, r, "map");
    h.map = m.id;
    if (h.map != tt::homeMap(h.race))
      r.fail("map: the client takes map " + std::to_string(tt::homeMap(h.race)) + " as the home of race " +
             std::to_string(h.race));
    h.x = r.number<int16_t>("x");
    h.y = r.number<int16_t>("y");
    if (!m.standsOnGround(h.x, h.y))
      r.fail("x, y: (" + std::to_string(h.x) + ", " + std::to_string(h.y) + ") is not on the ground of map " +
             std::to_string(m.id));
    w.homes[static_cast<size_t>(h.race)] = h;
  });
  for (int race = 0; race < tt::kRaces; ++race)
    if (!seen[race]) throw RowError("homes.tsv", 0, "no home for race " + std::to_string(race));
}

// ---- looks ----

void readLooks(const std::filesystem::path& dir, const Content& c, World& w) {
  readTable(dir, "mob_looks.tsv", {"mob", "look", "w", "h", "colors"}, [&](const Row& r) {
    MobLook l;
    l.mob = r.number<int>("mob", 0);
    // One row for each monster without gaps makes a monster's number the index of its look.
    if (l.mob != static_cast<int>(w.mobLooks.size()))
      r.fail("mob " + std::to_string(l.mob) + " out of order: one row per monster from 0, the next is " +
             std::to_string(w.mobLooks.size()));
    if (l.mob >= static_cast<int>(c.mobs.size())) r.fail("mob: no monster " + std::to_string(l.mob) + " in mobs.tsv");
    l.look = r.text("look");
    if (!known(kMobLooks, l.look)) r.fail("look: \"" + l.look + "\" is none of " + listOf(kMobLooks));
    // Frame pieces are sent with byte-sized rectangles.
    l.w = r.number<int16_t>("w", 8, 63);
    l.h = r.number<int16_t>("h", 8, 63);
    const auto colors = colorList(r, "colors", 2);
    l.colors = {colors[0], colors[1]};
    w.mobLooks.push_back(std::move(l));
  });
  // The rows are gapless and none exceeds c.mobs, so a difference in size can only mean missing
  // rows at the end, and the current size is the number of the first one missing.
  if (w.mobLooks.size() != c.mobs.size())
    throw RowError("mob_looks.tsv", 0, "no look for monster " + std::to_string(w.mobLooks.size()));

  std::set<int> looked;
  readTable(dir, "part_looks.tsv", {"part", "look", "colors", "note"}, [&](const Row& r) {
    PartLook l;
    l.part = r.number<int16_t>("part", 0);
    // Parts are searched by their id, not by position in c.parts.
    const auto it = std::find_if(c.parts.begin(), c.parts.end(), [&](const BodyPart& p) { return p.id == l.part; });
    if (it == c.parts.end()) r.fail("part: no part " + std::to_string(l.part) + " in parts.tsv");
    // The set serves twice: here a failed insert reveals a second row for a part, and after the
    // table it shows which parts have had no row.
    if (!looked.insert(l.part).second) r.fail("part: part " + std::to_string(l.part) + " twice");
    l.look = r.text("look");
    (void)r.text("note", true);
    // The part's type selects both the permitted looks and the number of colours: 0 is a head, 1 a
    // body, 2 legs. A head whose first picture is in the icon table must not have a row here.
    switch (it->type) {
      case 0:
        if (icons::find(it->pictures.front().id))
          r.fail("part: head " + std::to_string(l.part) + " is drawn by the icon table (content/IconSheets.h)");
        if (!known(kHeadLooks, l.look)) r.fail("look: \"" + l.look + "\" is none of the head looks " + listOf(kHeadLooks));
        l.colors = colorList(r, "colors", kHeadColors);
        break;
      case 1:
        if (!known(kBodyLooks, l.look)) r.fail("look: \"" + l.look + "\" is none of the body looks " + listOf(kBodyLooks));
        l.colors = colorList(r, "colors", kBodyColors);
        break;
      case 2:
        if (!known(kLegLooks, l.look)) r.fail("look: \"" + l.look + "\" is none of the leg looks " + listOf(kLegLooks));
        l.colors = colorList(r, "colors", kLegColors);
        break;
      default:
        r.fail("part: back items have no drawn look yet");
    }
    w.partLooks.push_back(std::move(l));
  });
  // partLook searches by binary search and needs this order, as rows may come in any order.
  std::sort(w.partLooks.begin(), w.partLooks.end(), [](const PartLook& a, const PartLook& b) { return a.part < b.part; });
  for (const BodyPart& p : c.parts) {
    // The counterpart of the switch above: the parts that may have a row must have one. Heads
    // drawn by the icon table and the remaining types are passed over.
    const bool needsLook = p.type == 1 || p.type == 2 || (p.type == 0 && !icons::find(p.pictures.front().id));
    if (needsLook && !looked.count(p.id))
      throw RowError("part_looks.tsv", 0, "part " + std::to_string(p.id) + " of parts.tsv has no look");
  }
}

// ---- against the client's tables ----

void checkTravel(const std::filesystem::path& dir, const Content& c, const World& w) {
  // Needed only to point a menu error at the NPC's row.
  const std::map<int, int> npcLine = lineOfIds(dir, "npcs.tsv", {"id", "name", "head", "body", "leg", "menu"});
  for (int race = 0; race < tt::kRaces; ++race) {
    // For race 1 these are maps 22, 7 and 40.
    const std::pair<int, const char*> needed[] = {{tt::homeMap(race), "home map"},
                                                  {tt::outsideMap(race), "home map's neighbour"},
                                                  {tt::creationMap(race), "creation screen's map"}};
    for (const auto& [id, what] : needed)
      if (!w.find(id))
        throw RowError("world_maps.tsv", 0,
                       "map " + std::to_string(id) + " (the " + what + " of race " + std::to_string(race) +
                           ") is not defined");
    // Dereferenced without a test because the loop above has just thrown if this map is absent.
    const MapDef& creation = *w.find(tt::creationMap(race));
    if (!creation.builtIn)
      throw RowError("world_maps.tsv", creation.line,
                     "builtin: the creation screen reads map " + std::to_string(creation.id) + " from the client");
    if (creation.tileSet != tt::creationTileSet(race))
      throw RowError("world_maps.tsv", creation.line,
                     "tileset: the creation screen draws map " + std::to_string(creation.id) + " with tile set " +
                         std::to_string(tt::creationTileSet(race)));
  }

  // Neighbours of the built-in chains and the home links: both ways wherever both maps exist.
  auto bothWays = [&](int a, int b, const std::string& what) {
    const MapDef* ma = w.find(a);
    const MapDef* mb = w.find(b);
    // A pair is checked only when both maps are defined, so a world may contain just a part of the
    // built-in graph.
    if (!ma || !mb) return;
    const Exit* ab = ma->exitTo(b);
    const Exit* ba = mb->exitTo(a);
    if (ab && ba) return;
    if (!ab && !ba)
      throw RowError("world_maps.tsv", ma->line,
                     "maps " + std::to_string(a) + " and " + std::to_string(b) + " are neighbours in " + what +
                         ", but neither has an exit to the other");
    // Exactly one exit exists at this point, and the error points at its row. For the chain "2 24"
    // with only 24 -> 2 defined, from is 24 and to is 2, and the message says that map 2 has no
    // exit to map 24.
    const Exit* one = ab ? ab : ba;
    const int from = ab ? a : b, to = ab ? b : a;
    throw RowError("map_exits.tsv", one->line,
                   "exit " + std::to_string(from) + " -> " + std::to_string(to) + " of " + what +
                       " has no way back: map " + std::to_string(to) + " has no exit to map " + std::to_string(from));
  };
  for (const auto& chain : tt::chains())
    for (size_t i = 1; i < chain.size(); ++i) bothWays(chain[i - 1], chain[i], "the built-in chain " + chainText(chain));
  for (int race = 0; race < tt::kRaces; ++race)
    bothWays(tt::outsideMap(race), tt::homeMap(race), "the home link of race " + std::to_string(race));
  // Every other exit too: the way back gives the arrival point.
  for (const MapDef& m : w.maps)
    for (const Exit& e : m.exits)
      if (!w.find(e.to)->exitTo(m.id))
        throw RowError("map_exits.tsv", e.line,
                       "exit " + std::to_string(m.id) + " -> " + std::to_string(e.to) + " has no way back: map " +
                           std::to_string(e.to) + " has no exit to map " + std::to_string(m.id) +
                           ", which gives the arrival point");

  // NPC links: the NPC they are taken through stands on the map they start from.
  auto npcLink = [&](const tt::Link& l, const std::string& what) {
    const MapDef* m = w.find(l.from);
    // A link from an undefined map is skipped, as the player cannot start there. The target map is
    // not looked at.
    if (!m || l.info.empty()) return;
    const int npc = l.info[0];
    if (npc < 0 || npc >= static_cast<int>(c.npcs.size()))
      throw RowError("npcs.tsv", 0, what + " is taken through NPC " + std::to_string(npc) + ", which is not defined");
    const bool there = std::any_of(m->npcs.begin(), m->npcs.end(), [&](const NpcPlacement& p) { return p.npc == npc; });
    if (!there)
      throw RowError("world_maps.tsv", m->line,
                     what + " is taken through NPC " + std::to_string(npc) + " (" + c.npcs[static_cast<size_t>(npc)].name +
                         "), who does not stand on map " + std::to_string(m->id) + " (map_npcs.tsv)");
    // Entries count from 0 and only the first choice is compared with the menu. The link "48 45 1
    // 20 3 0" goes through NPC 20 with entry 3, so that menu needs at least four entries; the
    // following 0 is not checked.
    if (l.info.size() >= 2 && l.info[1] >= static_cast<int>(c.npcs[static_cast<size_t>(npc)].menu.size()))
      throw RowError("npcs.tsv", npcLine.count(npc) ? npcLine.at(npc) : 0,
                     "menu: " + what + " chooses entry " + std::to_string(l.info[1]) + " of NPC " + std::to_string(npc) +
                         "'s menu, which has " + std::to_string(c.npcs[static_cast<size_t>(npc)].menu.size()));
  };
  auto linkText = [](const tt::Link& l) {
    return "the built-in link " + std::to_string(l.from) + " -> " + std::to_string(l.to);
  };
  for (const tt::Link& l : tt::npcLinks()) npcLink(l, linkText(l));
  for (int race = 0; race < tt::kRaces; ++race)
    for (const tt::Link& l : tt::raceLinks(race))
      if (l.kind == tt::LinkKind::NpcMenu) npcLink(l, linkText(l) + " of race " + std::to_string(race));
  // This link is in neither of the lists walked above, so it is put together here from its
  // constants: from map 19 to map 109 through NPC 12, first menu entry.
  npcLink({tt::kZarnFrom, tt::kZarnTo, tt::LinkKind::NpcMenu, {tt::kZarnNpc, 0}},
          "the built-in link " + std::to_string(tt::kZarnFrom) + " -> " + std::to_string(tt::kZarnTo));
}

}  // namespace

// ---- the model ----

std::vector<TileSet::Rule> TileSet::rules() const {
  // Groups the tiles by identical flag value, in the order the values first appear, and leaves out
  // tiles without flags. Tiles 1 top, 2 wall, 3 top and 4 none give two rules: top with 1 and 3,
  // wall with 2. A tile with several flags forms a rule for that combination rather than joining
  // several.
  std::vector<Rule> out;
  for (const TileKind& t : tiles) {
    if (t.flags == 0) continue;
    auto it = std::find_if(out.begin(), out.end(), [&](const Rule& r) { return r.flags == t.flags; });
    // insert returns an iterator to the new rule that is valid even if the vector had to move its
    // storage, so the tile can be added through it at once.
    if (it == out.end()) it = out.insert(out.end(), Rule{t.flags, {}});
    it->tiles.push_back(static_cast<int8_t>(t.number));
  }
  return out;
}

// Returns null when no tile has the symbol. The pointer leads into tiles and must not be kept
// while tiles are still being added.
const TileKind* TileSet::bySymbol(char ch) const {
  for (const TileKind& t : tiles)
    if (t.symbol == ch) return &t;
  return nullptr;
}

int32_t MapDef::flagsAtPixel(int px, int py) const {
  const int tx = px / kTileSize, ty = py / kTileSize;
  if (tx < 0 || ty < 0 || tx >= w || ty >= h) return 1000;
  return flags[static_cast<size_t>(ty * w + tx)];
}

// A point stands on ground when y is exactly the upper edge of a tile that has kTop: with 10-pixel
// tiles, y = 30 tests row 3 and y = 31 fails. y = 0 is excluded. The bounds come first because
// flagsAtPixel answers 1000 beyond the grid, and that must not be read as flag bits.
bool MapDef::standsOnGround(int x, int y) const {
  return x >= 0 && x < pxw() && y > 0 && y < pxh() && y % kTileSize == 0 && (flagsAtPixel(x, y) & cell::kTop);
}

// Null means there is no exit to that map. The pointer leads into exits and is invalidated when
// another exit is appended.
const Exit* MapDef::exitTo(int to) const {
  for (const Exit& e : exits)
    if (e.to == to) return &e;
  return nullptr;
}

const MapDef* World::find(int id) const {
  const auto it = std::lower_bound(maps.begin(), maps.end(), id, [](const MapDef& m, int v) { return m.id < v; });
  // lower_bound stops at the first id not below the wanted one, so equality still has to be
  // tested: with maps 0, 1 and 7, a search for 5 lands on 7 and gives null.
  return it != maps.end() && it->id == id ? &*it : nullptr;
}

// Returns null for a part without a row, such as a head drawn by the icon table, so callers have
// to expect that.
const PartLook* World::partLook(int part) const {
  const auto it =
      std::lower_bound(partLooks.begin(), partLooks.end(), part, [](const PartLook& l, int v) { return l.part < v; });
  return it != partLooks.end() && it->part == part ? &*it : nullptr;
}

// Expects c to hold its map names, NPCs, monsters and body parts already, since the readers check
// against them. Names come first because readMaps copies them, and looks need no maps at all. If a
// step throws, c.world keeps the value it had before.
void readWorld(const std::filesystem::path& dir, Content& c) {
  World w;
  checkNames(dir, c);
  readTileSets(dir, w);
  readDecorations(dir, w);
  readMaps(dir, c, w);
  readPlacements(dir, c, w);
  readLooks(dir, c, w);
  checkTravel(dir, c, w);
  c.world = std::move(w);
}

}  // namespace rs::content
