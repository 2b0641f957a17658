// One client instance owns every piece of class-wide state of the client.
//
// Classes keep what would otherwise be "static" in a nested `Statics` struct (or are
// themselves one-per-instance objects reached through `gI()`); both resolve through the
// instance made current by an InstanceScope on the calling thread. Two instances can live
// in one process without seeing each other's state.
//
// State is made explicitly, never as a side effect of reading it: each layer has one function
// that makes its state after the state of the layers below (see the layers' State.h), and the
// host calls the top one when it builds an instance. Reading state that was not made is a
// programming error and stops the process with the type's name. Teardown destroys state in
// the reverse order of making, so a destructor may use the state of any layer below its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <typeinfo>
#include <utility>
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
[[noreturn]] void missingState(const char* typeName);
[[noreturn]] void stateMadeTwice(const char* typeName);
}  // namespace detail

class ClientInstance {
 public:
  // index 0 is the first tab, 1 the second. A new instance holds no state.
  explicit ClientInstance(int index);
  ~ClientInstance();
  ClientInstance(const ClientInstance&) = delete;
  ClientInstance& operator=(const ClientInstance&) = delete;

  int index() const { return index_; }

  // Makes the instance's object of type T, with this instance current (so a constructor may
  // read state made before it). Making a type twice is a programming error.
  template <class T, class... Args>
  T& make(Args&&... args) {
    const std::size_t slot = detail::stateSlot<T>();
    if (slot >= slots_.size()) slots_.resize(slot + 1);
    if (slots_[slot]) detail::stateMadeTwice(typeid(T).name());
    InstanceGuard guard(*this);
    auto made = std::make_unique<Holder<T>>(std::forward<Args>(args)...);
    T& value = made->value;
    slots_[slot] = std::move(made);
    order_.push_back(slot);
    return value;
  }

  // The instance's object of type T; it must have been made.
  template <class T>
  T& state() {
    const std::size_t slot = detail::stateSlot<T>();
    if (slot < slots_.size() && slots_[slot]) return static_cast<Holder<T>&>(*slots_[slot]).value;
    detail::missingState(typeid(T).name());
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
    template <class... Args>
    explicit Holder(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
  };
  // Makes the instance current for a constructor without pulling in InstanceScope's header order.
  struct InstanceGuard {
    explicit InstanceGuard(ClientInstance& instance);
    ~InstanceGuard();
    ClientInstance* previous;
  };

  int index_;
  std::vector<std::unique_ptr<HolderBase>> slots_;
  std::vector<std::size_t> order_;  // making order; destroyed in reverse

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

// Per-instance object of type T for the current instance (made before).
template <class T>
T& per() {
  return ClientInstance::requireCurrent().state<T>();
}

}  // namespace rs
