/*
 * Runs the game server as a single poll loop around a table of connections. Game::load reads the
 * content, open builds the database, workers and services, start adds the listeners, and run then
 * turns until a stop byte arrives on the self-pipe. In a turn, bytes read go into their
 * Connection, serve takes complete frames out, and handleFrame decodes them and calls the handler
 * that routeOf names; flush then sends the answers. Worker threads and signals reach the loop
 * through the pipe. Handlers and flushes can end a connection, so code that goes on after one
 * looks it up again by id.
 */
#include "WorldServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <thread>
#include <vector>

#include "content/Content.h"
#include "content/StartingKit.h"

#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/KeyFile.h"
#include "platform/Paths.h"
#include "platform/Log.h"
#include "wire/RequestTable.h"
#include "wire/IconMessages.h"
#include "wire/LoginMessages.h"
#include "wire/TemplateMessages.h"

namespace rs::world {

namespace {

// Only the signal handler reads it: the write end of the self-pipe of the one server that
// installed the handlers.
volatile sig_atomic_t gSignalFd = -1;

// What a byte on the self-pipe means: stop, or a worker has finished something.
constexpr char kStopByte = 'S';
// The loop searches the pipe for the stop byte alone; this one does its work by ending the poll,
// after which serve collects the finished jobs.
constexpr char kWorkByte = 'W';

// Per turn and connection: the requests taken, and the bytes read. Fairness, not a limit on
// the client: what is left waits for the next turn, which comes at once.
constexpr int kRequestsPerTurn = 16;
constexpr size_t kReadPerTurn = 16384;
// New connections taken per turn; the listen backlog holds the rest.
constexpr int kAcceptsPerTurn = 64;

// Does no more than a write, since a signal can interrupt any code, including one holding a lock.
// errno is put back because the interrupted code may be about to read it, and the pipe is
// non-blocking, so a full one cannot hang the handler.
void onSignal(int) {
  const int saved = errno;
  const int fd = gSignalFd;
  if (fd >= 0) {
    const char b = kStopByte;
    [[maybe_unused]] ssize_t n = ::write(fd, &b, 1);
  }
  errno = saved;
}

// A listener on 127.0.0.1:port (0 = any free port). Returns the fd and the bound port.
int listenLoopback(int port, int& boundPort, std::string& error) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  // Lets a restarted server bind the port while connections of the previous run still linger in
  // TIME_WAIT.
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
    // The text is made before the descriptor is closed, as close may change errno.
    error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  // With port 0 the system picks the port, so the real number has to be asked for after the bind.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  boundPort = ntohs(addr.sin_port);
  return fd;
}

// The client's info blob for the log: printable ASCII only (lines joined by "; "), cut short.
std::string printableInfo(const req::Bytes& info) {
  std::string out;
  for (uint8_t b : info) {
    // The length is tested before each byte, and a newline can add two characters, so the text may
    // reach 121 before the dots.
    if (out.size() >= 120) return out + "...";
    const char ch = static_cast<char>(b);
    // A newline at the start adds nothing, and a separator left at the end is cut off below:
    // "a\nb\n" becomes "a; b".
    if (ch == '\n') out += out.empty() ? "" : "; ";
    else if (ch >= 0x20 && ch < 0x7F) out += ch;
    else out += '?';
  }
  if (out.size() >= 2 && out.compare(out.size() - 2, 2, "; ") == 0) out.resize(out.size() - 2);
  return out;
}

std::string subText(int sub) {
  if (sub == req::kNoSub) return {};
  // Appended, not "/" + to_string(): GCC 12's -Wrestrict misreads the inlined insert.
  std::string text = "/";
  text += std::to_string(sub);
  return text;
}


// Client text as a log shows it: control bytes as '?', at most 80 bytes, so a client cannot
// forge lines or make one line 32 KB long.
std::string printable(std::string_view text) {
  // The limit counts bytes, so it may cut a multi-byte character in two. Bytes from 0x80 up are
  // kept, unlike in printableInfo, so names in UTF-8 stay readable.
  constexpr size_t kMax = 80;
  std::string out(text.substr(0, kMax));
  for (char& ch : out)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
  if (text.size() > kMax) out += "...";
  return out;
}

// The content folder: the option, else the source tree's, else content/ next to the binary.
std::string findContentDir(const std::string& given, std::string& tried) {
  // A named folder is returned without a look at the disk; if it is wrong, content::load reports
  // it. `tried` is filled only by the search below, for the caller's error text.
  if (!given.empty()) return given;
  std::vector<std::filesystem::path> candidates;
#ifdef RS_CONTENT_DIR
  candidates.emplace_back(RS_CONTENT_DIR);
#endif
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) candidates.push_back(exe.parent_path() / "content");
  for (const auto& p : candidates) {
    if (std::filesystem::is_directory(p, ec)) return p.string();
    tried += (tried.empty() ? "" : ", ") + p.string();
  }
  return {};
}

}  // namespace

// `game` may be null, and open then loads the content itself. Members are initialised in the order
// of their declaration, so options_ must stay declared before log_, which reads its limits.
WorldServer::WorldServer(Options options, std::shared_ptr<const Game> game)
    : options_(std::move(options)), log_(options_.limits.logLinesPerSecond), game_(std::move(game)) {}

WorldServer::~WorldServer() {
  // The signal handler is cut off before the pipe is closed, or a late signal could write into a
  // descriptor number that has been reused. The workers also go before the pipe, because their
  // callback writes to it.
  if (gSignalFd == wakeWrite_) gSignalFd = -1;
  workers_.reset();
  connections_.clear();
  for (int fd : {mainFd_, secondaryFd_, wakeRead_, wakeWrite_})
    if (fd >= 0) ::close(fd);
}

std::shared_ptr<const Game> Game::load(const std::string& contentDir, std::string& error) {
  std::string tried;
  const std::string dir = findContentDir(contentDir, tried);
  if (dir.empty()) {
    error = "no content folder found (tried " + tried + "); name one with --content DIR";
    return nullptr;
  }
  content::LoadResult loaded = content::load(dir);
  if (!loaded.ok()) {
    error = "content " + dir + ": " + loaded.error;
    return nullptr;
  }
  auto out = std::make_shared<Game>();
  out->content = std::move(*loaded.content);
  // Refers to the content in its final place, after the move, since the starting kit and the
  // payloads below are built from it.
  const content::Content& game = out->content;
  plat::logInfo("content ", dir, ": ", game.items.size(), " items, ", game.classes.size(), " classes, ",
                game.maps.size(), " maps (versions data ", int(game.versions.data), ", map ", int(game.versions.map),
                ", skill ", int(game.versions.skill), ", item ", int(game.versions.item), ")");
  content::KitLoad kit = content::loadStartingKit(dir, game);
  if (!kit.ok()) {
    error = "content " + dir + ": " + kit.error;
    return nullptr;
  }
  out->kit = std::move(*kit.kit);
  // Encoded once per zoom, so answering UpdateData costs no encoding. Zoom z lies at index z - 1.
  for (int z = 1; z <= IconService::kZooms; ++z)
    out->gameData[static_cast<size_t>(z - 1)] = smsg::payloadOf(content::gameData(game, z));
  return out;
}

bool WorldServer::open(std::string& error) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  // Held in the members at once, so that the destructor closes both ends when a later step fails.
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  // Content handed to the constructor is used as it is; loading happens only without it.
  if (!game_ && !(game_ = Game::load(options_.contentDir, error))) return false;
  const content::Content& game = game_->content;
  if (!db_.open(options_.dbFile, error, options_.limits.dbWaitMs)) return false;
  // Negative: no threads, each job at once (a host that runs without a loop of its own).
  const int workers = options_.hashWorkers > 0   ? options_.hashWorkers
                      : options_.hashWorkers < 0 ? 0
                                                 : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // The pool needs the pipe made above, as its callback is wake. With 0 workers the jobs run at
  // once on the caller's thread.
  workers_ = std::make_unique<WorkerPool>(workers, [this] { wake(); });
  accounts_ = std::make_unique<AccountStore>(db_, options_.hashIterations);
  items_ = std::make_unique<ItemStore>(db_, game_->kit);
  loginRoad_ = std::make_unique<LoginRoad>(*accounts_, *items_, options_, ServedData::from(game), *workers_,
                                           [this](int id) { return find(id); }, log_);
  icons_ = std::make_unique<IconService>(options_.sealIcons);
  world_ = std::make_unique<World>(db_, game);
  // The world knows connections by id and asks for the pointer each time, so it holds none that a
  // closed connection would leave dangling.
  world_->setConnections([this](int id) { return find(id); });
  world_->setEnteringFightMode(static_cast<int8_t>(options_.fightMode));
  loginRoad_->setWorld(world_.get());
  plat::logInfo("database ", options_.dbFile, " (schema version ", db_.schemaVersion(), "); ", workers,
                " hashing worker(s)");
  if (!startResources(error)) return false;
  if (options_.greeting) greetingNotice_ = smsg::payloadOf(smsg::Notice{*options_.greeting});
  return true;
}

bool WorldServer::start(std::string& error) {
  if (!open(error)) return false;
  mainFd_ = listenLoopback(options_.port, mainPort_, error);
  if (mainFd_ < 0) return false;
  if (options_.secondary) {
    secondaryFd_ = listenLoopback(options_.secondaryPort, secondaryPort_, error);
    if (secondaryFd_ < 0) return false;
  }
  // Filled in after the listeners are open, because a secondary port of 0 gets its real number
  // only then.
  announce_.host = "127.0.0.1";
  announce_.port = secondaryPort_;
  announce_.connect = options_.secondary;
  plat::logInfo("listening on 127.0.0.1:", mainPort_,
                options_.secondary ? " (secondary 127.0.0.1:" + std::to_string(secondaryPort_) + ")"
                                   : std::string(" (no secondary endpoint)"));
  return true;
}

bool WorldServer::startResources(std::string& error) {
  // The key first: without it no token verifies.
  std::filesystem::path keyFile = options_.clientKeyFile;
  std::vector<uint8_t> key;
  // A database in memory has no folder to keep a key file beside, so the key lasts for this run. A
  // database on disk gets client.key in its own folder unless another file was named, and so keeps
  // its key over restarts.
  if (keyFile.empty() && options_.dbFile == ":memory:") {
    key = plat::randomBytes(32);
    plat::logWarn("no --client-key-file: the token key is this run's own; no client can download resources");
  } else {
    if (keyFile.empty()) keyFile = std::filesystem::path(options_.dbFile).parent_path() / "client.key";
    const plat::KeyFile k = plat::loadOrCreateKeyFile(keyFile);
    if (!k.key) {
      error = k.error;
      return false;
    }
    plat::logInfo("token key ", keyFile.string(), k.created ? " (made now)" : "");
    key = *k.key;
  }
  // Then the set: the named list must load; the default one may be missing (no set then).
  const std::filesystem::path manifest =
      options_.resources.empty() ? plat::assetDir() / "resources.tsv" : std::filesystem::path(options_.resources);
  ResourceSet set;
  std::error_code ec;
  // Only the default list may be absent. A list named in the options goes to the load below even
  // if it does not exist, and its failure stops the start.
  if (options_.resources.empty() && !std::filesystem::exists(manifest, ec)) {
    plat::logWarn("no resource set at ", manifest.string(), ": clients download nothing");
  } else {
    auto loaded = ResourceSet::load(manifest, manifest.parent_path(), error);
    if (!loaded) return false;
    set = std::move(*loaded);
    plat::logInfo("resource set ", manifest.string(), ": ", set.fileCount(), " files, ", set.music().size(),
                  " music, ", set.totalBytes(), " bytes, version ", set.version());
  }
  resources_ = std::make_unique<ResourceService>(std::move(set), std::move(key), options_.resourceIntervalMs);
  return true;
}

// Only asks for the stop: run closes the connections once it has read the byte. Without a pipe it
// does nothing.
void WorldServer::stop() {
  if (wakeWrite_ < 0) return;
  const char b = kStopByte;
  [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &b, 1);
}

void WorldServer::wake() {
  if (wakeWrite_ < 0) return;
  const char b = kWorkByte;
  // A full pipe wakes the loop as well; the byte is not needed then.
  [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &b, 1);
}

void WorldServer::installSignalHandlers(WorldServer* server) {
  // Copied before the handlers are installed, so the first signal already finds the pipe; open
  // must have made it by then. There is one such variable in the process, so a later call for
  // another server takes the signals over.
  gSignalFd = server->wakeWrite_;
  struct sigaction sa{};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  // SA_RESTART does not cover poll, which still returns with EINTR; run takes that as a turn
  // without events.
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  // Writes use MSG_NOSIGNAL; this covers anything else that writes to a dead peer.
  ::signal(SIGPIPE, SIG_IGN);
}

// Before login the shorter limit counts: with 300 seconds in general and 60 before login, a
// connection has 60 until it logs in and 300 afterwards.
int64_t WorldServer::idleLimitMs(const Connection& c) const {
  const int seconds =
      c.loggedIn() ? options_.idleSeconds : std::min(options_.idleSeconds, options_.limits.idleSecondsBeforeLogin);
  return int64_t{seconds} * 1000;
}

// Being overdue closes nothing by itself. It makes the connection one that evictFor may close when
// a newcomer needs the slot.
bool WorldServer::loginOverdue(const Connection& c, int64_t now) const {
  return !c.loggedIn() && now - c.openedMs() >= int64_t{options_.limits.loginSeconds} * 1000;
}

int WorldServer::pollTimeoutMs(int64_t now) const {
  // At most a second, so that the world's tick and the log's flush run even when no client sends
  // anything.
  int64_t wait = 1000;
  const Limits& l = options_.limits;
  for (const auto& [id, c] : connections_) {
    // These frames have already been read from the socket, so poll would not report them; waiting
    // would leave them unanswered.
    if (c->framesMayWait() && c->runnable()) return 0;
    // The time left until the idle limit: last active at 1000 with a limit of 60000, at 60800 it
    // leaves 200 ms. The key and stall deadlines work the same way, and the nearest one wins.
    wait = std::min(wait, c->lastActivityMs() + idleLimitMs(*c) - now);
    if (!c->keyed()) wait = std::min(wait, c->openedMs() + int64_t{l.keySeconds} * 1000 - now);
    if (c->wantsWrite()) wait = std::min(wait, c->outputStalledSinceMs() + int64_t{l.writeStallSeconds} * 1000 - now);
  }
  if (const int64_t pump = resources_ ? resources_->nextPumpMs(now) : -1; pump >= 0) wait = std::min(wait, pump);
  // A deadline already past gives a negative number, which poll would take as waiting without end.
  return static_cast<int>(std::max<int64_t>(wait, 0));
}

bool WorldServer::run() {
  std::vector<pollfd> fds;
  std::vector<int> ids;  // the connection of each pollfd after the first ones
  bool ok = true;
  bool stopping = false;
  while (!stopping) {
    fds.clear();
    ids.clear();
    // The order is fixed: the pipe at 0, the main listener at 1, the secondary at 2 if there is
    // one. The tests below use these indexes, and ids runs beside the entries from firstConnection
    // on.
    fds.push_back({wakeRead_, POLLIN, 0});
    fds.push_back({mainFd_, POLLIN, 0});
    if (secondaryFd_ >= 0) fds.push_back({secondaryFd_, POLLIN, 0});
    const size_t firstConnection = fds.size();
    for (const auto& [id, c] : connections_) {
      // An entry with no events asked for still reports a hang-up or an error, so a connection
      // that neither reads nor writes for now is still noticed when it breaks.
      fds.push_back({c->fd(), static_cast<short>((c->wantsRead() ? POLLIN : 0) | (c->wantsWrite() ? POLLOUT : 0)), 0});
      ids.push_back(id);
    }

    const int ready = ::poll(fds.data(), fds.size(), pollTimeoutMs(plat::monotonicMillis()));
    if (ready < 0 && errno != EINTR) {
      plat::logError("poll: ", std::strerror(errno));
      ok = false;
      break;
    }
    const int64_t now = plat::monotonicMillis();
    if (ready > 0 && (fds[0].revents & POLLIN)) {
      char bytes[256];
      // Empties the pipe, as poll would otherwise return at once on the next turn. The stop byte
      // may lie anywhere among the work bytes, so each block is searched whole.
      for (ssize_t n; (n = ::read(wakeRead_, bytes, sizeof bytes)) > 0;)
        stopping = stopping || std::find(bytes, bytes + n, kStopByte) != bytes + n;
      if (stopping) break;
    }
    std::vector<int> writable;
    if (ready > 0) {
      for (size_t i = firstConnection; i < fds.size(); ++i) {
        const int id = ids[i - firstConnection];
        if (fds[i].revents & POLLOUT) writable.push_back(id);
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        if (Connection* c = find(id)) readFrom(*c, now);
      }
    }
    serve(now);
    // What the turn produced goes out now, not a poll later; a backlog when poll says the
    // socket takes more (`writable` is in id order, as the poll list was made).
    flush(now, &writable);
    // New connections after the existing ones, so a burst cannot starve them.
    if (ready > 0 && (fds[1].revents & POLLIN)) acceptAll(mainFd_, Endpoint::Main, now);
    if (ready > 0 && secondaryFd_ >= 0 && (fds[2].revents & POLLIN))
      acceptAll(secondaryFd_, Endpoint::Secondary, now);
    if (resources_) resources_->pump(now);
    expire(now);
    if (world_) world_->tick(now);
    log_.flush(now);
  }
  // Reached after a stop and after a failed poll alike. Each connection goes through
  // closeConnection, so the players leave the world and their places are written.
  plat::logInfo("shutting down: closing ", connections_.size(), " connection(s)");
  workers_.reset();  // no continuation runs after this
  while (!connections_.empty()) closeConnection(connections_.begin()->first, "server shutting down");
  for (int* fd : {&mainFd_, &secondaryFd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  return ok;
}

int WorldServer::adopt(int fd, Endpoint endpoint, uint32_t address, const std::string& peer, int64_t now) {
  const int id = nextId_++;
  // The output bound is given in KB and passed on in bytes: 64 becomes 65536.
  connections_[id] = std::make_unique<Connection>(fd, id, endpoint, address, peer, now,
                                                  size_t{1024} * static_cast<size_t>(options_.limits.maxOutputKb),
                                                  log_);
  // Counted here and taken off in closeConnection; acceptAll compares the count with
  // maxPerAddress.
  ++perAddress_[address];
  log_.info(LogKind::Opened, "#", id, " ", endpointName(endpoint), ": opened from ", peer, " (", connections_.size(),
            " open)");
  return id;
}

Connection* WorldServer::find(int id) {
  auto it = connections_.find(id);
  return it == connections_.end() ? nullptr : it->second.get();
}

// Closes the connection open longest among those overdue to log in, from one address or from all.
// True means a slot has come free; a connection that is logged in is never picked, so false means
// the newcomer has to be refused.
bool WorldServer::evictFor(uint32_t address, bool sameAddress, int64_t now) {
  const Connection* oldest = nullptr;
  for (const auto& [id, c] : connections_) {
    if (sameAddress && c->address() != address) continue;
    if (!loginOverdue(*c, now)) continue;
    if (!oldest || c->openedMs() < oldest->openedMs()) oldest = c.get();
  }
  if (!oldest) return false;
  closeConnection(oldest->id(), "gave its slot up to a newcomer: not logged in after " +
                                    std::to_string(options_.limits.loginSeconds) + " s");
  return true;
}

void WorldServer::acceptAll(int listenFd, Endpoint endpoint, int64_t now) {
  const Limits& l = options_.limits;
  for (int taken = 0; taken < kAcceptsPerTurn; ++taken) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // The newcomer gave up or a signal came between; others may still wait in the backlog. The
      // attempt counts towards the turn's limit, so this cannot loop without end.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) log_.warn(LogKind::Refused, "accept: ", std::strerror(errno));
      return;
    }
    char ip[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &addr.sin_addr, ip, sizeof ip);
    const std::string peer = std::string(ip) + ":" + std::to_string(ntohs(addr.sin_port));
    const uint32_t address = ntohl(addr.sin_addr.s_addr);
    std::string refusal;
    // The address's own limit comes first. If a slot is freed there, the total is still checked,
    // now with one connection fewer: with a total limit of 100 and 100 open, the eviction leaves
    // 99 and the newcomer gets in without a second one.
    if (auto it = perAddress_.find(address);
        it != perAddress_.end() && it->second >= l.maxPerAddress && !evictFor(address, true, now)) {
      refusal = std::to_string(l.maxPerAddress) + " connections already open from " + ip;
    } else if (static_cast<int>(connections_.size()) >= options_.maxConnections && !evictFor(address, false, now)) {
      refusal = std::to_string(options_.maxConnections) + " connections already open";
    }
    if (!refusal.empty()) {
      log_.warn(LogKind::Refused, endpointName(endpoint), " connection from ", peer, " refused: ", refusal);
      ::close(fd);
      continue;
    }
    // Sends small messages at once instead of letting the system hold them back to fill a packet.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    adopt(fd, endpoint, address, peer, now);
  }
}

void WorldServer::readFrom(Connection& c, int64_t now) {
  int8_t buf[kReadPerTurn];
  ssize_t n;
  // One successful read per turn; the loop repeats only a call that a signal interrupted. What is
  // left in the socket makes the next poll return at once.
  do {
    n = ::recv(c.fd(), buf, sizeof buf, 0);
  } while (n < 0 && errno == EINTR);
  // Zero bytes means the client has closed its side. closeConnection destroys `c`, so the method
  // must return without touching it again.
  if (n == 0) {
    closeConnection(c.id(), c.atFrameBoundary() ? "closed by the client" : "closed by the client mid-message");
    return;
  }
  if (n < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      closeConnection(c.id(), std::string("read failed: ") + std::strerror(errno));
    return;
  }
  receive(c.id(), std::span<const int8_t>(buf, static_cast<size_t>(n)), now);
}

// False means that the connection is gone, either unknown already or closed here for the reason it
// gave.
bool WorldServer::receive(int id, std::span<const int8_t> bytes, int64_t now) {
  Connection* c = find(id);
  if (!c) return false;
  if (auto why = c->receive(bytes, now, announce_)) {
    closeConnection(id, *why);
    return false;
  }
  return true;
}

void WorldServer::serve(int64_t now) {
  if (workers_) workers_->collect();
  // The ids are gathered first because a handler may close a connection, which erases it from the
  // map being walked. Each is looked up again before its turn for the same reason.
  std::vector<int> ready;
  for (const auto& [id, c] : connections_)
    if (c->framesMayWait() && c->runnable()) ready.push_back(id);
  for (int id : ready)
    if (Connection* c = find(id)) takeRequests(*c, now);
  // What was done meanwhile (or at once, without worker threads) is answered this turn.
  if (workers_) workers_->collect();
}

void WorldServer::takeRequests(Connection& c, int64_t now) {
  // Copied while `c` is known to exist, for the lookup after each handler.
  const int id = c.id();
  for (int n = 0; n < kRequestsPerTurn; ++n) {
    if (!c.runnable()) break;  // held, or its output piles up: the rest waits
    net::Frame frame;
    if (!c.nextFrame(frame)) {
      // Cleared only when no complete frame is left. With 40 frames waiting, three turns take 16,
      // 16 and 8; the flag stays set after the first two, which makes pollTimeoutMs return 0.
      c.setFramesMayWait(false);
      break;
    }
    handleFrame(c, frame, now);
    // A handler may have closed it (its output over the bound).
    if (!find(id)) return;
  }
  if (!c.closeReason().empty()) closeConnection(id, c.closeReason());
}

void WorldServer::flush(int64_t now, const std::vector<int>* only) {
  // Closing erases from the map, so the failed ones are noted with their reasons and closed after
  // the walk.
  std::vector<std::pair<int, std::string>> failed;
  for (const auto& [id, c] : connections_) {
    // A continuation's answer may have gone over the output bound.
    if (!c->closeReason().empty()) {
      failed.emplace_back(id, c->closeReason());
      continue;
    }
    // Without a list, all connections with output are tried. With one, an old backlog is tried
    // only when poll reported room, which saves a useless send. The binary search needs the ids in
    // ascending order.
    const bool due = !only || c->hasNewOutput() || std::binary_search(only->begin(), only->end(), id);
    if (due && c->wantsWrite() && !c->flush(now)) failed.emplace_back(id, c->closeReason());
  }
  for (const auto& [id, why] : failed) closeConnection(id, why);
}

void WorldServer::expire(int64_t now) {
  const Limits& l = options_.limits;
  std::vector<std::pair<int, std::string>> expired;
  for (const auto& [id, c] : connections_) {
    // The tests form one chain, so a connection gets a single reason and is closed once. A missing
    // key is tested first.
    if (!c->keyed() && now - c->openedMs() >= int64_t{l.keySeconds} * 1000) {
      expired.emplace_back(id, "no key request within " + std::to_string(l.keySeconds) + " s");
    } else if (now - c->lastActivityMs() >= idleLimitMs(*c)) {
      expired.emplace_back(id, "idle for " + std::to_string(idleLimitMs(*c) / 1000) + " s");
    } else if (c->wantsWrite() && now - c->outputStalledSinceMs() >= int64_t{l.writeStallSeconds} * 1000) {
      expired.emplace_back(id, "took none of its output for " + std::to_string(l.writeStallSeconds) + " s");
    }
  }
  for (const auto& [id, why] : expired) closeConnection(id, why);
}

void WorldServer::handleFrame(Connection& c, net::Frame& frame, int64_t now) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(frame.payload.data()),
                                       frame.payload.size());
  const req::DecodeResult r = req::decode(frame.command, bytes);
  // Taken from the raw bytes, not from the decoded request, so the log can name the subcommand of
  // a request that failed to decode. Such a request is dropped and the connection stays open.
  const int sub = req::isWrapped(frame.command) && !bytes.empty() ? static_cast<int8_t>(bytes[0]) : req::kNoSub;
  // Only names and sizes are logged: payloads can hold passwords.
  if (!r.ok()) {
    log_.warn(LogKind::Request, "#", c.id(), " ", endpointName(c.endpoint()), ": dropped undecodable request ",
              int(frame.command), subText(sub), ", ", bytes.size(), " bytes: ", r.error);
    return;
  }
  const req::DecodedRequest& q = *r.request;
  log_.info(LogKind::Request, "#", c.id(), " ", endpointName(c.endpoint()), ": request ", q.name(), " (",
            int(q.command), subText(q.sub), "), ", bytes.size(), " bytes");
  const Route& route = routeOf(q.id());
  // A request that decodes but is not listed in routeOf has an empty route and is ignored after
  // being logged.
  if (!route.handle) return;
  // Accounts are the main connection's business.
  if (route.where == Where::MainOnly && c.endpoint() != Endpoint::Main) return;
  route.handle(*this, c, q, now);
}

// Binds a request type to the `handle` overload that takes it. std::get throws if the body holds
// another type, so the table must be asked with the id of the same decoded request. The lambda
// captures nothing, which lets the table be built at compile time.
template <req::Request Q>
constexpr std::pair<req::Id, WorldServer::Route> WorldServer::route(Where where) {
  return {Q::kId, Route{[](WorldServer& s, Connection& c, const req::DecodedRequest& q, int64_t now) {
                          s.handle(c, std::get<Q>(q.body), now);
                        },
                        where}};
}

const WorldServer::Route& WorldServer::routeOf(req::Id id) {
  // The template sets go out on whichever connection asks (the client prefers the
  // secondary); the login road answers on the main connection only.
  static constexpr std::pair<req::Id, Route> kServed[] = {
      route<req::SetClientType>(Where::Either),
      route<req::UpdateData>(Where::Either),
      route<req::UpdateMap>(Where::Either),
      route<req::UpdateSkill>(Where::Either),
      route<req::UpdateItem>(Where::Either),
      route<req::Login>(Where::MainOnly),
      route<req::Login2>(Where::MainOnly),
      route<req::RequestRegister>(Where::MainOnly),
      route<req::RequestAccountRegistration>(Where::MainOnly),
      route<req::RequestIcon>(Where::Either),
      route<req::ClientOk>(Where::MainOnly),
      route<req::CreateChar>(Where::MainOnly),
      route<req::FinishUpdatePlayer>(Where::MainOnly),
      route<req::GetResource>(Where::MainOnly),
      route<req::ReportResourceProgress>(Where::MainOnly),
      route<req::FinishLoadMap>(Where::MainOnly),
      route<req::CharMove>(Where::MainOnly),
      route<req::RequestMaptemplate>(Where::MainOnly),
      route<req::RequestChangeMap>(Where::MainOnly),
      route<req::GetMapOffline>(Where::MainOnly),
      route<req::RequestChangeZone>(Where::MainOnly),
      route<req::PickItem>(Where::MainOnly),
      route<req::RequestModTemplate>(Where::Either),
      route<req::OpenMenu>(Where::MainOnly),
      route<req::ConfirmMenu>(Where::MainOnly),
      route<req::OpenUIZone>(Where::MainOnly),
      route<req::SendPlayerAttackMobs>(Where::MainOnly),
      route<req::SendPlayerAttackChars>(Where::MainOnly),
      route<req::SendPlayerAttackBoth1>(Where::MainOnly),
      route<req::SendPlayerAttackBoth2>(Where::MainOnly),
      route<req::SelectSkill>(Where::MainOnly),
      route<req::WakeUpFromDead>(Where::MainOnly),
      route<req::ReturnTownFromDead>(Where::MainOnly),
  };
  // Checked while compiling, because a second entry for the same id would silently replace the
  // first in kTable.
  static_assert(
      [] {
        for (std::size_t i = 0; i < std::size(kServed); ++i)
          for (std::size_t j = i + 1; j < std::size(kServed); ++j)
            if (kServed[i].first == kServed[j].first) return false;
        return true;
      }(),
      "a request has one handler");
  // Spreads the list over an array indexed by request, so a lookup costs no search. Requests not
  // listed keep an empty Route, whose null handler handleFrame tests for.
  static constexpr auto kTable = [] {
    std::array<Route, req::kRequestCount> t{};
    for (const auto& [id, r] : kServed) t[req::index(id)] = r;
    return t;
  }();
  return kTable[req::index(id)];
}

void WorldServer::handle(Connection& c, const req::SetClientType& q, int64_t) {
  log_.info(LogKind::Request, "#", c.id(), " ", endpointName(c.endpoint()), ": client description: type ",
            q.typeClient, ", zoom ", q.zoomLevel, ", ", q.w, "x", q.h, ", platform \"", printable(q.platform),
            "\"");
  // Must come before the icon versions and the postponed game data below, as both depend on the
  // zoom noted here.
  icons_->describe(c.id(), q.zoomLevel);
  if (q.info)
    log_.info(LogKind::Request, "#", c.id(), " ", endpointName(c.endpoint()), ": info blob of ", q.info->size(),
              " bytes \"", printableInfo(*q.info), "\"");
  // The greeting is for the player, once: the secondary connection describes the same client.
  if (greetingNotice_ && c.endpoint() == Endpoint::Main) c.send(code(smsg::Notice::kCommand), *greetingNotice_);
  // Then the resource version: a client without the current set downloads it before anything.
  if (c.endpoint() == Endpoint::Main) resources_->describe(c, q.zoomLevel);
  // The icon versions of the client's zoom, once per client as well.
  if (c.endpoint() == Endpoint::Main)
    c.send(code(smsg::IconVersions::kCommand), icons_->versionsPayload(icons_->zoomOf(c.id())));
  // erase returns 1 only if this connection asked too early, so the answer owed goes out once and
  // a repeated description does not send it again.
  if (gameDataAsked_.erase(c.id())) handle(c, req::UpdateData{}, 0);
}

void WorldServer::handle(Connection& c, const req::UpdateData&, int64_t) {
  // The icon table inside is in the client's device pixels: a connection that asks before it
  // described itself (the secondary one often does) gets it with its description.
  if (!icons_->described(c.id())) {
    // A set, so several early requests are settled by one answer. closeConnection removes the id
    // if the description never comes.
    gameDataAsked_.insert(c.id());
    return;
  }
  c.send(code(smsg::GameData::kCommand), game_->gameData[static_cast<size_t>(icons_->zoomOf(c.id()) - 1)]);
}

void WorldServer::handle(Connection& c, const req::RequestIcon& q, int64_t now) { icons_->handle(c, q, now); }

// A refused attack is only logged, under the log's rate limit, and the connection stays open.
void WorldServer::fought(Connection& c, const combat::Fight::Outcome& o) {
  if (!o.ok()) log_.warn(LogKind::Fight, "#", c.id(), " attack refused: ", combat::nameOf(o.refusal));
}

void WorldServer::handle(Connection& c, const req::SelectSkill& q, int64_t now) {
  if (!world_->handle(c, q, now)) log_.warn(LogKind::Fight, "#", c.id(), " skill ", q.skillTemplateId, " refused: not known");
}

void WorldServer::revived(Connection& c, const char* what, combat::ReviveRefusal r) {
  // Indexed by the value of ReviveRefusal, so the texts must keep the order of the enum, and a new
  // refusal needs its own entry. The first, for None, is never printed.
  static constexpr const char* kWhy[] = {"", "not dead", "not enough gems"};
  if (r != combat::ReviveRefusal::None)
    log_.warn(LogKind::Fight, "#", c.id(), " ", what, " refused: ", kWhy[static_cast<int>(r)]);
}

// An id no longer in the table is ignored, so closing twice does nothing. The services are tested
// for null because a start that failed may have built only some of them.
void WorldServer::closeConnection(int id, const std::string& reason) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  const Connection& c = *it->second;
  log_.info(LogKind::Closed, "#", c.id(), " ", endpointName(c.endpoint()), ": closed: ",
            reason.empty() ? "error" : reason);
  if (loginRoad_) loginRoad_->forget(c.id());
  if (resources_) resources_->forget(c.id());
  if (icons_) icons_->forget(c.id());
  gameDataAsked_.erase(c.id());
  // The entry goes with the address's last connection, so the map does not grow with each address
  // ever seen.
  if (auto at = perAddress_.find(c.address()); at != perAddress_.end() && --at->second <= 0) perAddress_.erase(at);
  if (world_) world_->leave(c.id());
  // Last, because `c` refers to the object destroyed here and the calls above still take its id.
  connections_.erase(it);
}

}  // namespace rs::world
