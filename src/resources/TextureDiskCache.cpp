/*
 * Keeps scaled pictures on disk as raw pixels behind a small header. load reads and checks a file
 * on the calling thread, while save copies the picture into a queue that one worker thread,
 * started by the first save, empties through run and write. The mutex guards the queue and the
 * stop and hold flags; pending_ counts a job from save until its write has ended, which limits the
 * backlog and lets waitIdle know when to return.
 */
#include "resources/TextureDiskCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "platform/Crypto.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace rs {

namespace fs = std::filesystem;

namespace texcache {

namespace {

// Shifting writes the lowest byte first whatever the machine's own byte order, and get32 reads it
// back the same way.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t get32(const uint8_t* p) {
  // Each byte is widened to uint32_t first; as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

std::string hex(std::span<const uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace

std::vector<uint8_t> encode(const plat::Picture& p) {
  std::vector<uint8_t> out;
  const size_t count = p.argb.size() * 4;
  out.reserve(kHeaderBytes + count);
  put32(out, kMagic);
  put32(out, static_cast<uint32_t>(p.w));
  put32(out, static_cast<uint32_t>(p.h));
  put32(out, static_cast<uint32_t>(count));
  // The pixel 0x80FF1020 (alpha 80, red FF, green 10, blue 20) becomes the bytes FF 10 20 80;
  // decode reverses this.
  for (uint32_t argb : p.argb) {
    out.push_back(static_cast<uint8_t>(argb >> 16));
    out.push_back(static_cast<uint8_t>(argb >> 8));
    out.push_back(static_cast<uint8_t>(argb));
    out.push_back(static_cast<uint8_t>(argb >> 24));
  }
  return out;
}

std::optional<plat::Picture> decode(std::span<const uint8_t> bytes) {
  // Must come first, because the header reads below need all 16 bytes.
  if (bytes.size() < kHeaderBytes) return std::nullopt;
  const uint8_t* b = bytes.data();
  const auto w = static_cast<int32_t>(get32(b + 4)), h = static_cast<int32_t>(get32(b + 8));
  const auto count = static_cast<int32_t>(get32(b + 12));
  if (get32(b) != kMagic || w < 1 || h < 1 || count < 0) return std::nullopt;
  // In 64 bits: no product of two int32 sizes overflows there.
  const uint64_t want = uint64_t(uint32_t(w)) * uint64_t(uint32_t(h)) * 4;
  // A 2 x 3 picture needs a count of 24 and a file of exactly 40 bytes. The limit of 2^28 bytes
  // equals 8192 x 8192 pixels, and it is tested before blank sets up the picture.
  if (want != uint64_t(uint32_t(count)) || want > kMaxPixelBytes || bytes.size() != kHeaderBytes + want)
    return std::nullopt;
  plat::Picture p = plat::Picture::blank(w, h);
  const uint8_t* px = b + kHeaderBytes;
  for (uint32_t& argb : p.argb) {
    argb = (uint32_t{px[3]} << 24) | (uint32_t{px[0]} << 16) | (uint32_t{px[1]} << 8) | px[2];
    px += 4;
  }
  return p;
}

// Zoom 2 gives "tvx-texture-cache-v4-x2". With the version in the name, raising kVersion leaves
// files of the old layout unread.
std::string folderName(int zoom) {
  return "tvx-texture-cache-v" + std::to_string(kVersion) + "-x" + std::to_string(zoom);
}

// Hashing turns a key of any length, slashes included, into 64 hexadecimal digits that fit in one
// file name.
std::string fileName(std::string_view cacheKey) {
  const plat::Sha256Digest d =
      plat::sha256(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(cacheKey.data()), cacheKey.size()));
  return hex(d) + ".rgba";
}

}  // namespace texcache

TextureDiskCache::TextureDiskCache() = default;

TextureDiskCache::~TextureDiskCache() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so that the worker cannot miss the wake-up between testing its
    // condition and going to sleep.
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

fs::path TextureDiskCache::pathOf(std::string_view cacheKey, int zoom) {
  // Map pictures belong to the data they were made from; the rest is a cache of the client's
  // own art that may go at any time.
  const fs::path root = cacheKey.substr(0, 4) == "map:" ? plat::dataDir() : plat::dataDir() / "cache";
  return root / texcache::folderName(zoom) / texcache::fileName(cacheKey);
}

std::optional<plat::Picture> TextureDiskCache::load(std::string_view cacheKey, int zoom) {
  const fs::path path = pathOf(cacheKey, zoom);
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return std::nullopt;  // none, or being replaced: a miss
  std::optional<plat::Picture> picture;
  // The size is checked before anything is read: a foreign file of any length costs nothing.
  if (size >= texcache::kHeaderBytes && size <= texcache::kHeaderBytes + texcache::kMaxPixelBytes) {
    // An unreadable file leaves the picture empty just as a malformed one does, and both are
    // removed below.
    if (auto bytes = plat::readFile(path)) picture = texcache::decode(*bytes);
  }
  if (!picture) {
    plat::logWarn("resized-texture cache: ", path.filename().string(), " is not a cache file; removed");
    fs::remove(path, ec);
  }
  return picture;
}

bool TextureDiskCache::save(std::string_view cacheKey, int zoom, const plat::Picture& picture) {
  if (picture.empty() || picture.argb.size() != size_t(picture.w) * size_t(picture.h)) return false;
  // Counts queued jobs and the one being written. A refused picture is simply not cached, so
  // callers need not treat false as an error.
  if (pending_.load() >= texcache::kMaxPendingWrites) return false;
  Job job{pathOf(cacheKey, zoom), picture};
  // Raised before the job is queued, so that the worker cannot lower the count first.
  pending_.fetch_add(1);
  {
    std::lock_guard lock(mutex_);
    // Started under the lock: the new thread waits for the mutex in run and then finds the job
    // already queued.
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void TextureDiskCache::holdWrites(bool on) {
  {
    std::lock_guard lock(mutex_);
    held_ = on;
  }
  wake_.notify_all();
}

void TextureDiskCache::waitIdle() {
  std::unique_lock lock(mutex_);
  // While holdWrites(true) is in force with jobs queued, this keeps blocking until the hold is
  // lifted.
  idle_.wait(lock, [this] { return pending_.load() == 0; });
}

void TextureDiskCache::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      // Stopping overrides a hold, so the destructor still gets the queued jobs written instead of
      // waiting for ever.
      wake_.wait(lock, [this] { return stop_ || (!queue_.empty() && !held_); });
      if (queue_.empty()) return;  // stopping, and nothing left to write
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Done without the lock, so that save does not wait for the disk.
    write(job);
    {
      std::lock_guard lock(mutex_);
      // Lowered under the mutex although it is atomic; otherwise waitIdle could test the old
      // count, miss the notify and sleep on.
      pending_.fetch_sub(1);
    }
    idle_.notify_all();
  }
}

void TextureDiskCache::write(const Job& job) {
  std::error_code ec;
  // An error here is not checked, because opening the file below then fails and is logged.
  fs::create_directories(job.path.parent_path(), ec);
  std::string tmp;
  try {
    const std::vector<uint8_t> id = plat::randomBytes(16);
    static constexpr char kHex[] = "0123456789abcdef";
    // The temporary file sits beside its target, which keeps the rename within one file system;
    // the random part keeps names from colliding.
    tmp = job.path.string() + ".";
    for (uint8_t b : id) {
      tmp += kHex[b >> 4];
      tmp += kHex[b & 15];
    }
    tmp += ".tmp";
  } catch (const std::exception& e) {
    plat::logWarn("resized-texture cache: no name for a temporary file: ", e.what());
    return;
  }
  const std::vector<uint8_t> bytes = texcache::encode(job.pixels);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  size_t done = 0;
  // write may take only part of the data, so the loop goes on from done. An interrupted call is
  // repeated; any other error, or a result of 0, gives up.
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // close can report a late write error, and then the file must not replace the old one.
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  // The rename replaces the old file in one step: a reader sees one file or the other.
  if (ok) ok = std::rename(tmp.c_str(), job.path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    plat::logWarn("resized-texture cache: cannot write ", job.path.filename().string());
  }
}

}  // namespace rs
