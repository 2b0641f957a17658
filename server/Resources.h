// The resource download on the server side: the resource set the asset generator listed
// (content/ResourceManifest.h), read into memory at start, and its exchange (-74) with each
// main connection: the version when the client describes itself, the file count, the files,
// the music and the completion, paced so a connection's output stays small.
//
// Every -74 request carries a token: 8 random bytes and their HMAC-SHA256 under the key shared
// with the client. A request whose token does not verify, or whose random bytes this
// connection already used, is refused: the connection is closed and the log names the peer
// (never the key).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "Connection.h"
#include "wire/RequestTable.h"

namespace rs::world {

class ResourceSet {
 public:
  struct File {
    std::string path;
    std::vector<int8_t> bytes;
  };
  struct Music {
    std::string name;
    std::vector<int8_t> bytes;
  };
  // Bounds of what one set may hold: one file goes out in one message.
  static constexpr size_t kMaxFileBytes = size_t{8} << 20;
  static constexpr size_t kMaxSetBytes = size_t{256} << 20;

  // An empty set: nothing announced, nothing served.
  ResourceSet() = default;
  // The set the manifest lists; its files are read relative to `root`. nullopt with `error`.
  static std::optional<ResourceSet> load(const std::filesystem::path& manifest, const std::filesystem::path& root,
                                         std::string& error);

  // Derived from everything served, so a changed picture changes it; always >= 1.
  int32_t version() const { return version_; }
  const std::vector<File>& files(int zoom) const;
  const std::vector<Music>& music() const { return music_; }
  size_t fileCount() const;
  size_t totalBytes() const { return totalBytes_; }

 private:
  std::map<int, std::vector<File>> byZoom_;
  std::vector<Music> music_;
  int32_t version_ = 0;
  size_t totalBytes_ = 0;
};

class ResourceService {
 public:
  // A connection may make this many -74 requests (a download takes a handful, plus a progress
  // report every 10 s); more are refused like a bad token.
  static constexpr size_t kMaxTokensPerConnection = 4096;
  // A transfer queues more only while less than this waits to go out.
  static constexpr size_t kPumpBudget = size_t{1} << 20;

  // `fileIntervalMs` > 0 sends at most one file (or music piece) per that many milliseconds.
  ResourceService(ResourceSet set, std::vector<uint8_t> key, int fileIntervalMs);

  // The main connection described a client at `zoom`: the version of that zoom's set, if any.
  void describe(Connection& c, int zoom);
  void handle(Connection& c, const req::GetResource& q, int64_t nowMs);
  void handle(Connection& c, const req::ReportResourceProgress& q, int64_t nowMs);
  // Queues what is due of the running transfers.
  void pump(int64_t nowMs);
  // How long the event loop may sleep before pump() has something to do (-1: until woken).
  int64_t nextPumpMs(int64_t nowMs) const;
  void forget(int connectionId) { sessions_.erase(connectionId); }

  const ResourceSet& set() const { return set_; }

 private:
  struct Session {
    Connection* connection = nullptr;  // valid until forget()
    int zoom = 0;
    std::unordered_set<uint64_t> nonces;
    bool sending = false;
    size_t next = 0;  // files, then music, then the completion
    int64_t nextAt = 0;
  };
  // False (and the connection closing) when the token is refused.
  bool accept(Connection& c, Session& s, std::span<const uint8_t> token);
  void pumpOne(Session& s, int64_t nowMs);

  ResourceSet set_;
  std::vector<uint8_t> key_;
  int fileIntervalMs_;
  std::map<int, Session> sessions_;  // by connection id
};

}  // namespace rs::world
