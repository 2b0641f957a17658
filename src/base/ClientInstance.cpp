#include "base/ClientInstance.h"

#include <cstdio>
#include <cstdlib>

namespace rs {

namespace {
thread_local ClientInstance* tCurrent = nullptr;
}

ClientInstance::ClientInstance(int index) : index_(index) {}

ClientInstance::~ClientInstance() {
  // State destructors may reach other state of this instance, even state already destroyed,
  // which is then made anew; whatever is made during teardown is destroyed in its turn.
  InstanceScope scope(*this);
  while (!order_.empty()) {
    const std::size_t slot = order_.back();
    order_.pop_back();
    std::unique_ptr<HolderBase> holder = std::move(slots_[slot]);
    holder.reset();
  }
}

ClientInstance* ClientInstance::current() { return tCurrent; }

ClientInstance& ClientInstance::requireCurrent() {
  if (!tCurrent) {
    std::fputs("fatal: client state used with no client instance current\n", stderr);
    std::abort();
  }
  return *tCurrent;
}

InstanceScope::InstanceScope(ClientInstance& instance) : previous_(tCurrent) { tCurrent = &instance; }

InstanceScope::~InstanceScope() { tCurrent = previous_; }

}  // namespace rs
