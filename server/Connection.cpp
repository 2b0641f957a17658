/*
 * Carries bytes both ways between a client's socket and the decoded requests and encoded frames of
 * the server. Input enters through receive(), which must see the key request and install the key
 * before the decoder gets any bytes; nextFrame() then hands out the requests. Output from send()
 * and the key answer is appended to one buffer, which flush() drains from outHead_ on. A recorded
 * close reason makes send() refuse further frames.
 */
#include "Connection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/Log.h"

namespace rs::world {

namespace {

// A buffer that once held a large backlog gives its memory back when it empties.
constexpr std::size_t kKeptOutputCapacity = 1u << 20;

}  // namespace

const char* endpointName(Endpoint e) { return e == Endpoint::Main ? "main" : "secondary"; }

std::vector<int8_t> freshKey() {
  // 127 is not a power of two: draw again rather than bias the length with a modulo.
  size_t n = 0;
  // Masking leaves 0..127: 0xFF gives 127, while 0x80 gives 0 and is drawn again.
  while (n == 0) {
    const uint8_t b = plat::randomBytes(1)[0] & 0x7F;
    n = b;
  }
  const std::vector<uint8_t> raw = plat::randomBytes(n);
  return std::vector<int8_t>(raw.begin(), raw.end());
}

Connection::Connection(int fd, int id, Endpoint endpoint, uint32_t address, std::string peer, int64_t nowMs,
                       std::size_t maxOutput, LogLimiter& log)
    : fd_(fd),
      id_(id),
      endpoint_(endpoint),
      address_(address),
      peer_(std::move(peer)),
      openedMs_(nowMs),
      lastActivityMs_(nowMs),
      outputMovedMs_(nowMs),
      maxOutput_(maxOutput),
      log_(log) {}

Connection::~Connection() {
  if (fd_ >= 0) ::close(fd_);
}

void Connection::reserveOutput(std::size_t n) {
  // The size still counts bytes already written but not yet erased. With capacity 1000, size 990
  // and n 20, the need is 1010 and the buffer grows to 2000.
  const std::size_t need = out_.size() + n;
  if (need > out_.capacity()) out_.reserve(std::max(need, out_.capacity() * 2));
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
  const auto payload = km.encode();
  // The stall clock restarts only when nothing was waiting; restarting it for each frame would
  // hide a client that has stopped reading.
  if (!wantsWrite()) outputMovedMs_ = plat::monotonicMillis();
  reserveOutput(payload.size() + 4);
  net::encodeServerFrame(net::kKeyCommand, payload, nullptr, out_);
  newOutput_ = true;
  // Set only after the key message is encoded; from here on receive() passes bytes to the decoder.
  ks_.setKey(km.chainedKey());
  decoder_.setKeyStream(&ks_);
  log_.info(LogKind::Key, "#", id_, " ", endpointName(endpoint_), ": key sent, ", km.rawKey.size(), " bytes");
  return std::nullopt;
}

std::optional<std::string> Connection::receive(std::span<const int8_t> bytes, int64_t nowMs,
                                               const SecondaryAnnounce& announce) {
  if (!bytes.empty()) lastActivityMs_ = nowMs;
  // Before the key: exactly E5 00 00, checked byte by byte so that garbage is refused at once
  // instead of being taken for a long length.
  static constexpr int8_t kKeyRequest[3] = {net::kKeyCommand, 0, 0};
  // preKeyGot_ outlives the call, so a request split over several reads still matches. Bytes
  // behind the third one stay in the span and reach the decoder below.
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
  framesMayWait_ = true;
  return std::nullopt;
}

bool Connection::nextFrame(net::Frame& frame) {
  if (decoder_.next(frame)) return true;
  if (decoder_.hasError() && closeReason_.empty()) closeReason_ = "broken framing: " + decoder_.error();
  return false;
}

bool Connection::send(int8_t command, std::span<const int8_t> payload) {
  if (!closeReason_.empty()) return false;
  // Tested before appending, so the backlog can pass the bound by one frame: with a bound of 1000,
  // a frame is still queued at exactly 1000 waiting.
  if (queuedOutput() > maxOutput_) {
    closeReason_ = "output backlog over " + std::to_string(maxOutput_) + " bytes";
    return false;
  }
  try {
    if (!wantsWrite()) outputMovedMs_ = plat::monotonicMillis();
    reserveOutput(payload.size() + 4);
    net::encodeServerFrame(command, payload, &ks_, out_);
    newOutput_ = true;
  } catch (const std::exception& e) {
    plat::logError("#", id_, ": cannot encode command ", int(command), ": ", e.what());
    return false;
  }
  return true;
}

bool Connection::flush(int64_t nowMs) {
  newOutput_ = false;
  if (fd_ < 0) return true;
  while (outHead_ < out_.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE that
    // would end the process.
    const ssize_t n = ::send(fd_, out_.data() + outHead_, out_.size() - outHead_, MSG_NOSIGNAL);
    if (n > 0) {
      outHead_ += static_cast<size_t>(n);
      outputMovedMs_ = nowMs;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The socket takes no more now; the rest stays queued from outHead_ for a later flush.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    closeReason_ = std::string("write failed: ") + std::strerror(errno);
    return false;
  }
  // With 100 bytes buffered, 60 written moves the other 40 to the front; 40 written moves nothing
  // yet.
  if (outHead_ == out_.size()) {
    out_.clear();
    outHead_ = 0;
    if (out_.capacity() > kKeptOutputCapacity) out_.shrink_to_fit();
  } else if (outHead_ >= out_.size() / 2) {
    // Moving less than what was written keeps the cost per byte constant.
    out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(outHead_));
    outHead_ = 0;
  }
  return true;
}

}  // namespace rs::world
