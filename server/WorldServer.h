// The world server's transport: two loopback listeners (main and secondary), one poll()
// loop over non-blocking sockets, one Connection object per client, and a self-pipe that
// turns SIGINT/SIGTERM (or stop()) into a clean shutdown.
#pragma once

#include <array>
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
#include "Icons.h"
#include "Items.h"
#include "LoginRoad.h"
#include "Options.h"
#include "Resources.h"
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

  // The handlers: the server's own, the resource download's and the login road's.
  void handle(Connection& c, const req::SetClientType& q, int64_t now);
  void handle(Connection& c, const req::GetResource& q, int64_t now) { resources_->handle(c, q, now); }
  void handle(Connection& c, const req::ReportResourceProgress& q, int64_t now) { resources_->handle(c, q, now); }
  // The game data carries the icon table of the asking connection's zoom.
  void handle(Connection& c, const req::UpdateData& q, int64_t now);
  void handle(Connection& c, const req::RequestIcon& q, int64_t now);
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
  bool startResources(std::string& error);

  Options options_;
  Database db_;
  std::unique_ptr<AccountStore> accounts_;
  std::unique_ptr<ItemStore> items_;
  std::unique_ptr<LoginRoad> loginRoad_;
  std::unique_ptr<ResourceService> resources_;
  std::unique_ptr<IconService> icons_;
  std::array<std::vector<int8_t>, IconService::kZooms> gameData_;  // -87 by zoom - 1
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
