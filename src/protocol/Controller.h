// The protocol handler of one client instance: receives what both sessions report.
// Connection events arrive on session threads and only set the reporting session's flags
// (Sessions::S().events); the canvas update acts on them on the frame thread.
//
// Received messages are routed by command through immutable tables of handlers: first the
// Controller2 table, then the main one; commands -28, -29 and -30 are routed again by their
// sub-command byte. A row whose handler is null is a known command that this client does not
// act on yet: like an unknown command it is ignored without reading.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "base/ClientInstance.h"
#include "net/IMessageHandler.h"
#include "wire/Commands.h"

namespace rs {

class Message;

using MessageHandler = void (*)(Message&);

// One entry of a routing table; `name` is null for a code that no row names.
struct CommandRoute {
  const char* name = nullptr;
  MessageHandler handler = nullptr;
};
using RouteTable = std::array<CommandRoute, 256>;

// A row names its code with the enumeration of its table (wire/Commands.h): Cmd for the main
// tables, NotLogin, NotMap or SubCommand for the sub-dispatchers.
template <class Code>
struct RouteRow {
  Code code;
  const char* name;
  MessageHandler handler;
};

constexpr std::size_t routeIndex(int8_t code) { return static_cast<uint8_t>(code); }
template <class Code>
  requires std::is_enum_v<Code>
constexpr std::size_t routeIndex(Code c) {
  return routeIndex(rs::code(c));
}

template <class Code>
constexpr RouteTable makeRouteTable(std::initializer_list<RouteRow<Code>> rows) {
  RouteTable t{};
  for (const RouteRow<Code>& r : rows) t[routeIndex(r.code)] = CommandRoute{r.name, r.handler};
  return t;
}

class Sessions;

class Controller final : public IMessageHandler {
 public:
  static Controller& gI() { return per<Controller>(); }

  // Handles both sessions of the instance; closing them on destruction ends their reports.
  Controller();
  ~Controller() override;
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  // Frame thread: routes one message; a failing handler abandons only that message.
  void onMessage(Message& message) override;
  void onConnectionFail(bool isMain) override;
  void onDisconnected(bool isMain) override;
  void onConnectOK(bool isMain) override;

  // Sub-dispatchers of -29, -28 and -30: read the sub-command byte and route on it.
  static void messageNotLogin(Message& msg);
  static void messageNotMap(Message& msg);
  static void messageSubCommand(Message& msg);

  // The routing tables (by command code, or by sub-command for the three sub-dispatchers).
  static const RouteTable& mainTable();
  static const RouteTable& notLoginTable();
  static const RouteTable& notMapTable();
  static const RouteTable& subCommandTable();


 private:
  // Session threads reach the flags through this, never through the current instance.
  Sessions& sessions_;
};

// Runs `handler` on `msg` under the catch-all: any failure abandons the rest of the message
// and is logged with the command (never with payload bytes). False when it failed.
bool runHandler(MessageHandler handler, Message& msg, const char* name);

}  // namespace rs
