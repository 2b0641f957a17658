/*
 * Keeps named records as files in the data directory, with protected names sealed through the
 * envelope. On the main thread, saves go to the RecordWriter queue and loads look in that queue
 * before the disk. Other threads post a Request in the single slot pending_ and poll until serve
 * has carried it out through the same queue; mutex_ guards the slot, its status and the request's
 * completion. A wipe goes through the process-wide WriteGate, which each instance joins with its
 * flush. Strings and ints are coded on top of save and load.
 */
#include "store/Rms.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "store/Envelope.h"
#include "store/RecordWriter.h"
#include "platform/AtomicFile.h"
#include "platform/Crypto.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Thread.h"
#include "wire/Utf8.h"
#include "wire/myReader.h"
#include "wire/myWriter.h"

namespace rs {

namespace fs = std::filesystem;

// One save or load handed from another thread to serve. Both sides hold it by shared_ptr, so serve
// can still complete it after the waiting thread has given up.
struct Rms::Request {
  bool isSave = false;
  Bytes data;                   // bytes to save
  std::optional<Bytes> result;  // bytes loaded
  bool done = false;
};

namespace {


// Record names may come from server text; show them in logs without control bytes.
std::string printable(std::string_view name) {
  std::string out;
  for (unsigned char c : name) {
    // A newline, 0x0A, is shown as \x0a. Bytes from 0x80 up pass unchanged, so UTF-8 names stay
    // readable.
    if (c < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A view, not a copy: b must outlive the span.
std::span<const uint8_t> asUnsigned(const Rms::Bytes& b) {
  return {reinterpret_cast<const uint8_t*>(b.data()), b.size()};
}
Rms::Bytes asSigned(const std::vector<uint8_t>& b) { return Rms::Bytes(b.begin(), b.end()); }

void writeRecordFile(const std::string& name, std::span<const uint8_t> bytes, const fs::path& dir = plat::dataDir()) {
  std::error_code ec;
  // The error is not checked here because the write below fails if the folder is missing, and that
  // failure is thrown.
  fs::create_directories(dir, ec);
  const auto result = plat::writeFileAtomic(dir / name, bytes, 0600);
  if (!result) throw std::runtime_error("cannot write record " + printable(name) + ": " + result.error);
}

void writeProtected(const std::string& name, std::span<const uint8_t> plain, const fs::path& dir = plat::dataDir()) {
  const auto key = envelope::recordKey(true, dir);
  if (!key) throw std::runtime_error("cannot write record " + name + ": no record key");
  // Each write takes a new nonce: GCM loses its protection when a nonce is used twice with the
  // same key.
  const auto nonce = plat::randomBytes(plat::kGcmNonceSize);
  const auto sealed = envelope::seal(*key, name, plain, nonce);
  if (sealed.empty()) throw std::runtime_error("cannot write record " + name + ": encryption failed");
  writeRecordFile(name, sealed, dir);
}

// The writer's WriteFn. Failures must leave as exceptions, since that is how RecordWriter learns
// that the batch failed. Sealing happens here, so the queue itself holds plain bytes.
void writeAnyRecord(const fs::path& dir, const RecordWriter::Record& r) {
  if (r.erase) {
    std::error_code ec;
    // Removing a file that does not exist sets no error, so deleting a missing record succeeds.
    fs::remove(dir / r.name, ec);
    if (ec) throw std::runtime_error("cannot delete record " + printable(r.name) + ": " + ec.message());
    return;
  }
  if (Rms::isProtectedRecord(r.name)) writeProtected(r.name, r.bytes, dir);
  else writeRecordFile(r.name, r.bytes, dir);
}

void refuseUnsafe(const std::string& name) {
  if (Rms::isSafeRecordName(name)) return;
  plat::logError("Refused record name \"", printable(name), "\"");
  throw std::runtime_error("refused record name");
}

}  // namespace

// ---------------------------------------------------------------- names and threads

bool Rms::isSafeRecordName(std::string_view name) {
  // These would name the data directory or its parent instead of a record in it.
  if (name.empty() || name == "." || name == "..") return false;
  // Separators would lead to another folder, and a NUL would cut the name short in system calls.
  // The length 3 is given because the set contains a NUL itself.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool Rms::isProtectedRecord(std::string_view name) {
  if (name == "pass" || name == "pass2") return true;
  // A quick-play account's name is its credential: the password is the same for all of them.
  for (std::string_view prefix : {std::string_view("passAo"), std::string_view("userAo")}) {
    // At least one digit must follow the prefix: "userAo12" is protected, while "userAo" and
    // "userAo1x" are not.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    bool digits = true;
    for (char c : name.substr(prefix.size())) digits = digits && c >= '0' && c <= '9';
    if (digits) return true;
  }
  return false;
}

// Threads are told apart by name, so the main thread must carry kMainThreadName before it uses
// save or load; otherwise it would take the polling path.
bool Rms::onMainThread() { return plat::currentThreadName() == plat::kMainThreadName; }

fs::path Rms::keyFile() { return plat::dataDir() / "keys" / "rms.key"; }

// The gate's callback holds the writer's raw pointer, so it must not run after writer_ is
// destroyed.
Rms::Rms()
    : writer_(std::make_unique<RecordWriter>(writeAnyRecord)),
      gate_(plat::WriteGate::process().join([w = writer_.get()] { w->flush(); })) {}

void Rms::removeStaleTemporaries() {
  if (const int n = plat::removeStaleTemporaries(plat::dataDir()); n > 0)
    plat::logInfo("removed ", n, " temporary file(s) of interrupted record writes");
}

Rms::~Rms() = default;  // the writer lands what is queued before it stops

Rms::Ticket Rms::saveBatch(std::vector<Write> records, std::vector<Ticket> after) {
  std::vector<RecordWriter::Record> queued;
  queued.reserve(records.size());
  for (auto& w : records) {
    // All names are checked before anything is queued, so one refused name throws and leaves the
    // whole batch unwritten.
    refuseUnsafe(w.name);
    queued.push_back({w.name, std::vector<uint8_t>(w.data.begin(), w.data.end()), w.erase});
  }
  // The directory is read now and travels with the batch, rather than being looked up when the
  // writer gets to it.
  return writer_->enqueue(plat::dataDir(), std::move(queued), std::move(after));
}

void Rms::flush() { writer_->flush(); }

std::optional<Rms::Bytes> Rms::loadHere(const std::string& name) {
  if (isSafeRecordName(name)) {
    // Two levels of optional: an empty outer one means nothing is queued and the disk decides; an
    // empty inner one means a removal is waiting, so the record already reads as missing.
    if (auto queued = writer_->pending(plat::dataDir(), name)) {
      if (!*queued) return std::nullopt;
      return asSigned(**queued);
    }
  }
  // An unsafe name also comes here, where it is logged and refused.
  return __loadRMS(name);
}

std::string Rms::GetiPhoneDocumentsPath() { return plat::dataDir().string(); }

// ---------------------------------------------------------------- direct access

void Rms::__saveRMS(const std::string& name, const Bytes& data) {
  if (!isSafeRecordName(name)) {
    plat::logError("Refused record name \"", printable(name), "\"");
    throw std::runtime_error("refused record name");
  }
  if (isProtectedRecord(name)) {
    writeProtected(name, asUnsigned(data));
  } else {
    writeRecordFile(name, asUnsigned(data));
  }
  // Excluding the file from cloud backup is a no-op on this platform.
}

std::optional<Rms::Bytes> Rms::__loadRMS(const std::string& name) {
  if (!isSafeRecordName(name)) {
    plat::logError("Refused record name \"", printable(name), "\"");
    return std::nullopt;
  }
  auto bytes = plat::readFile(plat::dataDir() / name);
  if (!bytes) return std::nullopt;
  if (!isProtectedRecord(name)) return asSigned(*bytes);

  // A new key could not open a record that is already sealed, so a key may be created only when
  // the stored bytes are plain and about to be sealed.
  const auto key = envelope::recordKey(!envelope::isSealed(*bytes), plat::dataDir());
  if (!key) {
    plat::logError("Protected record ", name, " cannot be read: no record key");
    return std::nullopt;
  }
  auto opened = envelope::open(*key, name, *bytes);
  switch (opened.kind) {
    case envelope::Kind::Sealed:
      return asSigned(opened.plain);
    case envelope::Kind::Broken:
      plat::logError("Protected record ", name, " failed authentication; treated as missing");
      return std::nullopt;
    case envelope::Kind::Legacy:
      break;
  }
  // A plain value left by an older client: protect it now, hand it out this once.
  try {
    // A failure is only logged: the caller still gets the value.
    writeProtected(name, opened.plain);
    plat::logInfo("Record ", name, " is now stored protected");
  } catch (const std::exception& e) {
    plat::logError("Cannot protect record ", name, ": ", e.what());
  }
  return asSigned(opened.plain);
}

// ---------------------------------------------------------------- thread split

void Rms::save(const std::string& name, const Bytes& data) {
  if (onMainThread()) {
    // Returns as soon as the record is queued. The ticket is dropped, so a later write failure
    // shows only in the log; a refused name still throws.
    saveBatch({{name, data}});
  } else {
    _saveRMS(name, data);
  }
}

std::optional<Rms::Bytes> Rms::load(const std::string& name) {
  return onMainThread() ? loadHere(name) : _loadRMS(name);
}

void Rms::saveChecked(const std::string& name, const Bytes& data) {
  if (!onMainThread()) throw std::logic_error("Resource save requires the main thread");
  // Its failure is the caller's to handle, so it is written at once, after what is queued.
  flush();
  // With the queue empty, no older queued version of this record can land on top of the new one.
  __saveRMS(name, data);
}

int Rms::status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

// Posts a save for serve and blocks until it is done or the polls run out. Done means handed to
// the writer, not yet on disk, and failures are logged rather than returned.
void Rms::_saveRMS(const std::string& name, const Bytes& data) {
  auto request = std::make_shared<Request>();
  request->isSave = true;
  request->data = data;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // There is one slot for saves and loads together. A request that finds it taken is dropped,
    // not queued.
    if (status_ != kIdle) {
      plat::logError("Cannot save RMS ", printable(name), " because current is saving ", printable(filename_));
      return;
    }
    filename_ = name;
    pending_ = request;
    status_ = kSaveRequested;
  }
  for (int i = 0; i < kWaitPolls; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitPollMs));
    std::lock_guard<std::mutex> lock(mutex_);
    if (request->done) return;
  }
  // The request is not withdrawn: serve may still carry it out later, and the slot stays taken
  // until then.
  plat::logError("TOO LONG TO SAVE RMS ", printable(name));
}

// Works like _saveRMS, but returns the bytes. A missing record, a taken slot and a timeout all
// give nullopt, told apart only by the log.
std::optional<Rms::Bytes> Rms::_loadRMS(const std::string& name) {
  auto request = std::make_shared<Request>();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (status_ != kIdle) {
      plat::logError("Cannot load RMS ", printable(name), " because current is loading ", printable(filename_));
      return std::nullopt;
    }
    filename_ = name;
    pending_ = request;
    status_ = kLoadRequested;
  }
  for (int i = 0; i < kWaitPolls; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitPollMs));
    std::lock_guard<std::mutex> lock(mutex_);
    // Each request carries its own result, so a later request cannot hand us its bytes.
    if (request->done) return std::move(request->result);
  }
  plat::logError("TOO LONG TO LOAD RMS ", printable(name));
  return std::nullopt;
}

// Handles at most one request per call, so it has to be called again and again, and within the
// polling time, for waiting threads to get their answer.
void Rms::serve() {
  std::shared_ptr<Request> request;
  std::string name;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if ((status_ != kSaveRequested && status_ != kLoadRequested) || !pending_) return;
    request = pending_;
    name = filename_;
    // Keeps the slot taken while the lock is released: new requests are refused and a second serve
    // call returns at once.
    status_ = kWorking;
  }
  std::optional<Bytes> result;
  if (request->isSave) {
    try {
      // An exception must not escape: done would stay false, the waiter would run into its
      // timeout, and the status would remain at kWorking.
      saveBatch({{name, request->data}});
    } catch (const std::exception& e) {
      plat::logError("Cannot save RMS ", printable(name), ": ", e.what());
    }
  } else {
    result = loadHere(name);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Result and done are set under the lock the waiter polls with, so a waiter that sees done also
  // sees the full result.
  request->result = std::move(result);
  request->done = true;
  pending_.reset();
  filename_.clear();
  status_ = kIdle;
}

// ---------------------------------------------------------------- typed records

void Rms::saveString(const std::string& name, const std::string& text) {
  const auto encoded = rms_codec::encodeString(text);
  if (!encoded) {
    plat::logError("Cannot save RMS string ", printable(name), ": text longer than ", myWriter::kMaxUTFBytes, " bytes");
    return;
  }
  try {
    save(name, *encoded);
  } catch (const std::exception& e) {
    plat::logError("Cannot save RMS string ", printable(name), ": ", e.what());
  }
}

std::optional<std::string> Rms::loadString(const std::string& name) {
  const auto bytes = load(name);
  if (!bytes) return std::nullopt;
  auto text = rms_codec::decodeString(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  if (!text) plat::logError("RMS string ", printable(name), " is malformed");
  return text;
}

void Rms::saveInt(const std::string& name, int x) {
  try {
    // Only the low byte is kept, and loadInt reads it as signed: 127 comes back as 127, but 200 is
    // stored as 0xC8 and comes back as -56.
    save(name, Bytes{static_cast<int8_t>(static_cast<uint8_t>(x & 0xFF))});
  } catch (const std::exception& e) {
    plat::logError("Cannot save RMS int ", printable(name), ": ", e.what());
  }
}

int Rms::loadInt(const std::string& name) {
  const auto bytes = load(name);
  // -1 stands for a missing or empty record, so a stored -1, or 255 with the same low byte, looks
  // the same to the caller.
  if (!bytes || bytes->empty()) return -1;
  return (*bytes)[0];
}

// ---------------------------------------------------------------- deletion

void Rms::clearDirectory(const fs::path& dir, const std::function<bool(const fs::path&)>& remove) {
  // Paths are collected first and removed afterwards, because deleting entries during the listing
  // could affect what the iterator still returns.
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    // Links are not followed, so a link to a folder is listed like a file, while real folders such
    // as keys are left alone.
    const auto type = it->symlink_status(typeEc).type();
    if (typeEc || type == fs::file_type::directory) continue;
    files.push_back(it->path());
  }
  // A listing that breaks off is logged, and the files found up to then are still removed.
  if (ec) plat::logError("clean rms: cannot list ", dir.string(), ": ", ec.message());
  for (const auto& file : files) {
    if (!remove(file)) plat::logError("clean rms: cannot delete ", printable(file.filename().string()));
  }
}

void Rms::clearAll() {
  plat::logInfo("clean rms");
  // Nothing queued by either instance may land after the wipe, and no write may be under way.
  plat::WriteGate::process().clear([] {
    clearDirectory(plat::dataDir(), [](const fs::path& file) {
      std::error_code ec;
      // A file that is already gone sets no error and counts as removed.
      fs::remove(file, ec);
      return !ec;
    });
  });
}

void Rms::DeleteStorage(const std::string& name) {
  if (!isSafeRecordName(name)) {
    plat::logError("Refused record name \"", printable(name), "\"");
    return;
  }
  // The removal takes its turn behind saves already queued for this name, so they cannot bring the
  // record back, and loads see it missing at once.
  gI().saveBatch({Write::removal(name)});
}

// ---------------------------------------------------------------- codecs

namespace rms_codec {

std::optional<std::vector<int8_t>> encodeString(std::string_view utf8) {
  if (utf8.size() > myWriter::kMaxUTFBytes) return std::nullopt;
  // Room for the text plus a two-byte length: 3 bytes of text ask for 5.
  myWriter w(static_cast<int>(utf8.size()) + 2);
  if (!w.tryWriteUTF(utf8)) return std::nullopt;
  return w.bytes();
}

std::optional<std::string> decodeString(const uint8_t* data, size_t size) {
  // An empty vector may hand over a null pointer; loadString then reports the record as malformed.
  if (data == nullptr) return std::nullopt;
  myReader r(std::span<const int8_t>(reinterpret_cast<const int8_t*>(data), size));
  return r.tryReadUTF(utf8::kRecord);
}

}  // namespace rms_codec

}  // namespace rs
