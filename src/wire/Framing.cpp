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
  // The cursors are kept; keep them inside the key should a caller install a shorter key.
  const int n = static_cast<int>(key_.size());
  if (curR < 0 || curR >= n) curR = 0;
  if (curW < 0 || curW >= n) curW = 0;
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
}  // namespace

int8_t KeyStream::readKey(int8_t b) { return key_.empty() ? b : step(key_, curR, b); }
int8_t KeyStream::writeKey(int8_t b) { return key_.empty() ? b : step(key_, curW, b); }

void KeyStream::apply(std::span<int8_t> bytes, int8_t& cur) {
  if (key_.empty() || bytes.empty()) return;
  const size_t n = key_.size();
  size_t c = (cur < 0 || static_cast<size_t>(cur) >= n) ? 0 : static_cast<size_t>(cur);
  const int8_t* k = key_.data();
  int8_t* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const size_t run = std::min(left, n - c);
    for (size_t i = 0; i < run; ++i) p[i] = static_cast<int8_t>(p[i] ^ k[c + i]);
    p += run;
    left -= run;
    c += run;
    if (c >= n) c = 0;
  }
  cur = static_cast<int8_t>(c);
}

void KeyStream::readKey(std::span<int8_t> bytes) { apply(bytes, curR); }
void KeyStream::writeKey(std::span<int8_t> bytes) { apply(bytes, curW); }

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
  return (buf_.size() - head_) + (stage_ == Stage::Command ? 0 : 1) + static_cast<size_t>(lengthGot_) +
         payload_.size();
}

void FrameDecoder::reset() {
  buf_.clear();
  head_ = 0;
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

void FrameDecoder::appendToPayload(std::span<const int8_t> bytes) {
  if (bytes.empty()) return;
  const size_t old = payload_.size();
  if (old + bytes.size() > payload_.capacity())
    payload_.reserve(std::min(payloadLen_, std::max(old + bytes.size(), payload_.capacity() * 2)));
  payload_.insert(payload_.end(), bytes.begin(), bytes.end());
  if (frameKeyed_ && ks_ != nullptr) ks_->readKey(std::span<int8_t>(payload_.data() + old, bytes.size()));
}

void FrameDecoder::feed(const void* data, std::size_t size) {
  feed(std::span<const int8_t>(static_cast<const int8_t*>(data), size));
}

void FrameDecoder::feed(std::span<const int8_t> bytes) {
  if (hasError() || bytes.empty()) return;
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

bool FrameDecoder::next(Frame& out) {
  if (hasError()) return false;
  for (;;) {
    switch (stage_) {
      case Stage::Command: {
        if (head_ == buf_.size()) {
          compact();
          return false;
        }
        frameKeyed_ = keyed();
        command_ = unscramble(buf_[head_++]);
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
          if (head_ == buf_.size()) {
            compact();
            return false;
          }
          int8_t b = buf_[head_++];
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
        payload_ = {};
        // One allocation of the exact size, except for a large length whose bytes have not
        // arrived: then the payload grows with the data, so a bare header cannot make the
        // decoder reserve megabytes.
        payload_.reserve(std::min(n, std::max(kEagerReserve, buf_.size() - head_)));
        stage_ = Stage::Payload;
        break;
      }
      case Stage::Payload: {
        const size_t take = std::min(payloadLen_ - payload_.size(), buf_.size() - head_);
        if (take > 0) {
          appendToPayload(std::span<const int8_t>(buf_.data() + head_, take));
          head_ += take;
        }
        if (payload_.size() < payloadLen_) {
          compact();
          return false;
        }
        out.command = command_;
        out.payload = std::move(payload_);
        payload_ = {};
        payloadLen_ = 0;
        lengthGot_ = 0;
        stage_ = Stage::Command;
        compact();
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
