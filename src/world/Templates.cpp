#include "world/Templates.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "content/PartPictures.h"
#include "store/Rms.h"
#include "wire/myReader.h"
#include "platform/Log.h"

namespace rs {

namespace {

class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A count from the bytes, refused when negative or when `minBytes` per element cannot fit
// into what is left: nothing is allocated for data that is not there.
int bounded(const myReader& r, int n, int minBytes) {
  if (n < 0) throw DecodeError("negative count " + std::to_string(n));
  if (static_cast<int64_t>(n) * minBytes > r.available()) throw DecodeError("count " + std::to_string(n) + " beyond data");
  return n;
}

template <class T, class F>
Decoded<T> guarded(F&& body) {
  try {
    return {body(), {}};
  } catch (const std::exception& e) {
    return {std::nullopt, e.what()};
  }
}

myReader readerOf(std::span<const int8_t> bytes) { return myReader(bytes); }

ItemTemplate readItemTemplateFields(myReader& r, int id) {
  ItemTemplate t;
  t.id = static_cast<int16_t>(id);
  t.type = r.readSByte();
  t.gender = r.readSByte();
  t.name = r.readUTF();
  t.description = r.readUTF();
  t.level = r.readSByte();
  t.strRequire = r.readInt();
  t.iconID = r.readShort();
  t.part = r.readShort();
  t.isUpToUp = r.readBool();
  return t;
}
constexpr int kItemTemplateMinBytes = 1 + 1 + 2 + 2 + 1 + 4 + 2 + 2 + 1;

std::vector<int16_t> readShorts(myReader& r) {
  const int n = bounded(r, r.readShort(), 2);
  std::vector<int16_t> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) out.push_back(r.readShort());
  return out;
}

std::vector<std::vector<int16_t>> readShortRows(myReader& r) {
  const int n = bounded(r, r.readShort(), 2);
  std::vector<std::vector<int16_t>> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) out.push_back(readShorts(r));
  return out;
}

SkillInfoPaint readSkillInfoPaint(myReader& r) {
  SkillInfoPaint p;
  p.status = r.readSByte();
  p.effS0Id = r.readShort(); p.e0dx = r.readShort(); p.e0dy = r.readShort();
  p.effS1Id = r.readShort(); p.e1dx = r.readShort(); p.e1dy = r.readShort();
  p.effS2Id = r.readShort(); p.e2dx = r.readShort(); p.e2dy = r.readShort();
  p.arrowId = r.readShort(); p.adx = r.readShort(); p.ady = r.readShort();
  return p;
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

bool isKnownItemPart(int part) { return part == 0 || part == 1 || part == 2 || part == 100; }

// ------------------------------------------------------------------ decoders

Decoded<GameData> decodeGameData(std::span<const int8_t> payload, bool isSaveRMS) {
  return guarded<GameData>([&] {
    myReader r = readerOf(payload);
    GameData d;
    d.version = r.readSByte();
    d.hasBlobs = isSaveRMS;
    if (isSaveRMS) {
      for (int i = 0; i < 6; ++i) {
        const int len = bounded(r, r.readInt(), 1);
        std::vector<int8_t> blob(static_cast<size_t>(len));
        r.read(blob);
        d.blobs.push_back(std::move(blob));
      }
    }
    return d;
  });
}

Decoded<SkillTables> decodeSkills(std::span<const int8_t> payload, const LineSplitter& split) {
  return guarded<SkillTables>([&] {
    myReader r = readerOf(payload);
    SkillTables t;
    t.version = r.readSByte();
    const int nOpt = bounded(r, r.readSByte(), 2);
    for (int i = 0; i < nOpt; ++i) t.sOptionTemplates.push_back({i, r.readUTF()});
    const int nClass = bounded(r, r.readSByte(), 3);
    for (int c = 0; c < nClass; ++c) {
      NClass nc;
      nc.classId = c;
      nc.name = r.readUTF();
      const int k = bounded(r, r.readSByte(), 13);
      for (int j = 0; j < k; ++j) {
        SkillTemplate st;
        st.classId = c;
        st.id = r.readSByte();
        st.name = r.readUTF();
        st.maxPoint = r.readSByte();
        st.manaUseType = r.readSByte();
        st.type = r.readSByte();
        st.iconId = r.readShort();
        st.damInfo = r.readUTF();
        st.descriptionText = r.readUTF();
        st.description = split ? split(st.descriptionText) : std::vector<std::string>{st.descriptionText};
        const int m = bounded(r, r.readSByte(), 28);
        for (int l = 0; l < m; ++l) {
          Skill s;
          s.classId = c;
          s.templateId = st.id;
          s.skillId = r.readShort();
          s.point = r.readSByte();
          s.powRequire = r.readLong();
          s.manaUse = r.readShort();
          s.coolDown = r.readInt();
          s.dx = r.readShort();
          s.dy = r.readShort();
          s.maxFight = r.readSByte();
          s.damage = r.readShort();
          s.price = r.readShort();
          s.moreInfo = r.readUTF();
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
  return guarded<MapTemplates>([&] {
    myReader r = readerOf(payload);
    MapTemplates t;
    t.version = r.readSByte();
    const int nMap = bounded(r, r.readUnsignedByte(), 2);
    for (int i = 0; i < nMap; ++i) t.mapNames.push_back(r.readUTF());
    const int nNpc = bounded(r, r.readSByte(), 9);
    for (int i = 0; i < nNpc; ++i) {
      NpcTemplate n;
      n.npcTemplateId = i;
      n.name = r.readUTF();
      n.headId = r.readShort();
      n.bodyId = r.readShort();
      n.legId = r.readShort();
      const int k = bounded(r, r.readSByte(), 1);
      for (int j = 0; j < k; ++j) {
        const int e = bounded(r, r.readSByte(), 2);
        std::vector<std::string> entries;
        for (int x = 0; x < e; ++x) entries.push_back(r.readUTF());
        n.menu.push_back(std::move(entries));
      }
      t.npcTemplates.push_back(std::move(n));
    }
    const int nMob = bounded(r, r.readSByte(), 14);
    for (int i = 0; i < nMob; ++i) {
      MobTemplate m;
      m.mobTemplateId = i;
      m.type = r.readSByte();
      m.name = r.readUTF();
      m.hp = r.readIntToLongDQT();
      m.rangeMove = r.readSByte();
      m.speed = r.readSByte();
      m.dartType = r.readSByte();
      t.mobTemplates.push_back(std::move(m));
    }
    return t;
  });
}

Decoded<ItemPart> decodeItemPart(std::span<const int8_t> payload, const ItemReadOptions& opt) {
  return guarded<ItemPart>([&] {
    myReader r = readerOf(payload);
    ItemPart p;
    p.version = r.readSByte();
    p.part = r.readSByte();
    switch (p.part) {
      case 0: {
        const int n = bounded(r, opt.isShortOptionTemp ? r.readShort() : r.readUnsignedByte(), 3);
        for (int i = 0; i < n; ++i) {
          ItemOptionTemplate o;
          o.id = i;
          o.name = r.readUTF();
          o.type = r.readSByte();
          p.options.push_back(std::move(o));
        }
        break;
      }
      case 1: {
        const int n = bounded(r, r.readShort(), kItemTemplateMinBytes);
        for (int id = 0; id < n; ++id) p.templates.push_back(readItemTemplateFields(r, id));
        break;
      }
      case 2: {
        const int start = r.readShort();
        const int end = r.readShort();
        if (start < 0) throw DecodeError("negative template id " + std::to_string(start));
        const int n = end > start ? bounded(r, end - start, kItemTemplateMinBytes) : 0;
        for (int i = 0; i < n; ++i) p.templates.push_back(readItemTemplateFields(r, start + i));
        break;
      }
      case 100: {
        const int n = bounded(r, r.readShort(), 1);
        for (int i = 0; i < n; ++i) {
          const int k = bounded(r, r.readSByte(), 2);
          std::vector<int16_t> group;
          for (int j = 0; j < k; ++j) group.push_back(r.readShort());
          p.heads2Fr.push_back(std::move(group));
        }
        break;
      }
      default:
        throw DecodeError("unknown item part " + std::to_string(p.part));
    }
    return p;
  });
}

Decoded<std::optional<Item>> decodeItemRecord(myReader& r, const ItemReadOptions& opt,
                                              std::span<const ItemOptionTemplate> options,
                                              const ItemTemplates& templates, bool signedOptionCount) {
  return guarded<std::optional<Item>>([&]() -> std::optional<Item> {
    const int16_t id = r.readShort();
    if (id == -1) return std::nullopt;
    Item it;
    it.templateId = id;
    if (const ItemTemplate* t = templates.get(id)) it.template_ = *t;
    it.quantity = r.readInt();
    it.info = r.readUTF();
    it.content = r.readUTF();
    const int count = signedOptionCount ? r.readSByte() : r.readUnsignedByte();
    const int n = bounded(r, std::max(count, 0), (opt.isShortOptionTemp ? 2 : 1) + (opt.isReadInt ? 2 : 4));
    it.itemOption.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const int optId = opt.isShortOptionTemp ? r.readShort() : r.readUnsignedByte();
      const int32_t param = opt.isReadInt ? r.readUnsignedShort() : r.readInt();
      if (optId != -1) it.itemOption[i] = ItemOption(optId, param, options);
    }
    return it;
  });
}

std::vector<std::optional<Item>> readItemSlots(myReader& r, int count, bool signedOptionCount) {
  const int n = std::max(count, 0);
  // The smallest record is an empty slot: two bytes.
  if (static_cast<int64_t>(n) * 2 > r.available())
    throw std::runtime_error(std::to_string(n) + " slots exceed the payload");
  const Templates::Statics& t = Templates::S();
  std::vector<std::optional<Item>> slots;
  slots.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    auto d = decodeItemRecord(r, t.readOptions, t.iOptionTemplates, t.itemTemplates, signedOptionCount);
    if (!d.ok()) throw std::runtime_error("slot " + std::to_string(i) + ": " + d.error);
    if (*d.value) (*d.value)->indexUI = i;
    slots.push_back(std::move(*d.value));
  }
  return slots;
}

SkillPaints decodeSkillPaints(std::span<const int8_t> record, std::size_t tableSize) {
  SkillPaints out;
  out.sks.resize(tableSize);
  try {
    myReader r = readerOf(record);
    const int n = bounded(r, r.readShort(), 7);
    for (int i = 0; i < n; ++i) {
      SkillPaint sp;
      const int raw = r.readShort();
      sp.id = raw == 1111 ? n - 1 : raw;
      sp.effectHappenOnMob = r.readShort();
      if (sp.effectHappenOnMob <= 0) sp.effectHappenOnMob = 80;
      sp.numEff = r.readSByte();
      const int k = bounded(r, r.readSByte(), 25);
      for (int j = 0; j < k; ++j) sp.skillStand.push_back(readSkillInfoPaint(r));
      const int k2 = bounded(r, r.readSByte(), 25);
      for (int j = 0; j < k2; ++j) sp.skillfly.push_back(readSkillInfoPaint(r));
      if (sp.id < 0 || static_cast<std::size_t>(sp.id) >= tableSize)
        throw DecodeError("skill paint id " + std::to_string(sp.id) + " outside the table");
      out.sks[sp.id] = std::move(sp);
    }
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  return out;
}

Decoded<std::vector<DartInfo>> decodeDarts(std::span<const int8_t> record) {
  return guarded<std::vector<DartInfo>>([&] {
    myReader r = readerOf(record);
    const int n = bounded(r, r.readShort(), 20);
    std::vector<DartInfo> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
      DartInfo d;
      d.id = r.readShort();
      d.nUpdate = r.readShort();
      d.va = r.readShort();
      d.xdPercent = r.readShort();
      d.tail = readShorts(r);
      d.tailBorder = readShorts(r);
      d.xd1 = readShorts(r);
      d.xd2 = readShorts(r);
      d.head = readShortRows(r);
      d.headBorder = readShortRows(r);
      out.push_back(std::move(d));
    }
    return out;
  });
}

Decoded<std::vector<Arrowpaint>> decodeArrows(std::span<const int8_t> record) {
  return guarded<std::vector<Arrowpaint>>([&] {
    myReader r = readerOf(record);
    const int n = bounded(r, r.readShort(), 8);
    std::vector<Arrowpaint> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
      Arrowpaint a;
      a.id = r.readShort();
      for (auto& img : a.imgId) img = r.readShort();
      out.push_back(a);
    }
    return out;
  });
}

Decoded<std::vector<EffectCharPaint>> decodeEffects(std::span<const int8_t> record) {
  return guarded<std::vector<EffectCharPaint>>([&] {
    myReader r = readerOf(record);
    const int n = bounded(r, r.readShort(), 3);
    std::vector<EffectCharPaint> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
      EffectCharPaint e;
      e.idEf = r.readShort();
      const int k = bounded(r, r.readSByte(), 4);
      for (int j = 0; j < k; ++j) {
        EffectInfoPaint p;
        p.idImg = r.readShort();
        p.dx = r.readSByte();
        p.dy = r.readSByte();
        e.arrEfInfo.push_back(p);
      }
      out.push_back(std::move(e));
    }
    return out;
  });
}

Decoded<std::vector<Part>> decodeParts(std::span<const int8_t> record) {
  return guarded<std::vector<Part>>([&] {
    myReader r = readerOf(record);
    const int n = bounded(r, r.readShort(), 1 + 2 * 4);
    std::vector<Part> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
      Part p;
      p.type = r.readSByte();
      const int pics = content::partPictureCount(p.type);
      if (pics < 0) throw DecodeError("unknown part type " + std::to_string(p.type));
      bounded(r, pics, 4);
      for (int j = 0; j < pics; ++j) {
        PartImage im;
        im.id = r.readShort();
        im.dx = r.readSByte();
        im.dy = r.readSByte();
        p.pi.push_back(im);
      }
      out.push_back(std::move(p));
    }
    return out;
  });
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
  for (size_t i = 0; i < d.value->blobs.size(); ++i) writes.push_back({kDataBlobRecords[i], d.value->blobs[i]});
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
