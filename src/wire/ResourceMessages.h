// The resource download (-74) in both directions. Layouts and the encode/decode convention of
// what the server sends: wire/ServerMessage.h; the requests are rows of wire/RequestList.h.
//
// Server to client, one unsigned kind byte first:
//   0 version   int32 current resource version
//   1 start     int16 number of files that follow
//   2 file      UTF path, int32 size, then the file's bytes (all that is left of the message)
//   3 done      int32 version of the set just sent
//   4 music     UTF name, int32 length and that many bytes
// Kinds above 4 carry nothing the client reads.
//
// Client to server: every -74 request starts with a 40-byte token, 8 random bytes and the
// HMAC-SHA256 of them under the key the client and the server share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "wire/ServerMessage.h"

namespace rs::smsg {

inline constexpr std::size_t kTokenNonceSize = 8;
inline constexpr std::size_t kTokenMacSize = 32;
inline constexpr std::size_t kTokenSize = kTokenNonceSize + kTokenMacSize;

// The getResource actions and the progress report's selector.
enum class ResourceAction : int8_t { Current = 1, Content = 2, Stored = 3, Progress = 4 };

struct ResourceVersion {
  static constexpr Cmd kCommand = Cmd::ResourceDownload;
  static constexpr uint8_t kKind = 0;
  int32_t version = 0;
  std::vector<int8_t> encode() const;
  bool operator==(const ResourceVersion&) const = default;
};

struct ResourceStart {
  static constexpr Cmd kCommand = Cmd::ResourceDownload;
  static constexpr uint8_t kKind = 1;
  int16_t count = 0;
  std::vector<int8_t> encode() const;
  bool operator==(const ResourceStart&) const = default;
};

// `size` is the declared size as sent; `bytes` is what followed it. The two agree in a sound
// message; the client refuses one where they differ (the size goes out as given, so tests can
// build such a message).
struct ResourceFile {
  static constexpr Cmd kCommand = Cmd::ResourceDownload;
  static constexpr uint8_t kKind = 2;
  std::string path;
  int32_t size = 0;
  std::vector<int8_t> bytes;
  static ResourceFile of(std::string path, std::vector<int8_t> bytes) {
    const auto n = static_cast<int32_t>(bytes.size());
    return {std::move(path), n, std::move(bytes)};
  }
  std::vector<int8_t> encode() const;
  bool operator==(const ResourceFile&) const = default;
};

struct ResourceDone {
  static constexpr Cmd kCommand = Cmd::ResourceDownload;
  static constexpr uint8_t kKind = 3;
  int32_t version = 0;
  std::vector<int8_t> encode() const;
  bool operator==(const ResourceDone&) const = default;
};

struct ResourceMusic {
  static constexpr Cmd kCommand = Cmd::ResourceDownload;
  static constexpr uint8_t kKind = 4;
  std::string name;
  std::vector<int8_t> bytes;
  std::vector<int8_t> encode() const;
  bool operator==(const ResourceMusic&) const = default;
};

// One -74 message as the client reads it; monostate for a kind without a layout.
using ResourceMessage =
    std::variant<std::monostate, ResourceVersion, ResourceStart, ResourceFile, ResourceDone, ResourceMusic>;
// Reads the kind byte and the layout it selects, whole. Short data throws rs::ReadError.
ResourceMessage decodeResourceMessage(myReader& r);
// The bytes after the command byte (the kind byte first).
std::vector<int8_t> encodeResourceMessage(const ResourceMessage& m);

}  // namespace rs::smsg
