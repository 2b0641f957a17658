// The template sets of the data check: the game data (-87) with its six records, the map
// templates (-28/6), the classes and skills (-28/7) and the item data (-28/8, one part per
// message). The client stores the records and the -28 payloads as they came and decodes
// them again at a later start, so these layouts are also those of its stored records.
// Layouts and the encode/decode convention: wire/ServerMessage.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "wire/ItemMessages.h"
#include "wire/ServerMessage.h"

namespace rs::smsg {

// Pictures per body part type: 0 head 3, 1 body 17, 2 leg 14, 3 back item 2; -1 for a type
// without a layout.
constexpr int partPictureCount(int type) {
  switch (type) {
    case 0: return 3;
    case 1: return 17;
    case 2: return 14;
    case 3: return 2;
    default: return -1;
  }
}

// ---- the records inside the game data ----

// "TV_dart": int16 n; each int16 id, nUpdate, va, xdPercent; tail, tailBorder, xd1, xd2 (each
// int16 count and that many int16); head, headBorder (each int16 row count, each row an int16
// count and that many int16).
struct DartInfo {
  int16_t id = 0, nUpdate = 0, va = 0, xdPercent = 0;
  std::vector<int16_t> tail, tailBorder, xd1, xd2;
  std::vector<std::vector<int16_t>> head, headBorder;
  bool operator==(const DartInfo&) const = default;
};
struct DartTable {
  std::vector<DartInfo> darts;
  std::vector<int8_t> encode() const;
  static DartTable decode(myReader& r);
  bool operator==(const DartTable&) const = default;
};

// "TV_arrow": int16 n; each int16 id and three int16 picture ids.
struct Arrowpaint {
  int16_t id = 0;
  std::array<int16_t, 3> imgId{};
  bool operator==(const Arrowpaint&) const = default;
};
struct ArrowTable {
  std::vector<Arrowpaint> arrows;
  std::vector<int8_t> encode() const;
  static ArrowTable decode(myReader& r);
  bool operator==(const ArrowTable&) const = default;
};

// "TV_effect": int16 n; each int16 idEf, int8 k, k × (int16 idImg, int8 dx, int8 dy).
struct EffectInfoPaint {
  int16_t idImg = 0;
  int8_t dx = 0, dy = 0;
  bool operator==(const EffectInfoPaint&) const = default;
};
struct EffectCharPaint {
  int16_t idEf = 0;
  std::vector<EffectInfoPaint> arrEfInfo;
  bool operator==(const EffectCharPaint&) const = default;
};
struct EffectTable {
  std::vector<EffectCharPaint> effects;
  std::vector<int8_t> encode() const;
  static EffectTable decode(myReader& r);
  bool operator==(const EffectTable&) const = default;
};

// "TV_image", where each numbered icon lies on the icon sheets: int16 n; each uint8 sheet,
// int16 x, y, w, h in device pixels of the client's zoom. Entry i is icon i.
struct IconRegion {
  uint8_t sheet = 0;
  int16_t x = 0, y = 0, w = 0, h = 0;
  bool operator==(const IconRegion&) const = default;
};
struct ImageTable {
  std::vector<IconRegion> regions;
  std::vector<int8_t> encode() const;
  static ImageTable decode(myReader& r);
  // The same, into `out` entry by entry: when it throws, `out` holds the entries before the
  // one that failed (the client keeps them).
  static void decodeInto(myReader& r, std::vector<IconRegion>& out);
  bool operator==(const ImageTable&) const = default;
};

// "TV_part": int16 n; each int8 type, then partPictureCount(type) × (int16 id, int8 dx,
// int8 dy). Parts are numbered by position.
struct PartImage {
  int16_t id = 0;
  int8_t dx = 0, dy = 0;
  bool operator==(const PartImage&) const = default;
};
struct Part {
  int8_t type = 0;  // 0 head, 1 body, 2 leg, 3 back item
  std::vector<PartImage> pi;  // partPictureCount(type) of them
  bool operator==(const Part&) const = default;
};
struct PartTable {
  std::vector<Part> parts;
  std::vector<int8_t> encode() const;
  static PartTable decode(myReader& r);
  bool operator==(const PartTable&) const = default;
};

// "TV_skill": int16 n; each int16 id, int16 effectHappenOnMob, int8 numEff, then int8 k stand
// frames and int8 k' fly frames, each int8 status and twelve int16 (three effects with their
// offsets, then the arrow with its offset). Values as sent: the client's reading rules (the
// id 1111, the default hit effect) are its own.
struct SkillInfoPaint {
  int8_t status = 0;
  int16_t effS0Id = 0, e0dx = 0, e0dy = 0;
  int16_t effS1Id = 0, e1dx = 0, e1dy = 0;
  int16_t effS2Id = 0, e2dx = 0, e2dy = 0;
  int16_t arrowId = 0, adx = 0, ady = 0;
  bool operator==(const SkillInfoPaint&) const = default;
};
struct SkillPaintRecord {
  int16_t id = 0;
  int16_t effectHappenOnMob = 0;
  int8_t numEff = 0;
  std::vector<SkillInfoPaint> skillStand, skillfly;
  bool operator==(const SkillPaintRecord&) const = default;
};
struct SkillPaintTable {
  std::vector<SkillPaintRecord> paints;
  std::vector<int8_t> encode() const;
  static SkillPaintTable decode(myReader& r);
  // The same, into `out` entry by entry: when it throws, `out` holds the entries before the
  // one that failed (the client keeps them).
  static void decodeInto(myReader& r, std::vector<SkillPaintRecord>& out);
  bool operator==(const SkillPaintTable&) const = default;
};

// ---- the messages ----

// -87: int8 data version; then, when the client stores them, six records, each an int32 byte
// count and the bytes: darts, arrows, effects, images, parts, skill paints.
struct GameData {
  static constexpr Cmd kCommand = Cmd::GameData;
  static constexpr size_t kRecordCount = 6;
  int8_t version = 0;
  std::vector<std::vector<int8_t>> records;  // none, or all six in order
  std::vector<int8_t> encode() const;
  static GameData decode(myReader& r, bool withRecords = true);
  bool operator==(const GameData&) const = default;
};

// -28/6: int8 version; uint8 n map names (UTF); int8 n NPCs, each UTF name, int16 head, body
// and leg, int8 menu rows, each int8 n entries (UTF); int8 n monsters, each int8 type, UTF
// name, int64 hp, int8 rangeMove, speed, dartType. Ids are positions.
struct MapTemplateSet {
  static constexpr Cmd kCommand = Cmd::MessageNotMap;
  static constexpr NotMap kSub = NotMap::MapTemplates;
  struct Npc {
    std::string name;
    int16_t headId = 0, bodyId = 0, legId = 0;
    std::vector<std::vector<std::string>> menu;
    bool operator==(const Npc&) const = default;
  };
  struct Mob {
    int8_t type = 0;
    std::string name;
    int64_t hp = 0;
    int8_t rangeMove = 0, speed = 0, dartType = 0;
    bool operator==(const Mob&) const = default;
  };
  int8_t version = 0;
  std::vector<std::string> mapNames;
  std::vector<Npc> npcs;
  std::vector<Mob> mobs;
  std::vector<int8_t> encode() const;
  static MapTemplateSet decode(myReader& r);
  bool operator==(const MapTemplateSet&) const = default;
};

// -28/7: int8 version; int8 n skill option names (UTF); int8 n classes, each UTF name and
// int8 n skills, each int8 id, UTF name, int8 maxPoint, manaUseType, type, int16 iconId, UTF
// damInfo, UTF description, int8 n levels, each int16 skillId, int8 point, int64 powRequire,
// int16 manaUse, int32 coolDown, int16 dx, dy, int8 maxFight, int16 damage, price, UTF
// moreInfo. Class ids are positions.
struct SkillTemplateSet {
  static constexpr Cmd kCommand = Cmd::MessageNotMap;
  static constexpr NotMap kSub = NotMap::SkillTemplates;
  struct Level {
    int16_t skillId = 0;
    int8_t point = 0;
    int64_t powRequire = 0;
    int16_t manaUse = 0;
    int32_t coolDown = 0;
    int16_t dx = 0, dy = 0;
    int8_t maxFight = 0;
    int16_t damage = 0, price = 0;
    std::string moreInfo;
    bool operator==(const Level&) const = default;
  };
  struct Skill {
    int8_t id = 0;
    std::string name;
    int8_t maxPoint = 0, manaUseType = 0, type = 0;
    int16_t iconId = 0;
    std::string damInfo, description;
    std::vector<Level> levels;
    bool operator==(const Skill&) const = default;
  };
  struct Class {
    std::string name;
    std::vector<Skill> skills;
    bool operator==(const Class&) const = default;
  };
  int8_t version = 0;
  std::vector<std::string> options;
  std::vector<Class> classes;
  std::vector<int8_t> encode() const;
  static SkillTemplateSet decode(myReader& r);
  bool operator==(const SkillTemplateSet&) const = default;
};

// -28/8: int8 version, int8 part, then by part:
//   0    option templates: a count (one unsigned byte, or int16 with isShortOptionTemp), each
//        UTF name, int8 type; ids are positions
//   1    every item template: int16 n, then n templates with ids 0..n-1
//   2    a range: int16 start, int16 end, the templates with ids start..end-1 (none when end
//        is not past start); it closes the download
//   100  two-frame heads: int16 n groups, each int8 k and k × int16 head id
// An item template: int8 type, int8 gender, UTF name, UTF description, int8 level, int32
// strRequire, int16 iconID, int16 part, bool isUpToUp. Another part kind is refused.
struct ItemTemplatePart {
  static constexpr Cmd kCommand = Cmd::MessageNotMap;
  static constexpr NotMap kSub = NotMap::ItemTemplates;
  static constexpr int8_t kOptions = 0, kAll = 1, kRange = 2, kHeads2Fr = 100;
  static constexpr bool isKnown(int part) {
    return part == kOptions || part == kAll || part == kRange || part == kHeads2Fr;
  }
  struct Option {
    std::string name;
    int8_t type = 0;
    bool operator==(const Option&) const = default;
  };
  struct Template {
    int8_t type = 0, gender = 0;
    std::string name, description;
    int8_t level = 0;
    int32_t strRequire = 0;
    int16_t iconID = 0, part = 0;
    bool isUpToUp = false;
    bool operator==(const Template&) const = default;
  };
  int8_t version = 0;
  int8_t part = kOptions;
  std::vector<Option> options;                 // part 0
  std::vector<Template> templates;             // parts 1 and 2
  int16_t start = 0;                           // part 2: the id of templates[0]
  std::vector<std::vector<int16_t>> heads2Fr;  // part 100
  std::vector<int8_t> encode(const ItemSwitches& sw = {}) const;
  static ItemTemplatePart decode(myReader& r, const ItemSwitches& sw = {});
  bool operator==(const ItemTemplatePart&) const = default;
};

}  // namespace rs::smsg
