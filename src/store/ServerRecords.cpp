/*
 * Keeps server-sent records in Rms under their decimal id and bounds how many there are and how
 * much they hold. The first store() scans the data directory, so records already on disk count
 * towards the bounds; from then on sizes_ and total_ follow in memory. load() goes straight to Rms
 * and needs no scan.
 */
#include "store/ServerRecords.h"

#include <filesystem>
#include <system_error>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "store/Rms.h"

namespace rs {

namespace fs = std::filesystem;

namespace {
constexpr int64_t kRefusalLogEveryMs = 10'000;
}

bool ServerRecords::isServerRecordName(const std::string& name) {
  size_t i = name.size() > 1 && name[0] == '-' ? 1 : 0;
  // Eleven characters fit the longest id, "-2147483648". A lone "-" leaves i at 0 and fails the
  // digit test below.
  if (i >= name.size() || name.size() > 11) return false;
  for (; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

void ServerRecords::scanOnce() {
  if (scanned_) return;
  scanned_ = true;
  std::error_code ec;
  for (fs::directory_iterator it(plat::dataDir(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!isServerRecordName(name)) continue;
    std::error_code sizeEc;
    const auto size = it->file_size(sizeEc);
    if (sizeEc) continue;
    sizes_[name] = static_cast<size_t>(size);
    total_ += static_cast<size_t>(size);
  }
}

bool ServerRecords::store(int32_t id, const std::vector<int8_t>& data) {
  scanOnce();
  const std::string name = recordName(id);
  const auto it = sizes_.find(name);
  const size_t old = it == sizes_.end() ? 0 : it->second;
  const bool tooMany = it == sizes_.end() && sizes_.size() >= limits.maxRecords;
  // Replacing a record gives back its old size first: total_ 100, old 40 and 50 new bytes make
  // 110. old is part of total_, so the unsigned subtraction cannot wrap.
  const bool tooBig = total_ - old + data.size() > limits.maxBytes;
  if (tooMany || tooBig) {
    ++refusedSinceLog_;
    const int64_t now = plat::nowMillis();
    if (lastRefusalLogMs_ == 0 || now - lastRefusalLogMs_ >= kRefusalLogEveryMs) {
      plat::logWarn("server record ", name, " refused: ", tooMany ? "too many records" : "too many bytes", " (",
                    refusedSinceLog_, " refused since the last report)");
      refusedSinceLog_ = 0;
      lastRefusalLogMs_ = now;
    }
    return false;
  }
  Rms::saveRMS(name, data);
  total_ = total_ - old + data.size();
  sizes_[name] = data.size();
  return true;
}

std::optional<std::vector<int8_t>> ServerRecords::load(int32_t id) { return Rms::loadRMS(recordName(id)); }

}  // namespace rs
