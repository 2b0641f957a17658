/*
 * Slows down repeated login failures and limits how often an address may take from a hourly
 * allowance. LoginThrottle counts under three keys: the account and address pair, the address
 * alone, and the account alone. Callers ask waitMs(), then call begin(), and report the result
 * once through failed() or succeeded() with the Check that begin() returned.
 */
#include "Throttle.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Options.h"
#include "platform/Crypto.h"

namespace rs::world {

namespace {

// The four bytes of an IPv4 address in network order.
std::string addressBytes(uint32_t address) {
  const char b[4] = {static_cast<char>(address >> 24), static_cast<char>(address >> 16),
                     static_cast<char>(address >> 8), static_cast<char>(address)};
  return std::string(b, 4);
}

}  // namespace

// Hashes the kind, two four-byte lengths and both texts, then keeps as many digest bytes as a key
// holds. Kind 'n' with "bob" hashes 1 + 8 + 3 = 12 bytes.
ThrottleKey throttleKey(char kind, std::string_view a, std::string_view b) {
  // Lengths first, so that ("ab", "c") and ("a", "bc") differ.
  std::vector<uint8_t> text;
  text.reserve(9 + a.size() + b.size());
  text.push_back(static_cast<uint8_t>(kind));
  for (size_t n : {a.size(), b.size()})
    for (int shift = 24; shift >= 0; shift -= 8) text.push_back(static_cast<uint8_t>(n >> shift));
  text.insert(text.end(), a.begin(), a.end());
  text.insert(text.end(), b.begin(), b.end());
  const plat::Sha256Digest d = plat::sha256(text);
  ThrottleKey k;
  std::copy_n(d.begin(), k.bytes.size(), k.bytes.begin());
  return k;
}

DelayTable::Entry& DelayTable::fresh(const ThrottleKey& k, const DelayPolicy& p, int64_t nowMs) {
  Entry& e = entries_.touch(k);
  // Forgetting counts from the last failure and leaves `inFlight` alone, since those attempts
  // still have to report back.
  if (e.failures > 0 && nowMs - e.lastMs >= p.forgetMs) e.failures = 0;
  return e;
}

int64_t DelayTable::waitMs(const ThrottleKey& k, const DelayPolicy& p, int64_t nowMs) {
  Entry* e = entries_.find(k);
  if (!e) return 0;
  const bool stale = nowMs - e->lastMs >= p.forgetMs;
  // A stale entry with attempts running must stay, or their end would find nothing to count down.
  if (stale && e->inFlight == 0) {
    entries_.erase(k);
    return 0;
  }
  const int failures = stale ? 0 : e->failures;
  int64_t wait = 0;
  if (failures > p.freeFailures) {
    // The first failure past the free ones waits baseMs and each further one doubles it: with 3
    // free, the fifth failure waits 2 * baseMs, up to capMs. The limit of 30 keeps the shift in
    // range.
    const int doublings = std::min(failures - p.freeFailures - 1, 30);
    wait = std::max<int64_t>(0, e->lastMs + std::min(p.capMs, p.baseMs << doublings) - nowMs);
  }
  // Running attempts count as possible failures, so parallel tries cannot outrun the free
  // allowance: with 3 free, 2 failures and 2 running make 4, and the caller waits.
  if (e->inFlight > 0 && failures + e->inFlight > p.freeFailures) wait = std::max(wait, kBusyWaitMs);
  return wait;
}

void DelayTable::begin(const ThrottleKey& k, const DelayPolicy& p, int64_t nowMs) {
  Entry& e = fresh(k, p, nowMs);
  e.inFlight = std::min(e.inFlight + 1, 1 << 20);
}

// `begun` tells whether a begin() came before; only then is a running attempt taken off.
void DelayTable::fail(const ThrottleKey& k, const DelayPolicy& p, int64_t nowMs, bool begun) {
  Entry& e = fresh(k, p, nowMs);
  if (begun && e.inFlight > 0) --e.inFlight;
  e.failures = std::min(e.failures + 1, 1 << 20);
  e.lastMs = nowMs;
}

void DelayTable::done(const ThrottleKey& k) {
  if (Entry* e = entries_.find(k); e && e->inFlight > 0) --e->inFlight;
}

void DelayTable::clear(const ThrottleKey& k) {
  if (Entry* e = entries_.find(k)) {
    if (e->inFlight == 0)
      entries_.erase(k);
    else
      e->failures = 0;
  }
}

LoginThrottle::LoginThrottle(const Limits& limits)
    : delays_(static_cast<size_t>(limits.throttleEntries)), trusted_(static_cast<size_t>(limits.throttleEntries)) {
  pairPolicy_.freeFailures = limits.loginFreeFailures;
  pairPolicy_.capMs = int64_t{limits.loginMaxDelaySeconds} * 1000;
  pairPolicy_.forgetMs = int64_t{limits.loginForgetMinutes} * 60'000;
  widePolicy_ = pairPolicy_;
  // The wide keys gather failures from many accounts or many addresses, so they allow four times
  // as many: 5 free for a pair means 20 here.
  widePolicy_.freeFailures = 4 * limits.loginFreeFailures;
}

bool LoginThrottle::trusted(const ThrottleKey& pair) { return trusted_.find(pair) != nullptr; }

int64_t LoginThrottle::waitMs(std::string_view account, uint32_t address, int64_t nowMs) {
  const std::string addr = addressBytes(address);
  int64_t wait = delays_.waitMs(throttleKey('a', addr), widePolicy_, nowMs);
  if (account.empty()) return wait;
  const ThrottleKey pair = throttleKey('p', account, addr);
  wait = std::max(wait, delays_.waitMs(pair, pairPolicy_, nowMs));
  // A pair that has logged in before skips the account-wide delay, so failures from other
  // addresses do not hold it up.
  if (!trusted(pair)) wait = std::max(wait, delays_.waitMs(throttleKey('n', account), widePolicy_, nowMs));
  return wait;
}

LoginThrottle::Check LoginThrottle::begin(std::string_view account, uint32_t address, int64_t nowMs) {
  const std::string addr = addressBytes(address);
  const ThrottleKey pair = throttleKey('p', account, addr);
  // Kept for the end of the attempt: the pair may become trusted meanwhile, and the account key
  // must be counted down exactly if it was counted up here.
  Check check{!trusted(pair)};
  delays_.begin(pair, pairPolicy_, nowMs);
  delays_.begin(throttleKey('a', addr), widePolicy_, nowMs);
  if (check.account) delays_.begin(throttleKey('n', account), widePolicy_, nowMs);
  return check;
}

void LoginThrottle::failed(std::string_view account, uint32_t address, Check check, int64_t nowMs) {
  const std::string addr = addressBytes(address);
  delays_.fail(throttleKey('p', account, addr), pairPolicy_, nowMs, true);
  delays_.fail(throttleKey('a', addr), widePolicy_, nowMs, true);
  if (check.account) delays_.fail(throttleKey('n', account), widePolicy_, nowMs, true);
}

void LoginThrottle::succeeded(std::string_view account, uint32_t address, Check check, int64_t nowMs) {
  const std::string addr = addressBytes(address);
  const ThrottleKey pair = throttleKey('p', account, addr);
  // Typos before the right password are forgiven on this address; what the address did to
  // other accounts, and what others did to the account, is not.
  delays_.done(pair);
  // Must follow done(): clear() erases the entry only when no attempt is running on it.
  delays_.clear(pair);
  delays_.done(throttleKey('a', addr));
  if (check.account) delays_.done(throttleKey('n', account));
  trusted_.touch(pair).sinceMs = nowMs;
}

// No begin() ran for this attempt, so only the address's failures rise.
void LoginThrottle::failedWithoutAccount(uint32_t address, int64_t nowMs) {
  delays_.fail(throttleKey('a', addressBytes(address)), widePolicy_, nowMs, false);
}

void LoginThrottle::trust(std::string_view account, uint32_t address, int64_t nowMs) {
  trusted_.touch(throttleKey('p', account, addressBytes(address))).sinceMs = nowMs;
}

bool AccountRate::take(uint32_t address, int64_t nowMs) {
  Bucket& b = buckets_.touch(throttleKey('r', addressBytes(address)));
  const double full = perHour_;
  // Negative tokens mark a bucket not used yet, which starts full.
  if (b.tokens < 0) {
    b.tokens = full;
  } else {
    // Refills in proportion to the time passed, up to the hourly amount: at 6 per hour, 600,000 ms
    // bring back 1 token. Fractions are kept, so refused calls lose no refill.
    b.tokens = std::min(full, b.tokens + static_cast<double>(nowMs - b.lastMs) * full / 3'600'000.0);
  }
  b.lastMs = nowMs;
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace rs::world
