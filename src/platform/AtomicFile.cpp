/*
 * Puts the bytes into a uniquely named temporary in the target's own directory, syncs it, and then
 * gives it the target's name in one step: rename() where replacing is allowed, link() where it is
 * not. Both writers share writeTemp() and finish by syncing the directory that holds the new name.
 * The temporary's name carries the process id, which temporaryOwner() parses back so that
 * removeStaleTemporaries() can tell leftovers of ended processes from writes under way.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace rs::plat {

namespace fs = std::filesystem;

namespace {

std::atomic<unsigned> gTempCounter{0};

std::string sysError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Short fixed-size name so a long target name cannot push the temporary past NAME_MAX.
fs::path tempPathFor(const fs::path& path) {
  std::string stem = path.filename().string().substr(0, 32);
  // Stays in the target's directory because rename() and link() cannot cross file systems. For
  // config.json, process 812 gets .config.json.tmp.812.0 first, then a name ending in .1.
  return path.parent_path() / ("." + stem + ".tmp." + std::to_string(::getpid()) + "." +
                               std::to_string(gTempCounter.fetch_add(1)));
}

// Signal 0 delivers nothing and only probes the pid; EPERM means the process exists but may not be
// signalled by us.
bool processAlive(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

bool writeAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may accept only part of the buffer, so the next round continues behind what was
    // taken.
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
    // O_EXCL refuses a name that already exists, so another write's temporary is never opened;
    // only that case is retried, with the next counter value.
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
  // close() can still report a write error; the check of ok keeps an earlier, more precise
  // message.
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
  // Saved because unlink() may change errno, which sysError() reads below.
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

long temporaryOwner(const std::string& name) {
  // "." + stem + ".tmp." + pid + "." + counter
  if (name.size() < 2 || name[0] != '.') return -1;
  const size_t tmp = name.rfind(".tmp.");
  if (tmp == std::string::npos || tmp == 0) return -1;
  const size_t dot = name.find('.', tmp + 5);
  // Needs at least one digit on both sides of the dot: .a.tmp.812.0 passes, .a.tmp..0 and
  // .a.tmp.812. do not.
  if (dot == std::string::npos || dot == tmp + 5 || dot + 1 == name.size()) return -1;
  long pid = 0;
  for (size_t i = tmp + 5; i < dot; ++i) {
    // Checked before the multiplication, so pid stays at or below 1,000,000,009 and cannot
    // overflow a 32-bit long.
    if (name[i] < '0' || name[i] > '9' || pid > 100'000'000) return -1;
    pid = pid * 10 + (name[i] - '0');
  }
  for (size_t i = dot + 1; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return -1;
  return pid > 0 ? pid : -1;
}

int removeStaleTemporaries(const fs::path& dir) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const long pid = temporaryOwner(it->path().filename().string());
    if (pid < 0 || processAlive(pid)) continue;
    std::error_code typeEc;
    // symlink_status() does not follow links, so a symbolic link with a matching name is left
    // alone.
    if (it->symlink_status(typeEc).type() != fs::file_type::regular) continue;
    std::error_code rmEc;
    if (fs::remove(it->path(), rmEc)) ++removed;
  }
  return removed;
}

}  // namespace rs::plat
