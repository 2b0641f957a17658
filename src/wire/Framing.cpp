#include "wire/Framing.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "wire/myReader.h"
#include "wire/myWriter.h"

namespace rs::net {

std::vector<int8_t> chainKey(std::span<const int8_t> raw) {
  std::vector<int8_t> key(raw.begin(), raw.end());
  for (size_t i = 1; i < key.size(); ++i) key[i] = static_cast<int8_t>(key[i] ^ key[i - 1]);
  return key;
}

// ---------------------------------------------------------------- KeyStream

void KeyStream::setKey(std::vector<int8_t> chainedKey) {
  if (chainedKey.empty() || chainedKey.size() > static_cast<size_t>(kMaxKeyLength))
    throw std::invalid_argument("KeyStream: key length must be 1..127");
  key_ = std::move(chainedKey);
  const size_t n = key_.size();
  for (size_t i = 0; i < n + kBlock; ++i) expanded_[i] = key_[i % n];
  blockStep_ = kBlock % n;
  // The cursors are kept; keep them inside the key should a caller install a shorter key.
  if (curR < 0 || static_cast<size_t>(curR) >= n) curR = 0;
  if (curW < 0 || static_cast<size_t>(curW) >= n) curW = 0;
}

void KeyStream::clear() {
  key_.clear();
  curR = 0;
  curW = 0;
}

namespace {
inline int8_t step(const std::vector<int8_t>& key, int8_t& cur, int8_t b) {
  const int n = static_cast<int>(key.size());
  int c = cur;
  if (c < 0 || c >= n) c = 0;  // defensive: cursors assigned from outside
  const int8_t r = static_cast<int8_t>(b ^ key[static_cast<size_t>(c)]);
  ++c;
  if (c >= n) c %= n;
  cur = static_cast<int8_t>(c);
  return r;
}

inline uint64_t load64(const int8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
}  // namespace

int8_t KeyStream::readKey(int8_t b) { return key_.empty() ? b : step(key_, curR, b); }
int8_t KeyStream::writeKey(int8_t b) { return key_.empty() ? b : step(key_, curW, b); }

void KeyStream::apply(const int8_t* src, int8_t* dst, std::size_t size, int8_t& cur) const {
  const size_t n = key_.size();
  size_t c = (cur < 0 || static_cast<size_t>(cur) >= n) ? 0 : static_cast<size_t>(cur);
  // Whole blocks: eight words each against the expanded key at the cursor; the cursor then
  // moves on by kBlock mod n (c < n and that step < n, so one subtraction wraps it).
  while (size >= kBlock) {
    const int8_t* k = expanded_ + c;
    uint64_t v[kBlock / 8];
    for (size_t w = 0; w < kBlock / 8; ++w) v[w] = load64(src + 8 * w) ^ load64(k + 8 * w);
    std::memcpy(dst, v, kBlock);
    src += kBlock;
    dst += kBlock;
    size -= kBlock;
    c += blockStep_;
    if (c >= n) c -= n;
  }
  // The tail is shorter than a block, so expanded_[c .. c + size) is still inside the buffer.
  for (size_t i = 0; i < size; ++i) dst[i] = static_cast<int8_t>(src[i] ^ expanded_[c + i]);
  cur = static_cast<int8_t>((c + size) % n);
}

void KeyStream::readKey(std::span<int8_t> bytes) {
  if (!key_.empty() && !bytes.empty()) apply(bytes.data(), bytes.data(), bytes.size(), curR);
}

void KeyStream::writeKey(std::span<int8_t> bytes) {
  if (!key_.empty() && !bytes.empty()) apply(bytes.data(), bytes.data(), bytes.size(), curW);
}

void KeyStream::readKeyCopy(std::span<const int8_t> src, int8_t* dst) {
  if (src.empty()) return;
  if (key_.empty()) {
    if (dst != src.data()) std::memmove(dst, src.data(), src.size());
    return;
  }
  apply(src.data(), dst, src.size(), curR);
}

// ---------------------------------------------------------------- KeyMessage

std::vector<int8_t> KeyMessage::encode() const {
  if (rawKey.empty() || rawKey.size() > static_cast<size_t>(kMaxKeyLength))
    throw std::invalid_argument("KeyMessage: key length must be 1..127");
  myWriter w(static_cast<int>(rawKey.size() + host.size() + 16));
  w.writeSByte(static_cast<int8_t>(rawKey.size()));
  w.write(rawKey);
  w.writeUTF(host);
  w.writeInt(port);
  w.writeByte(connect ? 1 : 0);
  auto v = w.view();
  return std::vector<int8_t>(v.begin(), v.end());
}

std::optional<KeyMessage> KeyMessage::decode(std::span<const int8_t> payload) {
  if (payload.empty()) return std::nullopt;
  const int n = payload[0];
  if (n < 1 || n > kMaxKeyLength) return std::nullopt;
  if (payload.size() < static_cast<size_t>(n) + 1) return std::nullopt;
  KeyMessage km;
  km.rawKey.assign(payload.begin() + 1, payload.begin() + 1 + n);
  myReader r(payload.subspan(static_cast<size_t>(n) + 1));
  try {
    km.host = r.readUTF();
    km.port = r.readInt();
    km.connect = r.readSByte() != 0;
    km.complete = true;
  } catch (const ReadError&) {
    // What was read is kept; the key is valid regardless.
  }
  return km;
}

// ---------------------------------------------------------------- encoders

namespace {
void appendPayload(std::vector<int8_t>& out, std::span<const int8_t> payload) {
  out.insert(out.end(), payload.begin(), payload.end());
}
}  // namespace

void encodeClientFrame(int8_t cmd, std::span<const int8_t> payload, KeyStream* ks,
                       std::vector<int8_t>& out) {
  const bool keyed = ks != nullptr && ks->hasKey();
  if (!keyed) {
    const int8_t hdr[3] = {cmd, 0, 0};
    out.insert(out.end(), hdr, hdr + 3);
    return;
  }
  if (payload.size() > kMaxShortLength)
    throw std::length_error("client frame payload above 65535 bytes");
  const size_t start = out.size();
  const auto n = static_cast<uint32_t>(payload.size());
  const int8_t hdr[3] = {cmd, static_cast<int8_t>(n >> 8), static_cast<int8_t>(n)};
  out.reserve(start + 3 + payload.size());
  out.insert(out.end(), hdr, hdr + 3);
  appendPayload(out, payload);
  ks->writeKey(std::span<int8_t>(out.data() + start, out.size() - start));
}

std::vector<int8_t> encodeClientFrame(int8_t cmd, std::span<const int8_t> payload, KeyStream* ks) {
  std::vector<int8_t> out;
  encodeClientFrame(cmd, payload, ks, out);
  return out;
}

void encodeServerFrame(int8_t cmd, std::span<const int8_t> payload, KeyStream* ks,
                       std::vector<int8_t>& out) {
  const bool keyed = ks != nullptr && ks->hasKey();
  const bool isLong = isLongLengthCommand(cmd);
  if (isLong && !keyed)
    throw std::logic_error("server frame: a 3-byte-length command before the key");
  if (payload.size() > (isLong ? kMaxLongLength : kMaxShortLength))
    throw std::length_error(isLong ? "server frame payload above 16777215 bytes"
                                   : "server frame payload above 65535 bytes");
  const size_t start = out.size();
  const auto n = static_cast<uint32_t>(payload.size());
  out.reserve(start + 4 + payload.size());
  out.push_back(cmd);
  if (isLong) {
    // (b + 128) per byte, least significant first: the byte is the value's byte ^ 0x80.
    out.push_back(static_cast<int8_t>((n & 0xFF) ^ 0x80));
    out.push_back(static_cast<int8_t>(((n >> 8) & 0xFF) ^ 0x80));
    out.push_back(static_cast<int8_t>(((n >> 16) & 0xFF) ^ 0x80));
  } else {
    out.push_back(static_cast<int8_t>(n >> 8));
    out.push_back(static_cast<int8_t>(n));
  }
  appendPayload(out, payload);
  if (keyed) ks->writeKey(std::span<int8_t>(out.data() + start, out.size() - start));
}

std::vector<int8_t> encodeServerFrame(int8_t cmd, std::span<const int8_t> payload, KeyStream* ks) {
  std::vector<int8_t> out;
  encodeServerFrame(cmd, payload, ks, out);
  return out;
}

// ---------------------------------------------------------------- FrameDecoder

FrameDecoder::FrameDecoder(Direction direction, std::size_t maxPayload)
    : direction_(direction), maxPayload_(maxPayload) {}

std::size_t FrameDecoder::pending() const {
  return (buf_.size() - head_) + lentLeft() + (stage_ == Stage::Command ? 0 : 1) +
         static_cast<size_t>(lengthGot_) + payload_.size();
}

void FrameDecoder::reset() {
  buf_.clear();
  head_ = 0;
  lent_ = {};
  lentPos_ = 0;
  stage_ = Stage::Command;
  frameKeyed_ = false;
  command_ = 0;
  lengthBytes_ = 0;
  lengthGot_ = 0;
  payload_ = {};
  payloadLen_ = 0;
  error_.clear();
}

bool FrameDecoder::fail(std::string why) {
  error_ = std::move(why);
  buf_.clear();
  head_ = 0;
  lent_ = {};
  lentPos_ = 0;
  payload_ = {};
  return false;
}

void FrameDecoder::compact() {
  if (head_ == 0) return;
  if (head_ == buf_.size()) {
    buf_.clear();
    head_ = 0;
  } else if (head_ >= 4096 && head_ * 2 >= buf_.size()) {
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
}

// Every byte at hand has been taken (a header needs more, or all of them went into a cut
// payload): nothing of the lent bytes is needed any more.
bool FrameDecoder::needMore() {
  lent_ = {};
  lentPos_ = 0;
  compact();
  return false;
}

bool FrameDecoder::takeByte(int8_t& b) {
  if (head_ < buf_.size()) {
    b = buf_[head_++];
    return true;
  }
  if (lentPos_ < lent_.size()) {
    b = lent_[lentPos_++];
    return true;
  }
  return false;
}

void FrameDecoder::appendToPayload(std::span<const int8_t> bytes) {
  if (bytes.empty()) return;
  const size_t old = payload_.size();
  if (old + bytes.size() > payload_.capacity())
    payload_.reserve(std::min(payloadLen_, std::max(old + bytes.size(), payload_.capacity() * 2)));
  payload_.resize(old + bytes.size());
  if (frameKeyed_ && ks_ != nullptr) ks_->readKeyCopy(bytes, payload_.data() + old);
  else std::memcpy(payload_.data() + old, bytes.data(), bytes.size());
}

void FrameDecoder::feed(const void* data, std::size_t size) {
  feed(std::span<const int8_t>(static_cast<const int8_t*>(data), size));
}

void FrameDecoder::feed(std::span<const int8_t> bytes) {
  if (hasError() || bytes.empty()) return;
  retain();
  // In the middle of a payload with nothing buffered ahead of it: copy straight into the
  // payload (unscrambled at once; the frame's mode is fixed).
  if (stage_ == Stage::Payload && head_ == buf_.size()) {
    const size_t take = std::min(bytes.size(), payloadLen_ - payload_.size());
    appendToPayload(bytes.first(take));
    bytes = bytes.subspan(take);
    if (bytes.empty()) return;
  }
  compact();
  buf_.insert(buf_.end(), bytes.begin(), bytes.end());
}

void FrameDecoder::lend(std::span<const int8_t> bytes) {
  if (hasError()) return;
  retain();
  lent_ = bytes;
  lentPos_ = 0;
}

void FrameDecoder::retain() {
  if (lentPos_ < lent_.size()) {
    compact();
    buf_.insert(buf_.end(), lent_.begin() + static_cast<std::ptrdiff_t>(lentPos_), lent_.end());
  }
  lent_ = {};
  lentPos_ = 0;
}

void FrameDecoder::finishFrame(Frame& out) {
  out.command = command_;
  payloadLen_ = 0;
  lengthGot_ = 0;
  stage_ = Stage::Command;
  compact();
}

bool FrameDecoder::next(Frame& out) {
  if (hasError()) return false;
  for (;;) {
    switch (stage_) {
      case Stage::Command: {
        int8_t b;
        if (!takeByte(b)) return needMore();
        frameKeyed_ = keyed();
        command_ = frameKeyed_ ? ks_->readKey(b) : b;
        const bool isLong =
            direction_ == Direction::ServerToClient && isLongLengthCommand(command_);
        if (isLong && !frameKeyed_)
          return fail("3-byte-length command " + std::to_string(command_) + " before the key");
        lengthBytes_ = isLong ? 3 : 2;
        lengthGot_ = 0;
        stage_ = Stage::Length;
        break;
      }
      case Stage::Length: {
        while (lengthGot_ < lengthBytes_) {
          int8_t b;
          if (!takeByte(b)) return needMore();
          if (frameKeyed_ && ks_ != nullptr) b = ks_->readKey(b);
          lengthRaw_[lengthGot_++] = b;
        }
        size_t n;
        if (lengthBytes_ == 3) {
          n = (static_cast<size_t>(lengthRaw_[0] + 128)) +
              (static_cast<size_t>(lengthRaw_[1] + 128) << 8) +
              (static_cast<size_t>(lengthRaw_[2] + 128) << 16);
        } else {
          n = (static_cast<size_t>(static_cast<uint8_t>(lengthRaw_[0])) << 8) |
              static_cast<uint8_t>(lengthRaw_[1]);
        }
        if (n > maxPayload_)
          return fail("frame length " + std::to_string(n) + " above the maximum " +
                      std::to_string(maxPayload_));
        payloadLen_ = n;
        payload_.clear();
        stage_ = Stage::Payload;
        break;
      }
      case Stage::Payload: {
        // The whole payload in the lent bytes: one pass from there into the frame.
        if (payload_.empty() && head_ == buf_.size() && lentLeft() >= payloadLen_) {
          // resize() writes nothing when the vector already held as many bytes.
          out.payload.resize(payloadLen_);
          const std::span<const int8_t> src = lent_.subspan(lentPos_, payloadLen_);
          if (frameKeyed_ && ks_ != nullptr) ks_->readKeyCopy(src, out.payload.data());
          else if (!src.empty()) std::memcpy(out.payload.data(), src.data(), src.size());
          lentPos_ += payloadLen_;
          finishFrame(out);
          return true;
        }
        if (payload_.empty()) {
          // One allocation of the exact size, except for a large length whose bytes have not
          // arrived: then the payload grows with the data, so a bare header cannot make the
          // decoder reserve megabytes.
          const size_t atHand = (buf_.size() - head_) + lentLeft();
          payload_.reserve(std::min(payloadLen_, std::max(kEagerReserve, atHand)));
        }
        size_t take = std::min(payloadLen_ - payload_.size(), buf_.size() - head_);
        if (take > 0) {
          appendToPayload(std::span<const int8_t>(buf_.data() + head_, take));
          head_ += take;
        }
        take = std::min(payloadLen_ - payload_.size(), lentLeft());
        if (take > 0) {
          appendToPayload(lent_.subspan(lentPos_, take));
          lentPos_ += take;
        }
        if (payload_.size() < payloadLen_) return needMore();
        // The frame takes the gathered bytes; the decoder keeps the frame's old buffer for the
        // next cut payload unless it is a large one.
        std::swap(out.payload, payload_);
        if (payload_.capacity() > kEagerReserve) payload_ = {};
        payload_.clear();
        finishFrame(out);
        return true;
      }
    }
  }
}

std::optional<Frame> FrameDecoder::next() {
  Frame f;
  if (!next(f)) return std::nullopt;
  return f;
}

std::string trafficText(int64_t totalBytes) {
  return std::to_string(totalBytes / 1024) + "." + std::to_string((totalBytes % 1024) / 102) + "Kb";
}

}  // namespace rs::net
