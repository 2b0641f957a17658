// The game's content as one validated model, read from the text files of content/, and
// the template sets the server hands out during the data check, built from it.
//
// Every file is line based: '#' starts a comment line, blank lines are skipped, the first
// other line is the header naming the tab-separated columns, each further line is a row.
// Tables whose ids the client assigns by position must list ids from 0 in order.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content/PartPictures.h"
#include "content/World.h"
#include "wire/LoginMessages.h"
#include "wire/TemplateMessages.h"

namespace rs::content {

struct Versions {
  int8_t data = 0, map = 0, skill = 0, item = 0;
  bool operator==(const Versions&) const = default;
};

struct ItemOption {
  int id = 0;
  std::string name;  // "#" marks where the value goes
  int8_t type = 0;
};

struct ItemKind {
  int16_t id = 0;
  int8_t type = 0;
  int8_t gender = 0;  // race, 3 = any
  std::string name, description;
  int8_t level = 0;
  int32_t strRequire = 0;
  int16_t icon = 0;
  int16_t part = 0;
  bool upToUp = false;
};

struct SkillLevel {
  int16_t skillId = 0;
  int8_t point = 0;
  int64_t powRequire = 0;
  int16_t manaUse = 0;
  int32_t coolDown = 0;
  int16_t dx = 0, dy = 0;
  int8_t maxFight = 0;
  int16_t damage = 0;
  int16_t price = 0;
  std::string moreInfo;
};

struct SkillKind {
  int8_t id = 0;
  std::string name;
  int8_t maxPoint = 0, manaUseType = 0, type = 0;
  int16_t icon = 0;
  std::string damInfo, description;
  std::vector<SkillLevel> levels;  // in file order
};

struct CharClass {
  int id = 0;
  std::string name;
  std::vector<SkillKind> skills;  // in file order
};

struct NpcKind {
  int id = 0;
  std::string name;
  int16_t head = 0, body = 0, leg = 0;
  std::vector<std::vector<std::string>> menu;
};

struct MobKind {
  int id = 0;
  int8_t type = 0;
  std::string name;
  int64_t hp = 0;
  int8_t rangeMove = 0, speed = 0, dartType = 0;
};

// ---- animation tables and body parts (the game data set) ----
// Picture numbers each table may use; the asset tool is to draw them in these ranges.
inline constexpr int kPartPicturesFirst = 2000, kPartPicturesLast = 2999;
inline constexpr int kEffectPicturesFirst = 3000, kEffectPicturesLast = 3199;
inline constexpr int kArrowPicturesFirst = 3200, kArrowPicturesLast = 3299;
inline constexpr int kDartPicturesFirst = 3300, kDartPicturesLast = 3399;
// A part id without a row goes out as a head whose pictures are all this.
inline constexpr int16_t kNoPicture = -1;

struct PlacedPicture {
  int16_t id = 0;
  int8_t dx = 0, dy = 0;
  bool operator==(const PlacedPicture&) const = default;
};


struct BodyPart {
  int16_t id = 0;
  int8_t type = 0;
  std::vector<PlacedPicture> pictures;
};

struct EffectKind {
  int16_t id = 0;  // from 1: skill frames name effects 1-based
  std::vector<PlacedPicture> frames;
};

struct ArrowKind {
  int16_t id = 0;  // from 1; skill frames name arrows 1..99
  std::array<int16_t, 3> pictures{};
};

struct DartKind {
  int16_t id = 0;  // from 0; skill frames name dart n as 100 + n
  int16_t nUpdate = 0, va = 0, xdPercent = 0;
  std::vector<int16_t> tail, tailBorder, xd1, xd2;
  std::vector<std::vector<int16_t>> head, headBorder;
};

struct SkillPaintFrame {
  int8_t status = 0;
  std::array<int16_t, 3> eff{}, effDx{}, effDy{};  // effect 0 = none
  int16_t arrow = 0, adx = 0, ady = 0;             // 0 none, 1..99 arrow, 100 + n dart n
};

struct SkillPaintKind {
  int16_t id = 0;   // the skillid of the level it animates
  int16_t hit = 0;  // effect shown on each target
  int8_t numEff = 0;
  std::vector<SkillPaintFrame> stand, fly;
};

struct Content {
  Versions versions;
  std::vector<ItemOption> itemOptions;
  std::vector<ItemKind> items;
  std::vector<std::vector<int16_t>> heads2Fr;
  std::vector<std::string> skillOptions;
  std::vector<CharClass> classes;
  std::vector<std::string> maps;
  std::vector<NpcKind> npcs;
  std::vector<MobKind> mobs;
  std::vector<BodyPart> parts;  // by ascending id
  std::vector<EffectKind> effects;
  std::vector<ArrowKind> arrows;
  std::vector<DartKind> darts;
  std::vector<SkillPaintKind> skillPaints;  // in file order
  World world;  // the maps and what stands on them (content/World.h)
};

struct LoadResult {
  std::optional<Content> content;
  // On failure: "<file>:<line>: <what>" (line 0 when the file itself is the problem).
  std::string error;
  std::string file;
  int line = 0;
  bool ok() const { return content.has_value(); }
};

// Reads and validates every file of `dir`.
LoadResult load(const std::filesystem::path& dir);

// ---- what the server hands out, built from the tables ----
// The wire layouts are in wire/TemplateMessages.h and wire/LoginMessages.h; these build
// their values from the content, and the encode* shorthands give the bytes that follow the
// command (and sub-command) byte.
smsg::DataVersions dataVersions(const Versions& v, std::span<const int64_t> powerPerLevel);
// The icon table inside depends on the client's zoom (1..4).
smsg::GameData gameData(const Content& c, int zoom = 1);
// Where the numbered icons lie on the icon sheets at `zoom` (content/IconSheets.h).
smsg::ImageTable imageTable(int zoom);
smsg::DartTable dartTable(const Content& c);
smsg::ArrowTable arrowTable(const Content& c);
smsg::EffectTable effectTable(const Content& c);
// Every id up to the largest; an id without a row is a head whose pictures are all kNoPicture.
smsg::PartTable partTable(const Content& c);
smsg::SkillPaintTable skillPaintTable(const Content& c);
smsg::MapTemplateSet mapTemplateSet(const Content& c);
smsg::SkillTemplateSet skillTemplateSet(const Content& c);
smsg::ItemTemplatePart itemOptionsPart(const Content& c);    // part 0
smsg::ItemTemplatePart itemTemplatesPart(const Content& c);  // part 1
// Part 2: the items with ids start..end-1 (clamped to the table).
smsg::ItemTemplatePart itemRangePart(const Content& c, int start, int end);
smsg::ItemTemplatePart heads2FrPart(const Content& c);  // part 100
// The -28/8 messages in sending order: options, all templates, two-frame heads, and last
// the empty range that tells the client the download is complete.
std::vector<smsg::ItemTemplatePart> itemParts(const Content& c);

// -28/4 after the sub-command: the four versions, an unused byte, the power per level.
std::vector<int8_t> encodeVersions(const Versions& v, std::span<const int64_t> powerPerLevel);
// -87: the data version and the six animation and picture records.
std::vector<int8_t> encodeGameData(const Content& c, int zoom = 1);
// The six records of -87, each in the layout the client stores and decodes.
std::vector<int8_t> encodeDarts(const Content& c);        // "TV_dart"
std::vector<int8_t> encodeArrows(const Content& c);       // "TV_arrow"
std::vector<int8_t> encodeEffects(const Content& c);      // "TV_effect"
std::vector<int8_t> encodeImages(const Content& c, int zoom = 1);  // "TV_image" at zoom
std::vector<int8_t> encodeParts(const Content& c);        // "TV_part"
std::vector<int8_t> encodeSkillPaints(const Content& c);  // "TV_skill"
std::vector<int8_t> encodeMapTemplates(const Content& c);  // -28/6
std::vector<int8_t> encodeSkills(const Content& c);        // -28/7
// -28/8 parts. `shortOptionCount`: the option count as int16 instead of one byte.
std::vector<int8_t> encodeItemOptions(const Content& c, bool shortOptionCount = false);  // item part 0
std::vector<int8_t> encodeItemTemplates(const Content& c);                               // item part 1
std::vector<int8_t> encodeItemRange(const Content& c, int start, int end);               // item part 2
std::vector<int8_t> encodeHeads2Fr(const Content& c);                                    // item part 100
std::vector<std::vector<int8_t>> encodeItemParts(const Content& c);

}  // namespace rs::content
