// Crash-safe file replacement: the target holds either its old contents or the new ones,
// never a mix, whatever happens to the process or the disk midway.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace rs::plat {

struct FileWriteResult {
  bool ok = false;
  std::string error;  // what failed, with the system's reason; empty on success
  explicit operator bool() const { return ok; }
};

// Writes a temporary file next to `path` (created with `mode`, before the umask), flushes
// and fsyncs it, renames it over `path` and fsyncs the directory. On failure the old file
// is untouched and the temporary file is removed.
FileWriteResult writeFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                unsigned mode = 0600);

// Like writeFileAtomic, but never replaces an existing file: when `path` already exists the
// result is a failure with `existed` set. Two processes racing both see one winner's file.
struct FileCreateResult : FileWriteResult {
  bool existed = false;
};
FileCreateResult createFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                  unsigned mode = 0600);

// Removes the temporary files that writes of processes no longer running left in `dir` (a
// write killed midway leaves its temporary behind). Temporaries of live processes, this one
// included, are kept: their writes may still be under way. Returns how many were removed.
int removeStaleTemporaries(const std::filesystem::path& dir);
// The process id a temporary file's name carries, or -1 when the name is not one of ours.
long temporaryOwner(const std::string& fileName);

}  // namespace rs::plat
