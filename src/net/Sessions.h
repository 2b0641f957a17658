// The sessions of one client instance and where they connect: the main session to the
// chosen server, the secondary one to the endpoint the main server names in its key message.
//
// Connection events arrive on session threads. Each session has its own flags, so an event
// of one session can neither hide nor relabel an event of the other; the canvas update acts
// on them on the frame thread.
#pragma once

#include <array>
#include <atomic>
#include <string>

#include "base/ClientInstance.h"
#include "net/NullSession.h"

namespace rs {

class ISession;

// What one session reported and the frame thread has not acted on yet.
struct SessionEvents {
  std::atomic<bool> connectOK{false};
  std::atomic<bool> connectionFail{false};
  std::atomic<bool> disconnected{false};
  void clear() {
    connectOK.store(false);
    connectionFail.store(false);
    disconnected.store(false);
  }
};

class Sessions {
 public:
  static Sessions& S() { return per<Sessions>(); }

  // Session_ME and Session_ME2 of the instance unless others are installed.
  Sessions();
  Sessions(const Sessions&) = delete;
  Sessions& operator=(const Sessions&) = delete;

  static ISession& main() { return *S().main_; }
  static ISession& second() { return *S().second_; }
  // Installs other sessions (they outlive the instance's use of them). The NullSessions,
  // which report every connect attempt as failed, serve tests that must not touch the network.
  void install(ISession& main, ISession& second);
  NullSession nullMain, nullSecond;

  // Connects the main session to IP:PORT / the secondary to IP2:PORT2, unless connected.
  static void connect();
  static void connect2();

  // The chosen server and the secondary endpoint of its key message.
  std::string IP;
  int PORT = 14445;
  std::string IP2 = "127.0.0.1";
  int PORT2 = 14446;
  bool isConnect2 = false;

  // [0] the main session, [1] the secondary one. Session threads write, the frame thread reads.
  std::array<SessionEvents, 2> events;
  static SessionEvents& mainEvents() { return S().events[0]; }
  static SessionEvents& secondEvents() { return S().events[1]; }

  // While set the sessions hold received messages back (teleport and reset scenes).
  bool isStopReadMessage = false;
  // A resource download is running: it decides what a lost connection means.
  bool isLoadingData = false;

 private:
  ISession* main_;
  ISession* second_;
};

}  // namespace rs
