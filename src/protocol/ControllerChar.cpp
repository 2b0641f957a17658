/*
 * Applies character messages to two places: the list of characters in the current map and the
 * player's own Char. Each handler decodes its whole message before changing anything, so a failed
 * decode leaves the state as it was. Handlers for a given character look it up by id and do
 * nothing when it is absent, except that an entering character is added. Money is held both as
 * numbers and as display texts, which have to be renewed together.
 */
#include "protocol/ControllerChar.h"

#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "base/mSystem.h"
#include "platform/Log.h"
#include "ui/Dialogs.h"
#include "wire/CharacterMessages.h"
#include "wire/FightMessages.h"
#include "wire/Message.h"
#include "world/Char.h"
#include "world/GameScr.h"

namespace rs {

namespace {

// Money shown as plain digits.
std::string moneyText(int64_t v) { return std::to_string(v); }

// The texts are copies and do not follow the numbers by themselves, so this has to run after the
// amounts have been assigned.
void refreshMoneyTexts(Char& me) {
  me.xuStr = moneyText(me.xu);
  me.luongStr = moneyText(me.luong);
  me.luongKhoaStr = moneyText(me.luongKhoa);
}

// The character of `id` in the map's list; the player's own when `orMe` and the id is its.
Char* charOf(int32_t id, bool orMe = false) {
  // The player is tested before the list is searched. Handlers that leave orMe out search the
  // map's list alone.
  if (orMe && id == Char::myCharz().charID) return &Char::myCharz();
  return GameScr::findCharInMap(id);
}

// Removes the first entry with this id and ends there; an unknown id changes nothing.
void removeChar(int32_t id) {
  auto& list = GameScr::S().vCharInMap;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!*it || (*it)->charID != id) continue;
    if ((*it)->isUsePlane) return;  // travelling by vehicle: it stays drawn until it lands
    Char& me = Char::myCharz();
    // charFocus is a plain pointer to an object the list owns. It has to be cleared before the
    // erase destroys that object, or it would dangle.
    if (me.charFocus == it->get()) me.charFocus = nullptr;
    // Erasing invalidates the iterator, so the loop must not continue after it.
    list.erase(it);
    return;
  }
}

}  // namespace

void CharMessages::enter(Message& msg) {
  const smsg::CharEnter m = smsg::CharEnter::decode(msg.reader());
  if (m.clanID == smsg::CharEnter::kBossClan) {
    plat::logInfo("boss character ", m.charID, " entered: not drawn by this client");
    return;
  }
  auto& list = GameScr::S().vCharInMap;
  // A character already listed is reused, so a repeated enter message refreshes it instead of
  // adding a second entry with the same id.
  Char* c = GameScr::findCharInMap(m.charID);
  if (!c) {
    // The limit applies to new characters only: with 256 in the list a newcomer is left out, but a
    // listed one is still updated.
    if (list.size() >= kMaxCharsInMap) {
      plat::logWarn("character ", m.charID, " left out: ", list.size(), " already in the map");
      return;
    }
    list.push_back(std::make_unique<Char>());
    // The list holds owning pointers, so this address stays valid even when the vector later grows
    // and moves its elements.
    c = list.back().get();
  }
  c->charID = m.charID;
  c->clanID = m.clanID;
  c->isCopy = m.clanID == smsg::CharEnter::kCloneClan;
  // A pet carries the negated id of its owner: for player 1234 the pet is -1234.
  c->isPet = m.charID == -Char::myCharz().charID;
  // A reused entry may still have steps queued from before; left in place, they would walk it away
  // from the position it has just been given.
  c->vMovePoints.clear();
  c->currentMovePoint.reset();
  c->statusMe = Char::A_NOTHING;
  c->applyInfo(m.info);
  // Copied after applyInfo, so the pair matches the position the character has once its new
  // information is applied.
  c->cxSend = c->cx;
  c->cySend = c->cy;
  c->lastUpdateTime = mSystem::currentTimeMillis();
}

void CharMessages::leave(Message& msg) { removeChar(smsg::CharLeave::decode(msg.reader()).charID); }

void CharMessages::move(Message& msg) {
  const smsg::CharMoved m = smsg::CharMoved::decode(msg.reader());
  if (Char* c = charOf(m.charID)) {
    // The last argument separates the two kinds of movement: 0 here, 1 in moveFast.
    c->moveTo(m.x, m.y, 0);
    c->lastUpdateTime = mSystem::currentTimeMillis();
  }
}

void CharMessages::knockedOut(Message& msg) {
  const smsg::CharFalls m = smsg::CharFalls::decode(msg.reader());
  if (Char* c = charOf(m.charID)) {
    c->cPk = m.cPk;
    c->waitToDie(m.x, m.y);
  }
}

void CharMessages::placed(Message& msg) {
  const smsg::CharsPlaced m = smsg::CharsPlaced::decode(msg.reader());
  // The clock is read once, so all characters of this message get the same update time.
  const int64_t now = mSystem::currentTimeMillis();
  for (const auto& e : m.chars) {
    Char* c = charOf(e.charID);
    // An unknown id skips only its own entry; the characters after it are still placed.
    if (!c) continue;
    // The shown HP is set along with the real one, so both hold the server's value at once.
    c->cHP = c->cHPShow = e.hp;
    c->cx = e.x;
    c->cy = e.y;
    c->lastUpdateTime = now;
  }
}

void CharMessages::moveFast(Message& msg) {
  const smsg::CharMovesFast m = smsg::CharMovesFast::decode(msg.reader());
  if (Char* c = charOf(m.charID)) c->moveTo(m.x, m.y, 1);
}

void CharMessages::revive(Message& msg) {
  // The layout the world server speaks (wire/FightMessages.h).
  const smsg::OtherRevives m = smsg::OtherRevives::decode(msg.reader());
  if (Char* c = charOf(m.charId)) {
    c->liveFromDead();
    c->cHP = c->cHPShow = m.hp;  // the server's HP, not the full one
    c->cx = m.x;
    c->cy = m.y;
  }
}

void CharMessages::look(Message& msg) {
  const smsg::CharLook m = smsg::CharLook::decode(msg.reader());
  if (Char* c = charOf(m.charID)) c->applyInfo(m.info);
}

void CharMessages::speed(Message& msg) {
  const smsg::CharSpeed m = smsg::CharSpeed::decode(msg.reader());
  if (Char* c = charOf(m.charID, true)) c->cspeed = m.speed;
}

void CharMessages::hp(Message& msg) {
  const smsg::CharHp m = smsg::CharHp::decode(msg.reader());
  if (Char* c = charOf(m.charID, true)) {
    c->cHP = c->cHPShow = m.cHP;
    c->cHPFull = m.cHPFull;
  }
}

void CharMessages::weapon(Message& msg) {
  const smsg::CharWeapon m = smsg::CharWeapon::decode(msg.reader());
  if (Char* c = charOf(m.charID, true)) {
    c->wp = m.part;
    c->cHP = m.cHP;
  }
}

void CharMessages::body(Message& msg) {
  const smsg::CharBody m = smsg::CharBody::decode(msg.reader());
  if (Char* c = charOf(m.charID, true)) {
    c->body = m.part;
    c->cHP = m.cHP;
  }
}

void CharMessages::leg(Message& msg) {
  const smsg::CharLeg m = smsg::CharLeg::decode(msg.reader());
  if (Char* c = charOf(m.charID, true)) {
    c->leg = m.part;
    c->cHP = m.cHP;
  }
}

void CharMessages::pkType(Message& msg) {
  const smsg::CharPkType m = smsg::CharPkType::decode(msg.reader());
  Char* c = charOf(m.charID, true);
  if (!c) return;
  // Assigned before the check below, so that the question whether the player may attack this
  // character is asked with the new type in place.
  c->cTypePk = m.cTypePk;
  // A character that may no longer be fought loses the player's hand-chosen focus.
  Char& me = Char::myCharz();
  // The focus itself stays on the character; only its hand-chosen mark is dropped. The player's
  // own type change never gets this far.
  if (c != &me && me.charFocus == c && !me.isMeCanAttackOtherPlayer(c)) Char::S().isManualFocus = false;
}

void CharMessages::resetPosition(Message& msg) {
  const smsg::ResetPosition m = smsg::ResetPosition::decode(msg.reader());
  Char::myCharz().setResetPoint(m.x, m.y);
}

// ---- the player's statistics and money ----

void CharMessages::statistics(Message& msg) {
  const smsg::Statistics m = smsg::Statistics::decode(msg.reader());
  Char& me = Char::myCharz();
  me.cHPGoc = m.cHPGoc;
  me.cMPGoc = m.cMPGoc;
  me.cDamGoc = m.cDamGoc;
  me.cHPFull = m.cHPFull;
  me.cMPFull = m.cMPFull;
  me.cHP = m.cHP;
  me.cMP = m.cMP;
  me.cspeed = m.cspeed;
  me.hpFrom1000TiemNang = m.hpFrom1000TiemNang;
  me.mpFrom1000TiemNang = m.mpFrom1000TiemNang;
  me.damFrom1000TiemNang = m.damFrom1000TiemNang;
  me.cDamFull = m.cDamFull;
  me.cDefull = m.cDefull;
  me.cCriticalFull = m.cCriticalFull;
  me.cTiemNang = m.cTiemNang;
  me.expForOneAdd = m.expForOneAdd;
  me.cDefGoc = m.cDefGoc;
  me.cCriticalGoc = m.cCriticalGoc;
  // Without the later values they all count as 0 or false.
  me.more = m.more.value_or(smsg::Statistics::More{});
  // Closes a dialog only while one is waiting, so statistics that arrive unasked leave other
  // dialogs open.
  if (Dialogs::isWaiting()) Dialogs::endDlg();
}

namespace {
// A counter the server moves by amounts it chooses: held at the ends of its range instead of
// wrapping (or worse, since signed overflow is undefined).
void addClamped(int64_t& value, int64_t amount) {
  // The builtin stores the wrapped sum even when it reports an overflow, so the value must then be
  // replaced. At 5 below the maximum, adding 10 overflows, and the positive amount selects the
  // maximum; a negative amount selects the minimum.
  if (__builtin_add_overflow(value, amount, &value))
    value = amount > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
}  // namespace

void CharMessages::experience(Message& msg) {
  const smsg::Experience m = smsg::Experience::decode(msg.reader());
  Char& me = Char::myCharz();
  // Kind 2 credits the full amount to both counters and does not split it: 50 raises each by 50.
  // Unknown kinds change nothing.
  switch (m.effectiveKind()) {
    case 0: addClamped(me.cPower, m.amount); break;
    case 1: addClamped(me.cTiemNang, m.amount); break;
    case 2:
      addClamped(me.cPower, m.amount);
      addClamped(me.cTiemNang, m.amount);
      break;
    default: break;
  }
}

void CharMessages::secondCurrency(Message& msg) {
  addClamped(Char::myCharz().yen, smsg::SecondCurrency::decode(msg.reader()).amount);
}

void CharMessages::goldFromSecond(Message& msg) {
  const int32_t amount = smsg::GoldFromSecond::decode(msg.reader()).amount;
  Char& me = Char::myCharz();
  addClamped(me.xu, amount);
  // Widened to 64 bits before the negation, because the lowest int32 has no positive counterpart
  // in 32 bits. An amount of 500 adds 500 to xu and takes 500 from yen.
  addClamped(me.yen, -int64_t{amount});
  // Only xu has changed among the amounts with a text, so the other two texts need no renewal.
  me.xuStr = moneyText(me.xu);
}

void CharMessages::stamina(Message& msg) { Char::myCharz().cStamina = smsg::Stamina::decode(msg.reader()).value; }
void CharMessages::maxStamina(Message& msg) {
  Char::myCharz().cMaxStamina = smsg::MaxStamina::decode(msg.reader()).value;
}
void CharMessages::activity(Message& msg) {
  Char::myCharz().cNangdong = smsg::ActivityPoints::decode(msg.reader()).points;
}

void CharMessages::killCounter(Message& msg) {
  const smsg::KillCounter m = smsg::KillCounter::decode(msg.reader());
  Char& me = Char::myCharz();
  me.countKill = m.countKill;
  me.countKillMax = m.countKillMax;
}

void CharMessages::money(Message& msg) {
  const smsg::Money m = smsg::Money::decode(msg.reader());
  Char& me = Char::myCharz();
  // These are totals that replace the old amounts, unlike the differences added in goldFromSecond.
  me.xu = m.xu;
  me.luong = m.luong;
  me.luongKhoa = m.luongKhoa;
  refreshMoneyTexts(me);
  Dialogs::endDlg();
}

void CharMessages::moneyHpKi(Message& msg) {
  const smsg::MoneyHpKi m = smsg::MoneyHpKi::decode(msg.reader());
  Char& me = Char::myCharz();
  me.xu = m.xu;
  me.luong = m.luong;
  me.cHP = m.cHP;
  me.cMP = m.cMP;
  me.luongKhoa = m.luongKhoa;
  // The texts are renewed as in money, but no dialog is closed here.
  refreshMoneyTexts(me);
}

void CharMessages::ownHp(Message& msg) { Char::myCharz().cHP = smsg::OwnHp::decode(msg.reader()).value; }
void CharMessages::ownKi(Message& msg) { Char::myCharz().cMP = smsg::OwnKi::decode(msg.reader()).value; }

}  // namespace rs
