/*
 * Keeps the map's NPCs drawn, named and talking, and carries their menu conversation with the
 * server. talkTo sends the request, the answer arrives in NpcEvents, openMenu fills the canvas
 * menu, and the chosen row reaches MenuListener::perform, which replies. The NPCs are owned by
 * GameScr's vNpc and found by template id, while the talk delay, the listener and the newest text
 * are shared through S().
 */
#include "world/Npc.h"

#include <cstdlib>
#include <limits>
#include <memory>

#include "requests/Service.h"
#include "ui/CanvasState.h"
#include "ui/Command.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "world/GameScr.h"
#include "world/ItemMap.h"
#include "world/Templates.h"

namespace rs {

namespace {

const NpcTemplate* templateOf(int id) {
  const auto& list = Templates::S().maps.npcTemplates;
  return id >= 0 && static_cast<size_t>(id) < list.size() ? &list[static_cast<size_t>(id)] : nullptr;
}

// The speaker of a dialogue: the NPC of that template, else one made off the map.
Npc& speaker(int templateId, const std::optional<int16_t>& avatar, int x, int y) {
  if (Npc* n = Npc::byTemplate(templateId)) return *n;
  // The new NPC joins vNpc, so the next text of the same template finds it there. The reference
  // survives the move because the list holds pointers, but the push can reallocate the list, so
  // this must not run inside a loop over vNpc.
  auto npc = std::make_unique<Npc>(-1, 0, x, y, templateId, avatar.value_or(Char::myCharz().infoMeCharId[2]));
  Npc& made = *npc;
  GameScr::S().vNpc.push_back(std::move(npc));
  return made;
}

void openMenu(int templateId, const std::vector<std::string>& captions) {
  std::vector<Command> commands;
  // The template id travels as an int: perform casts to exactly that type and drops the choice
  // otherwise.
  for (const std::string& c : captions)
    commands.emplace_back(c, &Npc::S().listener, Npc::kActionMenu, std::any(templateId));
  // Keys pressed before the menu opened are not its choice.
  CanvasState::clearKeyPressed();
  CanvasState::S().menu.startAt(std::move(commands), 2);
}

}  // namespace

Npc::Npc(int id, int8_t st, int x, int y, int tmpl, int16_t av) {
  npcId = id;
  status = st;
  templateId = tmpl;
  avatar = av;
  placeAt(x, y);
  statusMe = A_STAND;
  // Without a template the name stays empty and the parts keep what Char gave them.
  if (const NpcTemplate* t = templateOf(tmpl)) {
    name = t->name;
    head = t->headId;
    body = t->bodyId;
    leg = t->legId;
  }
}

void Npc::MenuListener::perform(int idAction, const std::any& p) {
  if (idAction != kActionMenu) return;
  const int* tmpl = std::any_cast<int>(&p);
  if (!tmpl) return;
  // Looked up again by template because the NPC may have left the list while the menu was open;
  // the choice then still goes out as confirmMenu.
  const Npc* npc = byTemplate(*tmpl);
  if (npc && npc->idItem != 0) Service::gI().pickItem(npc->idItem);
  else Service::gI().confirmMenu(*tmpl, CanvasState::S().menu.menuSelectedItem);
}

void Npc::say(const std::string& text) {
  chat = text;
  chatFrames = kChatFrames;
  S().lastTalk = text;
  S().lastTalkNpc = templateId;
}

void Npc::update() {
  if (chatFrames > 0 && --chatFrames == 0) chat.clear();
}

void Npc::paint(mGraphics& g) {
  if (isHide) return;
  paintShadow(g);
  paintCharBody(g, cx, cy, cdir, 0);
}

void Npc::paintName(mGraphics& g) const {
  if (isHide) return;
  const mFont::Statics& f = mFont::S();
  if (const mFont* font = f.tahoma_7b_yellow) font->drawStringBorder(g, name, cx, cy - ch - 12, mFont::CENTER);
  if (chat.empty()) return;
  // What it said, in a bubble over its name.
  const mFont* font = f.tahoma_7 ? f.tahoma_7 : f.tahoma_7b_white;
  if (!font) return;
  const std::vector<std::string> lines = font->splitFontVector(chat, 140);
  const int lh = font->getHeight();
  const int bh = static_cast<int>(lines.size()) * lh + 6;
  // The bubble grows upwards from a bottom edge 6 pixels above the name's line. Three lines of
  // height 12 make bh 42 and put the top at cy - ch - 60.
  const int top = cy - ch - 18 - bh;
  g.setColor(0xFFFFFF);
  g.fillRect(cx - 76, top, 152, bh, 4);
  for (size_t i = 0; i < lines.size(); ++i)
    font->drawString(g, lines[i], cx, top + 3 + static_cast<int>(i) * lh, mFont::CENTER);
}

void Npc::updateAll() {
  if (S().tMenuDelay > 0) --S().tMenuDelay;
  for (const auto& n : GameScr::S().vNpc)
    if (n) n->update();
}

void Npc::paintAll(mGraphics& g) {
  // A negative x means off the map, so the speaker that dialogue() makes at x -100 is not drawn.
  for (const auto& n : GameScr::S().vNpc)
    if (n && n->cx >= 0) n->paint(g);
}

void Npc::paintNames(mGraphics& g) {
  for (const auto& n : GameScr::S().vNpc)
    if (n && n->cx >= 0) n->paintName(g);
}

Npc* Npc::byTemplate(int id) {
  for (const auto& n : GameScr::S().vNpc)
    if (n && n->templateId == id) return n.get();
  return nullptr;
}

bool Npc::talkTo(Npc& npc) {
  // The delay runs down in updateAll, so a held key sends one request per 50 updates at most.
  if (npc.isHide || S().tMenuDelay > 0) return false;
  S().tMenuDelay = kMenuDelay;
  Char& me = Char::myCharz();
  me.cdir = npc.cx > me.cx ? 1 : -1;
  npc.cdir = -me.cdir;
  me.reportPosition();
  Service::gI().openMenu(npc.templateId);
  return true;
}

bool Npc::actNearby() {
  Char& me = Char::myCharz();
  // The larger of the two offsets, or the int maximum outside the box. Both searches start at that
  // maximum and compare with a strict less, so nothing out of reach is taken. An NPC 40 across and
  // 10 up counts as 40; one 20 across and 35 up is out.
  auto distance = [&me](int x, int y) {
    const int dx = std::abs(x - me.cx), dy = std::abs(y - me.cy);
    return dx <= kNearX && dy <= kNearY ? std::max(dx, dy) : std::numeric_limits<int>::max();
  };
  Npc* npc = nullptr;
  int npcDist = std::numeric_limits<int>::max();
  for (const auto& n : GameScr::S().vNpc)
    if (n && !n->isHide && distance(n->cx, n->cy) < npcDist) {
      npc = n.get();
      npcDist = distance(n->cx, n->cy);
    }
  ItemMap* item = nullptr;
  int itemDist = std::numeric_limits<int>::max();
  for (const auto& it : GameScr::S().vItemMap)
    if (it && it->status == 1 && distance(it->x, it->y) < itemDist) {
      item = it.get();
      itemDist = distance(it->x, it->y);
    }
  // A nearer NPC settles it even when talkTo refuses: the item is then left alone.
  if (npc && npcDist <= itemDist) return talkTo(*npc);
  if (!item) return false;
  me.reportPosition();
  Service::gI().pickItem(item->itemMapID);
  ++item->countAutoPick;
  return true;
}

}  // namespace rs

namespace rs::NpcEvents {

void dialogue(const smsg::NpcDialogue& m) {
  Npc& npc = speaker(m.npcTemplateId, m.avatar, -100, 100);
  npc.say(m.text);
  openMenu(m.npcTemplateId, m.captions);
}

void menu(const smsg::NpcMenu& m) { openMenu(m.npcTemplateId, m.captions); }

void chat(const smsg::NpcChat& m) {
  Npc& npc = speaker(m.npcTemplateId, m.avatar, 0, 0);
  if (m.npcTemplateId == 5 && npc.npcId < 0) npc.charID = 5;
  npc.say(m.text);
}

void shown(const smsg::NpcShown& m) {
  // Several NPCs may share a template, so each is changed, not just the first as byTemplate would
  // give.
  for (const auto& n : GameScr::S().vNpc)
    if (n && n->templateId == m.npcTemplateId) n->isHide = m.flag == 0;
}

}  // namespace rs::NpcEvents
