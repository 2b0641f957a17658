// What outside input may make the server remember about failed logins and new accounts:
// bounded tables keyed by a fixed-size digest (so a name of any length costs the same few
// bytes), with constant-time lookups and the least recently used entry dropped when full.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <string_view>
#include <unordered_map>

namespace rs::world {

struct Limits;

struct ThrottleKey {
  std::array<uint8_t, 16> bytes{};
  bool operator==(const ThrottleKey&) const = default;
};
struct ThrottleKeyHash {
  size_t operator()(const ThrottleKey& k) const {
    size_t h;
    std::memcpy(&h, k.bytes.data(), sizeof h);  // a digest already: any 8 of its bytes spread well
    return h;
  }
};
// The key of (kind, parts): kinds keep an address and a name of the same bytes apart.
ThrottleKey throttleKey(char kind, std::string_view a, std::string_view b = {});

// At most `capacity` entries; touch() makes an entry the most recent, evicting the least
// recent one when a new entry does not fit.
template <class V>
class BoundedMap {
 public:
  explicit BoundedMap(size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}
  V* find(const ThrottleKey& k) {
    auto it = index_.find(k);
    return it == index_.end() ? nullptr : &it->second->value;
  }
  V& touch(const ThrottleKey& k) {
    if (auto it = index_.find(k); it != index_.end()) {
      order_.splice(order_.begin(), order_, it->second);
      return it->second->value;
    }
    if (index_.size() >= capacity_) {
      index_.erase(order_.back().key);
      order_.pop_back();
    }
    order_.push_front(Node{k, V{}});
    index_.emplace(k, order_.begin());
    return order_.front().value;
  }
  void erase(const ThrottleKey& k) {
    if (auto it = index_.find(k); it != index_.end()) {
      order_.erase(it->second);
      index_.erase(it);
    }
  }
  size_t size() const { return index_.size(); }
  size_t capacity() const { return capacity_; }

 private:
  struct Node {
    ThrottleKey key;
    V value;
  };
  size_t capacity_;
  std::list<Node> order_;  // most recent first
  std::unordered_map<ThrottleKey, typename std::list<Node>::iterator, ThrottleKeyHash> index_;
};

// Growing delays after failures: `freeFailures` cost nothing, then each further failure
// doubles the wait before the next attempt, from `baseMs` up to `capMs`. A key that fails no
// more for `forgetMs` starts again from nothing.
struct DelayPolicy {
  int freeFailures = 3;
  int64_t baseMs = 1000;
  int64_t capMs = 60'000;
  int64_t forgetMs = 15 * 60'000;
};

// Checks under way count as failures for the decision, so that attempts checked at the same
// time cannot pass the free ones by: once they could use up what is free, the next attempt
// waits for them (kBusyWaitMs).
class DelayTable {
 public:
  static constexpr int64_t kBusyWaitMs = 1000;
  explicit DelayTable(size_t capacity) : entries_(capacity) {}
  // Milliseconds before the key may be tried again; 0: now.
  int64_t waitMs(const ThrottleKey& k, const DelayPolicy& p, int64_t nowMs);
  // A check begins; it ends with fail(..., true) or done().
  void begin(const ThrottleKey& k, const DelayPolicy& p, int64_t nowMs);
  // A failure; `begun`: the end of a check begin() counted.
  void fail(const ThrottleKey& k, const DelayPolicy& p, int64_t nowMs, bool begun);
  // A check that ended well.
  void done(const ThrottleKey& k);
  // The failures are forgotten (checks under way still count).
  void clear(const ThrottleKey& k);
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    int failures = 0;
    int inFlight = 0;
    int64_t lastMs = 0;
  };
  Entry& fresh(const ThrottleKey& k, const DelayPolicy& p, int64_t nowMs);
  BoundedMap<Entry> entries_;
};

// Failed logins, by account and address together, by address over all accounts, and by
// account from the addresses it has not been used from. The owner's own address is held up
// only by failures from that address, so an attacker elsewhere cannot lock the owner out,
// while one address spraying guesses over many names, and many addresses guessing one
// account, slow down.
class LoginThrottle {
 public:
  explicit LoginThrottle(const Limits& limits);
  // Milliseconds before `account` (its canonical form; empty: the address alone) may be tried
  // from `address`; 0: now.
  int64_t waitMs(std::string_view account, uint32_t address, int64_t nowMs);
  // A login whose password is about to be checked; it ends with failed() or succeeded().
  struct Check {
    bool account = false;  // the account's own key counts it (the address was not one it used)
  };
  Check begin(std::string_view account, uint32_t address, int64_t nowMs);
  void failed(std::string_view account, uint32_t address, Check check, int64_t nowMs);
  // The password was right: the failures of this account on this address are forgiven, and
  // the address becomes one the account is used from.
  void succeeded(std::string_view account, uint32_t address, Check check, int64_t nowMs);
  // A login refused before any account was looked up (a name no account can have): only the
  // address is charged, and nothing is kept of the name.
  void failedWithoutAccount(uint32_t address, int64_t nowMs);
  // The address the account was registered from counts as used.
  void trust(std::string_view account, uint32_t address, int64_t nowMs);
  size_t entries() const { return delays_.size() + trusted_.size(); }

 private:
  struct Trusted {
    int64_t sinceMs = 0;
  };
  bool trusted(const ThrottleKey& pair);

  DelayPolicy pairPolicy_, widePolicy_;
  DelayTable delays_;
  BoundedMap<Trusted> trusted_;
};

// New accounts per address: a bucket of `perHour` that refills evenly over the hour.
class AccountRate {
 public:
  AccountRate(size_t capacity, int perHour) : buckets_(capacity), perHour_(perHour) {}
  // Takes one when there is one; false when the address has made its share.
  bool take(uint32_t address, int64_t nowMs);

 private:
  struct Bucket {
    double tokens = -1;  // -1: new, full
    int64_t lastMs = 0;
  };
  BoundedMap<Bucket> buckets_;
  int perHour_;
};

}  // namespace rs::world
