/*
 * Routes monster, ground item and NPC messages to MobEvents, ItemEvents and NpcEvents. Each
 * handler names the record type its message carries, and shared templates do the decoding, so the
 * handlers hold no state or game rules. Picking up an item differs, since its layout depends on
 * the item id.
 */
#include "protocol/ControllerMob.h"

#include "wire/GroundItemMessages.h"
#include "wire/Message.h"
#include "wire/MobMessages.h"
#include "wire/NpcMessages.h"
#include "world/ItemMap.h"
#include "world/Mob.h"
#include "world/Npc.h"

namespace rs {

namespace {

// M selects the wire layout and cannot be deduced from the argument, so each caller names it. The
// call consumes the message's reader, so decode a message once.
template <class M>
M decoded(Message& msg) {
  return M::decode(msg.reader());
}

// Serves messages that switch one bool of a monster on or off. M must have the members index and
// on; the member pointer says which field of Mob receives the value, so a new flag needs only one
// more line below.
template <class M>
void flag(Message& msg, bool Mob::*which) {
  const M m = decoded<M>(msg);
  MobEvents::flag(m.index, which, m.on);
}

}  // namespace

void MobHandlers::bodyImage(Message& msg) { MobEvents::bodyImage(decoded<smsg::MonsterBodyImage>(msg)); }
void MobHandlers::maxHp(Message& msg) { MobEvents::maxHp(decoded<smsg::MonsterMaxHp>(msg)); }
void MobHandlers::bossLevel(Message& msg) { MobEvents::bossLevel(decoded<smsg::MonsterBossLevel>(msg)); }
void MobHandlers::npcShown(Message& msg) { NpcEvents::shown(decoded<smsg::NpcShown>(msg)); }
void MobHandlers::itemGone(Message& msg) { ItemEvents::gone(decoded<smsg::GroundItemGone>(msg)); }

void MobHandlers::pickedUp(Message& msg) {
  // Whether an amount follows depends on the item, which the id names: peek at it first.
  myReader& r = msg.reader();
  const int at = r.posRead;
  const int16_t id = r.readShort();
  // Rewinding lets decode read the id again as part of the full layout. If posRead starts at 0,
  // readShort moves it to 2, and without the reset every later field would be read two bytes late.
  r.posRead = at;
  ItemEvents::pickedUp(smsg::PickedUp::decode(r, ItemEvents::pickUpCarriesAmount(id)));
}

void MobHandlers::otherPickedUp(Message& msg) { ItemEvents::otherPickedUp(decoded<smsg::OtherPickedUp>(msg)); }
void MobHandlers::threw(Message& msg) { ItemEvents::threw(decoded<smsg::Threw>(msg)); }
void MobHandlers::characterDrops(Message& msg) { ItemEvents::characterDrops(decoded<smsg::CharacterDrops>(msg)); }
void MobHandlers::revives(Message& msg) { MobEvents::revives(decoded<smsg::MonsterRevives>(msg)); }
void MobHandlers::dies(Message& msg) { MobEvents::dies(decoded<smsg::MonsterDies>(msg)); }
void MobHandlers::attacksPlayer(Message& msg) { MobEvents::attacksPlayer(decoded<smsg::MonsterAttacksPlayer>(msg)); }
void MobHandlers::attacksOther(Message& msg) { MobEvents::attacksOther(decoded<smsg::MonsterAttacksOther>(msg)); }
void MobHandlers::hit(Message& msg) { MobEvents::hit(decoded<smsg::MonsterHit>(msg)); }
void MobHandlers::graphics(Message& msg) { MobEvents::graphics(decoded<smsg::MonsterGraphics>(msg)); }
void MobHandlers::npcDialogue(Message& msg) { NpcEvents::dialogue(decoded<smsg::NpcDialogue>(msg)); }
void MobHandlers::npcMenu(Message& msg) { NpcEvents::menu(decoded<smsg::NpcMenu>(msg)); }
void MobHandlers::npcChat(Message& msg) { NpcEvents::chat(decoded<smsg::NpcChat>(msg)); }
void MobHandlers::hpBar(Message& msg) { MobEvents::hpBar(decoded<smsg::MonsterHp>(msg)); }
void MobHandlers::itemAppears(Message& msg) { ItemEvents::appears(decoded<smsg::GroundItemAppears>(msg)); }
void MobHandlers::leavesItem(Message& msg) { MobEvents::leavesItem(decoded<smsg::MonsterLeavesItem>(msg)); }
void MobHandlers::disabled(Message& msg) { flag<smsg::MonsterDisabled>(msg, &Mob::isDisable); }
void MobHandlers::cannotMove(Message& msg) { flag<smsg::MonsterCannotMove>(msg, &Mob::isDontMove); }
void MobHandlers::burning(Message& msg) { flag<smsg::MonsterBurning>(msg, &Mob::isFire); }
void MobHandlers::frozen(Message& msg) { flag<smsg::MonsterFrozen>(msg, &Mob::isIce); }
void MobHandlers::wind(Message& msg) { flag<smsg::MonsterWind>(msg, &Mob::isWind); }

}  // namespace rs
