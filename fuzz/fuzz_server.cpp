// The world server's receive path and the login road behind it, with an in-memory database
// and no listener: four connections on socket pairs, three of them keyed by the host as a
// client would be, and the input a script of what their clients do. Every byte the server
// sends back must decode as server frames (the one keyed connection's after its key).
//
// Script, one step after another until the input ends:
//   step byte: bits 0-1 the connection (3 is never keyed by the host), bits 2-3 what happens:
//     0  a frame: command byte, length byte n (255: two more bytes, big-endian), n payload
//        bytes, scrambled as the client does
//     1  raw bytes: length byte n, n bytes as they are (garbage, cut frames, key requests)
//     2  time passes: one byte, times 250 ms (deadlines, idle limits, growing delays)
//     3  a request of the login road, built as the client builds it: a byte picks which, the
//        fields follow (a text: a byte picking one of a few names, or a length byte and bytes)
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

// A text field: mostly one of a few names and passwords, so that registrations, logins and
// choices meet each other; else the bytes that follow.
std::string text(Input& in) {
  static const char* const kTexts[] = {"fuzzer_one", "Fuzzer_One", "fuzzer_two", "password", "Hero12345",
                                       "", "a", "x'); DROP TABLE accounts;--"};
  const uint8_t pick = in.byte();
  if (pick < 2 * std::size(kTexts)) return kTexts[pick % std::size(kTexts)];
  const auto b = in.bytes(pick - 2 * std::size(kTexts));
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

int number(Input& in) { return static_cast<int8_t>(in.byte()); }

// The payload (sub-command byte first for -28/-29) of one login-road request; false when the
// table will not encode it as given.
template <rs::req::Request Q>
bool payloadOf(const Q& q, int8_t& command, std::vector<int8_t>& out) {
  const rs::req::Row& row = rs::req::rowOf<Q>();
  const auto body = rs::req::encode(q);
  if (!body) return false;
  command = row.command;
  out.clear();
  if (row.hasSub()) out.push_back(static_cast<int8_t>(row.sub));
  out.insert(out.end(), body->begin(), body->end());
  return true;
}

bool loginRoadRequest(Input& in, int8_t& command, std::vector<int8_t>& out) {
  namespace req = rs::req;
  switch (in.byte() % 12) {
    case 0: {
      req::Login q{.username = text(in), .pass = text(in), .version = "1.0", .type = in.byte() & 1};
      return payloadOf(q, command, out);
    }
    case 1: return payloadOf(req::Login2{.user = text(in)}, command, out);
    case 2: {
      req::RequestRegister q{.username = text(in), .pass = text(in), .usernameAo = text(in), .passAo = text(in)};
      return payloadOf(q, command, out);
    }
    case 3: {
      req::RequestAccountRegistration q{.username = text(in), .password = text(in),
                                        .acceptedTerms = (in.byte() & 1) != 0};
      return payloadOf(q, command, out);
    }
    case 4: return payloadOf(req::ClientOk{}, command, out);
    case 5: return payloadOf(req::CreateChar{.name = text(in), .gender = number(in), .hair = number(in)}, command, out);
    case 6: return payloadOf(req::FinishUpdatePlayer{.playerID = number(in)}, command, out);
    case 7: {
      req::SetClientType q{.typeClient = number(in), .zoomLevel = number(in), .w = number(in), .h = number(in),
                           .platform = text(in)};
      return payloadOf(q, command, out);
    }
    case 8: return payloadOf(req::UpdateData{}, command, out);
    case 9: return payloadOf(req::UpdateMap{}, command, out);
    case 10: return payloadOf(req::UpdateSkill{}, command, out);
    default: return payloadOf(req::UpdateItem{}, command, out);
  }
}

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
  // The content is the same for every input: read and encoded once.
  static const std::shared_ptr<const rs::world::Game> game = [] {
    rs::plat::initCrypto();
    rs::plat::LogCapture quiet;
    std::string error;
    auto g = rs::world::Game::load(RS_CONTENT_DIR, error);
    if (!g) __builtin_trap();
    return g;
  }();
  rs::plat::LogCapture quiet;
  rs::world::WorldServer server(options(), game);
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
        int8_t command = 0;
        std::vector<int8_t> payload;
        if (((step >> 2) & 3) == 3) {
          if (!loginRoadRequest(in, command, payload)) break;
        } else {
          command = static_cast<int8_t>(in.byte());
          size_t n = in.byte();
          if (n == 255) n = (size_t{in.byte()} << 8) | in.byte();
          const auto b = in.bytes(n);
          payload.assign(b.begin(), b.end());
        }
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
