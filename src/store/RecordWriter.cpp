/*
 * Runs a queue of record batches with one thread behind it. enqueue puts each record into both
 * queue_ and overlay_; run takes batches from the front and writes them without holding the lock,
 * and settle then drops their overlay entries so that reads go to disk again. mutex_ guards the
 * queue, the overlay and the flags, and sequence numbers tell the latest queued version of a
 * record from earlier ones.
 */
#include "store/RecordWriter.h"

#include <exception>

#include "platform/Log.h"
#include "platform/Thread.h"
#include "platform/WriteGate.h"

namespace rs {

namespace {
std::string keyOf(const std::filesystem::path& dir, const std::string& name) { return (dir / name).string(); }
}  // namespace

RecordWriter::RecordWriter(WriteFn write) : write_(std::move(write)) {}

RecordWriter::~RecordWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so the thread cannot miss it between testing its wait condition and
    // going to sleep.
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

RecordWriter::Ticket RecordWriter::enqueue(const std::filesystem::path& dir, std::vector<Record> records,
                                           std::vector<Ticket> after) {
  auto outcome = std::make_shared<std::atomic<Outcome>>(Outcome::Pending);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Batch b{dir, std::move(records), {}, std::move(after), outcome};
    for (const Record& r : b.records) {
      const uint64_t seq = nextSeq_++;
      b.seqs.push_back(seq);
      overlay_[keyOf(dir, r.name)] =
          Queued{r.erase ? std::nullopt : std::optional<std::vector<uint8_t>>(r.bytes), seq};
    }
    queue_.push_back(std::move(b));
    // The thread starts with the first batch; the lock keeps two callers from both starting one.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
  return outcome;
}

std::optional<std::optional<std::vector<uint8_t>>> RecordWriter::pending(const std::filesystem::path& dir,
                                                                         const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = overlay_.find(keyOf(dir, name));
  if (it == overlay_.end()) return std::nullopt;
  return it->second.bytes;
}

void RecordWriter::flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  // busy_ is tested too because the batch being written has already left the queue.
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void RecordWriter::settle(const Batch& b) {
  // Under the lock. A later queued version of the same record keeps its entry.
  for (size_t i = 0; i < b.records.size(); ++i) {
    const auto it = overlay_.find(keyOf(b.dir, b.records[i].name));
    // If a name was queued as 5 and again as 8, settling 5 finds 8 here and leaves it; settling 8
    // removes it.
    if (it != overlay_.end() && it->second.seq == b.seqs[i]) overlay_.erase(it);
  }
}

void RecordWriter::run() {
  plat::setCurrentThreadName("record-writer");
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    // stop_ counts only once the queue is empty, so batches queued before the destructor ran are
    // still written.
    if (queue_.empty()) {
      if (stop_) return;
      continue;
    }
    Batch b = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    // Released during the disk work, so enqueue and pending do not wait for it.
    lock.unlock();

    // A wipe waits for the batch as a whole, and the batch for a wipe under way.
    const auto hold = plat::WriteGate::process().holdForWrite();
    bool ok = true;
    // Batches run in queue order, so a ticket from an earlier batch of this writer is decided by
    // now. A ticket still pending counts as not failed.
    for (const Ticket& t : b.after) ok = ok && t->load() != Outcome::Failed;
    if (!ok) plat::logError(b.records.size(), " record(s) not written: an earlier write they follow failed");
    for (const Record& r : b.records) {
      if (!ok) break;
      try {
        write_(b.dir, r);
      } catch (const std::exception& e) {
        plat::logError(e.what());  // names the record
        ok = false;
      }
    }

    // Written records now read the same from disk; failed and skipped ones read the old.
    lock.lock();
    settle(b);
    // Overlay, outcome and busy_ change under one lock, so a caller returning from flush finds the
    // outcome decided.
    b.outcome->store(ok ? Outcome::Written : Outcome::Failed);
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace rs
