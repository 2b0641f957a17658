#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace rs::plat {

namespace fs = std::filesystem;

namespace {

std::atomic<unsigned> gTempCounter{0};

std::string sysError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Short fixed-size name so a long target name cannot push the temporary past NAME_MAX.
fs::path tempPathFor(const fs::path& path) {
  std::string stem = path.filename().string().substr(0, 32);
  return path.parent_path() / ("." + stem + ".tmp." + std::to_string(::getpid()) + "." +
                               std::to_string(gTempCounter.fetch_add(1)));
}

bool writeAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void syncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename itself already happened
  ::close(fd);
}

// Writes and syncs a fresh temporary file; returns its path or sets `error`.
bool writeTemp(const fs::path& path, std::span<const uint8_t> bytes, unsigned mode, fs::path& temp,
               std::string& error) {
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = tempPathFor(path);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = sysError("create temporary file");
    return false;
  }
  bool ok = writeAll(fd, bytes);
  if (!ok) error = sysError("write");
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    error = sysError("fsync");
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = sysError("close");
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

FileWriteResult writeFileAtomic(const fs::path& path, std::span<const uint8_t> bytes, unsigned mode) {
  FileWriteResult result;
  fs::path temp;
  if (!writeTemp(path, bytes, mode, temp, result.error)) return result;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    result.error = sysError("rename");
    ::unlink(temp.c_str());
    return result;
  }
  syncDirectory(path.parent_path());
  result.ok = true;
  return result;
}

FileCreateResult createFileAtomic(const fs::path& path, std::span<const uint8_t> bytes, unsigned mode) {
  FileCreateResult result;
  fs::path temp;
  if (!writeTemp(path, bytes, mode, temp, result.error)) return result;
  // link() refuses an existing target, so a file that appears is always complete.
  const int rc = ::link(temp.c_str(), path.c_str());
  const int linkErrno = errno;
  ::unlink(temp.c_str());
  if (rc != 0) {
    errno = linkErrno;
    result.existed = linkErrno == EEXIST;
    result.error = sysError("link");
    return result;
  }
  syncDirectory(path.parent_path());
  result.ok = true;
  return result;
}

}  // namespace rs::plat
