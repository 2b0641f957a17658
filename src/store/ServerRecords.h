// Records the server keeps on the client (command -110): named by the id's decimal digits, so
// they can neither leave the data directory nor meet a record of the client's own. A server
// may store as many as it likes, so their number and total size are bounded; beyond either
// bound a record is refused with a log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/ClientInstance.h"

namespace rs {

class ServerRecords {
 public:
  // Far above what a server keeps for a player (a handful of small records).
  struct Limits {
    std::size_t maxRecords = 4096;
    std::size_t maxBytes = 32u << 20;
  };
  static ServerRecords& gI() { return per<ServerRecords>(); }

  Limits limits;

  // Stores `data` as record `id`; false when that would go over a bound (nothing changes).
  bool store(int32_t id, const std::vector<int8_t>& data);
  std::optional<std::vector<int8_t>> load(int32_t id);

  static std::string recordName(int32_t id) { return std::to_string(id); }
  // Whether a record name is one of these (what store() writes).
  static bool isServerRecordName(const std::string& name);

  std::size_t count() const { return sizes_.size(); }
  std::size_t totalBytes() const { return total_; }
  // Refusals since the last logged one (the log says one line, then how many followed).
  int refusedSinceLog() const { return refusedSinceLog_; }

 private:
  void scanOnce();
  bool scanned_ = false;
  std::unordered_map<std::string, std::size_t> sizes_;
  std::size_t total_ = 0;
  int refusedSinceLog_ = 0;
  int64_t lastRefusalLogMs_ = 0;
};

}  // namespace rs
