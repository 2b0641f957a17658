// Write-behind for the record store: the frame thread queues whole records and goes on; one
// writer thread per store writes them in order (each write atomic, as before). Until a
// queued record has landed, reads of it are served from the queue, so a write is visible
// at once to the thread that made it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace rs {

class RecordWriter {
 public:
  enum class Outcome { Pending, Written, Failed };
  // A queued batch's outcome; later batches may be made to depend on it.
  using Ticket = std::shared_ptr<const std::atomic<Outcome>>;

  struct Record {
    std::string name;
    std::vector<uint8_t> bytes;
    bool erase = false;  // remove the record instead
  };
  // Writes one record into `dir`; throws std::exception on failure. Runs on the writer thread.
  using WriteFn = std::function<void(const std::filesystem::path& dir, const Record&)>;

  explicit RecordWriter(WriteFn write);
  // Lands everything queued, then stops the thread.
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Queues `records` for `dir`, written in order; the first failure skips the rest of the
  // batch. A batch with `after` tickets is skipped (and fails) when any of them failed.
  Ticket enqueue(const std::filesystem::path& dir, std::vector<Record> records, std::vector<Ticket> after = {});
  // What is queued for a record not yet written: nullopt when nothing is; otherwise the
  // bytes, or nullopt inside for a queued removal.
  std::optional<std::optional<std::vector<uint8_t>>> pending(const std::filesystem::path& dir,
                                                             const std::string& name) const;
  // Blocks until everything queued so far has been written or has failed.
  void flush();

 private:
  struct Batch {
    std::filesystem::path dir;
    std::vector<Record> records;
    std::vector<uint64_t> seqs;  // one per record: which queued version of the name it is
    std::vector<Ticket> after;
    std::shared_ptr<std::atomic<Outcome>> outcome;
  };
  struct Queued {
    std::optional<std::vector<uint8_t>> bytes;  // nullopt: removed
    uint64_t seq = 0;
  };
  void run();
  void settle(const Batch& b);  // drops the batch's overlay entries that no later write replaced

  WriteFn write_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Batch> queue_;
  std::unordered_map<std::string, Queued> overlay_;  // key: dir / name
  uint64_t nextSeq_ = 1;
  bool busy_ = false, stop_ = false;
  std::thread thread_;
};

}  // namespace rs
