/*
 * Tracks which client instance the current thread is working for. InstanceScope swaps that pointer
 * and puts the previous one back, so scopes can nest but must end in reverse order.
 */
#include "host/ClientInstance.h"

#include <cstdio>
#include <cstdlib>

namespace rs {

namespace {
thread_local ClientInstance* tCurrent = nullptr;
}

ClientInstance::ClientInstance(int index) : index_(index) {}

ClientInstance::~ClientInstance() {
  // State destructors may reach other state of this instance.
  InstanceScope scope(*this);
  // Runs backwards through order_, so a slot is reset before those listed ahead of it.
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) slots_[*it].reset();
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
