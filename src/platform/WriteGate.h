// The record writers of this process, together. Both client instances write into one data
// directory, each from its own writer thread; a wipe by one must neither leave the other's
// queued records to land after it nor remove a temporary file under a write in progress.
// So every writer holds the gate (shared) while it writes a batch, and a wipe first drains
// every writer that joined, then runs with all of them held off.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace rs::plat {

class WriteGate {
 public:
  // The one gate of the process.
  static WriteGate& process();

  // A writer's membership: while it lives, clear() drains the writer first.
  class Membership {
   public:
    Membership() = default;
    Membership(Membership&& other) noexcept : gate_(other.gate_), id_(other.id_) { other.gate_ = nullptr; }
    Membership& operator=(Membership&&) = delete;
    ~Membership();

   private:
    friend class WriteGate;
    Membership(WriteGate* gate, int id) : gate_(gate), id_(id) {}
    WriteGate* gate_ = nullptr;
    int id_ = 0;
  };
  // `drain` blocks until everything the writer has queued has landed or failed.
  [[nodiscard]] Membership join(std::function<void()> drain);

  // Held by a writer around each batch it writes.
  std::shared_lock<std::shared_mutex> holdForWrite() { return std::shared_lock<std::shared_mutex>(gate_); }

  // Drains every member, then runs `work` while no member writes.
  void clear(const std::function<void()>& work);

 private:
  std::mutex membersMu_;  // also orders clears
  std::map<int, std::function<void()>> members_;
  int nextId_ = 1;
  std::shared_mutex gate_;
};

}  // namespace rs::plat
