// The wire decoders against arbitrary bytes: both FrameDecoders (keyless, then keyed with a key
// taken from the input, as a session drives them), KeyMessage::decode, and myReader's readers
// (ReadError is the expected failure). Properties checked besides "no crash, no leak":
//   - decoded frames re-encoded with a key decode back to the same frames;
//   - lending the bytes to the decoder yields the same frames as copying them in;
//   - a decoded key message re-encodes and decodes to the same fields.
// Input: [flags] [key length] [key bytes...] [stream...].
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "wire/Framing.h"
#include "wire/Message.h"
#include "wire/NinjaUtil.h"
#include "wire/myReader.h"
#include "wire/myWriter.h"

using namespace rs;
using namespace rs::net;

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::vector<Frame> decodeStream(Direction dir, std::span<const int8_t> stream,
                                const std::vector<int8_t>& key, uint8_t flags,
                                std::size_t maxPayload, bool keyFromStart, bool lent = false) {
  KeyStream ks;
  if (keyFromStart) ks.setKey(key);
  FrameDecoder dec(dir, maxPayload);
  dec.setKeyStream(&ks);
  std::vector<Frame> frames;
  std::size_t off = 0;
  uint32_t chunkSeed = flags * 2654435761u + 1;
  while (off < stream.size()) {
    chunkSeed = chunkSeed * 1103515245u + 12345u;
    const std::size_t n = std::min<std::size_t>(1 + (chunkSeed >> 16) % 97, stream.size() - off);
    // Lent bytes live in a buffer of their own that is freed once next() has said it needs
    // more: a decoder still pointing into it reads freed memory.
    auto chunk = std::make_unique<std::vector<int8_t>>(stream.begin() + off, stream.begin() + off + n);
    if (lent) dec.lend(*chunk);
    else dec.feed(*chunk);
    off += n;
    Frame f;
    while (dec.next(f)) {
      if (!ks.hasKey()) ks.setKey(key);  // the caller installs the key after the first frame
      frames.push_back(std::move(f));
      f = Frame{};
    }
    chunk.reset();
    if (dec.hasError()) break;
  }
  (void)dec.pending();
  (void)dec.atFrameBoundary();
  return frames;
}

void fuzzFrames(Direction dir, std::span<const int8_t> stream, const std::vector<int8_t>& key,
                uint8_t flags) {
  const std::size_t maxPayload = (flags & 0x08) ? 300 : kDefaultMaxFrame;
  std::vector<Frame> frames = decodeStream(dir, stream, key, flags, maxPayload, false);
  // Lent instead of copied: the same frames.
  const std::vector<Frame> viaLent = decodeStream(dir, stream, key, flags, maxPayload, false, true);
  check(viaLent.size() == frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i)
    check(viaLent[i].command == frames[i].command && viaLent[i].payload == frames[i].payload);
  // Round trip, keyed from the start.
  KeyStream enc;
  enc.setKey(key);
  std::vector<int8_t> wire;
  for (const Frame& f : frames) {
    if (dir == Direction::ServerToClient) encodeServerFrame(f.command, f.payload, &enc, wire);
    else encodeClientFrame(f.command, f.payload, &enc, wire);
  }
  std::vector<Frame> again = decodeStream(dir, wire, key, flags, maxPayload, true);
  check(again.size() == frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    check(again[i].command == frames[i].command);
    check(again[i].payload == frames[i].payload);
  }
}

void fuzzKeyMessage(std::span<const int8_t> bytes) {
  auto km = KeyMessage::decode(bytes);
  if (!km) return;
  check(!km->rawKey.empty() && km->rawKey.size() <= 127);
  if (!km->complete || km->host.size() > 32767) return;
  auto back = KeyMessage::decode(km->encode());
  check(back && back->complete);
  check(back->rawKey == km->rawKey && back->host == km->host && back->port == km->port &&
        back->connect == km->connect);
  KeyStream ks;
  ks.setKey(km->chainedKey());
}

void fuzzReader(std::span<const int8_t> bytes) {
  myReader r(bytes);
  int8_t scratch[64];
  int ops = 0;
  while (ops++ < 256) {
    const int before = r.posRead;
    try {
      if (r.available() <= 0) {
        r.readSByte();  // must throw
        check(false);
      }
      const int op = r.readUnsignedByte() % 24;
      switch (op) {
        case 0: r.readSByte(); break;
        case 1: r.readBool(); break;
        case 2: r.readShort(); break;
        case 3: r.readUnsignedShort(); break;
        case 4: {
          myReader probe = r;
          const int32_t v = r.readInt();
          myWriter w;
          w.writeInt(v);
          int8_t raw[4];
          probe.read(std::span<int8_t>(raw, 4));
          check(std::equal(raw, raw + 4, w.view().begin()));
          break;
        }
        case 5: r.readLong(); break;
        case 6: {
          const std::string s = r.readUTF();
          myWriter w;
          w.writeUTF(s);
          if (s.size() <= 32767) {
            auto d = w.view();
            myReader back(d);
            check(back.readUTF() == s);  // the output is valid UTF-8: stable
          }
          break;
        }
        case 7: r.readDouble(); break;
        case 8: r.readStatLong(); break;
        case 9: r.readIntToLongDQT(); break;
        case 10: r.DefShotToLong(); break;
        case 11: r.readShortOptionTemp(); break;
        case 12: r.ReadParamDQT(); break;
        case 13: r.readByteToInt(); break;
        case 14: r.mark(0); break;
        case 15: r.reset(); break;
        case 16: {
          const int n = r.readUnsignedByte() % 65;
          r.read(std::span<int8_t>(scratch, static_cast<std::size_t>(n)));
          break;
        }
        case 17: {
          const int off = r.readSByte();
          const int cnt = r.readSByte();
          try {
            r.read(std::span<int8_t>(scratch), off, cnt);
          } catch (const std::out_of_range&) {
          }
          break;
        }
        case 18: {
          const int n = r.readUnsignedByte() % 65;
          r.readFully(std::span<int8_t>(scratch, static_cast<std::size_t>(n)));
          break;
        }
        case 19: (void)NinjaUtil::readByteArray(r); break;
        case 20: {
          Message m(int8_t{1}, std::vector<int8_t>(bytes.begin() + r.posRead, bytes.end()));
          try {
            (void)NinjaUtil::readByteArray(m);
          } catch (const ReadError&) {
            check(m.reader().posRead == static_cast<int>(m.reader().buffer.size()));
          }
          r.posRead = static_cast<int>(bytes.size());
          break;
        }
        case 21: r.readUnsignedByte(); break;
        case 22: check(myReader::convertSbyteToByte(r.readSByte()) >= 0); break;
        default: r.readBoolean(); break;
      }
    } catch (const ReadError&) {
      check(r.posRead == static_cast<int>(bytes.size()) || r.posRead == before + 3);
      if (r.available() <= 0) break;
    }
    check(r.posRead >= 0 && r.posRead <= static_cast<int>(bytes.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto* bytes = reinterpret_cast<const int8_t*>(data);
  const uint8_t flags = data[0];
  const std::size_t keyLen = 1 + data[1] % 127;
  std::span<const int8_t> rest(bytes + 2, size - 2);
  std::vector<int8_t> key(keyLen, 0x5A);
  std::copy_n(rest.begin(), std::min(keyLen, rest.size()), key.begin());
  std::span<const int8_t> stream = rest.subspan(std::min(keyLen, rest.size()));

  fuzzFrames((flags & 1) ? Direction::ClientToServer : Direction::ServerToClient, stream, key, flags);
  fuzzKeyMessage(rest);
  fuzzReader(std::span<const int8_t>(bytes + 1, size - 1));
  return 0;
}
