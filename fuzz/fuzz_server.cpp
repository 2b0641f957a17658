// The world server's receive path and the login road behind it, with an in-memory database
// and no listener: four connections on socket pairs, three of them keyed by the host as a
// client would be, and the input a script of what their clients do. Every byte the server
// sends back must decode as server frames (the one keyed connection's after its key).
//
// Script, one step after another until the input ends:
//   step byte: bits 0-1 the connection (3 is never keyed by the host), bits 2-3 what happens:
//     0  a frame: command byte, length byte n, n payload bytes (scrambled as the client does)
//     1  raw bytes: length byte n, n bytes as they are (garbage, cut frames, key requests)
//     2  time passes: one byte, times 250 ms (deadlines, idle limits, growing delays)
//     3  a large frame: command byte, two length bytes (big-endian), that many payload bytes
//   After every step the server serves what waits, writes, and closes what is due.
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "WorldServer.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/Log.h"
#include "wire/Framing.h"

namespace {

using rs::world::Endpoint;

struct Peer {
  int id = 0;
  int fd = -1;  // the client's end of the pair; the server's end belongs to the connection
  rs::net::KeyStream ks;
  rs::net::FrameDecoder decoder{rs::net::Direction::ServerToClient};
  bool keyed = false;
  ~Peer() {
    if (fd >= 0) ::close(fd);
  }
};

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::span<const int8_t> bytes(size_t n) {
    n = std::min(n, size_ - at_);
    const auto* p = reinterpret_cast<const int8_t*>(data_ + at_);
    at_ += n;
    return {p, n};
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

rs::world::Options options() {
  rs::world::Options o;
  o.dbFile = ":memory:";
  o.hashIterations = 1;
  o.hashWorkers = -1;  // every job at once: the run is the same each time
  o.contentDir = RS_CONTENT_DIR;
  o.greeting = "fuzz";
  return o;
}

// Reads what the server wrote for the peer and decodes it; a frame the client's decoder
// refuses is a fault of the server.
void drain(Peer& p) {
  if (p.fd < 0) return;
  int8_t buf[65536];
  for (;;) {
    const ssize_t n = ::recv(p.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) break;
    p.decoder.feed(std::span<const int8_t>(buf, static_cast<size_t>(n)));
    while (auto f = p.decoder.next()) {
      if (!p.keyed) {
        if (f->command != rs::net::kKeyCommand) __builtin_trap();
        const auto km = rs::net::KeyMessage::decode(f->payload);
        if (!km) __builtin_trap();
        p.ks.setKey(km->chainedKey());
        p.decoder.setKeyStream(&p.ks);
        p.keyed = true;
      }
    }
    if (p.decoder.hasError()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    rs::plat::initCrypto();
    return true;
  }();
  (void)ready;
  rs::plat::LogCapture quiet;
  rs::world::WorldServer server(options());
  std::string error;
  if (!server.open(error)) __builtin_trap();
  int64_t now = rs::plat::monotonicMillis();

  std::array<std::unique_ptr<Peer>, 4> peers;
  for (size_t i = 0; i < peers.size(); ++i) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) __builtin_trap();
    peers[i] = std::make_unique<Peer>();
    peers[i]->fd = pair[1];
    const Endpoint endpoint = i == 2 ? Endpoint::Secondary : Endpoint::Main;
    peers[i]->id = server.adopt(pair[0], endpoint, 0x7F000001u + static_cast<uint32_t>(i % 2), "fuzz", now);
  }
  for (size_t i = 0; i < 3; ++i) {
    static constexpr int8_t kKeyRequest[3] = {rs::net::kKeyCommand, 0, 0};
    server.receive(peers[i]->id, kKeyRequest, now);
  }
  server.flush(now);
  for (auto& p : peers) drain(*p);

  Input in(data, size);
  while (!in.empty()) {
    const uint8_t step = in.byte();
    Peer& p = *peers[step & 3];
    switch ((step >> 2) & 3) {
      case 0:
      case 3: {
        const auto command = static_cast<int8_t>(in.byte());
        size_t n = in.byte();
        if (((step >> 2) & 3) == 3) n = (n << 8) | in.byte();
        const auto payload = in.bytes(n);
        std::vector<int8_t> frame;
        if (p.keyed) {
          rs::net::encodeClientFrame(command, payload, &p.ks, frame);
        } else {
          frame.push_back(command);
          frame.insert(frame.end(), payload.begin(), payload.end());
        }
        server.receive(p.id, frame, now);
        break;
      }
      case 1:
        server.receive(p.id, in.bytes(in.byte()), now);
        break;
      case 2:
        now += 250 * int64_t{in.byte()};
        break;
    }
    server.serve(now);
    server.flush(now);
    server.expire(now);
    for (auto& peer : peers) drain(*peer);
  }
  return 0;
}
