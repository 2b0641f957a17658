// One client instance owns every piece of class-wide state of the client.
//
// Classes keep what would otherwise be "static" in a nested `Statics` struct (or are
// themselves one-per-instance objects reached through `gI()`); both resolve through the
// instance made current by an InstanceScope on the calling thread. Two instances can live
// in one process without seeing each other's state.
#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <memory>
#include <vector>

namespace rs {

namespace detail {
// Slot numbers are handed out once per type; they carry no game state.
inline std::size_t nextStateSlot() {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}
template <class T>
std::size_t stateSlot() {
  static const std::size_t slot = nextStateSlot();
  return slot;
}
}  // namespace detail

class ClientInstance {
 public:
  // index 0 is the first tab, 1 the second.
  explicit ClientInstance(int index);
  ~ClientInstance();
  ClientInstance(const ClientInstance&) = delete;
  ClientInstance& operator=(const ClientInstance&) = delete;

  int index() const { return index_; }

  // The instance's object of type T, default-constructed on first use (with this
  // instance current, so constructors may reach other per-instance state).
  template <class T>
  T& state() {
    const std::size_t slot = detail::stateSlot<T>();
    if (slot < slots_.size() && slots_[slot]) return static_cast<Holder<T>&>(*slots_[slot]).value;
    // Construct before storing: T's constructor may itself create other state.
    auto made = std::make_unique<Holder<T>>();
    if (slot >= slots_.size()) slots_.resize(slot + 1);
    if (!slots_[slot]) {
      slots_[slot] = std::move(made);
      order_.push_back(slot);
    }
    return static_cast<Holder<T>&>(*slots_[slot]).value;
  }

  // Whether state of type T exists yet (does not create it).
  template <class T>
  bool has() const {
    const std::size_t slot = detail::stateSlot<T>();
    return slot < slots_.size() && slots_[slot] != nullptr;
  }

  // The instance current on this thread, or null.
  static ClientInstance* current();
  // The current instance; calling this with none current is a programming error.
  static ClientInstance& requireCurrent();

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder final : HolderBase {
    T value{};
  };

  int index_;
  std::vector<std::unique_ptr<HolderBase>> slots_;
  std::vector<std::size_t> order_;  // creation order; destroyed in reverse

  friend class InstanceScope;
};

// Makes an instance current on this thread for the scope's lifetime.
class InstanceScope {
 public:
  explicit InstanceScope(ClientInstance& instance);
  ~InstanceScope();
  InstanceScope(const InstanceScope&) = delete;
  InstanceScope& operator=(const InstanceScope&) = delete;

 private:
  ClientInstance* previous_;
};

// Per-instance object of type T for the current instance.
template <class T>
T& per() {
  return ClientInstance::requireCurrent().state<T>();
}

}  // namespace rs
