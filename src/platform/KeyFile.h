// The token key that the client and the world server share: a file whose bytes, as they
// stand, are the key, one trailing newline excepted (so a key written by an editor or by
// `echo` reads the same). Neither the key nor any part of it ever reaches a log or an error
// text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rs::plat {

// Keys longer than this are not keys of ours (a file named by mistake).
inline constexpr size_t kMaxKeyFileBytes = 4096;
// What a new key holds: this many characters of a 64-letter alphabet (6 bits each).
inline constexpr size_t kNewKeyChars = 29;

struct KeyFile {
  std::optional<std::vector<uint8_t>> key;
  bool created = false;  // loadOrCreateKeyFile made the file
  std::string error;     // why there is no key (names the file, never its contents)
};

// The key of an existing file: refused when missing, unreadable, empty or too long.
KeyFile readKeyFile(const std::filesystem::path& file);
// The key of `file`; when the file does not exist, a new key of secure random characters is
// written there first (mode 0600, atomically; a file another process created meanwhile wins).
KeyFile loadOrCreateKeyFile(const std::filesystem::path& file);

}  // namespace rs::plat
