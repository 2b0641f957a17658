// Framing of messages on the socket (the wire format). Pure: no sockets, no threads, no
// client-instance state; shared by the client sessions and the world server.
//
//  - Before the key: the client sends only the key request E5 00 00; the server's first frame
//    is the key message (command -27, 2-byte length, payload), unscrambled.
//  - After the key every byte of each direction (header included) goes through the key
//    stream: sent x as x ^ key[curW], received y as y ^ key[curR]; each cursor advances per byte
//    and wraps at the key length.
//  - Client -> server: command, 16-bit big-endian length, payload.
//  - Server -> client: command, then for the seven commands of isLongLengthCommand a 3-byte
//    length (b0 + 128) + (b1 + 128) * 256 + (b2 + 128) * 65536 (bytes signed, least
//    significant first; equivalently each byte ^ 0x80), for all others a 16-bit big-endian
//    length; then the payload.
//
// Threading: a KeyStream's curR is used only by the receiving side and curW only by the sending
// side; they are separate objects in memory, so one reader thread and one writer thread may
// use one KeyStream at once. Installing the key (setKey) must be published to the other
// thread by the caller (e.g. an atomic "key complete" flag set after setKey).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wire/Commands.h"

namespace rs::net {

inline constexpr int8_t kKeyCommand = code(Cmd::Key);  // -27, 0xE5
inline constexpr int kMaxKeyLength = 127;   // the cursors are 8-bit signed
inline constexpr std::size_t kMaxShortLength = 0xFFFF;
inline constexpr std::size_t kMaxLongLength = 0xFFFFFF;
// Default cap on a decoded payload: 16 MiB, i.e. everything the 3-byte length can carry.
inline constexpr std::size_t kDefaultMaxFrame = std::size_t{1} << 24;

// The seven server->client commands with a 3-byte length: -87, -74, -67, -66, -32, 11, 66.
constexpr bool isLongLengthCommand(int8_t cmd) {
  return cmd == -87 || cmd == -74 || cmd == -67 || cmd == -66 || cmd == -32 || cmd == 11 ||
         cmd == 66;
}

// key[i] ^= key[i-1] for i = 1..n-1 in order: a, b, c -> a, a^b, a^b^c.
std::vector<int8_t> chainKey(std::span<const int8_t> raw);

class KeyStream {
 public:
  KeyStream() = default;
  // Installs an already chained key (1..127 bytes, else std::invalid_argument). The cursors are
  // NOT touched (they are reset only when the network state is cleaned).
  void setKey(std::vector<int8_t> chainedKey);
  // Drops the key and sets both cursors to 0 (cleaning the network state). reset() is the same.
  void clear();
  void reset() { clear(); }
  // Both cursors to 0, the key kept.
  void resetCursors() { curR = 0; curW = 0; }
  bool hasKey() const { return !key_.empty(); }
  const std::vector<int8_t>& key() const { return key_; }

  // One byte through the read / write stream: b ^ key[cur], cur advances and wraps. Without a
  // key the byte is returned unchanged and the cursor does not move.
  int8_t readKey(int8_t b);
  int8_t writeKey(int8_t b);
  // In place over a run of bytes (same result as per-byte calls, in word-sized blocks).
  void readKey(std::span<int8_t> bytes);
  void writeKey(std::span<int8_t> bytes);
  // The read stream while copying: dst[i] = src[i] ^ key[curR + i ...]; dst holds src.size()
  // bytes and is either src itself or does not overlap it. Without a key a plain copy.
  void readKeyCopy(std::span<const int8_t> src, int8_t* dst);

  int8_t curR = 0;
  int8_t curW = 0;

 private:
  // The key repeated to n + kBlock bytes: expanded_[c .. c + kBlock) are the kBlock key bytes
  // that follow cursor c, so a block is XORed with whole words whatever the key length.
  static constexpr std::size_t kBlock = 64;
  void apply(const int8_t* src, int8_t* dst, std::size_t size, int8_t& cur) const;
  std::vector<int8_t> key_;
  int8_t expanded_[kMaxKeyLength + kBlock] = {};
  std::size_t blockStep_ = 0;  // kBlock mod n
};

// The key message payload (command -27, server -> client).
struct KeyMessage {
  std::vector<int8_t> rawKey;  // before chaining, 1..127 bytes
  std::string host;            // GameMidlet.IP2
  int32_t port = 0;            // GameMidlet.PORT2
  bool connect = false;        // GameMidlet.isConnect2 (non-zero byte)
  // True when host, port and flag were all present. decode() keeps what it could read: the
  // session installs the key even when the fields after it are cut short ("failures inside
  // are ignored").
  bool complete = false;

  std::vector<int8_t> chainedKey() const { return chainKey(rawKey); }
  // The payload: n, n raw bytes, UTF host, int32 port, byte flag. rawKey must hold 1..127
  // bytes (else std::invalid_argument).
  std::vector<int8_t> encode() const;
  // nullopt when n is not in 1..127 or fewer than n key bytes follow. Never throws, for any
  // bytes.
  static std::optional<KeyMessage> decode(std::span<const int8_t> payload);
};

// Client -> server frame appended to `out`. With a key (ks non-null and holding a key): command,
// 16-bit length, payload, all scrambled with writeKey. Without: the command, then two zero
// bytes, unscrambled, and the payload is NOT written (before the
// key only the key request E5 00 00 goes out). A payload above 65535 bytes throws
// std::length_error (nothing appended).
void encodeClientFrame(int8_t cmd, std::span<const int8_t> payload, KeyStream* ks,
                       std::vector<int8_t>& out);
std::vector<int8_t> encodeClientFrame(int8_t cmd, std::span<const int8_t> payload, KeyStream* ks);

// Server -> client frame appended to `out`: command, 2- or 3-byte length, payload, scrambled
// when ks holds a key. Refusals (nothing appended): a payload above 65535 bytes (2-byte length)
// or 16777215 bytes (3-byte length) throws std::length_error; a 3-byte-length command without a
// key throws std::logic_error (those commands exist only after the key).
void encodeServerFrame(int8_t cmd, std::span<const int8_t> payload, KeyStream* ks,
                       std::vector<int8_t>& out);
std::vector<int8_t> encodeServerFrame(int8_t cmd, std::span<const int8_t> payload, KeyStream* ks);

struct Frame {
  int8_t command = 0;
  std::vector<int8_t> payload;
};

enum class Direction {
  ClientToServer,  // decoded by the server: always a 2-byte length
  ServerToClient,  // decoded by the client: 3-byte length for the seven commands
};

// Incremental decoder for one direction. Feed bytes as they arrive (any chunking); next()
// yields complete frames in order.
//
// Key transition: bytes are unscrambled only when next() consumes them, and next() never
// consumes past the end of the frame it returns. So after next() returned the key frame the
// caller installs the key (ks->setKey(...), then setKeyStream(ks) if not already set) and the
// following next() calls decode the bytes already buffered with the key. A KeyStream that is
// set but holds no key counts as "key not yet known". Change the key only between frames.
//
// Errors (sticky until reset()): a length above maxPayload(); in the server->client direction a
// 3-byte-length command before the key (its length field needs the key stream). After an error
// next() yields nothing and feed() drops its bytes.
//
// Cost: feed() copies the bytes into one reused buffer (or, in the middle of a payload,
// straight into the payload being filled). lend() copies nothing: a payload that lies whole in
// the lent bytes is unscrambled while it is copied into the caller's frame, whose payload
// vector is reused (no allocation when it is large enough); only a frame cut by the end of the
// bytes is gathered in the decoder. Payloads above 1 MiB whose bytes have not arrived yet grow
// with the data instead of being reserved up front. No per-byte allocation.
class FrameDecoder {
 public:
  explicit FrameDecoder(Direction direction, std::size_t maxPayload = kDefaultMaxFrame);

  void setKeyStream(KeyStream* ks) { ks_ = ks; }
  KeyStream* keyStream() const { return ks_; }
  void setMaxPayload(std::size_t maxPayload) { maxPayload_ = maxPayload; }
  std::size_t maxPayload() const { return maxPayload_; }

  // Copies the bytes in: the caller may reuse its memory at once.
  void feed(std::span<const int8_t> bytes);
  void feed(const void* data, std::size_t size);
  // Lends the bytes: next() reads them where they are. They must stay valid and unchanged
  // until next() has returned false (it then keeps what it still needs), retain() or reset().
  // Lending again while lent bytes are left retains those first.
  void lend(std::span<const int8_t> bytes);
  // Copies what is left of lent bytes, so that the caller may reuse their memory.
  void retain();

  // The next complete frame, or nullopt (more bytes needed, or error()).
  std::optional<Frame> next();
  // Same, into `out`: its payload vector receives the bytes, its capacity reused; false when
  // there is no frame (out unchanged).
  bool next(Frame& out);

  bool hasError() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // Bytes received but not yet part of a returned frame.
  std::size_t pending() const;
  // True when no frame is partly received (a connection that ends here ended cleanly).
  bool atFrameBoundary() const { return stage_ == Stage::Command && pending() == 0; }
  // Drops all buffered bytes, any partial frame and the error.
  void reset();

 private:
  enum class Stage { Command, Length, Payload };
  bool keyed() const { return ks_ != nullptr && ks_->hasKey(); }
  bool takeByte(int8_t& b);
  std::size_t lentLeft() const { return lent_.size() - lentPos_; }
  bool needMore();
  bool fail(std::string why);
  void compact();
  void appendToPayload(std::span<const int8_t> bytes);
  void finishFrame(Frame& out);

  Direction direction_;
  std::size_t maxPayload_;
  KeyStream* ks_ = nullptr;

  std::vector<int8_t> buf_;  // raw bytes not yet consumed: [head_, buf_.size())
  std::size_t head_ = 0;
  std::span<const int8_t> lent_;  // lent bytes, after those of buf_: [lentPos_, lent_.size())
  std::size_t lentPos_ = 0;

  Stage stage_ = Stage::Command;
  bool frameKeyed_ = false;   // the mode the current frame started in
  int8_t command_ = 0;
  int lengthBytes_ = 0;       // 2 or 3
  int lengthGot_ = 0;
  int8_t lengthRaw_[3] = {0, 0, 0};
  std::vector<int8_t> payload_;  // the bytes received so far of a payload cut by the input
  std::size_t payloadLen_ = 0;   // its length
  static constexpr std::size_t kEagerReserve = std::size_t{1} << 20;

  std::string error_;
};

// The traffic text: (total div 1024) + "." + ((total mod 1024) div 102) + "Kb".
std::string trafficText(int64_t totalBytes);

}  // namespace rs::net
