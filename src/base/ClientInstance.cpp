#include "base/ClientInstance.h"

#include <cstdio>
#include <cstdlib>

namespace rs {

namespace {
thread_local ClientInstance* tCurrent = nullptr;
}

namespace detail {
void missingState(const char* typeName) {
  std::fprintf(stderr, "fatal: client state %s used before it was made\n", typeName);
  std::abort();
}
void stateMadeTwice(const char* typeName) {
  std::fprintf(stderr, "fatal: client state %s made twice\n", typeName);
  std::abort();
}
}  // namespace detail

ClientInstance::ClientInstance(int index) : index_(index) {}

ClientInstance::~ClientInstance() {
  InstanceScope scope(*this);
  // Reverse order of making: a destructor still sees every layer below its own. Each slot is
  // emptied only after its destructor ran, so state being destroyed still reads as made.
  while (!order_.empty()) {
    const std::size_t slot = order_.back();
    delete slots_[slot].get();
    (void)slots_[slot].release();
    order_.pop_back();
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

ClientInstance::InstanceGuard::InstanceGuard(ClientInstance& instance) : previous(tCurrent) {
  tCurrent = &instance;
}

ClientInstance::InstanceGuard::~InstanceGuard() { tCurrent = previous; }

InstanceScope::InstanceScope(ClientInstance& instance) : previous_(tCurrent) { tCurrent = &instance; }

InstanceScope::~InstanceScope() { tCurrent = previous_; }

}  // namespace rs
