// The client's key and queue glue against arbitrary server bytes: the session's receive path
// (SessionCore::processBytes through an offline feed) with small queue bounds, so that frames
// wait in the decoder, then the frame thread's drain. Checked besides "no crash, no leak":
//   - the queue never holds more messages than its bound;
//   - what the handler gets (messages and the key message's endpoint, in order) is exactly
//     what a plain decoder driving the key exchange by hand reads from the same bytes;
//   - the session calls the stream broken exactly when that decoder does (a broken frame or
//     an unusable key message).
// Input: [flags] [chunk seed] [stream...].
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/IMessageHandler.h"
#include "net/SessionCore.h"
#include "platform/Log.h"
#include "wire/Framing.h"
#include "wire/Message.h"

using namespace rs;

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr std::size_t kMaxFrame = 1 << 12;
const std::vector<int8_t> kKey = net::chainKey(std::vector<int8_t>{0x5A, 0x13, 0x77});

struct Got {
  int8_t command;
  std::vector<int8_t> bytes;
  bool operator==(const Got&) const = default;
};

// The endpoint as one entry among the messages: command -27, then host, port and flag.
Got endpointEntry(const std::string& host, int32_t port, bool connect) {
  Got g{net::kKeyCommand, std::vector<int8_t>(host.begin(), host.end())};
  for (int s = 24; s >= 0; s -= 8) g.bytes.push_back(static_cast<int8_t>(port >> s));
  g.bytes.push_back(connect ? 1 : 0);
  return g;
}

struct Recorder : IMessageHandler {
  std::vector<Got> got;
  void onMessage(Message& m) override { got.push_back({m.command, {m.payload().begin(), m.payload().end()}}); }
  void onConnectionFail(bool) override {}
  void onDisconnected(bool) override {}
  void onConnectOK(bool) override {}
};

class FuzzSession final : public SessionCore {
 public:
  explicit FuzzSession(Recorder& r) : SessionCore(true), rec_(r) {}
  bool hold = false;

 protected:
  void onKeyEndpoint(const KeyEndpoint& e) override { rec_.got.push_back(endpointEntry(e.host, e.port, e.connect)); }
  bool isStopReadMessage() const override { return hold; }

 private:
  Recorder& rec_;
};

// What the session must deliver, read with a plain decoder; sets `broken` like the session.
std::vector<Got> reference(std::span<const int8_t> stream, bool keyed, bool& broken) {
  net::KeyStream ks;
  if (keyed) ks.setKey(kKey);
  net::FrameDecoder dec(net::Direction::ServerToClient, kMaxFrame);
  dec.setKeyStream(&ks);
  dec.feed(stream);
  std::vector<Got> out;
  bool keyTaken = keyed;
  broken = false;
  net::Frame f;
  while (dec.next(f)) {
    if (f.command != net::kKeyCommand) {
      out.push_back({f.command, f.payload});
      continue;
    }
    if (keyTaken) continue;  // a second key is ignored
    const auto km = net::KeyMessage::decode(f.payload);
    if (!km) {
      broken = true;
      return out;
    }
    ks.setKey(km->chainedKey());
    keyTaken = true;
    if (km->complete) out.push_back(endpointEntry(km->host, km->port, km->connect));
  }
  broken = dec.hasError();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  plat::LogCapture quiet;
  const uint8_t flags = data[0];
  uint32_t seed = data[1] * 2654435761u + 1;
  const std::span<const int8_t> stream(reinterpret_cast<const int8_t*>(data + 2), size - 2);
  const bool keyed = flags & 1;
  static constexpr std::size_t kMessageBounds[] = {1, 2, 7, 1024};
  static constexpr std::size_t kByteBounds[] = {64, 300, 5000, std::size_t{8} << 20};
  const std::size_t boundMessages = kMessageBounds[(flags >> 1) & 3];
  const std::size_t boundBytes = kByteBounds[(flags >> 3) & 3];

  Recorder rec;
  FuzzSession s(rec);
  s.setHandler(&rec);
  s.setMaxFrame(kMaxFrame);
  s.setReceiveQueueBound(boundMessages, boundBytes);
  s.hold = flags & 0x20;
  SessionCore::OfflineFeed feed = s.attachOffline(keyed ? kKey : std::vector<int8_t>{});

  bool broken = false;
  std::size_t off = 0;
  while (off < stream.size() && !broken) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t n = std::min<std::size_t>(1 + (seed >> 16) % 300, stream.size() - off);
    broken = !feed.feed(stream.subspan(off, n));
    off += n;
    check(s.receiveQueueSize() <= boundMessages);
    if ((seed >> 8) & 1) s.update();
    check(s.receiveQueueSize() <= boundMessages);
  }
  // The frame thread catches up; what waited in the decoder follows as room is made.
  s.hold = false;
  for (;;) {
    s.update();
    if (s.receiveQueueSize() != 0) continue;
    if (broken) break;
    broken = !feed.feed({});
    if (s.receiveQueueSize() == 0) break;
  }

  bool refBroken = false;
  const std::vector<Got> expected = reference(stream, keyed, refBroken);
  check(broken == refBroken);
  check(rec.got == expected);
  return 0;
}
