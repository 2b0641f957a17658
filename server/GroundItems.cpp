/*
 * Keeps the items on the ground of each zone and the wallets of connected players in memory.
 * drop() adds an item, pick() and tick() take items away, and the zone hears of it through send_.
 * A wallet exists between enter() and leave(), and pick() pays money only into one that exists.
 * Changed wallets are marked dirty and go to the database in writeWallets() or in leave().
 */
#include "GroundItems.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Log.h"
#include "wire/GroundItemMessages.h"

namespace rs::world {

namespace {

template <class M>
void toZone(const ZoneSend& send, int map, int zone, int except, const M& m) {
  // Without a send function the items still change, just unannounced.
  if (send) send(map, zone, except, code(M::kCommand), smsg::payloadOf(m));
}

}  // namespace

GroundItems::GroundItems(Database& db, const content::Content& content, ZoneSend send)
    : db_(db), content_(content), send_(std::move(send)) {
  for (const content::ItemKind& k : content_.items)
    if (k.type == kGold) {
      goldKind_ = k.id;
      break;
    }
}

bool GroundItems::isMoney(int16_t templateId) const {
  // A template id is an index into content_.items, so ids outside it are simply not money.
  if (templateId < 0 || static_cast<size_t>(templateId) >= content_.items.size()) return false;
  const int8_t t = content_.items[static_cast<size_t>(templateId)].type;
  return t == kGold || t == kGems || t == kLockedGems;
}

// The returned reference points into the zone's vector and holds only until the next drop, pick or
// tick there.
const GroundItem& GroundItems::drop(int map, int zone, int16_t templateId, int x, int y, int32_t owner,
                                    int32_t quantity, int64_t nowMs, bool announce) {
  Zone& z = zoneOf(map, zone);
  // Items are appended, so the front is the oldest. Its removal is announced even when announce is
  // false.
  if (z.items.size() >= kMaxPerZone) {
    toZone(send_, map, zone, -1, smsg::GroundItemGone{z.items.front().id});
    z.items.erase(z.items.begin());
  }
  // Ids are int16 on the wire and stay positive; one in use on the zone is skipped.
  auto inUse = [&z](int16_t id) {
    return std::any_of(z.items.begin(), z.items.end(), [id](const GroundItem& g) { return g.id == id; });
  };
  do {
    // Steps from 32767 back to 1. The loop ends because fewer than kMaxPerZone ids are taken in
    // the zone at this point.
    nextId_ = static_cast<int16_t>(nextId_ >= 32767 ? 1 : nextId_ + 1);
  } while (inUse(nextId_));
  // Dropped at 100000 for an owner, it is reserved until 120000 and due to vanish at 160000.
  GroundItem g{nextId_, templateId, x, y, owner, owner >= 0 ? nowMs + kOwnedMs : 0, nowMs + kLifeMs, quantity};
  z.items.push_back(g);
  if (announce)
    toZone(send_, map, zone, -1,
           smsg::GroundItemAppears{g.id, g.templateId, static_cast<int16_t>(x), static_cast<int16_t>(y), owner});
  return z.items.back();
}

void GroundItems::describe(int map, int zone, std::vector<smsg::MapItem>& items) const {
  auto it = zones_.find({map, zone});
  if (it == zones_.end()) return;
  for (const GroundItem& g : it->second.items)
    items.push_back({g.id, g.templateId, static_cast<int16_t>(g.x), static_cast<int16_t>(g.y), g.owner, 0});
}

const GroundItem* GroundItems::find(int map, int zone, int16_t id) const {
  auto it = zones_.find({map, zone});
  if (it == zones_.end()) return nullptr;
  for (const GroundItem& g : it->second.items)
    if (g.id == id) return &g;
  return nullptr;
}

GroundItems::Picked GroundItems::pick(int connection, int map, int zone, int16_t id, int32_t charId, int x, int y,
                                       int64_t nowMs) {
  auto zit = zones_.find({map, zone});
  if (zit == zones_.end()) return {Refusal::NoSuchItem, {}};
  auto& items = zit->second.items;
  auto it = std::find_if(items.begin(), items.end(), [id](const GroundItem& g) { return g.id == id; });
  if (it == items.end()) return {Refusal::NoSuchItem, {}};
  // The reservation ends at ownedUntilMs itself; an item with owner -1 passes for everybody.
  if (it->owner >= 0 && it->owner != charId && nowMs < it->ownedUntilMs) return {Refusal::NotYours, {}};
  // Reach is a box with its edges included: 90 across and 60 up still passes, 91 across does not.
  if (std::abs(it->x - x) > kReachX || std::abs(it->y - y) > kReachY) return {Refusal::TooFar, {}};
  // Copied first, because erase invalidates the iterator and the fields are needed below.
  const GroundItem g = *it;
  items.erase(it);
  const content::ItemKind* kind =
      g.templateId >= 0 && static_cast<size_t>(g.templateId) < content_.items.size()
          ? &content_.items[static_cast<size_t>(g.templateId)]
          : nullptr;
  smsg::PickedUp picked{g.id, kind ? kind->name : std::string(), 1, std::nullopt};
  if (isMoney(g.templateId)) {
    // The amount travels as int16: a larger heap is paid in full but shown capped.
    picked.amount = static_cast<int16_t>(std::clamp<int32_t>(g.quantity, 0, 32767));
    picked.text = "Bạn nhặt được " + std::to_string(g.quantity) + " " + picked.text;
    if (auto h = holders_.find(connection); h != holders_.end()) {
      Wallet& w = h->second.wallet;
      // kind is not null here: isMoney() has tested the same bounds. The default case can only be
      // kLockedGems.
      switch (kind->type) {
        case kGold: w.gold += g.quantity; break;
        case kGems: w.gems += g.quantity; break;
        default: w.lockedGems += g.quantity; break;
      }
      h->second.dirty = true;
    }
  } else {
    picked.quantity = static_cast<int16_t>(std::clamp<int32_t>(g.quantity, 1, 32767));
    picked.text = "Bạn nhặt được " + picked.text;
  }
  toZone(send_, map, zone, connection, smsg::OtherPickedUp{g.id, charId});
  return {Refusal::None, std::move(picked)};
}

void GroundItems::tick(int map, int zone, int64_t nowMs) {
  auto zit = zones_.find({map, zone});
  if (zit == zones_.end()) return;
  auto& items = zit->second.items;
  for (auto it = items.begin(); it != items.end();) {
    if (nowMs < it->goneAtMs) {
      ++it;
      continue;
    }
    toZone(send_, map, zone, -1, smsg::GroundItemGone{it->id});
    it = items.erase(it);
  }
}

void GroundItems::enter(int connection, int64_t characterId, const Wallet& w) {
  // Starts clean, as w is taken to match the database row already.
  holders_[connection] = Holder{characterId, w, false};
}

void GroundItems::leave(int connection) {
  auto it = holders_.find(connection);
  if (it == holders_.end()) return;
  const Holder h = it->second;
  // Removed before the write, so the connection is forgotten even if the database fails.
  holders_.erase(it);
  if (!h.dirty) return;
  try {
    Statement s = db_.prepare("UPDATE characters SET gold = ?, gems = ?, locked_gems = ? WHERE id = ?");
    s.bind(1, h.wallet.gold).bind(2, h.wallet.gems).bind(3, h.wallet.lockedGems).bind(4, h.characterId);
    while (s.step()) {
    }
  } catch (const std::exception& e) {
    plat::logError("world: money of character ", h.characterId, " not written: ", e.what());
  }
}

std::optional<Wallet> GroundItems::walletOf(int connection) const {
  auto it = holders_.find(connection);
  if (it == holders_.end()) return std::nullopt;
  return it->second.wallet;
}

bool GroundItems::spendGems(int connection, int32_t gems) {
  auto it = holders_.find(connection);
  // A negative amount would add gems, so it is refused like a wallet that is missing or too small.
  if (it == holders_.end() || gems < 0 || it->second.wallet.gems < gems) return false;
  it->second.wallet.gems -= gems;
  it->second.dirty = true;
  return true;
}

void GroundItems::writeWallets() {
  bool any = false;
  for (const auto& [c, h] : holders_) any = any || h.dirty;
  if (!any) return;
  Database::Transaction t(db_);
  Statement s = db_.prepare("UPDATE characters SET gold = ?, gems = ?, locked_gems = ? WHERE id = ?");
  for (const auto& [c, h] : holders_) {
    if (!h.dirty) continue;
    s.bind(1, h.wallet.gold).bind(2, h.wallet.gems).bind(3, h.wallet.lockedGems).bind(4, h.characterId);
    while (s.step()) {
    }
  }
  t.commit();
  // Cleared only after the commit: if a write throws, the changed wallets stay dirty and the next
  // call writes them again. The rows take whole amounts, not differences, so repeating is
  // harmless.
  for (auto& [c, h] : holders_) h.dirty = false;
}

}  // namespace rs::world
