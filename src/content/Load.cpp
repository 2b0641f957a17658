#include <charconv>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "content/Content.h"

namespace rs::content {

namespace {

struct RowError : std::runtime_error {
  std::string file;
  int line;
  RowError(std::string f, int l, const std::string& what) : std::runtime_error(what), file(std::move(f)), line(l) {}
};

// The client reads texts with a signed 16-bit byte count.
constexpr size_t kMaxText = 32767;

bool validUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n;
    uint32_t cp;
    if ((c >> 5) == 6) n = 1, cp = c & 0x1f;
    else if ((c >> 4) == 14) n = 2, cp = c & 0x0f;
    else if ((c >> 3) == 30) n = 3, cp = c & 0x07;
    else return false;
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 2) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are refused.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

// One row of a table file, read by column name.
class Row {
 public:
  Row(const std::string& file, int line, const std::vector<std::string>& header, std::vector<std::string> cells)
      : file_(file), line_(line), header_(header), cells_(std::move(cells)) {}

  int line() const { return line_; }
  [[noreturn]] void fail(const std::string& what) const { throw RowError(file_, line_, what); }

  const std::string& raw(const char* column) const {
    for (size_t i = 0; i < header_.size(); ++i)
      if (header_[i] == column) return cells_[i];
    fail(std::string("no column ") + column);
  }
  std::string text(const char* column, bool allowEmpty = false) const {
    const std::string& s = raw(column);
    if (s.empty() && !allowEmpty) fail(std::string(column) + ": empty");
    if (s.size() > kMaxText) fail(std::string(column) + ": longer than 32767 bytes");
    if (!validUtf8(s)) fail(std::string(column) + ": not valid UTF-8");
    return s;
  }
  template <class T>
  T number(const char* column, int64_t lo = std::numeric_limits<T>::min(),
           int64_t hi = std::numeric_limits<T>::max()) const {
    return parseNumber<T>(raw(column), column, lo, hi);
  }
  template <class T>
  T parseNumber(const std::string& s, const std::string& what, int64_t lo, int64_t hi) const {
    int64_t v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (s.empty() || ec != std::errc() || p != end) fail(what + ": not a whole number: \"" + s + "\"");
    if (v < lo || v > hi)
      fail(what + ": " + std::to_string(v) + " outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return static_cast<T>(v);
  }

 private:
  const std::string& file_;
  int line_;
  const std::vector<std::string>& header_;
  std::vector<std::string> cells_;
};

std::vector<std::string> splitOn(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// Reads `name` from `dir`, checks its header and hands every row to `each`.
template <class F>
void readTable(const std::filesystem::path& dir, const std::string& name, const std::vector<std::string>& columns,
               F&& each) {
  std::ifstream in(dir / name, std::ios::binary);
  if (!in) throw RowError(name, 0, "cannot open " + (dir / name).string());
  std::string line;
  std::vector<std::string> header;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto cells = splitOn(line, '\t');
    if (header.empty()) {
      if (cells != columns) {
        std::string want;
        for (const auto& c : columns) want += (want.empty() ? "" : " ") + c;
        throw RowError(name, number, "header must name the columns: " + want);
      }
      header = std::move(cells);
      continue;
    }
    if (cells.size() != header.size())
      throw RowError(name, number, std::to_string(cells.size()) + " columns, expected " +
                                       std::to_string(header.size()) + " (tab-separated)");
    each(Row(name, number, header, std::move(cells)));
  }
  if (header.empty()) throw RowError(name, number, "no header line");
}

// Tables the client numbers by position: the id column must count from 0.
void expectNextId(const Row& r, int id, size_t count) {
  if (id != static_cast<int>(count))
    r.fail("id " + std::to_string(id) + " out of order: ids count from 0 and the next is " + std::to_string(count));
}

void checkCount(const std::string& file, size_t n, size_t max, const char* what) {
  if (n > max) throw RowError(file, 0, std::string("more than ") + std::to_string(max) + " " + what);
}

Versions readVersions(const std::filesystem::path& dir) {
  std::map<std::string, int8_t> seen;
  readTable(dir, "versions.txt", {"key", "value"}, [&](const Row& r) {
    const std::string key = r.text("key");
    if (key != "data" && key != "map" && key != "skill" && key != "item") r.fail("unknown key " + key);
    if (seen.count(key)) r.fail("duplicate key " + key);
    seen[key] = r.number<int8_t>("value");
  });
  for (const char* k : {"data", "map", "skill", "item"})
    if (!seen.count(k)) throw RowError("versions.txt", 0, std::string("missing key ") + k);
  return {seen["data"], seen["map"], seen["skill"], seen["item"]};
}

bool knownItemType(int t) {
  static const std::set<int> kTypes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 23, 24, 32, 34, 35};
  return kTypes.count(t) > 0;
}

}  // namespace

LoadResult load(const std::filesystem::path& dir) {
  LoadResult result;
  Content c;
  try {
    if (!std::filesystem::is_directory(dir)) throw RowError(dir.string(), 0, "not a directory");
    c.versions = readVersions(dir);

    readTable(dir, "item_options.tsv", {"id", "name", "type"}, [&](const Row& r) {
      ItemOption o;
      o.id = r.number<int>("id", 0, 32767);
      expectNextId(r, o.id, c.itemOptions.size());
      o.name = r.text("name");
      o.type = r.number<int8_t>("type");
      c.itemOptions.push_back(std::move(o));
    });
    // Clients without the wide option setting read the count as one byte.
    checkCount("item_options.tsv", c.itemOptions.size(), 255, "options");

    readTable(dir, "items.tsv",
              {"id", "type", "gender", "name", "description", "level", "str", "icon", "part", "uptoup"},
              [&](const Row& r) {
                ItemKind k;
                k.id = r.number<int16_t>("id", 0);
                expectNextId(r, k.id, c.items.size());
                k.type = r.number<int8_t>("type");
                if (!knownItemType(k.type)) r.fail("type: unknown item type " + std::to_string(k.type));
                k.gender = r.number<int8_t>("gender", 0, 3);
                k.name = r.text("name");
                k.description = r.text("description", true);
                k.level = r.number<int8_t>("level", 0);
                k.strRequire = r.number<int32_t>("str", 0);
                k.icon = r.number<int16_t>("icon", -1);
                k.part = r.number<int16_t>("part", -1);
                k.upToUp = r.number<int>("uptoup", 0, 1) == 1;
                c.items.push_back(std::move(k));
              });

    readTable(dir, "heads_2fr.tsv", {"heads"}, [&](const Row& r) {
      std::vector<int16_t> group;
      for (const auto& h : splitOn(r.text("heads"), ' '))
        if (!h.empty()) group.push_back(r.parseNumber<int16_t>(h, "heads", 0, 32767));
      if (group.size() > 127) r.fail("heads: more than 127 in a group");
      c.heads2Fr.push_back(std::move(group));
    });

    readTable(dir, "skill_options.tsv", {"id", "name"}, [&](const Row& r) {
      expectNextId(r, r.number<int>("id", 0, 127), c.skillOptions.size());
      c.skillOptions.push_back(r.text("name"));
    });
    checkCount("skill_options.tsv", c.skillOptions.size(), 127, "skill options");

    readTable(dir, "classes.tsv", {"id", "name"}, [&](const Row& r) {
      CharClass k;
      k.id = r.number<int>("id", 0, 126);
      expectNextId(r, k.id, c.classes.size());
      k.name = r.text("name");
      c.classes.push_back(std::move(k));
    });

    auto findSkill = [&](const Row& r, const char* classCol, const char* skillCol) -> SkillKind& {
      const int cls = r.number<int>(classCol, 0, 126);
      if (cls >= static_cast<int>(c.classes.size())) r.fail(std::string(classCol) + ": no class " + std::to_string(cls));
      const int id = r.number<int>(skillCol, 0, 127);
      for (auto& s : c.classes[cls].skills)
        if (s.id == id) return s;
      r.fail(std::string(skillCol) + ": class " + std::to_string(cls) + " has no skill " + std::to_string(id));
    };

    readTable(dir, "skills.tsv",
              {"class", "id", "name", "maxpoint", "manause", "type", "icon", "dam", "description"},
              [&](const Row& r) {
                const int cls = r.number<int>("class", 0, 126);
                if (cls >= static_cast<int>(c.classes.size())) r.fail("class: no class " + std::to_string(cls));
                SkillKind s;
                s.id = r.number<int8_t>("id", 0);
                for (const auto& other : c.classes[cls].skills)
                  if (other.id == s.id) r.fail("id: skill " + std::to_string(s.id) + " twice in class " + std::to_string(cls));
                if (c.classes[cls].skills.size() >= 127) r.fail("more than 127 skills in class " + std::to_string(cls));
                s.name = r.text("name");
                s.maxPoint = r.number<int8_t>("maxpoint", 1);
                s.manaUseType = r.number<int8_t>("manause", 0, 2);
                s.type = r.number<int8_t>("type", 1, 4);
                s.icon = r.number<int16_t>("icon", 0);
                s.damInfo = r.text("dam", true);
                s.description = r.text("description", true);
                c.classes[cls].skills.push_back(std::move(s));
              });

    std::set<int> skillIds;
    readTable(dir, "skill_levels.tsv",
              {"class", "skill", "skillid", "point", "power", "mana", "cooldown", "dx", "dy", "maxfight", "damage",
               "price", "info"},
              [&](const Row& r) {
                SkillKind& s = findSkill(r, "class", "skill");
                SkillLevel l;
                l.skillId = r.number<int16_t>("skillid", 0);
                if (!skillIds.insert(l.skillId).second) r.fail("skillid: " + std::to_string(l.skillId) + " used twice");
                l.point = r.number<int8_t>("point", 1, s.maxPoint);
                for (const auto& other : s.levels)
                  if (other.point == l.point) r.fail("point: level " + std::to_string(l.point) + " twice");
                if (s.levels.size() >= 127) r.fail("more than 127 levels");
                l.powRequire = r.number<int64_t>("power", 0);
                l.manaUse = r.number<int16_t>("mana", 0);
                l.coolDown = r.number<int32_t>("cooldown", 0);
                l.dx = r.number<int16_t>("dx", 0);
                l.dy = r.number<int16_t>("dy", 0);
                l.maxFight = r.number<int8_t>("maxfight", 1);
                l.damage = r.number<int16_t>("damage", 0);
                l.price = r.number<int16_t>("price", 0);
                l.moreInfo = r.text("info", true);
                s.levels.push_back(std::move(l));
              });
    for (const auto& k : c.classes)
      for (const auto& s : k.skills)
        if (s.levels.empty())
          throw RowError("skill_levels.tsv", 0, "skill " + std::to_string(s.id) + " of class " + std::to_string(k.id) +
                                                    " (" + s.name + ") has no level");

    readTable(dir, "maps.tsv", {"id", "name"}, [&](const Row& r) {
      expectNextId(r, r.number<int>("id", 0, 254), c.maps.size());
      c.maps.push_back(r.text("name"));
    });

    readTable(dir, "npcs.tsv", {"id", "name", "head", "body", "leg", "menu"}, [&](const Row& r) {
      NpcKind n;
      n.id = r.number<int>("id", 0, 126);
      expectNextId(r, n.id, c.npcs.size());
      n.name = r.text("name");
      n.head = r.number<int16_t>("head", -1);
      n.body = r.number<int16_t>("body", -1);
      n.leg = r.number<int16_t>("leg", -1);
      const std::string menu = r.text("menu");
      if (menu != "-") {
        for (const auto& row : splitOn(menu, '|')) {
          std::vector<std::string> entries = splitOn(row, ';');
          for (const auto& e : entries)
            if (e.empty()) r.fail("menu: empty entry");
          if (entries.size() > 127) r.fail("menu: more than 127 entries in a row");
          n.menu.push_back(std::move(entries));
        }
        if (n.menu.size() > 127) r.fail("menu: more than 127 rows");
      }
      c.npcs.push_back(std::move(n));
    });

    readTable(dir, "mobs.tsv", {"id", "type", "name", "hp", "range", "speed", "dart"}, [&](const Row& r) {
      MobKind m;
      m.id = r.number<int>("id", 0, 126);
      expectNextId(r, m.id, c.mobs.size());
      m.type = r.number<int8_t>("type", 0);
      m.name = r.text("name");
      m.hp = r.number<int64_t>("hp", 1);
      m.rangeMove = r.number<int8_t>("range", 0);
      m.speed = r.number<int8_t>("speed", 0);
      m.dartType = r.number<int8_t>("dart", 0);
      c.mobs.push_back(std::move(m));
    });

    if (c.items.empty()) throw RowError("items.tsv", 0, "no items");
    if (c.classes.empty()) throw RowError("classes.tsv", 0, "no classes");
    if (c.maps.empty()) throw RowError("maps.tsv", 0, "no maps");
  } catch (const RowError& e) {
    result.file = e.file;
    result.line = e.line;
    result.error = e.file + ":" + std::to_string(e.line) + ": " + e.what();
    return result;
  } catch (const std::exception& e) {
    result.error = dir.string() + ": " + e.what();
    return result;
  }
  result.content = std::move(c);
  return result;
}

}  // namespace rs::content
