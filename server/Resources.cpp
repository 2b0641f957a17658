/*
 * Reads a manifest's files into memory, derives one version number from them, and sends them to
 * connections in paced steps. load() builds the whole set or nothing, and ResourceService then
 * keeps one session per connection id. describe() records the zoom, both handle() overloads pass
 * through accept() before acting, and a content request starts a transfer. pumpOne() sends its
 * first item at once; later pump() calls carry it on, and nextPumpMs() tells the event loop when
 * to come back.
 */
#include "Resources.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <limits>

#include "content/ResourceManifest.h"
#include "platform/Crypto.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "wire/ResourceMessages.h"

namespace rs::world {

namespace fs = std::filesystem;

namespace {

// Who is at the other end, for the log of a refused request.
std::string peerOf(int fd) {
  // sockaddr_in holds IPv4 only, so a peer of another family, or a socket without a peer any more,
  // is logged as "?".
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET) return "?";
  char ip[INET_ADDRSTRLEN] = "?";
  ::inet_ntop(AF_INET, &addr.sin_addr, ip, sizeof ip);
  return std::string(ip) + ":" + std::to_string(ntohs(addr.sin_port));
}

template <class M>
bool sendMessage(Connection& c, const M& m) {
  return c.send(code(M::kCommand), m.encode());
}

// files() returns a reference, so an unknown zoom needs an empty vector that outlives the call.
const std::vector<ResourceSet::File> kNoFiles;

}  // namespace

// ---------------------------------------------------------------- the set

std::optional<ResourceSet> ResourceSet::load(const fs::path& manifestFile, const fs::path& root, std::string& error) {
  const auto text = plat::readFile(manifestFile);
  if (!text) {
    error = "cannot read " + manifestFile.string();
    return std::nullopt;
  }
  // The view borrows the buffer of `text`, which must stay alive while the parser reads it.
  const content::ManifestParse parsed =
      content::parseResourceManifest(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  if (!parsed.manifest) {
    error = manifestFile.string() + ": " + parsed.error;
    return std::nullopt;
  }
  ResourceSet set;
  std::vector<uint8_t> digests;  // what the version is derived from
  // Reads one file into `out` and adds its digest; on false `error` is already set and the caller
  // only has to give up the load.
  auto read = [&](const std::string& file, std::vector<int8_t>& out) {
    const auto bytes = plat::readFile(root / file);
    if (!bytes) {
      error = manifestFile.string() + ": cannot read " + file;
      return false;
    }
    if (bytes->empty() || bytes->size() > kMaxFileBytes) {
      error = manifestFile.string() + ": " + file + " is empty or larger than " + std::to_string(kMaxFileBytes) + " bytes";
      return false;
    }
    // Files of all zooms and the music share this one total, checked before the bytes are copied
    // into the set.
    set.totalBytes_ += bytes->size();
    if (set.totalBytes_ > kMaxSetBytes) {
      error = manifestFile.string() + ": the set is larger than " + std::to_string(kMaxSetBytes) + " bytes";
      return false;
    }
    const plat::Sha256Digest d = plat::sha256(*bytes);
    digests.insert(digests.end(), d.begin(), d.end());
    out.assign(bytes->begin(), bytes->end());
    return true;
  };
  for (const content::ResourceEntry& e : parsed.manifest->files) {
    File f{e.path, {}};
    if (!read(e.file, f.bytes)) return std::nullopt;
    // Zoom and path go into the digest as well, so moving a file to another zoom or path changes
    // the version even with the same bytes. Zoom 2 and path "/a" add "2/a".
    const std::string where = std::to_string(e.zoom) + e.path;
    digests.insert(digests.end(), where.begin(), where.end());
    set.byZoom_[e.zoom].push_back(std::move(f));
  }
  for (const content::MusicEntry& e : parsed.manifest->music) {
    Music m{e.name, {}};
    if (!read(e.file, m.bytes)) return std::nullopt;
    digests.insert(digests.end(), e.name.begin(), e.name.end());
    set.music_.push_back(std::move(m));
  }
  // The count goes out as an int16_t: 32767 files fit, while 32768 would turn into -32768 in
  // handle()'s cast.
  for (const auto& [zoom, files] : set.byZoom_) {
    if (files.size() > static_cast<size_t>(std::numeric_limits<int16_t>::max())) {
      error = manifestFile.string() + ": more files at zoom " + std::to_string(zoom) + " than a count carries";
      return std::nullopt;
    }
  }
  // Takes the digest's first four bytes, high byte first, and drops the sign bit: FF 00 00 01
  // gives 0x7F000001. A result of 0 is raised to 1, which keeps 0 for a set that was never loaded.
  const plat::Sha256Digest d = plat::sha256(digests);
  const int32_t v = static_cast<int32_t>(((uint32_t{d[0]} << 24) | (uint32_t{d[1]} << 16) | (uint32_t{d[2]} << 8) | d[3]) &
                                         0x7FFFFFFFu);
  set.version_ = std::max<int32_t>(1, v);
  return set;
}

const std::vector<ResourceSet::File>& ResourceSet::files(int zoom) const {
  const auto it = byZoom_.find(zoom);
  return it == byZoom_.end() ? kNoFiles : it->second;
}

// Sums over the zooms, so a path served at two zooms counts twice; music is not counted.
size_t ResourceSet::fileCount() const {
  size_t n = 0;
  for (const auto& [zoom, files] : byZoom_) n += files.size();
  return n;
}

// ---------------------------------------------------------------- the exchange

ResourceService::ResourceService(ResourceSet set, std::vector<uint8_t> key, int fileIntervalMs)
    : set_(std::move(set)), key_(std::move(key)), fileIntervalMs_(fileIntervalMs) {}

// The zoom stored here selects the files of every later request on this connection; without this
// call the session stays at zoom 0.
void ResourceService::describe(Connection& c, int zoom) {
  Session& s = sessions_[c.id()];
  s.connection = &c;
  s.zoom = zoom;
  if (set_.files(zoom).empty()) {
    plat::logInfo("#", c.id(), " resources: no set for zoom ", zoom);
    return;
  }
  sendMessage(c, smsg::ResourceVersion{set_.version()});
}

// The checks run in a fixed order. The size comes first because the slices below rely on it, and
// the nonce is recorded last, so a token that does not verify never takes a place in `nonces`.
bool ResourceService::accept(Connection& c, Session& s, std::span<const uint8_t> token) {
  const char* why = nullptr;
  if (token.size() != smsg::kTokenSize) {
    why = "a token of the wrong size";
  } else {
    const plat::Sha256Digest mac = plat::hmacSha256(key_, token.first(smsg::kTokenNonceSize));
    uint64_t nonce = 0;
    // Packs the nonce into one integer, first byte highest, to serve as a set key: bytes ending in
    // 01 02 after zeros give 258.
    for (size_t i = 0; i < smsg::kTokenNonceSize; ++i) nonce = (nonce << 8) | token[i];
    if (!plat::constantTimeEqual(mac, token.subspan(smsg::kTokenNonceSize)))
      why = "a token that does not verify (another key?)";
    else if (s.nonces.size() >= kMaxTokensPerConnection)
      why = "too many requests on one connection";
    else if (!s.nonces.insert(nonce).second)
      why = "a token already used on this connection";
  }
  if (!why) return true;
  plat::logWarn("#", c.id(), " resources: request from ", peerOf(c.fd()), " refused: ", why, "; closing");
  c.requestClose(std::string("resource request refused: ") + why);
  // This destroys the session `s` refers to, so a caller that gets false must return without
  // touching it.
  sessions_.erase(c.id());
  return false;
}

void ResourceService::handle(Connection& c, const req::GetResource& q, int64_t nowMs) {
  Session& s = sessions_[c.id()];
  s.connection = &c;
  if (!accept(c, s, q.token)) return;
  const auto& files = set_.files(s.zoom);
  switch (static_cast<smsg::ResourceAction>(q.action)) {
    case smsg::ResourceAction::Current:
      plat::logInfo("#", c.id(), " resources: set of zoom ", s.zoom, ": ", files.size(), " files, version ",
                    set_.version());
      if (files.empty()) return;
      // The cast keeps the value, since load() refuses a zoom with more files than an int16_t
      // holds.
      sendMessage(c, smsg::ResourceStart{static_cast<int16_t>(files.size())});
      return;
    case smsg::ResourceAction::Content:
      // One transfer at a time: a second request while one runs would send every file twice.
      if (files.empty() || s.sending) {
        plat::logInfo("#", c.id(), " resources: content request ignored", s.sending ? " (already sending)" : "");
        return;
      }
      plat::logInfo("#", c.id(), " resources: sending ", files.size(), " files and ", set_.music().size(), " music");
      // Each accepted content request starts again from the first file, also after a transfer that
      // stopped halfway.
      s.sending = true;
      s.next = 0;
      s.nextAt = nowMs;
      pumpOne(s, nowMs);
      return;
    case smsg::ResourceAction::Stored:
      plat::logInfo("#", c.id(), " resources: the client stored version ", set_.version());
      return;
    default:
      plat::logInfo("#", c.id(), " resources: unknown action ", q.action);
      return;
  }
}

// Progress is only logged and does not steer the transfer, but its token is checked and used up
// like that of any other request.
void ResourceService::handle(Connection& c, const req::ReportResourceProgress& q, int64_t) {
  Session& s = sessions_[c.id()];
  s.connection = &c;
  if (!accept(c, s, q.token)) return;
  plat::logInfo("#", c.id(), " resources: progress ", q.savedFiles, " of ", set_.files(s.zoom).size(), " files");
}

// `next` runs through files, music and completion as one sequence: with 3 files and 2 music
// pieces, 0-2 are files, 3-4 music and 5 the completion. `s.connection` must be set.
void ResourceService::pumpOne(Session& s, int64_t nowMs) {
  Connection& c = *s.connection;
  const auto& files = set_.files(s.zoom);
  const auto& music = set_.music();
  // The budget is tested before an item is queued, so the output can pass it by one item. With no
  // interval the loop runs on until the budget or the end is reached.
  while (s.sending && c.queuedOutput() < kPumpBudget && nowMs >= s.nextAt) {
    bool ok;
    if (s.next < files.size()) {
      const ResourceSet::File& f = files[s.next];
      ok = sendMessage(c, smsg::ResourceFile::of(f.path, f.bytes));
    } else if (s.next < files.size() + music.size()) {
      const ResourceSet::Music& m = music[s.next - files.size()];
      ok = sendMessage(c, smsg::ResourceMusic{m.name, m.bytes});
    } else {
      ok = sendMessage(c, smsg::ResourceDone{set_.version()});
      s.sending = false;
      plat::logInfo("#", c.id(), " resources: sent version ", set_.version());
    }
    // `next` has not moved yet, so the log names the item that failed.
    if (!ok) {
      plat::logWarn("#", c.id(), " resources: transfer stopped at item ", s.next);
      s.sending = false;
      return;
    }
    ++s.next;
    // Puts the next item later than `nowMs`, which ends the loop after one item per call.
    if (fileIntervalMs_ > 0) s.nextAt = nowMs + fileIntervalMs_;
  }
}

void ResourceService::pump(int64_t nowMs) {
  for (auto& [id, s] : sessions_)
    if (s.sending && s.connection) pumpOne(s, nowMs);
}

int64_t ResourceService::nextPumpMs(int64_t nowMs) const {
  int64_t wait = -1;
  for (const auto& [id, s] : sessions_) {
    // A full output waits for the socket, which wakes the loop by itself.
    if (!s.sending || !s.connection || s.connection->queuedOutput() >= kPumpBudget) continue;
    // An overdue item counts as 0, and the smallest wait wins: at 100, transfers due at 150 and 90
    // give 50 and 0, so the result is 0.
    const int64_t due = std::max<int64_t>(0, s.nextAt - nowMs);
    wait = wait < 0 ? due : std::min(wait, due);
  }
  return wait;
}

}  // namespace rs::world
