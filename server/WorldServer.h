// The world server's transport: two loopback listeners (main and secondary), one poll()
// loop over non-blocking sockets, one Connection object per client, and a self-pipe that
// turns SIGINT/SIGTERM (or stop()) into a clean shutdown.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Accounts.h"
#include "Connection.h"
#include "Database.h"
#include "Items.h"
#include "LoginRoad.h"
#include "Options.h"
#include "World.h"
#include "wire/RequestTable.h"

namespace rs::world {

class WorldServer {
 public:
  explicit WorldServer(Options options);
  ~WorldServer();
  WorldServer(const WorldServer&) = delete;
  WorldServer& operator=(const WorldServer&) = delete;

  // Opens the database and the listeners; false with `error` set when a port cannot be bound.
  bool start(std::string& error);
  int mainPort() const { return mainPort_; }
  int secondaryPort() const { return secondaryPort_; }  // 0 when there is none

  // Serves until stop() or a handled signal; closes every socket before it returns. False
  // when the loop itself failed.
  bool run();
  // Safe from a signal handler and from any thread.
  void stop();

  // Routes SIGINT and SIGTERM of this process to stop() of `server` (one server per process).
  static void installSignalHandlers(WorldServer* server);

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

  // The handlers: the server's own, and the login road's.
  void handle(Connection& c, const req::SetClientType& q, int64_t now);
  // The world's: the map shown, the player's moves, the grid of its map.
  void handle(Connection& c, const req::FinishLoadMap& q, int64_t now) { world_->handle(c, q, now); }
  void handle(Connection& c, const req::CharMove& q, int64_t now) { world_->handle(c, q, now); }
  void handle(Connection& c, const req::RequestMaptemplate& q, int64_t now) { world_->handle(c, q, now); }
  template <req::Request Q>
  void handle(Connection& c, const Q& q, int64_t now) {
    loginRoad_->handle(c, q, now);
  }

  void acceptAll(int listenFd, Endpoint endpoint, int64_t now);
  void readFrom(Connection& c, int64_t now);
  void handleFrame(Connection& c, net::Frame& frame, int64_t now);
  void closeConnection(int fd, const std::string& reason);
  void closeIdle(int64_t now);
  int pollTimeoutMs(int64_t now) const;

  Options options_;
  Database db_;
  std::unique_ptr<AccountStore> accounts_;
  std::unique_ptr<ItemStore> items_;
  std::unique_ptr<World> world_;  // outlives the login road, which enters players into it
  std::unique_ptr<LoginRoad> loginRoad_;
  SecondaryAnnounce announce_;
  std::optional<std::vector<int8_t>> greetingNotice_;  // the same for every client: encoded once
  int mainFd_ = -1;
  int secondaryFd_ = -1;
  int mainPort_ = 0;
  int secondaryPort_ = 0;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  int nextId_ = 1;
  std::map<int, std::unique_ptr<Connection>> connections_;  // by fd
};

}  // namespace rs::world
