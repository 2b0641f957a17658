/*
 * Opens a TCP connection and moves bytes over it, and lets another thread stop either. connect
 * resolves the host, tries its addresses in turn through connectOne and wraps the first descriptor
 * that connects. From then on the descriptor is in blocking mode, and readSome and writeAll look
 * at shut_ on each round of their loops. Writers share a mutex that shutdown does not take, so it
 * can break off a send that is blocked.
 */
#include "platform/Socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rs::plat {

namespace {

// The longest single wait while connecting, and so roughly how late a cancel is noticed.
constexpr int kCancelSliceMs = 100;

bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

// Connects one resolved address; -1 on failure (errno-style text in `error`).
int connectOne(const addrinfo& ai, const std::atomic<bool>* cancel, std::string* error) {
  const int fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC, ai.ai_protocol);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return -1;
  }
  // Non-blocking only while connecting, so a cancel is noticed; blocking afterwards.
  const int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int rc = ::connect(fd, ai.ai_addr, ai.ai_addrlen);
  // EINPROGRESS means the connection is still being made: rc stays nonzero and the loop below
  // waits for it. An immediate success gives 0 and skips the loop.
  if (rc != 0 && errno != EINPROGRESS) {
    if (error) *error = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  while (rc != 0) {
    if (cancelled(cancel)) {
      if (error) *error = "cancelled";
      ::close(fd);
      return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    const int n = ::poll(&p, 1, kCancelSliceMs);
    if (n < 0 && errno != EINTR) {
      if (error) *error = std::strerror(errno);
      ::close(fd);
      return -1;
    }
    // A time-out or an interrupted poll just goes round again, which is where cancel is looked at.
    if (n <= 0) continue;
    // poll also wakes for a connection that failed, so only SO_ERROR tells success from failure.
    int soErr = 0;
    socklen_t len = sizeof soErr;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len);
    if (soErr != 0) {
      if (error) *error = std::strerror(soErr);
      ::close(fd);
      return -1;
    }
    rc = 0;
  }
  ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // Sends small writes at once instead of holding them until earlier data is acknowledged.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

}  // namespace

std::unique_ptr<Socket> Socket::connect(const std::string& host, int port,
                                        const std::atomic<bool>* cancel, std::string* error) {
  if (port <= 0 || port > 65535) {
    if (error) *error = "bad port " + std::to_string(port);
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &res); rc != 0) {
    if (error) *error = std::string("resolve ") + host + ": " + ::gai_strerror(rc);
    return nullptr;
  }
  int fd = -1;
  // A name may resolve to several IPv6 and IPv4 addresses; a later failure overwrites the error
  // text of an earlier one.
  for (addrinfo* ai = res; ai && fd < 0 && !cancelled(cancel); ai = ai->ai_next)
    fd = connectOne(*ai, cancel, error);
  ::freeaddrinfo(res);
  if (fd < 0) return nullptr;
  return std::unique_ptr<Socket>(new Socket(fd));
}

Socket::~Socket() { ::close(fd_); }

long Socket::readSome(void* data, std::size_t size, int timeoutMs) {
  for (;;) {
    if (shut_.load()) return kClosed;
    pollfd p{fd_, POLLIN, 0};
    const int n = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (n < 0) {
      if (errno == EINTR) continue;
      return kError;
    }
    if (n == 0) return kTimedOut;
    const ssize_t got = ::recv(fd_, data, size, 0);
    if (got > 0) return static_cast<long>(got);
    // recv also gives 0 when size is 0, so callers must ask for at least one byte to tell the end
    // of the stream.
    if (got == 0) return kClosed;
    if (errno == EINTR || errno == EAGAIN) continue;
    // After a local shutdown an error is an expected effect of it and is reported as an orderly
    // close.
    return shut_.load() ? kClosed : kError;
  }
}

bool Socket::writeAll(const void* data, std::size_t size) {
  // Held for the whole buffer, so two messages cannot interleave when send takes them in pieces.
  std::lock_guard lock(writeMu_);
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    if (shut_.load()) return false;
    // With MSG_NOSIGNAL a connection closed by the peer gives an error here instead of a SIGPIPE,
    // which by default ends the process.
    const ssize_t n = ::send(fd_, p, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Part of the data may already have gone out by now.
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void Socket::shutdown() {
  // shut_ is set before the descriptor is shut down, so a reader woken by it finds the flag and
  // returns kClosed.
  if (!shut_.exchange(true)) ::shutdown(fd_, SHUT_RDWR);
}

}  // namespace rs::plat
