// Decoding of the template tables the server hands out during the data check, and their
// stored records.
//
// The decoders are pure: they read a payload (or a stored record) into a fresh table and
// return it or an error; no count from the bytes is trusted before it is bounded by the
// bytes left. The apply* functions own the rule that keeps storage consistent: a table is
// decoded completely first; only then is it swapped in, its records written, and its
// version record written last. A payload that fails leaves memory and storage as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "store/Rms.h"
#include "wire/ItemMessages.h"
#include "wire/TemplateMessages.h"
#include "world/Item.h"
#include "world/ItemOptionTemplate.h"
#include "world/ItemTemplates.h"
#include "world/NClass.h"
#include "world/SkillTemplate.h"

namespace rs {

class myReader;

template <class T>
struct Decoded {
  std::optional<T> value;
  std::string error;  // set when value is empty
  bool ok() const { return value.has_value(); }
};

// Server-dependent wire switches for option ids and params.
using ItemReadOptions = smsg::ItemSwitches;

// Splits a skill description into display lines; no splitter keeps it as one line.
using LineSplitter = std::function<std::vector<std::string>(const std::string&)>;
// The line width skill descriptions are split at on a canvas of this size.
int skillDescriptionWidth(int canvasW, int canvasH);

// The payload layouts are the wire layer's (wire/TemplateMessages.h); these decode with them
// and build the client's tables: ids from positions, descriptions split, templates looked up.

// ---- game data (-87) ----
// Version, and with `isSaveRMS` the records in order "TV_dart", "TV_arrow", "TV_effect",
// "TV_image", "TV_part", "TV_skill".
using GameData = smsg::GameData;
inline constexpr const char* kDataBlobRecords[6] = {"TV_dart", "TV_arrow", "TV_effect",
                                                    "TV_image", "TV_part", "TV_skill"};
Decoded<GameData> decodeGameData(std::span<const int8_t> payload, bool isSaveRMS);

// ---- classes and skills (-28/7) ----
struct SkillTables {
  int8_t version = 0;
  std::vector<SkillOptionTemplate> sOptionTemplates;
  std::vector<NClass> nClasss;
  std::map<int, Skill> skills;  // every level, keyed by skillId
  bool operator==(const SkillTables&) const = default;
};
Decoded<SkillTables> decodeSkills(std::span<const int8_t> payload, const LineSplitter& split = {});

// ---- map names, NPC and monster templates (-28/6) ----
struct NpcTemplate {
  int npcTemplateId = 0;
  std::string name;
  int16_t headId = 0, bodyId = 0, legId = 0;
  std::vector<std::vector<std::string>> menu;
  bool operator==(const NpcTemplate&) const = default;
};
struct MobTemplate {
  int mobTemplateId = 0;
  int8_t type = 0;
  std::string name;
  double hp = 0;
  int8_t rangeMove = 0, speed = 0, dartType = 0;
  bool operator==(const MobTemplate&) const = default;
};
struct MapTemplates {
  int8_t version = 0;
  std::vector<std::string> mapNames;
  std::vector<NpcTemplate> npcTemplates;
  std::vector<MobTemplate> mobTemplates;
  bool operator==(const MapTemplates&) const = default;
};
Decoded<MapTemplates> decodeMapTemplates(std::span<const int8_t> payload);

// ---- item data (-28/8), one part per message ----
struct ItemPart {
  int8_t version = 0;
  int8_t part = 0;  // 0 options, 1 all templates, 2 a range, 100 two-frame heads
  std::vector<ItemOptionTemplate> options;       // part 0
  std::vector<ItemTemplate> templates;           // parts 1 and 2
  std::vector<std::vector<int16_t>> heads2Fr;    // part 100
};
// A part kind whose layout this client does not know is an error.
Decoded<ItemPart> decodeItemPart(std::span<const int8_t> payload, const ItemReadOptions& opt);
// Whether the part kind has a layout here (and a record "TVitem<part>").
constexpr bool isKnownItemPart(int part) { return smsg::ItemTemplatePart::isKnown(part); }

// ---- the player's item records ----
// One record as an item of `templates` with options of `options`; an empty value is an
// empty slot, an option id of -1 an empty option entry.
std::optional<Item> itemOf(const std::optional<smsg::ItemRecord>& record, std::span<const ItemOptionTemplate> options,
                           const ItemTemplates& templates);
// Decodes one record (wire/ItemMessages.h) and makes it an item. The option count is one
// unsigned byte, or a signed one (`signedOptionCount`) where a negative count means none.
Decoded<std::optional<Item>> decodeItemRecord(myReader& r, const ItemReadOptions& opt,
                                              std::span<const ItemOptionTemplate> options,
                                              const ItemTemplates& templates, bool signedOptionCount = false);
// Decoded slots as items of the current tables; slot i gets indexUI i.
std::vector<std::optional<Item>> itemsOf(const smsg::ItemSlots& slots);

// ---- animation tables from the stored records ----
using SkillInfoPaint = smsg::SkillInfoPaint;
struct SkillPaint {
  int id = 0;
  int effectHappenOnMob = 0;
  int numEff = 0;
  std::vector<SkillInfoPaint> skillStand, skillfly;
  bool operator==(const SkillPaint&) const = default;
};
// "TV_skill". The table has `tableSize` entries; an id outside it ends decoding with
// `error` set and keeps the entries decoded so far.
struct SkillPaints {
  std::vector<std::optional<SkillPaint>> sks;
  std::string error;
};
SkillPaints decodeSkillPaints(std::span<const int8_t> record, std::size_t tableSize);

using DartInfo = smsg::DartInfo;
Decoded<std::vector<DartInfo>> decodeDarts(std::span<const int8_t> record);  // "TV_dart"

using Arrowpaint = smsg::Arrowpaint;
Decoded<std::vector<Arrowpaint>> decodeArrows(std::span<const int8_t> record);  // "TV_arrow"

using EffectInfoPaint = smsg::EffectInfoPaint;
using EffectCharPaint = smsg::EffectCharPaint;
Decoded<std::vector<EffectCharPaint>> decodeEffects(std::span<const int8_t> record);  // "TV_effect"

using PartImage = smsg::PartImage;
using Part = smsg::Part;  // type 0 head (3 pictures), 1 body (17), 2 leg (14), 3 bag (2)
Decoded<std::vector<Part>> decodeParts(std::span<const int8_t> record);  // "TV_part", by part id

// ---- the per-instance tables, versions and their records ----
class Templates {
 public:
  struct Statics {
    // Versions the client holds (also in the records "TV...Version") and those the
    // server announced. The play screen is to own these once it exists.
    int8_t vcData = -1, vcMap = -1, vcSkill = -1, vcItem = -1;
    int8_t vsData = 0, vsMap = 0, vsSkill = 0, vsItem = 0;

    ItemReadOptions readOptions;
    ItemTemplates itemTemplates;
    std::vector<ItemOptionTemplate> iOptionTemplates;
    std::vector<std::vector<int16_t>> arrHead2Fr = {{542, 543}};
    SkillTables skills;  // sOptionTemplates, nClasss, Skills.skills
    MapTemplates maps;
    std::vector<std::optional<SkillPaint>> sks;
    std::vector<DartInfo> darts;
    std::vector<Arrowpaint> arrows;
    std::vector<EffectCharPaint> effects;
    std::vector<Part> parts;
    // An item part of the current download failed: part 2 must not store the version.
    bool itemPartFailed = false;
    bool itemRecordFailed = false;  // a part's record could not be written
    std::vector<Rms::Ticket> itemWrites;  // this download's queued parts; the version follows them
  };
  static Statics& S() { return per<Statics>(); }

  // Outcome of handling one payload: `applied` when the table is in memory (and the
  // in-memory version updated), `stored` when its records and version were queued for writing too.
  struct Applied {
    bool applied = false;
    bool stored = false;
    bool versionStored = false;  // items: only part 2 stores the version
    std::string error;
  };

  // Reads the client versions from the version records (-1 when missing).
  static void loadVersions();
  static bool allCurrent();

  // Payloads from the server (frame thread, instance current).
  static Applied applyGameData(std::span<const int8_t> payload, bool isSaveRMS = true);
  static Applied applySkills(std::span<const int8_t> payload, const LineSplitter& split = {});
  static Applied applyMapTemplates(std::span<const int8_t> payload);
  static Applied applyItemPart(std::span<const int8_t> payload);

  // Loads a part whose version is current from its records. False when a record is
  // missing or does not decode: the caller should then request the part.
  static bool loadStoredSkills(const LineSplitter& split = {});
  static bool loadStoredMapTemplates();
  static bool loadStoredItems();

  // Decodes the animation records (darts, effects, arrows, skill paints, parts); a record
  // that is missing or broken is logged and leaves its table as it was.
  static void readAnimationTables();
};

}  // namespace rs
