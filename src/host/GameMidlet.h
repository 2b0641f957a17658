// The application object of one client instance: endpoints, the sessions, the canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/ClientInstance.h"

namespace rs {

class GameCanvas;
class MotherCanvas;
class ISession;

class GameMidlet {
 public:
  struct Statics {
    GameCanvas* gameCanvas = nullptr;
    GameMidlet* instance = nullptr;
  };
  static Statics& S() { return per<Statics>(); }

  GameMidlet();
  ~GameMidlet();
  GameMidlet(const GameMidlet&) = delete;
  GameMidlet& operator=(const GameMidlet&) = delete;

  void initGame();
  void exit();
  void notifyDestroyed();

 private:
  std::unique_ptr<MotherCanvas> motherCanvas_;
  std::unique_ptr<GameCanvas> canvas_;
};

}  // namespace rs
