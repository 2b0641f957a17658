// The content's tables as the values of the wire layouts; the layouts themselves are the
// wire layer's.
#include <algorithm>

#include "content/Content.h"
#include "content/IconSheets.h"

namespace rs::content {

namespace {

// The item's id is left out of the value, so a template is known by its place in the list or, in a
// range, by its distance from the start.
smsg::ItemTemplatePart::Template itemTemplate(const ItemKind& k) {
  return {k.type, k.gender, k.name, k.description, k.level, k.strRequire, k.icon, k.part, k.upToUp};
}

// Flattens the three effect arrays into id, dx, dy of effect 0, then of 1, then of 2, followed by
// the arrow and its offset. The initialiser is positional, so its order must follow the fields of
// SkillInfoPaint.
smsg::SkillInfoPaint frame(const SkillPaintFrame& f) {
  return {f.status,   f.eff[0], f.effDx[0], f.effDy[0], f.eff[1], f.effDx[1], f.effDy[1],
          f.eff[2],   f.effDx[2], f.effDy[2], f.arrow,  f.adx,      f.ady};
}

std::vector<smsg::SkillInfoPaint> frames(const std::vector<SkillPaintFrame>& in) {
  std::vector<smsg::SkillInfoPaint> out;
  out.reserve(in.size());
  for (const auto& f : in) out.push_back(frame(f));
  return out;
}

// Gives each item part the same item version and its part number; the caller fills the one list
// that part uses.
smsg::ItemTemplatePart itemPart(const Content& c, int8_t part) {
  smsg::ItemTemplatePart p;
  p.version = c.versions.item;
  p.part = part;
  return p;
}

}  // namespace

smsg::DataVersions dataVersions(const Versions& v, std::span<const int64_t> powerPerLevel) {
  return {v.data, v.map, v.skill, v.item, {powerPerLevel.begin(), powerPerLevel.end()}};
}

// Each table is encoded to its own bytes first and then wrapped under the data version; zoom
// affects the icon record alone.
smsg::GameData gameData(const Content& c, int zoom) {
  // In record order: darts, arrows, effects, icons, body parts, skill paints.
  return {c.versions.data,
          {encodeDarts(c), encodeArrows(c), encodeEffects(c), encodeImages(c, zoom), encodeParts(c),
           encodeSkillPaints(c)}};
}

// Darts, like the arrows, effects and skill paints below, carry their id in the record, so a gap
// between ids needs no filler as it does for parts.
smsg::DartTable dartTable(const Content& c) {
  smsg::DartTable t;
  for (const DartKind& d : c.darts)
    t.darts.push_back({d.id, d.nUpdate, d.va, d.xdPercent, d.tail, d.tailBorder, d.xd1, d.xd2, d.head, d.headBorder});
  return t;
}

smsg::ArrowTable arrowTable(const Content& c) {
  smsg::ArrowTable t;
  for (const ArrowKind& a : c.arrows) t.arrows.push_back({a.id, a.pictures});
  return t;
}

smsg::EffectTable effectTable(const Content& c) {
  smsg::EffectTable t;
  for (const EffectKind& e : c.effects) {
    smsg::EffectCharPaint p{e.id, {}};
    for (const PlacedPicture& f : e.frames) p.arrEfInfo.push_back({f.id, f.dx, f.dy});
    t.effects.push_back(std::move(p));
  }
  return t;
}

// Counts through the ids while a second cursor, next, walks the rows. With rows for ids 0 and 2, n
// is 3: id 0 takes the first row, id 1 gets filler and id 2 takes the second row. This relies on
// ids that ascend without repeats: after a repeated id the cursor would stay on that row, and all
// later parts would go out as filler.
smsg::PartTable partTable(const Content& c) {
  // The client numbers parts by position: ids without a row are sent as picture-less heads.
  const int n = c.parts.empty() ? 0 : c.parts.back().id + 1;
  smsg::PartTable t;
  t.parts.reserve(static_cast<size_t>(n));
  size_t next = 0;
  for (int id = 0; id < n; ++id) {
    smsg::Part p;
    if (next < c.parts.size() && c.parts[next].id == id) {
      const BodyPart& b = c.parts[next++];
      p.type = b.type;
      for (const PlacedPicture& pic : b.pictures) p.pi.push_back({pic.id, pic.dx, pic.dy});
    } else {
      // The filler has as many entries as a part of type 0, the head, so its picture list is as
      // long as that type calls for.
      p.pi.assign(static_cast<size_t>(partPictureCount(0)), {kNoPicture, 0, 0});
    }
    t.parts.push_back(std::move(p));
  }
  return t;
}

smsg::SkillPaintTable skillPaintTable(const Content& c) {
  smsg::SkillPaintTable t;
  for (const SkillPaintKind& p : c.skillPaints) t.paints.push_back({p.id, p.hit, p.numEff, frames(p.stand), frames(p.fly)});
  return t;
}

// Map names, NPCs and mobs go out without ids, so the order of the content tables must be kept:
// moving a row would renumber everything after it.
smsg::MapTemplateSet mapTemplateSet(const Content& c) {
  smsg::MapTemplateSet t;
  t.version = c.versions.map;
  t.mapNames = c.maps;
  for (const NpcKind& n : c.npcs) t.npcs.push_back({n.name, n.head, n.body, n.leg, n.menu});
  for (const MobKind& m : c.mobs) t.mobs.push_back({m.type, m.name, m.hp, m.rangeMove, m.speed, m.dartType});
  return t;
}

// Works from the outside in but appends from the inside out: a skill is moved into its class once
// its levels are in, and a class into the set once its skills are in. Appending earlier would send
// empty lists. A class is sent without its id, while a skill and its levels keep theirs.
smsg::SkillTemplateSet skillTemplateSet(const Content& c) {
  smsg::SkillTemplateSet t;
  t.version = c.versions.skill;
  t.options = c.skillOptions;
  for (const CharClass& k : c.classes) {
    smsg::SkillTemplateSet::Class out{k.name, {}};
    for (const SkillKind& s : k.skills) {
      smsg::SkillTemplateSet::Skill sk{s.id,   s.name,    s.maxPoint,    s.manaUseType, s.type,
                                       s.icon, s.damInfo, s.description, {}};
      for (const SkillLevel& l : s.levels)
        sk.levels.push_back({l.skillId, l.point, l.powRequire, l.manaUse, l.coolDown, l.dx, l.dy, l.maxFight,
                             l.damage, l.price, l.moreInfo});
      out.skills.push_back(std::move(sk));
    }
    t.classes.push_back(std::move(out));
  }
  return t;
}

smsg::ItemTemplatePart itemOptionsPart(const Content& c) {
  smsg::ItemTemplatePart p = itemPart(c, smsg::ItemTemplatePart::kOptions);
  for (const ItemOption& o : c.itemOptions) p.options.push_back({o.name, o.type});
  return p;
}

smsg::ItemTemplatePart itemTemplatesPart(const Content& c) {
  smsg::ItemTemplatePart p = itemPart(c, smsg::ItemTemplatePart::kAll);
  for (const ItemKind& k : c.items) p.templates.push_back(itemTemplate(k));
  return p;
}

smsg::ItemTemplatePart itemRangePart(const Content& c, int start, int end) {
  const int n = static_cast<int>(c.items.size());
  start = std::clamp(start, 0, n);
  // Uses the start already clamped above, which is at most n, so the lower bound of this clamp
  // cannot exceed its upper one.
  end = std::clamp(end, start, n);
  smsg::ItemTemplatePart p = itemPart(c, smsg::ItemTemplatePart::kRange);
  // The clamped start is sent, not the requested one, so it agrees with the first template that
  // follows.
  p.start = static_cast<int16_t>(start);
  for (int id = start; id < end; ++id) p.templates.push_back(itemTemplate(c.items[static_cast<size_t>(id)]));
  return p;
}

smsg::ItemTemplatePart heads2FrPart(const Content& c) {
  smsg::ItemTemplatePart p = itemPart(c, smsg::ItemTemplatePart::kHeads2Fr);
  p.heads2Fr = c.heads2Fr;
  return p;
}

std::vector<smsg::ItemTemplatePart> itemParts(const Content& c) {
  const int n = static_cast<int>(c.items.size());
  // The range n..n passes both clamps unchanged: with 10 items it has start 10 and no templates.
  return {itemOptionsPart(c), itemTemplatesPart(c), heads2FrPart(c), itemRangePart(c, n, n)};
}

// ---- the bytes ----

std::vector<int8_t> encodeVersions(const Versions& v, std::span<const int64_t> powerPerLevel) {
  return dataVersions(v, powerPerLevel).encode();
}
std::vector<int8_t> encodeGameData(const Content& c, int zoom) { return gameData(c, zoom).encode(); }
std::vector<int8_t> encodeDarts(const Content& c) { return dartTable(c).encode(); }
std::vector<int8_t> encodeArrows(const Content& c) { return arrowTable(c).encode(); }
std::vector<int8_t> encodeEffects(const Content& c) { return effectTable(c).encode(); }
// The icon regions follow from the zoom alone, so the content argument is left unnamed.
std::vector<int8_t> encodeImages(const Content&, int zoom) { return imageTable(zoom).encode(); }

smsg::ImageTable imageTable(int zoom) {
  smsg::ImageTable t;
  const auto all = icons::placeAll(zoom);
  t.regions.reserve(all.size());
  // Every entry of placeAll yields one region in the same order; dropping the empty ones would
  // shift the number of each icon after them.
  for (const auto& r : all) {
    // Numbers off the sheets get a sheet index out of range: the client draws the single picture.
    t.regions.push_back(r ? smsg::IconRegion{static_cast<uint8_t>(r->sheet), static_cast<int16_t>(r->x),
                                             static_cast<int16_t>(r->y), static_cast<int16_t>(r->w),
                                             static_cast<int16_t>(r->h)}
                          : smsg::IconRegion{icons::kNoSheet, 0, 0, 0, 0});
  }
  return t;
}
std::vector<int8_t> encodeParts(const Content& c) { return partTable(c).encode(); }
std::vector<int8_t> encodeSkillPaints(const Content& c) { return skillPaintTable(c).encode(); }
std::vector<int8_t> encodeMapTemplates(const Content& c) { return mapTemplateSet(c).encode(); }
std::vector<int8_t> encodeSkills(const Content& c) { return skillTemplateSet(c).encode(); }
std::vector<int8_t> encodeItemOptions(const Content& c, bool shortOptionCount) {
  // The flag changes the encoding alone; the options themselves are built the same way for both
  // widths.
  return itemOptionsPart(c).encode({shortOptionCount, false});
}
std::vector<int8_t> encodeItemTemplates(const Content& c) { return itemTemplatesPart(c).encode(); }
std::vector<int8_t> encodeItemRange(const Content& c, int start, int end) {
  return itemRangePart(c, start, end).encode();
}
std::vector<int8_t> encodeHeads2Fr(const Content& c) { return heads2FrPart(c).encode(); }
// Keeps each part as a separate byte block in the order of itemParts, so the empty range that ends
// the download stays last.
std::vector<std::vector<int8_t>> encodeItemParts(const Content& c) {
  std::vector<std::vector<int8_t>> out;
  for (const auto& p : itemParts(c)) out.push_back(p.encode());
  return out;
}

}  // namespace rs::content
