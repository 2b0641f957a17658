#include "content/StartingKit.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace rs::content {

namespace {

constexpr const char* kFile = "starting_kit.tsv";

struct KitError : std::runtime_error {
  int line;
  KitError(int l, const std::string& what) : std::runtime_error(what), line(l) {}
};

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

int64_t number(const std::string& s, const std::string& what, int64_t lo, int64_t hi, int line) {
  int64_t v = 0;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  if (s.empty() || ec != std::errc() || p != end) throw KitError(line, what + ": not a whole number: \"" + s + "\"");
  if (v < lo || v > hi)
    throw KitError(line, what + ": " + std::to_string(v) + " outside " + std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

bool wornType(int type) { return type >= 0 && type < kKitBodySlots; }

}  // namespace

KitLoad loadStartingKit(const std::filesystem::path& dir, const Content& c) {
  KitLoad out;
  const std::vector<std::string> columns = {"race", "item", "quantity", "place", "options"};
  std::vector<KitItem> kit;
  try {
    std::ifstream in(dir / kFile, std::ios::binary);
    if (!in) throw KitError(0, "cannot open " + (dir / kFile).string());
    std::string text;
    bool header = false;
    int line = 0;
    while (std::getline(in, text)) {
      ++line;
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (text.empty() || text[0] == '#') continue;
      const auto cells = split(text, '\t');
      if (!header) {
        if (cells != columns) throw KitError(line, "header must name the columns: race item quantity place options");
        header = true;
        continue;
      }
      if (cells.size() != columns.size())
        throw KitError(line, std::to_string(cells.size()) + " columns, expected 5 (tab-separated)");
      KitItem k;
      k.race = static_cast<int>(number(cells[0], "race", 0, kAnyRace, line));
      const int64_t id = number(cells[1], "item", 0, std::numeric_limits<int16_t>::max(), line);
      if (id >= static_cast<int64_t>(c.items.size())) throw KitError(line, "item: no item " + std::to_string(id));
      const ItemKind& kind = c.items[static_cast<size_t>(id)];
      k.item = static_cast<int16_t>(id);
      k.itemType = kind.type;
      if (kind.gender != kAnyRace && kind.gender != k.race)
        throw KitError(line, "item: " + kind.name + " is not for race " + std::to_string(k.race));
      k.quantity = static_cast<int32_t>(number(cells[2], "quantity", 1, std::numeric_limits<int32_t>::max(), line));
      if (k.quantity > 1 && !kind.upToUp) throw KitError(line, "quantity: " + kind.name + " does not stack");
      if (cells[3] == "body") k.worn = true;
      else if (cells[3] != "bag") throw KitError(line, "place: \"" + cells[3] + "\", expected bag or body");
      if (k.worn && !wornType(kind.type)) throw KitError(line, "place: " + kind.name + " cannot be worn");
      if (cells[4] != "-") {
        for (const auto& pair : split(cells[4], ' ')) {
          const auto parts = split(pair, ':');
          if (parts.size() != 2) throw KitError(line, "options: \"" + pair + "\" is not id:value");
          // Option ids go out as one byte.
          const int64_t opt = number(parts[0], "option id", 0, 255, line);
          if (opt >= static_cast<int64_t>(c.itemOptions.size()))
            throw KitError(line, "options: no option " + std::to_string(opt));
          const int64_t value = number(parts[1], "option value", std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max(), line);
          k.options.emplace_back(static_cast<int>(opt), static_cast<int32_t>(value));
        }
        if (k.options.size() > 255) throw KitError(line, "options: more than 255");
      }
      kit.push_back(std::move(k));
      // Every race's kit must fit: one worn item per type, the bag not overfull.
      for (int race = 0; race < kAnyRace; ++race) {
        int bag = 0;
        bool worn[kKitBodySlots] = {};
        for (const KitItem& e : kitFor(kit, race)) {
          if (!e.worn) {
            if (++bag > kKitBagSlots) throw KitError(line, "more than " + std::to_string(kKitBagSlots) + " bag items");
            continue;
          }
          bool& taken = worn[e.itemType];
          if (taken) throw KitError(line, "place: race " + std::to_string(race) + " already wears an item of this kind");
          taken = true;
        }
      }
    }
    if (!header) throw KitError(line, "no header line");
  } catch (const KitError& e) {
    out.error = std::string(kFile) + ":" + std::to_string(e.line) + ": " + e.what();
    return out;
  }
  out.kit = std::move(kit);
  return out;
}

std::vector<KitItem> kitFor(const std::vector<KitItem>& kit, int race) {
  std::vector<KitItem> out;
  for (const KitItem& k : kit)
    if (k.race == race || k.race == kAnyRace) out.push_back(k);
  return out;
}

}  // namespace rs::content
