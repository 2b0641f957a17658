// The application object of one client instance: endpoints, the sessions, the canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/ClientInstance.h"
#include "net/NullSession.h"

namespace rs {

class GameCanvas;
class MotherCanvas;
class ISession;

class GameMidlet {
 public:
  struct Statics {
    std::string IP;
    int PORT = 14445;
    std::string IP2 = "127.0.0.1";
    int PORT2 = 14446;
    int8_t PROVIDER = 0;
    int LANGUAGE = 0;
    std::string VERSION = "2.4.0";
    GameCanvas* gameCanvas = nullptr;
    GameMidlet* instance = nullptr;
    bool isConnect2 = false;
    bool isBackWindowsPhone = false;
  };
  static Statics& S() { return per<Statics>(); }

  // The instance's two sessions: Session_ME and Session_ME2 unless others are installed
  // (setSessions). The NullSessions, which report every connect attempt as failed, serve
  // tests that must not touch the network.
  struct Sessions {
    Sessions();
    NullSession nullMain, nullSecond;
    ISession* main;
    ISession* second;
  };
  static Sessions& sessions() { return per<Sessions>(); }
  static ISession& session() { return *sessions().main; }
  static ISession& session2() { return *sessions().second; }
  // Installs the instance's sessions (they outlive the instance's use of them).
  static void setSessions(ISession& main, ISession& second);

  GameMidlet();
  ~GameMidlet();
  GameMidlet(const GameMidlet&) = delete;
  GameMidlet& operator=(const GameMidlet&) = delete;

  void initGame();
  void exit();
  void notifyDestroyed();
  // Opens a web page in the system browser; other schemes are refused.
  static void platformRequest(const std::string& url);
  static bool isOpenableUrl(const std::string& url);

 private:
  std::unique_ptr<MotherCanvas> motherCanvas_;
  std::unique_ptr<GameCanvas> canvas_;
};

}  // namespace rs
