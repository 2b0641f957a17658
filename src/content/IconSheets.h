// The numbered icons of the world: which numbers exist, what each one shows, and where it
// lies on the five icon sheets "/img/Big0.png" … "/img/Big4.png" at each zoom.
//
// One table for everyone: the asset tool draws the sheets and every icon from it, and writes
// next to them, for the world server to hand out, the icon table ("TV_image") of each zoom
// byte for byte as the client's loader reads it, and every icon as a single picture. The
// client only reads what it is sent. Header only, on nothing but the standard library and
// the picture names, so the layer that needs it lowest can take it over unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/AssetNames.h"

namespace rs::icons {

// What an icon shows. The item looks follow the item kinds of the content (see
// lookOfItemType), the skill looks the skills, the heads the head parts.
enum class Look : uint8_t {
  // items
  Shirt, Trousers, Gloves, Shoes, Radar, Bean, Gold, Gem, LockedGem, Book, Letter, Orb, Backpack,
  Hat, Cloud, TrainingSuit,
  // skills
  Punch, Wave, Focus, Heal, Whip, Bullet, StoneSkin,
  // heads: three pictures per head part (at rest, blinking, shouting)
  Head, AnimatedHead,
  // skill effects, one group of frames each (variant: which effect)
  Effect,
  // projectiles: straight ki beams (variant: which), homing darts (variant: dart * 4 + which
  // list: 0 tail, 1 tail border, 2 head, 3 head border)
  Beam, Dart,
};

// A run of consecutive icon numbers of one look on one sheet. `variant` tells icons of the
// same look apart where the run alone does not: the class of a skill; for a head, race
// (0..2) * 3 + hair style (0..2), plus 9 for the creation screen's version; for an animated
// head, creature * 2 + which of its two parts.
struct Group {
  int16_t first;
  int16_t count;
  Look look;
  uint8_t sheet;
  uint8_t variant = 0;
};

inline constexpr int kSheets = assets::kBigSheets;
inline constexpr int kItemSheet = 0, kSkillSheet = 1, kHeadSheet = 2, kEffectSheet = 3, kProjectileSheet = 4;

inline constexpr std::array<Group, 70> kGroups = {{
    // items: clothes and gear of the three races, then consumables and special items
    {1200, 6, Look::Shirt, kItemSheet},
    {1210, 4, Look::Trousers, kItemSheet},
    {1220, 4, Look::Gloves, kItemSheet},
    {1230, 4, Look::Shoes, kItemSheet},
    {1240, 2, Look::Radar, kItemSheet},
    {1250, 3, Look::Bean, kItemSheet},
    {1260, 1, Look::Gold, kItemSheet},
    {1261, 1, Look::Gem, kItemSheet},
    {1262, 1, Look::LockedGem, kItemSheet},
    {1270, 1, Look::Book, kItemSheet},
    {1280, 1, Look::Letter, kItemSheet},
    {1290, 2, Look::Orb, kItemSheet},
    {1300, 1, Look::Backpack, kItemSheet},
    {1310, 1, Look::Hat, kItemSheet},
    {1320, 1, Look::Cloud, kItemSheet},
    {1330, 1, Look::TrainingSuit, kItemSheet},
    // skills of the classes 0, 1, 2
    {500, 1, Look::Punch, kSkillSheet, 0},
    {501, 1, Look::Wave, kSkillSheet, 0},
    {502, 1, Look::Focus, kSkillSheet, 0},
    {510, 1, Look::Punch, kSkillSheet, 1},
    {511, 1, Look::Heal, kSkillSheet, 1},
    {512, 1, Look::Whip, kSkillSheet, 1},
    {520, 1, Look::Punch, kSkillSheet, 2},
    {521, 1, Look::Bullet, kSkillSheet, 2},
    {522, 1, Look::StoneSkin, kSkillSheet, 2},
    // head parts 6, 9, 27, 28, 29, 30, 31, 32, 64 (in play) and 105 … 128 (creation screen)
    {2000, 3, Look::Head, kHeadSheet, 2 * 3 + 0},
    {2003, 3, Look::Head, kHeadSheet, 1 * 3 + 0},
    {2006, 3, Look::Head, kHeadSheet, 2 * 3 + 1},
    {2009, 3, Look::Head, kHeadSheet, 2 * 3 + 2},
    {2012, 3, Look::Head, kHeadSheet, 1 * 3 + 1},
    {2015, 3, Look::Head, kHeadSheet, 0 * 3 + 1},
    {2018, 3, Look::Head, kHeadSheet, 0 * 3 + 2},
    {2021, 3, Look::Head, kHeadSheet, 1 * 3 + 2},
    {2024, 3, Look::Head, kHeadSheet, 0 * 3 + 0},
    {2027, 3, Look::Head, kHeadSheet, 9 + 2 * 3 + 0},
    {2030, 3, Look::Head, kHeadSheet, 9 + 0 * 3 + 0},
    {2033, 3, Look::Head, kHeadSheet, 9 + 2 * 3 + 1},
    {2036, 3, Look::Head, kHeadSheet, 9 + 0 * 3 + 1},
    {2039, 3, Look::Head, kHeadSheet, 9 + 1 * 3 + 0},
    {2042, 3, Look::Head, kHeadSheet, 9 + 1 * 3 + 1},
    {2045, 3, Look::Head, kHeadSheet, 9 + 2 * 3 + 2},
    {2048, 3, Look::Head, kHeadSheet, 9 + 0 * 3 + 2},
    {2051, 3, Look::Head, kHeadSheet, 9 + 1 * 3 + 2},
    // head parts 542/543 and 560/561: heads that animate between two parts. They share the
    // skill sheet, where there is room at zoom 2 (a sheet holds 64 icons there).
    {2054, 3, Look::AnimatedHead, kSkillSheet, 0 * 2 + 0},
    {2057, 3, Look::AnimatedHead, kSkillSheet, 0 * 2 + 1},
    {2060, 3, Look::AnimatedHead, kSkillSheet, 1 * 2 + 0},
    {2063, 3, Look::AnimatedHead, kSkillSheet, 1 * 2 + 1},
    // skill effects 1 … 9: punch spark, hit flash, gathering ki, focus aura, healing light,
    // leaf-whip streak, stone shell, energy burst, heavy impact
    {3000, 3, Look::Effect, kEffectSheet, 1},
    {3010, 4, Look::Effect, kEffectSheet, 2},
    {3020, 3, Look::Effect, kEffectSheet, 3},
    {3030, 4, Look::Effect, kEffectSheet, 4},
    {3040, 4, Look::Effect, kEffectSheet, 5},
    {3050, 3, Look::Effect, kEffectSheet, 6},
    {3060, 4, Look::Effect, kEffectSheet, 7},
    {3070, 3, Look::Effect, kEffectSheet, 8},
    {3080, 4, Look::Effect, kEffectSheet, 9},
    // waves (arrows 1, 2): three pictures each
    {3200, 3, Look::Beam, kProjectileSheet, 1},
    {3210, 3, Look::Beam, kProjectileSheet, 2},
    // darts 0 (energy bullet), 1 (storm feather), 2 (boulder)
    {3300, 2, Look::Dart, kProjectileSheet, 0 * 4 + 0},
    {3302, 2, Look::Dart, kProjectileSheet, 0 * 4 + 1},
    {3304, 4, Look::Dart, kProjectileSheet, 0 * 4 + 2},
    {3308, 4, Look::Dart, kProjectileSheet, 0 * 4 + 3},
    {3320, 1, Look::Dart, kProjectileSheet, 1 * 4 + 0},
    {3321, 1, Look::Dart, kProjectileSheet, 1 * 4 + 1},
    {3322, 2, Look::Dart, kProjectileSheet, 1 * 4 + 2},
    {3324, 2, Look::Dart, kProjectileSheet, 1 * 4 + 3},
    {3340, 2, Look::Dart, kProjectileSheet, 2 * 4 + 0},
    {3342, 2, Look::Dart, kProjectileSheet, 2 * 4 + 1},
    {3344, 4, Look::Dart, kProjectileSheet, 2 * 4 + 2},
    {3348, 4, Look::Dart, kProjectileSheet, 2 * 4 + 3},
}};

// The look items of a content item kind show, or nullopt for kinds without an icon of their own.
constexpr std::optional<Look> lookOfItemType(int type) {
  switch (type) {
    case 0: return Look::Shirt;
    case 1: return Look::Trousers;
    case 2: return Look::Gloves;
    case 3: return Look::Shoes;
    case 4: return Look::Radar;
    case 6: return Look::Bean;
    case 7: return Look::Book;
    case 8: return Look::Letter;
    case 9: return Look::Gold;
    case 10: return Look::Gem;
    case 11: return Look::Backpack;
    case 12: return Look::Orb;
    case 23: case 24: return Look::Cloud;
    case 32: return Look::TrainingSuit;
    case 34: return Look::LockedGem;
    case 35: return Look::Hat;
    default: return std::nullopt;
  }
}

constexpr bool isSkillLook(Look l) { return l >= Look::Punch && l <= Look::StoneSkin; }
constexpr bool isHeadLook(Look l) { return l == Look::Head || l == Look::AnimatedHead; }
constexpr bool isProjectileLook(Look l) { return l == Look::Beam || l == Look::Dart; }

// Icons are squares: 16 logical pixels, effects (drawn around a whole body) 24.
inline constexpr std::array<int, kSheets> kCell = {16, 16, 16, 24, 16};
constexpr int cellOf(int sheet) { return kCell[size_t(sheet)]; }
// The client takes a sheet region only when its x, y, w and h are all at most this.
inline constexpr int kMaxRecordValue = 255;
// Icons per sheet row at a zoom: as many as start at or before kMaxRecordValue.
constexpr int perRow(int sheet, int zoom) { return kMaxRecordValue / (cellOf(sheet) * zoom) + 1; }

struct Icon {
  int id;
  Look look;
  int sheet;
  int variant;
  int index;  // within its group
  int count;  // of its group
  int slot;   // within its sheet, in table order
};

// The group and place of icon `id`, or nullopt when there is no such icon.
constexpr std::optional<Icon> find(int id) {
  std::array<int, kSheets> slots{};
  for (const Group& g : kGroups) {
    if (id >= g.first && id < g.first + g.count)
      return Icon{id, g.look, g.sheet, g.variant, id - g.first, g.count, slots[g.sheet] + id - g.first};
    slots[g.sheet] += g.count;
  }
  return std::nullopt;
}

constexpr int iconsOnSheet(int sheet) {
  int n = 0;
  for (const Group& g : kGroups)
    if (g.sheet == sheet) n += g.count;
  return n;
}

constexpr int maxId() {
  int m = -1;
  for (const Group& g : kGroups) m = g.first + g.count - 1 > m ? g.first + g.count - 1 : m;
  return m;
}

// Where icon `id` lies on its sheet at `zoom`, in device pixels; nullopt when it is not on a
// sheet at that zoom (a sheet holds perRow² icons; the rest are single pictures).
struct Region {
  int sheet, x, y, w, h;
};
constexpr std::optional<Region> place(int id, int zoom) {
  const std::optional<Icon> icon = find(id);
  if (!icon) return std::nullopt;
  const int n = perRow(icon->sheet, zoom), cell = cellOf(icon->sheet) * zoom;
  if (icon->slot >= n * n) return std::nullopt;
  return Region{icon->sheet, (icon->slot % n) * cell, (icon->slot / n) * cell, cell, cell};
}

// place() of every number up to maxId() in one walk over the groups (place() walks them per
// number, which made the table quadratic in the groups).
inline std::vector<std::optional<Region>> placeAll(int zoom) {
  std::vector<std::optional<Region>> out(size_t(maxId() + 1));
  std::array<int, kSheets> slots{};
  for (const Group& g : kGroups) {
    const int n = perRow(g.sheet, zoom), cell = cellOf(g.sheet) * zoom;
    for (int i = 0; i < g.count; ++i) {
      const int slot = slots[size_t(g.sheet)] + i;
      auto& r = out[size_t(g.first + i)];
      if (!r && slot < n * n) r = Region{g.sheet, (slot % n) * cell, (slot / n) * cell, cell, cell};
    }
    slots[size_t(g.sheet)] += g.count;
  }
  return out;
}

// Device size of a sheet at `zoom`: the rows its placed icons fill.
constexpr std::array<int, 2> sheetSize(int sheet, int zoom) {
  const int n = perRow(sheet, zoom), placed = iconsOnSheet(sheet) < n * n ? iconsOnSheet(sheet) : n * n;
  const int cols = placed < n ? placed : n, rows = (placed + n - 1) / n;
  return {cols * cellOf(sheet) * zoom, rows * cellOf(sheet) * zoom};
}

// Sheet index of the table entries for numbers without a sheet region: out of range, so the
// client draws the single picture (built in, or asked for).
inline constexpr uint8_t kNoSheet = 0xFF;

// The icon table for clients at `zoom`, as the record "TV_image" holds it (big-endian):
// int16 count (every number up to maxId()), then per number uint8 sheet, int16 x, y, w, h.
inline std::vector<uint8_t> encodeTable(int zoom) {
  std::vector<uint8_t> out;
  auto put16 = [&](int v) {
    out.push_back(uint8_t((v >> 8) & 0xFF));
    out.push_back(uint8_t(v & 0xFF));
  };
  const std::vector<std::optional<Region>> all = placeAll(zoom);
  put16(int(all.size()));
  for (const std::optional<Region>& r : all) {
    out.push_back(r ? uint8_t(r->sheet) : kNoSheet);
    for (int v : {r ? r->x : 0, r ? r->y : 0, r ? r->w : 0, r ? r->h : 0}) put16(v);
  }
  return out;
}

// Generated files for the world server, per zoom: the table above and each icon as a single
// picture (for the answer to an icon request).
inline std::string worldTable(int zoom) { return "world/x" + std::to_string(zoom) + "/TV_image"; }
inline std::string worldIcon(int zoom, int id) {
  return "world/x" + std::to_string(zoom) + "/icon/" + std::to_string(id) + ".png";
}

}  // namespace rs::icons
