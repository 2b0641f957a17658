#include "Connection.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Crypto.h"
#include "platform/Log.h"

namespace rs::world {

const char* endpointName(Endpoint e) { return e == Endpoint::Main ? "main" : "secondary"; }

std::vector<int8_t> freshKey() {
  // 127 is not a power of two: draw again rather than bias the length with a modulo.
  size_t n = 0;
  while (n == 0) {
    const uint8_t b = plat::randomBytes(1)[0] & 0x7F;
    n = b;
  }
  const std::vector<uint8_t> raw = plat::randomBytes(n);
  return std::vector<int8_t>(raw.begin(), raw.end());
}

Connection::Connection(int fd, int id, Endpoint endpoint, int64_t nowMs)
    : fd_(fd), id_(id), endpoint_(endpoint), lastActivityMs_(nowMs) {}

Connection::~Connection() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> Connection::answerKeyRequest(const SecondaryAnnounce& announce) {
  net::KeyMessage km;
  try {
    km.rawKey = freshKey();
  } catch (const std::exception& e) {
    return std::string("no secure random bytes for the key: ") + e.what();
  }
  km.host = announce.host;
  km.port = announce.port;
  km.connect = announce.connect;
  // The key message itself goes out unscrambled.
  net::encodeServerFrame(net::kKeyCommand, km.encode(), nullptr, out_);
  ks_.setKey(km.chainedKey());
  decoder_.setKeyStream(&ks_);
  plat::logInfo("#", id_, " ", endpointName(endpoint_), ": key sent, ", km.rawKey.size(), " bytes");
  return std::nullopt;
}

std::optional<std::string> Connection::receive(std::span<const int8_t> bytes, int64_t nowMs,
                                               const SecondaryAnnounce& announce,
                                               const FrameHandler& onFrame) {
  if (!bytes.empty()) lastActivityMs_ = nowMs;
  // Before the key: exactly E5 00 00, checked byte by byte so that garbage is refused at once
  // instead of being taken for a long length.
  static constexpr int8_t kKeyRequest[3] = {net::kKeyCommand, 0, 0};
  while (!ks_.hasKey() && !bytes.empty()) {
    if (bytes.front() != kKeyRequest[preKeyGot_]) return std::string("bytes before the key request");
    bytes = bytes.subspan(1);
    if (++preKeyGot_ == 3) {
      preKeyGot_ = 0;
      if (auto why = answerKeyRequest(announce)) return why;
    }
  }
  if (bytes.empty()) return std::nullopt;
  decoder_.feed(bytes);
  net::Frame frame;
  while (decoder_.next(frame)) {
    onFrame(*this, frame);
    if (!closeReason_.empty()) return closeReason_;
  }
  if (decoder_.hasError()) return "broken framing: " + decoder_.error();
  return std::nullopt;
}

bool Connection::send(int8_t command, std::span<const int8_t> payload) {
  if (!closeReason_.empty()) return false;
  if (queuedOutput() > kMaxQueuedOutput) {
    closeReason_ = "output backlog over " + std::to_string(kMaxQueuedOutput) + " bytes";
    return false;
  }
  try {
    net::encodeServerFrame(command, payload, &ks_, out_);
  } catch (const std::exception& e) {
    plat::logError("#", id_, ": cannot encode command ", int(command), ": ", e.what());
    return false;
  }
  return true;
}

bool Connection::flush() {
  while (outHead_ < out_.size()) {
    const ssize_t n = ::send(fd_, out_.data() + outHead_, out_.size() - outHead_, MSG_NOSIGNAL);
    if (n > 0) {
      outHead_ += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    closeReason_ = std::string("write failed: ") + std::strerror(errno);
    return false;
  }
  if (outHead_ == out_.size()) {
    out_.clear();
    outHead_ = 0;
  } else if (outHead_ > (1u << 16) && outHead_ * 2 > out_.size()) {
    out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(outHead_));
    outHead_ = 0;
  }
  return true;
}

}  // namespace rs::world
