// Blocking TCP client socket over POSIX.
//
// Shutting down and closing are separate on purpose: shutdown() may be called from any thread
// and wakes a reader blocked in readSome() on another thread; the descriptor itself is closed
// only by the destructor, i.e. once every holder (the reader included) has let go of the
// object, so a reader never reads from a descriptor number that was reused meanwhile.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace rs::plat {

class Socket {
 public:
  // Result of readSome beyond a byte count.
  static constexpr long kClosed = 0;     // orderly end of the stream (or shut down)
  static constexpr long kError = -1;
  static constexpr long kTimedOut = -2;

  // Resolves host (a dotted address or a name) and connects. Blocks without a time-out of
  // its own, but gives up when `cancel` becomes true (checked every 100 ms). On failure
  // returns null and describes why in `error`.
  static std::unique_ptr<Socket> connect(const std::string& host, int port,
                                         const std::atomic<bool>* cancel, std::string* error);

  ~Socket();
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Reads up to `size` bytes. timeoutMs < 0 waits indefinitely. Returns the count read,
  // kClosed, kError or kTimedOut (nothing arrived within timeoutMs).
  long readSome(void* data, std::size_t size, int timeoutMs);
  // Writes everything or fails; concurrent writers are serialised.
  bool writeAll(const void* data, std::size_t size);
  // Both directions down; wakes blocked readers and writers. Idempotent, any thread.
  void shutdown();
  bool isShutDown() const { return shut_.load(); }

 private:
  explicit Socket(int fd) : fd_(fd) {}
  const int fd_;
  std::atomic<bool> shut_{false};
  std::mutex writeMu_;
};

}  // namespace rs::plat
