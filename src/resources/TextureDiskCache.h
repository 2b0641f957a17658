// The resized-texture disk cache: the pixels of pictures already scaled (or decoded) for a
// zoom factor, one file per cache key, so the next start reads them instead of decoding and
// scaling again.
//
// File (little-endian): int32 magic 0x32525854 ("TXR2" in file order), int32 width >= 1,
// int32 height >= 1, int32 byte count = width * height * 4, then the pixels as red, green,
// blue, alpha bytes, rows from the top. The file is exactly 16 + count bytes; anything else
// is not ours and is deleted on read.
//
// Files are written by a worker of this cache (at most four writes in flight: more are
// dropped, not queued), each into a temporary file renamed over the real name, so a reader
// finds the old file, the new one or none. Reads happen on the calling thread.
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
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/backend.h"

namespace rs {

namespace texcache {

inline constexpr int kVersion = 4;
inline constexpr uint32_t kMagic = 0x32525854;
inline constexpr int kMaxPendingWrites = 4;
inline constexpr size_t kHeaderBytes = 16;
// A cached picture no larger than this (bytes of pixels); bigger counts are refused unread.
inline constexpr uint64_t kMaxPixelBytes = uint64_t{1} << 28;

// The file's bytes for a picture.
std::vector<uint8_t> encode(const plat::Picture& picture);
// The picture of a file's bytes; nullopt for anything but a whole, well-formed file.
std::optional<plat::Picture> decode(std::span<const uint8_t> bytes);
// The folder of a zoom factor's files and a key's file name.
std::string folderName(int zoom);
std::string fileName(std::string_view cacheKey);

}  // namespace texcache

class TextureDiskCache {
 public:
  // Map pictures (keys beginning with "map:") live in `dataDir`, the others in `tempDir`.
  TextureDiskCache();
  ~TextureDiskCache();  // finishes the writes handed over, then stops the worker
  TextureDiskCache(const TextureDiskCache&) = delete;
  TextureDiskCache& operator=(const TextureDiskCache&) = delete;

  static std::filesystem::path pathOf(std::string_view cacheKey, int zoom);

  // The cached picture, or nullopt; a file that is not a whole cache file is deleted.
  std::optional<plat::Picture> load(std::string_view cacheKey, int zoom);
  // Hands a copy of the pixels to the worker; false when dropped (four writes in flight, or
  // no pixels).
  bool save(std::string_view cacheKey, int zoom, const plat::Picture& picture);

  int pending() const { return pending_.load(); }
  // Blocks until no write is in flight (tests and benches).
  void waitIdle();
  // Holds the worker before its next write (tests of writes in flight).
  void holdWrites(bool on);

 private:
  struct Job {
    std::filesystem::path path;
    plat::Picture pixels;  // a copy: the worker encodes and writes it
  };
  static void write(const Job& job);
  void run();

  std::atomic<int> pending_{0};
  bool held_ = false;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> queue_;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace rs
