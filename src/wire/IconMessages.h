// The numbered icons the server hands out: their version table (-77) and one icon's picture
// (-67, the answer to the icon request). Layouts and the encode/decode convention:
// wire/ServerMessage.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wire/ServerMessage.h"

namespace rs::smsg {

// -77: int16 n, then n signed bytes, the version of each icon number 0..n-1 (0: none). A
// picture the client keeps is good while its version is the one announced.
struct IconVersions {
  static constexpr Cmd kCommand = Cmd::SmallImageVersion;
  std::vector<int8_t> versions;
  std::vector<int8_t> encode() const;
  static IconVersions decode(myReader& r);
  bool operator==(const IconVersions&) const = default;
};

// -67: int32 icon id; when icon pictures are sealed (a setting the client and the server
// share), a UTF key; then int32 n and n bytes of the picture (PNG), sealed with the key.
struct IconPicture {
  static constexpr Cmd kCommand = Cmd::IconImage;
  // What a picture may take: icons are small squares.
  static constexpr int kMaxBytes = 1 << 20;
  int32_t id = 0;
  std::optional<std::string> key;  // present exactly when sealed
  std::vector<int8_t> bytes;
  std::vector<int8_t> encode() const;
  static IconPicture decode(myReader& r, bool sealed);
  bool operator==(const IconPicture&) const = default;
};

// Sealed pictures keep casual copies of the art from the wire, nothing more: the key travels
// beside the picture. The bytes are a 12-byte nonce, then the picture under AES-256-GCM with
// the SHA-256 of the key; opening checks them whole, so a damaged picture is refused rather
// than drawn wrong. `nonce` is for tests (empty: a fresh random one).
std::vector<int8_t> sealIconPicture(std::string_view key, std::span<const int8_t> png,
                                    std::span<const uint8_t> nonce = {});
std::optional<std::vector<int8_t>> openIconPicture(std::string_view key, std::span<const int8_t> sealed);

}  // namespace rs::smsg
