// Arbitrary messages into the protocol handler of a started client instance (canvas and
// splash up, the login screen made, sessions that never touch the network). First byte: the
// command; the rest: the payload. One host step follows, so the screen a handler switched to
// runs on what the handler decoded.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "host/ClientState.h"
#include "host/GameMidlet.h"
#include "host/Main.h"
#include "store/Rms.h"
#include "wire/Message.h"
#include "platform/backend.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Thread.h"
#include "protocol/Controller.h"
#include "screens/LoginScr.h"
#include "net/Sessions.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/Mob.h"
#include "world/Templates.h"

namespace {

struct Host {
  Host() {
    dir = std::filesystem::temp_directory_path() / ("rs_fuzz_controller_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    rs::plat::setDataDir(dir);
    rs::plat::setCurrentThreadName(rs::plat::kMainThreadName);
    if (!rs::plat::initBackend(true)) __builtin_trap();
    display = rs::plat::createHeadlessDisplay(800, 480);
    rs::plat::setDisplay(display.get());
    rs::makeClientState(instance);
    scope = std::make_unique<rs::InstanceScope>(instance);
    main.onCreate();
    main.onFirstFrame();
    for (int i = 0; i < 10; ++i) main.fixedUpdate();
    if (!rs::GameMidlet::S().gameCanvas) __builtin_trap();
    auto& sessions = rs::Sessions::S();
    sessions.install(sessions.nullMain, sessions.nullSecond);
    // The data versions remember the typed account through the login screen.
    rs::LoginScr::getOrCreate();
    // A small fight in the world, so that the fighting handlers get past their look-ups: an
    // animation with an effect on its victims, a monster and another character.
    rs::SkillPaint paint;
    paint.effectHappenOnMob = 1;
    paint.skillStand.resize(3);
    paint.skillfly.resize(3);
    rs::Templates::S().sks = {paint, paint};
    rs::Templates::S().effects = {rs::EffectCharPaint{1, {{0, 0, 0}, {0, 1, 1}}}};
    auto& world = rs::GameScr::S();
    world.vMob.push_back(std::make_unique<rs::Mob>());
    auto other = std::make_unique<rs::Char>();
    other->charID = 1;
    world.vCharInMap.push_back(std::move(other));
  }
  std::filesystem::path dir;
  std::unique_ptr<rs::plat::Display> display;
  rs::ClientInstance instance{0};
  std::unique_ptr<rs::InstanceScope> scope;
  rs::Main main;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Host* host = new Host();  // lives for the whole run
  if (size == 0) return 0;
  rs::plat::LogCapture quiet;
  const auto command = static_cast<int8_t>(data[0]);
  std::vector<int8_t> payload(reinterpret_cast<const int8_t*>(data + 1),
                              reinterpret_cast<const int8_t*>(data + size));
  rs::Message msg(command, std::move(payload));
  rs::Controller::gI().onMessage(msg);
  host->main.fixedUpdate();
  // The host is never torn down: leave no record write running into the process's exit.
  rs::Rms::gI().flush();
  return 0;
}
