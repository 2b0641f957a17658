/*
 * Runs the monsters as a state machine: each frame updateAll calls update, which picks the step
 * for the current status, and paintAll draws the result. The server's messages come in through
 * MobEvents, which finds a monster by its place in vMob and sets its values or status. The steps
 * share p1, p2, p3 and tick, whose meaning changes with the status, so whoever changes the status
 * has to set those the next step reads. Pictures are kept per template and shared by its monsters.
 */
#include "world/Mob.h"

#include <algorithm>
#include <cstdlib>

#include "base/mSystem.h"
#include "requests/Service.h"
#include "ui/CanvasState.h"
#include "ui/mGraphics.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/ItemMap.h"
#include "world/Templates.h"
#include "world/TileMap.h"

namespace rs {

namespace {

int gameTick() { return CanvasState::S().gameTick; }

// The index is a place in vMob, so taking out an entry would shift the meaning of later indices.
// Gives null past the end or for an empty entry, and the handlers then drop the message.
Mob* mobAt(uint8_t index) {
  auto& list = GameScr::S().vMob;
  return index < list.size() ? list[index].get() : nullptr;
}

}  // namespace

// ---- pictures ----

void MobPictures::paintFrame(mGraphics& g, int f, int x, int y, bool flip) const {
  // A frame number outside the sheet draws nothing, which also covers a sheet that has no frames.
  if (!img || f < 0 || static_cast<size_t>(f) >= sheet.frames.size()) return;
  for (const smsg::FrameSheet::Part& part : sheet.frames[static_cast<size_t>(f)]) {
    auto piece = std::find_if(sheet.pieces.begin(), sheet.pieces.end(),
                              [&](const smsg::FrameSheet::Piece& p) { return p.id == part.piece; });
    if (piece == sheet.pieces.end()) continue;
    // Mirrored parts hang from their right edge at x - dx. A part with dx 4 and width 10 covers x
    // + 4 to x + 14, and flipped x - 14 to x - 4.
    if (!flip)
      g.drawRegion(img, piece->x0, piece->y0, piece->w, piece->h, mGraphics::TRANS_NONE, x + part.dx, y + part.dy, 0);
    else
      g.drawRegion(img, piece->x0, piece->y0, piece->w, piece->h, mGraphics::TRANS_MIRROR, x - part.dx, y + part.dy,
                   mGraphics::TOP | mGraphics::RIGHT);
  }
}

// ---- the monster ----

Mob::Mob(int id, const smsg::MapMob& m) {
  mobId = id;
  isDisable = m.isDisable;
  isDontMove = m.isDontMove;
  isFire = m.isFire;
  isIce = m.isIce;
  isWind = m.isWind;
  templateId = m.templateId;
  sys = m.sys;
  hp = static_cast<double>(m.hp);
  level = m.level;
  maxHp = static_cast<double>(m.maxHp);
  // xFirst and yFirst stay at the spawn: walking measures its range from them, and revives puts
  // the monster back there.
  x = xFirst = xSd = m.x;
  y = yFirst = ySd = m.y;
  status = m.status;
  levelBoss = m.levelBoss;
  isBoss = m.isBoss;
  // If the pictures come later, MobEvents::graphics sets the size instead.
  if (const auto it = S().pictures.find(templateId); it != S().pictures.end()) {
    w = it->second.width;
    h = it->second.height;
  }
  // Moving kinds spread out about their spawn, so a row of them does not walk in step.
  if (type() != TYPE_DUNG) {
    // Id 0 starts 10 to the right and id 19 starts 9 to the left; xFirst is not moved, so the
    // range stays centred on the spawn. Every third id starts out facing left.
    x += 10 - id % 20;
    dir = id % 3 == 0 ? -1 : 1;
  }
}

const MobTemplate* Mob::getTemplate() const {
  const auto& list = Templates::S().maps.mobTemplates;
  if (templateId < 0 || static_cast<size_t>(templateId) >= list.size()) return nullptr;
  return &list[static_cast<size_t>(templateId)];
}

// Without a template the monster counts as the standing kind, and speed and rangeMove are 0, so it
// stays put.
int Mob::type() const {
  const MobTemplate* t = getTemplate();
  return t ? t->type : TYPE_DUNG;
}
int Mob::speed() const {
  const MobTemplate* t = getTemplate();
  return t ? t->speed : 0;
}
int Mob::rangeMove() const {
  const MobTemplate* t = getTemplate();
  return t ? t->rangeMove : 0;
}

// Shows one entry per call and leaves tick one past it. After the last entry tick equals the
// list's size until the next call wraps it, and updateMobAttack relies on that to see that its
// frames are through.
void Mob::checkFrameTick(const std::vector<int>& list) {
  if (list.empty()) return;
  if (tick >= static_cast<int>(list.size())) tick = 0;
  frame = list[static_cast<size_t>(tick)];
  ++tick;
}

// Sets up updateDeadFly: p1 is the vertical speed, upwards at first, p2 the sideways speed away
// from where it faces, and p3 the countdown that starts on touching the ground.
void Mob::startDie() {
  hp = 0;
  injureThenDie = true;
  status = MA_DEADFLY;
  p1 = -3;
  p2 = -dir;
  p3 = 0;
}

// A dead monster is left alone, as MA_INJURE would break off its death and could lead it back to
// walking.
void Mob::setInjure() {
  if (isDead()) return;
  status = MA_INJURE;
  p1 = 0;
  tick = 0;
}

// Another character is looked up by id on each call, not held by pointer, so one that has left the
// map cannot dangle here.
Char* Mob::focus() const {
  if (!hasFocus) return nullptr;
  if (focusMe) return &Char::myCharz();
  return GameScr::findCharInMap(focusCharId);
}

// A null target clears the focus but still plays the attack. tick has to restart at 0, or
// updateMobAttack would take a leftover count for frames already shown.
void Mob::setAttack(Char* c) {
  if (isDead()) return;
  hasFocus = c != nullptr;
  focusMe = c && c->isMe();
  focusCharId = c ? c->charID : 0;
  if (c) dir = c->cx > x ? 1 : -1;
  status = MA_ATTACK;
  p1 = 0;
  tick = 0;
}

void Mob::updateAll() {
  GameScr::Statics& s = GameScr::S();
  for (auto* list : {&s.vMob, &s.vMobMe}) {
    for (const auto& m : *list)
      if (m) m->update();
    // Removal waits until the loop is over, since erasing inside it would invalidate its
    // iterators.
    std::erase_if(*list, [](const auto& m) { return !m || m->isRemove; });
  }
}

void Mob::paintAll(mGraphics& g) {
  GameScr::Statics& s = GameScr::S();
  for (auto* list : {&s.vMob, &s.vMobMe})
    for (const auto& m : *list)
      if (m) m->paint(g);
}

// Asks once per template: a request already in asked, or an answer already in pictures, ends it
// here, so a map full of one kind sends one message.
void Mob::requestPictures(int templateId) {
  Statics& s = S();
  if (s.pictures.count(templateId) || std::find(s.asked.begin(), s.asked.end(), templateId) != s.asked.end()) return;
  s.asked.push_back(templateId);
  Service::gI().requestModTemplate(templateId);
}

void Mob::update() {
  // A timed freeze counts down; whoever thaws the monster first ends its clock too.
  if (!isFreez) freeze.stop();
  if (freeze.tick(mSystem::currentTimeMillis())) isFreez = false;
  xSd = x;
  // The shadow of the flying kinds stays at a fixed height below the spawn while the body bobs;
  // for the others it follows the feet.
  if (status != MA_DEADFLY) ySd = type() >= TYPE_BAY ? yFirst + 20 : y;
  switch (status) {
    case MA_DEADFLY: updateDeadFly(); break;
    case MA_STANDWAIT:
      if (!held() && !isIce && !isFreez) updateMobStandWait();
      break;
    case MA_ATTACK:
      if (!held()) updateMobAttack();
      break;
    case MA_STANDFLY:
      if (!held() && !isIce && !isFreez) updateStandFly();
      break;
    case MA_WALK:
      // Ice is not tested here because updateMobWalk does it after its death check, so an iced
      // monster can still go into its death flight.
      if (!held()) updateMobWalk();
      break;
    case MA_FALL: updateFall(); break;
    case MA_INJURE: updateInjure(); break;
    default: break;
  }
}

void Mob::updateDeadFly() {
  y += p1;
  // Sideways speed drops by one every second tick down to 1: a throw of 8 slows, while the 1 from
  // startDie stays as it is.
  if (gameTick() % 2 == 0 && std::abs(p2) >= 2) p2 += p2 > 0 ? -1 : 1;
  x += p2;
  checkFrameTick(hurt);
  if (TileMap::tileTypeAt(x, y, TileMap::T_TOP)) {
    // Bounces on the ground: falling at 7 it rebounds at -4, falling at 3 at -3. The first contact
    // sets p3 to 15, and later bounces do not restart it while it runs.
    p1 = p1 >= 5 ? -4 : -p1;
    if (p3 == 0) p3 = 15;
  } else {
    ++p1;
  }
  // The contact tick already counts, so finishDeath comes on the 15th tick from the first touch.
  if (p3 > 0 && --p3 == 0) finishDeath();
}

// A monster of vMob keeps its entry, so the indices of the others hold; in MA_INHELL it is neither
// moved nor painted until revives brings it back.
void Mob::finishDeath() {
  if (isMobMe) {
    status = MA_INHELL;
    isRemove = true;  // updateAll drops it after the frame's loop
    return;
  }
  x = y = 0;
  p1 = p2 = 0;
  status = MA_INHELL;
  timeStatus = 0;
  if (const MobTemplate* t = getTemplate()) hp = t->hp;
}

void Mob::updateMobStandWait() {
  checkFrameTick(stand);
  ++p1;
  // p1 goes on counting during a forced wait, so after 20 such ticks it is past the longest limit
  // of 19 and the monster may leave at once.
  if (forceWait > 0) {
    --forceWait;
    return;
  }
  const int t = type();
  // Ticks to stand before walking, spread by id: monster 14 waits 2 if it flies and 14 if it is of
  // a kind below TYPE_BAY. With -1 it does not leave by itself.
  const int limit = t == TYPE_BAY || t == TYPE_BAY_DAU ? mobId % 3 : t < TYPE_BAY ? 10 + mobId % 10 : -1;
  const Char* cFocus = focus();
  if (cFocus && gameTick() % (10 + p1 % 20) == 0) dir = cFocus->cx > x ? 1 : -1;
  const bool focusNear = cFocus && std::abs(cFocus->cx - x) <= 80;
  // A target within 80 pixels keeps it standing however long it has waited.
  if (limit >= 0 && p1 > limit && !focusNear) {
    status = MA_WALK;
    p1 = 0;
  }
}

void Mob::updateMobWalk() {
  // Death goes before the ice and hold checks below, which would otherwise keep the monster from
  // falling.
  if (injureThenDie) {
    status = MA_DEADFLY;
    p3 = 0;
    p1 = -5;
    p2 = 8 * injureByDir;
    return;
  }
  if (isIce) return;
  if (isDontMove || isWind) {
    checkFrameTick(stand);
    return;
  }
  const int t = type();
  const int tickNow = gameTick();
  const int range = rangeMove();
  if (t == TYPE_DUNG) {
    // Template 76 takes its frame from the game tick, so its monsters animate in step; the modulo
    // needs stand to have an entry.
    frame = templateId == 76 ? stand[static_cast<size_t>(tickNow) % stand.size()] : 0;
    return;
  }
  if (t == TYPE_DI || t == TYPE_NHAY || t == TYPE_LET) {
    const int sp = speed();
    int step = sp;
    // Speed 1 moves every second tick, speed 2 alternates 1 and 2 for an average of 1.5, and from
    // 3 on odd ids go one pixel faster.
    if (sp == 1) step = tickNow % 2 == 0 ? 1 : 0;
    else if (sp == 2) step = tickNow % 2 == 1 ? 1 : 2;
    else if (sp >= 3) step = sp + mobId % 2;
    x += dir * step;
    // Only the direction changes, x is not clamped, so it may overshoot the range by a step before
    // it comes back.
    if (x > xFirst + range) dir = -1;
    else if (x < xFirst - range) dir = 1;
    checkFrameTick(w > 30 ? move : moveFast);
    // The player close by: it turns to face it, backs off a little and waits.
    const Char& me = Char::myCharz();
    const int dx = me.cx - x;
    if (std::abs(dx) < 40 && std::abs(x - xFirst) <= range) {
      dir = dx > 0 ? 1 : -1;
      // With the player at 100 and the monster at 90, it faces right and steps back to 80.
      if (std::abs(dx) < 20) x -= dir * 10;
      status = MA_STANDWAIT;
      forceWait = 20;
    }
    return;
  }
  if (t == TYPE_BAY || t == TYPE_BAY_DAU) {
    const int step = speed() + mobId % 2;
    x += dir * step;
    // Height changes on 7 of 10 ticks, which makes the flight uneven.
    if (tickNow % 10 > 2) y += t == TYPE_BAY ? dirV * step : dirV * (step + (mobId + tickNow) % 2);
    if (x > xFirst + range || x < xFirst - range) {
      dir = x > xFirst + range ? -1 : 1;
      status = MA_STANDWAIT;
      p1 = 0;
      forceWait = 20 + tickNow % 20;
    }
    // Keeps the flight between about 20 to 29 above the spawn and 24 below it; the upper limit
    // shifts with the tick.
    if (y > yFirst + 24) dirV = -1;
    else if (y < yFirst - 20 - tickNow % 10) dirV = 1;
    if (t == TYPE_BAY) checkFrameTick(move);
    if (t == TYPE_BAY_DAU && TileMap::tileTypeAt(x, y, TileMap::T_TOP)) {
      // On touching a top tile it lands on ticks ending in 6 to 9 and otherwise turns upwards.
      // Landing snaps y to the tile's edge and clears p1, which updateStandFly counts from.
      if (tickNow % 10 > 5) {
        y = TileMap::tileYofPixel(y);
        p1 = 0;
        dirV = -1;
        status = MA_STANDFLY;
      } else {
        dirV = -1;
      }
    }
  }
}

void Mob::updateStandFly() {
  checkFrameTick(stand);
  // Rests for 41 to 50 ticks depending on the id, then lifts 2 pixels off the tile before flying
  // on, with dirV already set upwards by the landing.
  if (++p1 > 40 + mobId % 10) {
    y -= 2;
    status = MA_WALK;
    p1 = 0;
  }
}

void Mob::updateFall() {
  // The fall speeds up by one a tick: from p1 0 it drops 1, 3, then 6 pixels in all, and stops
  // exactly at the spawn height.
  ++p1;
  y += p1;
  if (y >= yFirst) {
    y = yFirst;
    status = MA_WALK;
    p1 = 0;
  }
}

void Mob::updateInjure() {
  checkFrameTick(hurt);
  // The first five ticks only show the hurt frames; the sixth decides by hp between the death
  // flight of startDie and walking on.
  if (++p1 < 6) return;
  if (hp <= 0) {
    status = MA_DEADFLY;
    p1 = -3;
    p2 = -dir;
    p3 = 0;
    return;
  }
  status = MA_WALK;
  p1 = p2 = 0;
}

void Mob::updateMobAttack() {
  const std::vector<int>& frames = p3 == 0 ? attack1 : attack2;
  Char* cFocus = focus();
  if (cFocus) dir = cFocus->cx > x ? 1 : -1;
  // Each call shows one frame, so a list of 3 takes three ticks and the hit lands on the fourth.
  if (tick < static_cast<int>(frames.size())) {
    checkFrameTick(frames);
    return;
  }
  // The hit: the player takes the damage the server rolled.
  if (cFocus && cFocus->isMe() && hitHp >= 0) cFocus->doInjure(hitHp, std::max<int64_t>(0, hitMp), false, true);
  // -1 marks that no hit is pending, so an attack on someone else, which sets no amounts, deals
  // none here. Clearing the busy flag lets the next attack message play its own animation.
  hitHp = hitMp = -1;
  isBusyAttackSomeOne = false;
  status = MA_STANDWAIT;
  p1 = 0;
  tick = 0;
}

void Mob::paint(mGraphics& g) {
  if (status == MA_INHELL) return;
  const Char::Statics& cs = Char::S();
  if (cs.imgShadow && status != MA_DEADFLY) g.drawImage(cs.imgShadow, xSd, ySd, mGraphics::HCENTER | mGraphics::VCENTER);
  const auto it = S().pictures.find(templateId);
  if (it != S().pictures.end() && it->second.img) {
    it->second.paintFrame(g, frame, x, y, dir != 1);
  } else {
    // No pictures yet: a body of the right size so the monster is there to see.
    const int bw = w > 0 ? w : 24, bh = h > 0 ? h : 20;
    g.setColor(isBoss ? 0xA04030 : 0x6A8F3A);
    g.fillRect(x - bw / 2, y - bh, bw, bh, 4);
    g.setColor(0xFFFFFF);
    g.fillRect(x + dir * bw / 4 - 2, y - bh + 4, 4, 4);
  }
  // The HP bar once it was hurt.
  if (maxHp > 0 && hp < maxHp && hp > 0) {
    const int bw = 24;
    const int top = y - (h > 0 ? h : 20) - 6;
    g.setColor(0x202020);
    g.fillRect(x - bw / 2 - 1, top - 1, bw + 2, 4);
    g.setColor(0xE03030);
    // hp 30 of 120 fills 6 of the 24 pixels; the condition above keeps the ratio between 0 and 1.
    g.fillRect(x - bw / 2, top, static_cast<int>(bw * (hp / maxHp)), 2);
  }
}

}  // namespace rs

namespace rs::MobEvents {

void dies(const smsg::MonsterDies& m) {
  Mob* mob = mobAt(m.index);
  if (!mob) return;
  // A monster already dead does not start its flight again, but its drops are still added.
  if (!mob->isDead()) mob->startDie();
  for (const smsg::MonsterDrop& d : m.drops) {
    auto item = std::make_unique<ItemMap>(d.itemMapID, d.itemTemplateID, mob->x, mob->y, d.xEnd, d.yEnd);
    item->playerId = d.playerId;
    ItemMap::add(std::move(item));
  }
}

void revives(const smsg::MonsterRevives& m) {
  Mob* mob = mobAt(m.index);
  if (!mob || !mob->isDead()) return;  // a living monster is left as it is
  mob->sys = m.sys;
  mob->levelBoss = m.levelBoss;
  if (m.levelBoss != 0) mob->typeSuperEff = static_cast<int>(GameScr::S().rng() % 3);
  mob->status = Mob::MA_WALK;
  mob->x = mob->xFirst;
  mob->y = mob->yFirst;
  // Left set, this would make updateMobWalk throw the monster into its death flight on the first
  // tick; p1 to p3 likewise still hold values from its death.
  mob->injureThenDie = false;
  mob->hp = mob->maxHp = static_cast<double>(m.hp);
  mob->p1 = mob->p2 = mob->p3 = 0;
}

void hit(const smsg::MonsterHit& m) {
  Mob* mob = mobAt(m.index);
  if (!mob) return;
  mob->hp = static_cast<double>(m.hp);
  // The new hp counts even when the damage is 0, but then without the hurt animation.
  if (m.damage >= 1) mob->setInjure();
}

void attacksPlayer(const smsg::MonsterAttacksPlayer& m) {
  Mob* mob = mobAt(m.index);
  if (!mob) return;
  Char& me = Char::myCharz();
  Char::S().isLockKey = false;
  // While an earlier attack is still playing, its amounts wait in hitHp and hitMp; this one is
  // applied at once so as not to overwrite them.
  if (mob->isBusyAttackSomeOne) {
    me.doInjure(m.hp, m.mp, false, true);  // the amounts to show, not what is left
    return;
  }
  // Kept until updateMobAttack has shown the frames, so the damage appears with the blow.
  mob->hitHp = m.hp;
  mob->hitMp = m.mp;
  mob->isBusyAttackSomeOne = true;
  mob->setAttack(&me);
}

void attacksOther(const smsg::MonsterAttacksOther& m) {
  Mob* mob = mobAt(m.index);
  Char* c = GameScr::findCharInMap(m.charID);
  if (!mob || !c) return;
  // Here the message carries what is left, so the damage is the difference and has to be taken
  // before cHP is overwritten: 500 down to 380 gives 120.
  mob->dame = c->cHP - m.hp;
  c->cHP = m.hp;
  c->cMP = m.mp;
  if (!mob->isBusyAttackSomeOne) {
    mob->isBusyAttackSomeOne = true;
    mob->setAttack(c);
  }
}

void hpBar(const smsg::MonsterHp& m) {
  if (Mob* mob = mobAt(m.index)) mob->hp = m.value;
}

void maxHp(const smsg::MonsterMaxHp& m) {
  if (Mob* mob = mobAt(m.index)) mob->maxHp = m.value;
}

void bossLevel(const smsg::MonsterBossLevel& m) {
  Mob* mob = mobAt(m.index);
  if (!mob) return;
  mob->levelBoss = m.levelBoss;
  if (m.levelBoss != 0) mob->typeSuperEff = static_cast<int>(GameScr::S().rng() % 3);
}

void bodyImage(const smsg::MonsterBodyImage& m) {
  // The monster by its id (findMobInMap): the index is the id on this map.
  Mob* mob = m.mobId >= 0 ? mobAt(static_cast<uint8_t>(m.mobId)) : nullptr;
  if (!mob) return;
  // Any action other than 1 takes the body image away again.
  mob->bodyImage = m.action == 1 ? m.smallImage : -1;
}

// `which` points to the bool member to set, so one function serves the different on/off states.
void flag(uint8_t index, bool Mob::*which, bool on) {
  if (Mob* mob = mobAt(index)) mob->*which = on;
}

void leavesItem(const smsg::MonsterLeavesItem& m) {
  Mob* mob = mobAt(m.index);
  if (!mob) return;
  // A living monster skips the death flight. Its x and y are left alone, so the item starts from
  // where it stood.
  if (!mob->isDead()) mob->status = Mob::MA_INHELL;  // it vanishes
  ItemMap::add(std::make_unique<ItemMap>(m.itemMapID, m.itemTemplateID, mob->x, mob->y, m.xEnd, m.yEnd));
}

void graphics(const smsg::MonsterGraphics& m) {
  myReader r(m.frames);
  MobPictures p;
  // Data of one byte or less counts as no sheet, and the same goes for the picture below; paint
  // then falls back to the plain body.
  if (m.frames.size() > 1) p.sheet = smsg::FrameSheet::decode(r, m.form);
  // The extent of the first frame from its origin.
  if (!p.sheet.frames.empty()) {
    // Starting from 0 keeps the origin inside the extent: a single part with dx 5 and width 20
    // gives a width of 25.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const auto& part : p.sheet.frames.front()) {
      auto piece = std::find_if(p.sheet.pieces.begin(), p.sheet.pieces.end(),
                                [&](const smsg::FrameSheet::Piece& pc) { return pc.id == part.piece; });
      if (piece == p.sheet.pieces.end()) continue;
      minX = std::min(minX, static_cast<int>(part.dx));
      maxX = std::max(maxX, part.dx + piece->w);
      minY = std::min(minY, static_cast<int>(part.dy));
      maxY = std::max(maxY, part.dy + piece->h);
    }
    p.width = maxX - minX;
    p.height = maxY - minY;
  }
  if (m.png.size() > 1) p.img = Image::createImage(m.png, 0, static_cast<int>(m.png.size()));
  // Monsters of vMob made before the pictures came get their size here; later ones read it in the
  // constructor.
  for (const auto& mob : GameScr::S().vMob)
    if (mob && mob->templateId == m.templateId) {
      mob->w = p.width;
      mob->h = p.height;
    }
  // Stored even without a picture, so requestPictures takes the template as answered.
  Mob::S().pictures[m.templateId] = std::move(p);
}

}  // namespace rs::MobEvents
