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
#include <vector>

#include "content/Content.h"
#include "content/StartingKit.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "wire/RequestTable.h"
#include "wire/LoginMessages.h"

namespace rs::world {

namespace {

// Only the signal handler reads it: the write end of the self-pipe of the one server that
// installed the handlers.
volatile sig_atomic_t gSignalFd = -1;

void onSignal(int) {
  const int saved = errno;
  const int fd = gSignalFd;
  if (fd >= 0) {
    const char b = 1;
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
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  boundPort = ntohs(addr.sin_port);
  return fd;
}

std::string subText(int sub) { return sub == req::kNoSub ? std::string() : "/" + std::to_string(sub); }


// The content folder: the option, else the source tree's, else content/ next to the binary.
std::string findContentDir(const std::string& given, std::string& tried) {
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

WorldServer::WorldServer(Options options) : options_(std::move(options)) {}

WorldServer::~WorldServer() {
  if (gSignalFd == wakeWrite_) gSignalFd = -1;
  connections_.clear();
  for (int fd : {mainFd_, secondaryFd_, wakeRead_, wakeWrite_})
    if (fd >= 0) ::close(fd);
}

bool WorldServer::start(std::string& error) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  std::string tried;
  const std::string contentDir = findContentDir(options_.contentDir, tried);
  if (contentDir.empty()) {
    error = "no content folder found (tried " + tried + "); name one with --content DIR";
    return false;
  }
  const content::LoadResult loaded = content::load(contentDir);
  if (!loaded.ok()) {
    error = "content " + contentDir + ": " + loaded.error;
    return false;
  }
  const content::Content& game = *loaded.content;
  plat::logInfo("content ", contentDir, ": ", game.items.size(), " items, ", game.classes.size(), " classes, ",
                game.maps.size(), " maps (versions data ", int(game.versions.data), ", map ", int(game.versions.map),
                ", skill ", int(game.versions.skill), ", item ", int(game.versions.item), ")");
  content::KitLoad kit = content::loadStartingKit(contentDir, game);
  if (!kit.ok()) {
    error = "content " + contentDir + ": " + kit.error;
    return false;
  }
  if (!db_.open(options_.dbFile, error)) return false;
  accounts_ = std::make_unique<AccountStore>(db_, options_.hashIterations);
  items_ = std::make_unique<ItemStore>(db_, std::move(*kit.kit));
  loginRoad_ =
      std::make_unique<LoginRoad>(*accounts_, *items_, options_.quickPlayPassword, ServedData::from(game));
  world_ = std::make_unique<World>(db_, game);
  loginRoad_->setWorld(world_.get());
  plat::logInfo("database ", options_.dbFile, " (schema version ", db_.schemaVersion(), ")");
  if (options_.greeting) greetingNotice_ = smsg::payloadOf(smsg::Notice{*options_.greeting});
  mainFd_ = listenLoopback(options_.port, mainPort_, error);
  if (mainFd_ < 0) return false;
  if (options_.secondary) {
    secondaryFd_ = listenLoopback(options_.secondaryPort, secondaryPort_, error);
    if (secondaryFd_ < 0) return false;
  }
  announce_.host = "127.0.0.1";
  announce_.port = secondaryPort_;
  announce_.connect = options_.secondary;
  plat::logInfo("listening on 127.0.0.1:", mainPort_,
                options_.secondary ? " (secondary 127.0.0.1:" + std::to_string(secondaryPort_) + ")"
                                   : std::string(" (no secondary endpoint)"));
  return true;
}

void WorldServer::stop() {
  if (wakeWrite_ < 0) return;
  const char b = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &b, 1);
}

void WorldServer::installSignalHandlers(WorldServer* server) {
  gSignalFd = server->wakeWrite_;
  struct sigaction sa{};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  // Writes use MSG_NOSIGNAL; this covers anything else that writes to a dead peer.
  ::signal(SIGPIPE, SIG_IGN);
}

int WorldServer::pollTimeoutMs(int64_t now) const {
  int64_t wait = 1000;
  const int64_t idleMs = int64_t{options_.idleSeconds} * 1000;
  for (const auto& [fd, c] : connections_) wait = std::min(wait, c->lastActivityMs() + idleMs - now);
  return static_cast<int>(std::max<int64_t>(wait, 0));
}

bool WorldServer::run() {
  std::vector<pollfd> fds;
  bool ok = true;
  for (;;) {
    fds.clear();
    fds.push_back({wakeRead_, POLLIN, 0});
    fds.push_back({mainFd_, POLLIN, 0});
    if (secondaryFd_ >= 0) fds.push_back({secondaryFd_, POLLIN, 0});
    const size_t firstConnection = fds.size();
    for (const auto& [fd, c] : connections_)
      fds.push_back({fd, static_cast<short>(POLLIN | (c->wantsWrite() ? POLLOUT : 0)), 0});

    const int ready = ::poll(fds.data(), fds.size(), pollTimeoutMs(plat::monotonicMillis()));
    if (ready < 0 && errno != EINTR) {
      plat::logError("poll: ", std::strerror(errno));
      ok = false;
      break;
    }
    const int64_t now = plat::monotonicMillis();
    if (ready > 0) {
      if (fds[0].revents & POLLIN) break;  // a signal or stop()
      for (size_t i = firstConnection; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        auto it = connections_.find(fds[i].fd);
        if (it == connections_.end()) continue;
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
          readFrom(*it->second, now);
          // Reading may have closed it; nothing is accepted before this loop ends, so the fd
          // cannot have been reused meanwhile.
          it = connections_.find(fds[i].fd);
          if (it == connections_.end()) continue;
        }
        if (!it->second->flush()) closeConnection(fds[i].fd, it->second->closeReason());
      }
      // New connections after the existing ones, so a burst cannot starve them.
      if (fds[1].revents & POLLIN) acceptAll(mainFd_, Endpoint::Main, now);
      if (secondaryFd_ >= 0 && (fds[2].revents & POLLIN)) acceptAll(secondaryFd_, Endpoint::Secondary, now);
    }
    closeIdle(now);
    if (world_) world_->tick(now);
  }
  plat::logInfo("shutting down: closing ", connections_.size(), " connection(s)");
  while (!connections_.empty()) closeConnection(connections_.begin()->first, "server shutting down");
  for (int* fd : {&mainFd_, &secondaryFd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  return ok;
}

void WorldServer::acceptAll(int listenFd, Endpoint endpoint, int64_t now) {
  for (;;) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) plat::logWarn("accept: ", std::strerror(errno));
      return;
    }
    char ip[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &addr.sin_addr, ip, sizeof ip);
    const std::string peer = std::string(ip) + ":" + std::to_string(ntohs(addr.sin_port));
    if (static_cast<int>(connections_.size()) >= options_.maxConnections) {
      plat::logWarn(endpointName(endpoint), " connection from ", peer, " refused: ", options_.maxConnections,
                    " connections already open");
      ::close(fd);
      continue;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int id = nextId_++;
    connections_[fd] = std::make_unique<Connection>(fd, id, endpoint, now);
    plat::logInfo("#", id, " ", endpointName(endpoint), ": opened from ", peer, " (", connections_.size(),
                  " open)");
  }
}

void WorldServer::readFrom(Connection& c, int64_t now) {
  const int fd = c.fd();
  int8_t buf[16384];
  // A bounded number of reads per wake-up keeps one busy client from starving the others.
  for (int round = 0; round < 8; ++round) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n == 0) {
      closeConnection(fd, c.atFrameBoundary() ? "closed by the client" : "closed by the client mid-message");
      return;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      closeConnection(fd, std::string("read failed: ") + std::strerror(errno));
      return;
    }
    auto why = c.receive(std::span<const int8_t>(buf, static_cast<size_t>(n)), now, announce_,
                         [this, now](Connection& conn, net::Frame& f) { handleFrame(conn, f, now); });
    if (why) {
      closeConnection(fd, *why);
      return;
    }
    if (static_cast<size_t>(n) < sizeof buf) return;
  }
}

void WorldServer::handleFrame(Connection& c, net::Frame& frame, int64_t now) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(frame.payload.data()),
                                       frame.payload.size());
  const req::DecodeResult r = req::decode(frame.command, bytes);
  const int sub = req::isWrapped(frame.command) && !bytes.empty() ? static_cast<int8_t>(bytes[0]) : req::kNoSub;
  // Only names and sizes are logged: payloads can hold passwords.
  if (!r.ok()) {
    plat::logWarn("#", c.id(), " ", endpointName(c.endpoint()), ": dropped undecodable request ",
                  int(frame.command), subText(sub), ", ", bytes.size(), " bytes: ", r.error);
    return;
  }
  const req::DecodedRequest& q = *r.request;
  plat::logInfo("#", c.id(), " ", endpointName(c.endpoint()), ": request ", q.name(), " (", int(q.command),
                subText(q.sub), "), ", bytes.size(), " bytes");
  const Route& route = routeOf(q.id());
  if (!route.handle) return;
  // Accounts are the main connection's business.
  if (route.where == Where::MainOnly && c.endpoint() != Endpoint::Main) return;
  route.handle(*this, c, q, now);
}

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
      route<req::ClientOk>(Where::MainOnly),
      route<req::CreateChar>(Where::MainOnly),
      route<req::FinishUpdatePlayer>(Where::MainOnly),
      route<req::FinishLoadMap>(Where::MainOnly),
      route<req::CharMove>(Where::MainOnly),
      route<req::RequestMaptemplate>(Where::MainOnly),
  };
  static_assert(
      [] {
        for (std::size_t i = 0; i < std::size(kServed); ++i)
          for (std::size_t j = i + 1; j < std::size(kServed); ++j)
            if (kServed[i].first == kServed[j].first) return false;
        return true;
      }(),
      "a request has one handler");
  static constexpr auto kTable = [] {
    std::array<Route, req::kRequestCount> t{};
    for (const auto& [id, r] : kServed) t[req::index(id)] = r;
    return t;
  }();
  return kTable[req::index(id)];
}

void WorldServer::handle(Connection& c, const req::SetClientType& q, int64_t) {
  plat::logInfo("#", c.id(), " ", endpointName(c.endpoint()), ": client description: type ", q.typeClient,
                ", zoom ", q.zoomLevel, ", ", q.w, "x", q.h, ", platform \"", q.platform, "\"");
  // The greeting is for the player, once: the secondary connection describes the same client.
  if (greetingNotice_ && c.endpoint() == Endpoint::Main) c.send(code(smsg::Notice::kCommand), *greetingNotice_);
}

void WorldServer::closeConnection(int fd, const std::string& reason) {
  auto it = connections_.find(fd);
  if (it == connections_.end()) return;
  const Connection& c = *it->second;
  plat::logInfo("#", c.id(), " ", endpointName(c.endpoint()), ": closed: ", reason.empty() ? "error" : reason);
  if (loginRoad_) loginRoad_->forget(c.id());
  if (world_) world_->leave(c.id());
  connections_.erase(it);
}

void WorldServer::closeIdle(int64_t now) {
  const int64_t idleMs = int64_t{options_.idleSeconds} * 1000;
  std::vector<int> idle;
  for (const auto& [fd, c] : connections_)
    if (now - c->lastActivityMs() >= idleMs) idle.push_back(fd);
  for (int fd : idle) closeConnection(fd, "idle for " + std::to_string(options_.idleSeconds) + " s");
}

}  // namespace rs::world
