// The items lying on the ground of each map zone: dropped by dying monsters, rewards and the
// like, kept for their owner a while, then anyone's, then gone. Picking one up is checked
// here: the item must lie in the picker's zone, within reach of where the server has the
// picker standing, and belong to it (or to anyone). Money lands in the picker's wallet,
// which is written in batches, like the places.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Database.h"
#include "content/Content.h"
#include "wire/GroundItemMessages.h"
#include "wire/MapMessages.h"

namespace rs::world {

// Sends a message to every player of a map's zone except the connection `except` (-1: none).
using ZoneSend = std::function<void(int map, int zone, int except, int8_t command, const std::vector<int8_t>& payload)>;

struct GroundItem {
  int16_t id = 0;
  int16_t templateId = 0;
  int x = 0, y = 0;
  int32_t owner = -1;       // a character id, -1 anyone
  int64_t ownedUntilMs = 0;  // after this, anyone's
  int64_t goneAtMs = 0;      // despawn
  int32_t quantity = 1;      // money: the amount
};

// What a character owns in money, as the own-character message carries it.
struct Wallet {
  int64_t gold = 0;
  int32_t gems = 0, lockedGems = 0;
  bool operator==(const Wallet&) const = default;
};

class GroundItems {
 public:
  static constexpr int64_t kOwnedMs = 20'000;  // only the owner may pick it up
  static constexpr int64_t kLifeMs = 60'000;   // then it disappears
  // How far from the picker (the server's idea of where it stands) an item may lie.
  static constexpr int kReachX = 90, kReachY = 60;
  // Items per zone: a drop beyond this pushes out the oldest.
  static constexpr size_t kMaxPerZone = 100;
  // Item kinds that are money (content/items.tsv types).
  static constexpr int8_t kGold = 9, kGems = 10, kLockedGems = 34;

  GroundItems(Database& db, const content::Content& content, ZoneSend send);

  // A new item at rest at (x, y); `announce` sends it to the zone (68). `owner` -1: anyone's.
  const GroundItem& drop(int map, int zone, int16_t templateId, int x, int y, int32_t owner, int32_t quantity,
                         int64_t nowMs, bool announce);
  // The items an arrival in the zone lists.
  void describe(int map, int zone, std::vector<smsg::MapItem>& items) const;
  const GroundItem* find(int map, int zone, int16_t id) const;

  enum class Refusal { None, NoSuchItem, NotYours, TooFar };
  struct Picked {
    Refusal refusal = Refusal::None;
    smsg::PickedUp message;  // for the picker, on success
  };
  // A pick-up by character `charId` standing at (x, y) in the zone; on success the item is
  // gone from the ground, its money in the wallet of `connection`, and the rest of the zone
  // sees it fly to the picker (-19).
  Picked pick(int connection, int map, int zone, int16_t id, int32_t charId, int x, int y, int64_t nowMs);

  // Items past their life disappear (-21 to the zone).
  void tick(int map, int zone, int64_t nowMs);

  // The wallets of the players on line, by connection.
  void enter(int connection, int64_t characterId, const Wallet& w);
  void leave(int connection);
  std::optional<Wallet> walletOf(int connection) const;
  // Takes `gems` from the wallet of `connection`; false (and nothing taken) when it holds fewer.
  bool spendGems(int connection, int32_t gems);
  // Writes the wallets that changed. Throws DbError.
  void writeWallets();

  bool isMoney(int16_t templateId) const;
  // The first gold item of the content (what monsters and rewards drop), -1 when none.
  int16_t goldKind() const { return goldKind_; }

 private:
  struct Zone {
    std::vector<GroundItem> items;  // in the order they fell
  };
  struct Holder {
    int64_t characterId = 0;
    Wallet wallet;
    bool dirty = false;
  };
  Zone& zoneOf(int map, int zone) { return zones_[{map, zone}]; }

  Database& db_;
  const content::Content& content_;
  ZoneSend send_;
  std::map<std::pair<int, int>, Zone> zones_;
  std::map<int, Holder> holders_;
  int16_t nextId_ = 1;
  int16_t goldKind_ = -1;
};

}  // namespace rs::world
