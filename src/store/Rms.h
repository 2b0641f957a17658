// The record store: named byte records, one file each, directly in the data directory.
//
// Threading: the frame thread (named plat::kMainThreadName) never waits for the disk on a
// write: its records are queued to the store's writer thread and land in order, each one
// atomically; until then its reads see the queued bytes. Any other thread hands its
// request to the frame thread through a single slot that update() serves once per step;
// the worker polls every 5 ms, at most 500 times.
//
// The static convenience functions resolve the current client instance and therefore may
// only be called from a thread that has an instance current (the frame thread). A worker
// thread has no current instance: capture `Rms& rms = Rms::gI();` on the frame thread and
// call the member functions (rms.save / rms.load / rms.saveChecked ...) on it from the
// worker. The slot itself is thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/ClientInstance.h"
#include "platform/WriteGate.h"
#include "store/RecordWriter.h"

namespace rs {

class Rms {
 public:
  using Bytes = std::vector<int8_t>;
  // A queued batch's outcome (see saveBatch).
  using Ticket = RecordWriter::Ticket;

  Rms();
  ~Rms();  // lands every queued write first

  static Rms& gI() { return per<Rms>(); }

  // ---- static convenience functions (current instance; frame thread) ----
  static void saveRMS(const std::string& name, const Bytes& data) { gI().save(name, data); }
  static std::optional<Bytes> loadRMS(const std::string& name) { return gI().load(name); }
  static void saveRMSString(const std::string& name, const std::string& text) { gI().saveString(name, text); }
  static std::optional<std::string> loadRMSString(const std::string& name) { return gI().loadString(name); }
  static void saveRMSInt(const std::string& name, int x) { gI().saveInt(name, x); }
  static int loadRMSInt(const std::string& name) { return gI().loadInt(name); }
  static void saveResourceChecked(const std::string& name, const Bytes& data) { gI().saveChecked(name, data); }
  static void update() { gI().serve(); }
  static void clearAll();
  static void DeleteStorage(const std::string& name);
  static std::string GetiPhoneDocumentsPath();
  // Removes what writes killed midway (a crash, a kill) left in the data directory; the host
  // calls it at start, before any instance writes.
  static void removeStaleTemporaries();

  // Direct file access, waiting for the disk (tests, the checked resource save). The write
  // is atomic: a crash or a full disk leaves the old record or the new one. __saveRMS
  // throws std::runtime_error on failure (refused name, I/O error); the previous record
  // then stays intact. It does not see or wait for queued writes.
  static void __saveRMS(const std::string& name, const Bytes& data);
  // Any error, a refused name or a missing file included, yields nullopt.
  static std::optional<Bytes> __loadRMS(const std::string& name);

  // ---- member functions: safe to call from any thread on a captured Rms& ----
  // Queues the write on the frame thread (a refused name throws there; a failed write is
  // logged by the writer), else hands over; a hand-over that is refused or times out is
  // only logged.
  void save(const std::string& name, const Bytes& data);
  std::optional<Bytes> load(const std::string& name);
  // String records (UTF with a 2-byte length); errors are logged and swallowed.
  void saveString(const std::string& name, const std::string& text);
  std::optional<std::string> loadString(const std::string& name);
  // One-byte integer records: the low 8 bits are stored, read back sign-extended;
  // -1 when missing or empty.
  void saveInt(const std::string& name, int x);
  int loadInt(const std::string& name);
  // Downloaded resources: frame thread only; elsewhere throws std::logic_error with
  // "Resource save requires the main thread".
  void saveChecked(const std::string& name, const Bytes& data);
  // Serves a pending hand-over request; call on the frame thread once per step.
  void serve();
  // Frame thread: queues the records to be written in this order; the first that fails
  // skips the rest, and a batch whose `after` tickets include a failed one is skipped
  // whole, so a version record never lands over a table that did not. A refused name
  // throws std::runtime_error here and nothing is queued.
  struct Write {
    std::string name;
    Bytes data;
    bool erase = false;
    static Write removal(std::string name) { return {std::move(name), {}, true}; }
  };
  Ticket saveBatch(std::vector<Write> records, std::vector<Ticket> after = {});
  // Blocks until every queued write has landed or failed (wipes, shutdown, tests).
  void flush();

  // The hand-over from a worker thread (the frame thread never needs these).
  void _saveRMS(const std::string& name, const Bytes& data);
  std::optional<Bytes> _loadRMS(const std::string& name);

  // ---- helpers exposed for other parts and tests ----
  // Whether a record name stays a single file directly in the data directory.
  static bool isSafeRecordName(std::string_view name);
  // Records whose contents are kept encrypted at rest (remembered passwords).
  static bool isProtectedRecord(std::string_view name);
  static bool onMainThread();
  // Where protected records keep their key: a subfolder, so clearAll() keeps it.
  static std::filesystem::path keyFile();
  // clearAll()'s work over any directory with any remover (returns false when a file could
  // not be removed); the seam lets tests show that a failure skips only that file.
  static void clearDirectory(const std::filesystem::path& dir,
                             const std::function<bool(const std::filesystem::path&)>& remove);

  // Hand-over slot states.
  static constexpr int kIdle = 0;
  static constexpr int kWorking = 1;
  static constexpr int kSaveRequested = 2;
  static constexpr int kLoadRequested = 3;
  static constexpr int kWaitPolls = 500;
  static constexpr int kWaitPollMs = 5;
  int status() const;

 private:
  struct Request;  // the pending request's bytes and, once served, its result
  std::optional<Bytes> loadHere(const std::string& name);  // frame thread: queued, else disk

  std::unique_ptr<RecordWriter> writer_;
  plat::WriteGate::Membership gate_;
  mutable std::mutex mutex_;
  int status_ = kIdle;
  std::string filename_;
  std::shared_ptr<Request> pending_;
};

// Pure codecs for record contents (no I/O), shared with the fuzz target.
namespace rms_codec {
// UTF string record: 2-byte big-endian byte count, then the UTF-8 bytes. Text of more than
// 32767 bytes cannot be read back by the format's reader, so it is refused (nullopt).
std::optional<std::vector<int8_t>> encodeString(std::string_view utf8);
// nullopt when the count is negative or the bytes are short. Malformed sequences become
// U+FFFD; the modified forms (C0 80 for NUL, surrogate pairs) are accepted.
std::optional<std::string> decodeString(const uint8_t* data, size_t size);

}  // namespace rms_codec

}  // namespace rs
