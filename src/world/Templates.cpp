#include "world/Templates.h"

#include <algorithm>
#include <utility>

#include "store/Rms.h"
#include "wire/myReader.h"
#include "platform/Log.h"

namespace rs {

namespace {

// Runs a wire decoder over the bytes; any failure becomes the error of the result.
template <class T, class F>
Decoded<T> guarded(std::span<const int8_t> bytes, F&& body) {
  try {
    myReader r(bytes);
    return {body(r), {}};
  } catch (const std::exception& e) {
    return {std::nullopt, e.what()};
  }
}

ItemTemplate itemTemplateOf(const smsg::ItemTemplatePart::Template& w, int id) {
  ItemTemplate t;
  t.id = static_cast<int16_t>(id);
  t.type = w.type;
  t.gender = w.gender;
  t.name = w.name;
  t.description = w.description;
  t.level = w.level;
  t.strRequire = w.strRequire;
  t.iconID = w.iconID;
  t.part = w.part;
  t.isUpToUp = w.isUpToUp;
  return t;
}

// Queues records to be written in order; false (logged) when the store refuses them. A
// version record goes in the same batch as its table, after it, so it never lands alone.
bool queueRecords(std::vector<Rms::Write> writes, Rms::Ticket* ticket = nullptr,
                  std::vector<Rms::Ticket> after = {}) {
  try {
    Rms::Ticket t = Rms::gI().saveBatch(std::move(writes), std::move(after));
    if (ticket) *ticket = std::move(t);
    return true;
  } catch (const std::exception& e) {
    plat::logError("records not written: ", e.what());
    return false;
  }
}

Rms::Write versionRecord(const std::string& name, int8_t version) { return {name, {version}}; }

std::vector<int8_t> copyOf(std::span<const int8_t> s) { return {s.begin(), s.end()}; }

}  // namespace

int skillDescriptionWidth(int canvasW, int canvasH) { return (canvasW == 128 || canvasH <= 208) ? 100 : 130; }

// ------------------------------------------------------------------ decoders

Decoded<GameData> decodeGameData(std::span<const int8_t> payload, bool isSaveRMS) {
  return guarded<GameData>(payload, [&](myReader& r) { return smsg::GameData::decode(r, isSaveRMS); });
}

Decoded<SkillTables> decodeSkills(std::span<const int8_t> payload, const LineSplitter& split) {
  return guarded<SkillTables>(payload, [&](myReader& r) {
    const smsg::SkillTemplateSet w = smsg::SkillTemplateSet::decode(r);
    SkillTables t;
    t.version = w.version;
    for (size_t i = 0; i < w.options.size(); ++i) t.sOptionTemplates.push_back({static_cast<int>(i), w.options[i]});
    for (size_t c = 0; c < w.classes.size(); ++c) {
      const int classId = static_cast<int>(c);
      NClass nc;
      nc.classId = classId;
      nc.name = w.classes[c].name;
      for (const auto& ws : w.classes[c].skills) {
        SkillTemplate st;
        st.classId = classId;
        st.id = ws.id;
        st.name = ws.name;
        st.maxPoint = ws.maxPoint;
        st.manaUseType = ws.manaUseType;
        st.type = ws.type;
        st.iconId = ws.iconId;
        st.damInfo = ws.damInfo;
        st.descriptionText = ws.description;
        st.description = split ? split(st.descriptionText) : std::vector<std::string>{st.descriptionText};
        for (const auto& l : ws.levels) {
          Skill s;
          s.classId = classId;
          s.templateId = st.id;
          s.skillId = l.skillId;
          s.point = l.point;
          s.powRequire = l.powRequire;
          s.manaUse = l.manaUse;
          s.coolDown = l.coolDown;
          s.dx = l.dx;
          s.dy = l.dy;
          s.maxFight = l.maxFight;
          s.damage = l.damage;
          s.price = l.price;
          s.moreInfo = l.moreInfo;
          t.skills[s.skillId] = s;
          st.skills.push_back(std::move(s));
        }
        nc.skillTemplates.push_back(std::move(st));
      }
      t.nClasss.push_back(std::move(nc));
    }
    return t;
  });
}

Decoded<MapTemplates> decodeMapTemplates(std::span<const int8_t> payload) {
  return guarded<MapTemplates>(payload, [&](myReader& r) {
    smsg::MapTemplateSet w = smsg::MapTemplateSet::decode(r);
    MapTemplates t;
    t.version = w.version;
    t.mapNames = std::move(w.mapNames);
    for (size_t i = 0; i < w.npcs.size(); ++i) {
      auto& n = w.npcs[i];
      t.npcTemplates.push_back({static_cast<int>(i), std::move(n.name), n.headId, n.bodyId, n.legId, std::move(n.menu)});
    }
    for (size_t i = 0; i < w.mobs.size(); ++i) {
      auto& m = w.mobs[i];
      t.mobTemplates.push_back({static_cast<int>(i), m.type, std::move(m.name), static_cast<double>(m.hp), m.rangeMove,
                                m.speed, m.dartType});
    }
    return t;
  });
}

Decoded<ItemPart> decodeItemPart(std::span<const int8_t> payload, const ItemReadOptions& opt) {
  return guarded<ItemPart>(payload, [&](myReader& r) {
    const smsg::ItemTemplatePart w = smsg::ItemTemplatePart::decode(r, opt);
    ItemPart p;
    p.version = w.version;
    p.part = w.part;
    for (size_t i = 0; i < w.options.size(); ++i) {
      ItemOptionTemplate o;
      o.id = static_cast<int>(i);
      o.name = w.options[i].name;
      o.type = w.options[i].type;
      p.options.push_back(std::move(o));
    }
    // Part 1 numbers the templates from 0, part 2 from its start.
    const int first = w.part == smsg::ItemTemplatePart::kRange ? w.start : 0;
    for (size_t i = 0; i < w.templates.size(); ++i)
      p.templates.push_back(itemTemplateOf(w.templates[i], first + static_cast<int>(i)));
    p.heads2Fr = w.heads2Fr;
    return p;
  });
}

std::optional<Item> itemOf(const std::optional<smsg::ItemRecord>& record, std::span<const ItemOptionTemplate> options,
                           const ItemTemplates& templates) {
  if (!record) return std::nullopt;
  Item it;
  it.templateId = record->templateId;
  if (const ItemTemplate* t = templates.get(record->templateId)) it.template_ = *t;
  it.quantity = record->quantity;
  it.info = record->info;
  it.content = record->content;
  it.itemOption.resize(record->options.size());
  for (size_t i = 0; i < record->options.size(); ++i) {
    const auto& [id, param] = record->options[i];
    if (id != -1) it.itemOption[i] = ItemOption(id, param, options);
  }
  return it;
}

Decoded<std::optional<Item>> decodeItemRecord(myReader& r, const ItemReadOptions& opt,
                                              std::span<const ItemOptionTemplate> options,
                                              const ItemTemplates& templates, bool signedOptionCount) {
  try {
    const auto record =
        smsg::readItemRecord(r, opt, signedOptionCount ? smsg::OptionCount::Signed : smsg::OptionCount::Unsigned);
    return {itemOf(record, options, templates), {}};
  } catch (const std::exception& e) {
    return {std::nullopt, e.what()};
  }
}

std::vector<std::optional<Item>> itemsOf(const smsg::ItemSlots& slots) {
  const Templates::Statics& t = Templates::S();
  std::vector<std::optional<Item>> out;
  out.reserve(slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    out.push_back(itemOf(slots[i], t.iOptionTemplates, t.itemTemplates));
    if (out.back()) out.back()->indexUI = static_cast<int>(i);
  }
  return out;
}

SkillPaints decodeSkillPaints(std::span<const int8_t> record, std::size_t tableSize) {
  SkillPaints out;
  out.sks.resize(tableSize);
  std::vector<smsg::SkillPaintRecord> read;
  try {
    myReader r(record);
    smsg::SkillPaintTable::decodeInto(r, read);
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  // The entries before a failure stay, up to the first id outside the table. The id 1111
  // stands for the last of the n the record announces.
  const int n = record.size() >= 2 ? myReader(record).readShort() : 0;
  for (auto& w : read) {
    SkillPaint sp;
    sp.id = w.id == 1111 ? n - 1 : w.id;
    sp.effectHappenOnMob = w.effectHappenOnMob <= 0 ? 80 : w.effectHappenOnMob;
    sp.numEff = w.numEff;
    sp.skillStand = std::move(w.skillStand);
    sp.skillfly = std::move(w.skillfly);
    if (sp.id < 0 || static_cast<std::size_t>(sp.id) >= tableSize) {
      out.error = "skill paint id " + std::to_string(sp.id) + " outside the table";
      break;
    }
    const int id = sp.id;
    out.sks[static_cast<size_t>(id)] = std::move(sp);
  }
  return out;
}

Decoded<std::vector<DartInfo>> decodeDarts(std::span<const int8_t> record) {
  return guarded<std::vector<DartInfo>>(record, [](myReader& r) { return smsg::DartTable::decode(r).darts; });
}

Decoded<std::vector<Arrowpaint>> decodeArrows(std::span<const int8_t> record) {
  return guarded<std::vector<Arrowpaint>>(record, [](myReader& r) { return smsg::ArrowTable::decode(r).arrows; });
}

Decoded<std::vector<EffectCharPaint>> decodeEffects(std::span<const int8_t> record) {
  return guarded<std::vector<EffectCharPaint>>(record,
                                               [](myReader& r) { return smsg::EffectTable::decode(r).effects; });
}

Decoded<std::vector<Part>> decodeParts(std::span<const int8_t> record) {
  return guarded<std::vector<Part>>(record, [](myReader& r) { return smsg::PartTable::decode(r).parts; });
}

// ------------------------------------------------------------------ tables and records

void Templates::loadVersions() {
  auto& s = S();
  s.vcData = static_cast<int8_t>(Rms::loadRMSInt("TVdataVersion"));
  s.vcMap = static_cast<int8_t>(Rms::loadRMSInt("TVmapVersion"));
  s.vcSkill = static_cast<int8_t>(Rms::loadRMSInt("TVskillVersion"));
  s.vcItem = static_cast<int8_t>(Rms::loadRMSInt("TVitemVersion"));
}

bool Templates::allCurrent() {
  const auto& s = S();
  return s.vcData == s.vsData && s.vcMap == s.vsMap && s.vcSkill == s.vsSkill && s.vcItem == s.vsItem;
}

Templates::Applied Templates::applyGameData(std::span<const int8_t> payload, bool isSaveRMS) {
  auto d = decodeGameData(payload, isSaveRMS);
  Applied a;
  if (!d.ok()) {
    a.error = d.error;
    plat::logWarn("game data not decoded: ", d.error);
    return a;
  }
  S().vcData = d.value->version;
  a.applied = true;
  std::vector<Rms::Write> writes;
  for (size_t i = 0; i < d.value->records.size(); ++i) writes.push_back({kDataBlobRecords[i], d.value->records[i]});
  if (isSaveRMS) writes.push_back(Rms::Write::removal("TVdata"));
  writes.push_back(versionRecord("TVdataVersion", d.value->version));
  a.stored = a.versionStored = queueRecords(std::move(writes));
  return a;
}

Templates::Applied Templates::applySkills(std::span<const int8_t> payload, const LineSplitter& split) {
  auto d = decodeSkills(payload, split);
  Applied a;
  if (!d.ok()) {
    a.error = d.error;
    plat::logWarn("skill templates not decoded: ", d.error);
    return a;
  }
  const int8_t version = d.value->version;
  S().skills = std::move(*d.value);
  S().vcSkill = version;
  a.applied = true;
  a.stored = a.versionStored =
      queueRecords({{"TVskill", copyOf(payload)}, versionRecord("TVskillVersion", version)});
  return a;
}

Templates::Applied Templates::applyMapTemplates(std::span<const int8_t> payload) {
  auto d = decodeMapTemplates(payload);
  Applied a;
  if (!d.ok()) {
    a.error = d.error;
    plat::logWarn("map templates not decoded: ", d.error);
    return a;
  }
  const int8_t version = d.value->version;
  S().maps = std::move(*d.value);
  S().vcMap = version;
  a.applied = true;
  a.stored = a.versionStored = queueRecords({{"TVmap", copyOf(payload)}, versionRecord("TVmapVersion", version)});
  return a;
}

namespace {
// Puts a decoded item part into the tables (no storage).
void putItemPart(Templates::Statics& s, ItemPart&& p) {
  switch (p.part) {
    case 0:
      s.iOptionTemplates = std::move(p.options);
      break;
    case 1: {
      ItemTemplates fresh;
      for (const auto& t : p.templates) fresh.add(t);
      s.itemTemplates = std::move(fresh);
      break;
    }
    case 2:
      for (const auto& t : p.templates) s.itemTemplates.add(t);
      break;
    case 100:
      s.arrHead2Fr = std::move(p.heads2Fr);
      break;
    default:
      break;
  }
}
}  // namespace

Templates::Applied Templates::applyItemPart(std::span<const int8_t> payload) {
  auto& s = S();
  Applied a;
  if (payload.size() >= 2 && !isKnownItemPart(payload[1])) {
    // A part this client has no layout for is skipped; it does not spoil the download.
    a.error = "unknown item part " + std::to_string(payload[1]);
    plat::logWarn("item data: ", a.error, " skipped");
    return a;
  }
  auto d = decodeItemPart(payload, s.readOptions);
  if (!d.ok()) {
    a.error = d.error;
    s.itemPartFailed = true;
    plat::logWarn("item templates not decoded: ", d.error);
    return a;
  }
  const int part = d.value->part;
  const int8_t version = d.value->version;
  putItemPart(s, std::move(*d.value));
  a.applied = true;
  const std::string record = "TVitem" + std::to_string(part);
  if (part != 2) {
    Rms::Ticket t;
    a.stored = queueRecords({{record, copyOf(payload)}}, &t);
    if (a.stored) s.itemWrites.push_back(std::move(t));
    else s.itemRecordFailed = true;
    return a;
  }
  // The version covers every part of this download: a part that failed to decode or to be
  // written keeps the old one.
  if (!s.itemPartFailed) s.vcItem = version;
  if (!s.itemPartFailed && !s.itemRecordFailed) {
    a.stored = a.versionStored = queueRecords({{record, copyOf(payload)}, versionRecord("TVitemVersion", version)},
                                              nullptr, s.itemWrites);
  } else {
    a.stored = queueRecords({{record, copyOf(payload)}});
  }
  s.itemPartFailed = s.itemRecordFailed = false;
  s.itemWrites.clear();
  return a;
}

bool Templates::loadStoredSkills(const LineSplitter& split) {
  const auto rec = Rms::loadRMS("TVskill");
  if (!rec) return false;
  auto d = decodeSkills(*rec, split);
  if (!d.ok()) {
    plat::logWarn("stored skill templates not decoded: ", d.error);
    return false;
  }
  S().skills = std::move(*d.value);
  return true;
}

bool Templates::loadStoredMapTemplates() {
  const auto rec = Rms::loadRMS("TVmap");
  if (!rec) return false;
  auto d = decodeMapTemplates(*rec);
  if (!d.ok()) {
    plat::logWarn("stored map templates not decoded: ", d.error);
    return false;
  }
  S().maps = std::move(*d.value);
  return true;
}

bool Templates::loadStoredItems() {
  auto& s = S();
  // Decode every record before touching the tables, so a broken one changes nothing.
  std::vector<ItemPart> parts;
  for (int part : {0, 1, 2, 100}) {
    const auto rec = Rms::loadRMS("TVitem" + std::to_string(part));
    if (!rec) {
      if (part == 100) continue;  // the two-frame heads keep their default
      return false;
    }
    auto d = decodeItemPart(*rec, s.readOptions);
    if (!d.ok() || d.value->part != part) {
      plat::logWarn("stored item part ", part, " not decoded: ", d.error);
      return false;
    }
    parts.push_back(std::move(*d.value));
  }
  for (auto& p : parts) putItemPart(s, std::move(p));
  return true;
}

void Templates::readAnimationTables() {
  auto& s = S();
  if (const auto rec = Rms::loadRMS("TV_dart")) {
    auto d = decodeDarts(*rec);
    if (d.ok()) s.darts = std::move(*d.value);
    else plat::logWarn("Loi ham ReadDart:", d.error);
  }
  if (const auto rec = Rms::loadRMS("TV_effect")) {
    auto d = decodeEffects(*rec);
    if (d.ok()) s.effects = std::move(*d.value);
    else plat::logWarn("Loi ham readEfect:", d.error);
  }
  if (const auto rec = Rms::loadRMS("TV_arrow")) {
    auto d = decodeArrows(*rec);
    if (d.ok()) s.arrows = std::move(*d.value);
    else plat::logWarn("Loi ham readArrow:", d.error);
  }
  if (const auto rec = Rms::loadRMS("TV_skill")) {
    auto d = decodeSkillPaints(*rec, s.skills.skills.size());
    s.sks = std::move(d.sks);  // entries before a bad one stay
    if (!d.error.empty()) plat::logWarn("Loi ham readSkill:", d.error);
  }
  if (const auto rec = Rms::loadRMS("TV_part")) {
    auto d = decodeParts(*rec);
    if (d.ok()) s.parts = std::move(*d.value);
    else plat::logWarn("LOI TAI readPart", d.error);
  }
}

}  // namespace rs
