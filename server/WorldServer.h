// The world server's transport: two loopback listeners (main and secondary), one poll()
// loop over non-blocking sockets, one Connection object per client, hashing workers beside
// it, and a self-pipe that wakes the loop when a worker is done and turns SIGINT/SIGTERM (or
// stop()) into a clean shutdown. Each turn every connection gets a bounded share of work; the
// limits of Options bound what a connection, and an address, may hold.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Accounts.h"
#include "Connection.h"
#include "Database.h"
#include "Icons.h"
#include "Items.h"
#include "LogLimit.h"
#include "LoginRoad.h"
#include "Options.h"
#include "Resources.h"
#include "WorkerPool.h"
#include "World.h"
#include "wire/RequestTable.h"

namespace rs::world {

// What a server reads and encodes from the content folder before it serves anyone. Made
// once and shared: a host that opens many servers on the same content (the fuzz host) loads
// it one time.
struct Game {
  content::Content content;
  std::vector<content::KitItem> kit;
  std::array<std::vector<int8_t>, IconService::kZooms> gameData;  // -87 by zoom - 1

  // `contentDir` empty: the source tree's content folder, else one next to the binary.
  static std::shared_ptr<const Game> load(const std::string& contentDir, std::string& error);
};

class WorldServer {
 public:
  // `game` null: open() loads it from options.contentDir.
  explicit WorldServer(Options options, std::shared_ptr<const Game> game = nullptr);
  ~WorldServer();
  WorldServer(const WorldServer&) = delete;
  WorldServer& operator=(const WorldServer&) = delete;

  // Opens the database and the listeners; false with `error` set when a port cannot be bound.
  bool start(std::string& error);
  // All of start() but the listeners, for a host that brings its connections itself.
  bool open(std::string& error);
  int mainPort() const { return mainPort_; }
  int secondaryPort() const { return secondaryPort_; }  // 0 when there is none

  // Serves until stop() or a handled signal; closes every socket before it returns. False
  // when the loop itself failed.
  bool run();
  // Safe from a signal handler and from any thread.
  void stop();

  // Routes SIGINT and SIGTERM of this process to stop() of `server` (one server per process).
  static void installSignalHandlers(WorldServer* server);

  // The steps of a loop turn, for a host that drives them itself (the fuzz host):
  // a new connection on `fd` (-1: none) from `address` (IPv4, host order); its id.
  int adopt(int fd, Endpoint endpoint, uint32_t address, const std::string& peer, int64_t now);
  // Bytes read from the connection's socket; false when it was closed because of them.
  bool receive(int id, std::span<const int8_t> bytes, int64_t now);
  // The continuations of finished password work, every connection's waiting requests (a
  // bounded number each), then the continuations of what finished meanwhile.
  void serve(int64_t now);
  // Writes what every socket takes of its connection's waiting output (`only`: of those
  // whose output is new or whose socket poll found writable; ids in ascending order).
  void flush(int64_t now, const std::vector<int>* only = nullptr);
  // Closes connections past a deadline or a limit of Options.
  void expire(int64_t now);
  Connection* find(int id);
  size_t connectionCount() const { return connections_.size(); }

 private:
  // The dispatch table: by typed request id, the request's handler and the connections it
  // is answered on. A request without a handler is logged and otherwise left unanswered.
  enum class Where : uint8_t { Either, MainOnly };
  struct Route {
    void (*handle)(WorldServer&, Connection&, const req::DecodedRequest&, int64_t) = nullptr;
    Where where = Where::Either;
  };
  template <req::Request Q>
  static constexpr std::pair<req::Id, Route> route(Where where);
  static const Route& routeOf(req::Id id);

  // The handlers: the server's own, the resource download's and the login road's.
  void handle(Connection& c, const req::SetClientType& q, int64_t now);
  void handle(Connection& c, const req::GetResource& q, int64_t now) { resources_->handle(c, q, now); }
  void handle(Connection& c, const req::ReportResourceProgress& q, int64_t now) { resources_->handle(c, q, now); }
  // The game data carries the icon table of the asking connection's zoom.
  void handle(Connection& c, const req::UpdateData& q, int64_t now);
  void handle(Connection& c, const req::RequestIcon& q, int64_t now);
  // The world's: the map shown, the player's moves, the grid of its map.
  void handle(Connection& c, const req::FinishLoadMap& q, int64_t now) { world_->handle(c, q, now); }
  void handle(Connection& c, const req::CharMove& q, int64_t now) { world_->handle(c, q, now); }
  void handle(Connection& c, const req::RequestMaptemplate& q, int64_t now) { world_->handle(c, q, now); }
  void handle(Connection& c, const req::RequestChangeMap& q, int64_t now) { world_->handle(c, q, now); }
  void handle(Connection& c, const req::GetMapOffline& q, int64_t now) { world_->handle(c, q, now); }
  void handle(Connection& c, const req::RequestChangeZone& q, int64_t now) { world_->handle(c, q, now); }
  void handle(Connection& c, const req::PickItem& q, int64_t now) { world_->handle(c, q, now); }
  void handle(Connection& c, const req::RequestModTemplate& q, int64_t) {
    world_->sendMonsterPictures(c, q.modTemplateId, icons_->zoomOf(c.id()));
  }
  void handle(Connection& c, const req::OpenMenu& q, int64_t now) { world_->handle(c, q, now); }
  void handle(Connection& c, const req::ConfirmMenu& q, int64_t now) { world_->handle(c, q, now); }
  void handle(Connection& c, const req::OpenUIZone& q, int64_t now) { world_->handle(c, q, now); }
  // Fighting: the reports are checked by the world; a refusal changes and sends nothing and
  // is logged here, rate-limited, since a client may send them as fast as it likes.
  void handle(Connection& c, const req::SendPlayerAttackMobs& q, int64_t now) { fought(c, world_->handle(c, q, now)); }
  void handle(Connection& c, const req::SendPlayerAttackChars& q, int64_t now) { fought(c, world_->handle(c, q, now)); }
  void handle(Connection& c, const req::SendPlayerAttackBoth1& q, int64_t now) { fought(c, world_->handle(c, q, now)); }
  void handle(Connection& c, const req::SendPlayerAttackBoth2& q, int64_t now) { fought(c, world_->handle(c, q, now)); }
  void handle(Connection& c, const req::SelectSkill& q, int64_t now);
  void handle(Connection& c, const req::WakeUpFromDead& q, int64_t now) { revived(c, "wake-up", world_->handle(c, q, now)); }
  void handle(Connection& c, const req::ReturnTownFromDead& q, int64_t now) {
    revived(c, "return home", world_->handle(c, q, now));
  }
  void fought(Connection& c, const combat::Fight::Outcome& o);
  void revived(Connection& c, const char* what, combat::ReviveRefusal r);
  template <req::Request Q>
  void handle(Connection& c, const Q& q, int64_t now) {
    loginRoad_->handle(c, q, now);
  }

  void acceptAll(int listenFd, Endpoint endpoint, int64_t now);
  // Makes room for a newcomer from `address`: closes the oldest connection past its login
  // deadline (of that address when `sameAddress`). False when there is none.
  bool evictFor(uint32_t address, bool sameAddress, int64_t now);
  bool loginOverdue(const Connection& c, int64_t now) const;
  int64_t idleLimitMs(const Connection& c) const;
  void readFrom(Connection& c, int64_t now);
  void takeRequests(Connection& c, int64_t now);
  void handleFrame(Connection& c, net::Frame& frame, int64_t now);
  void closeConnection(int id, const std::string& reason);
  int pollTimeoutMs(int64_t now) const;
  bool startResources(std::string& error);
  void wake();

  Options options_;
  LogLimiter log_;
  Database db_;
  std::unique_ptr<AccountStore> accounts_;
  std::unique_ptr<ItemStore> items_;
  std::unique_ptr<World> world_;  // outlives the login road, which enters players into it
  std::unique_ptr<LoginRoad> loginRoad_;
  // After the login road: stopped first, so no continuation outlives what it calls.
  std::unique_ptr<WorkerPool> workers_;
  std::unique_ptr<ResourceService> resources_;
  std::unique_ptr<IconService> icons_;
  std::shared_ptr<const Game> game_;
  SecondaryAnnounce announce_;
  std::optional<std::vector<int8_t>> greetingNotice_;  // the same for every client: encoded once
  int mainFd_ = -1;
  int secondaryFd_ = -1;
  int mainPort_ = 0;
  int secondaryPort_ = 0;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  int nextId_ = 1;
  std::map<int, std::unique_ptr<Connection>> connections_;  // by id: ids are never reused
  std::map<uint32_t, int> perAddress_;                      // open connections by address
  std::set<int> gameDataAsked_;  // asked for the game data before saying their zoom
};

}  // namespace rs::world
