#include "platform/WriteGate.h"

namespace rs::plat {

WriteGate& WriteGate::process() {
  static WriteGate gate;
  return gate;
}

WriteGate::Membership WriteGate::join(std::function<void()> drain) {
  std::lock_guard<std::mutex> lock(membersMu_);
  const int id = nextId_++;
  members_.emplace(id, std::move(drain));
  return Membership(this, id);
}

WriteGate::Membership::~Membership() {
  if (!gate_) return;
  std::lock_guard<std::mutex> lock(gate_->membersMu_);
  gate_->members_.erase(id_);
}

void WriteGate::clear(const std::function<void()>& work) {
  // Members join and leave on the threads that own them, never on a writer thread, so the
  // drains run under the member lock without a writer waiting on it.
  std::lock_guard<std::mutex> lock(membersMu_);
  for (auto& [id, drain] : members_) drain();
  std::unique_lock<std::shared_mutex> hold(gate_);
  work();
}

}  // namespace rs::plat
