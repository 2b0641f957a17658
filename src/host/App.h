// The process: command-line options, the platform backend and the display, the two client
// instances and the frame loop that steps and paints them.
//
// In a window (or headless without a script) the loop runs in real time: a FrameClock turns
// monotonic time into fixed steps, each pass paints one frame after its steps, and the loop
// sleeps until the next step is due. With a script the driver runs one fixed step plus one
// rendered frame per script step, as fast as it can.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/AppOptions.h"
#include "base/ClientInstance.h"
#include "host/StateLog.h"
#include "host/TestDriver.h"
#include "platform/FrameClock.h"
#include "platform/backend.h"

namespace rs {

class Main;

inline constexpr int kDefaultWidth = 1024, kDefaultHeight = 600;

class App final : public ScriptHost {
 public:
  // The process entry: parses the options, runs, returns the exit status.
  static int run(int argc, char** argv);

  explicit App(AppOptions options);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Sets up and runs the loop until the script ends, the step limit or a quit.
  int exec();

  const AppOptions& options() const { return options_; }
  // The --server-list text, when given (each instance also gets it in LaunchSettings).
  const std::optional<std::string>& serverList() const { return options_.serverList; }
  int64_t stepCount() const { return steps_; }
  plat::Display* display() const { return display_.get(); }
  // The instance of tab 1 (index 0) or tab 2 (index 1), for tests and benchmarks.
  ClientInstance& instance(int index) { return *slots_[index == 1 ? 1 : 0].instance; }
  // Whether the instance of tab 1 (index 0) or tab 2 (index 1) has started.
  bool isStarted(int index) const { return slots_[index == 1 ? 1 : 0].main != nullptr; }

  // Set-up without a loop, for the benchmark and tests: the backend, instance 1, the display.
  bool startUp();
  void fixedStep();
  void renderFrame();

  // --- ScriptHost ---
  void runStep() override;
  StateSnapshot state() override;
  int zoom() override;
  bool switchTab(int tab) override;
  bool screenshot(const std::filesystem::path& file) override;
  Stop stopReason() override;

 private:
  struct Slot {
    std::unique_ptr<ClientInstance> instance;
    std::unique_ptr<Main> main;  // null until the instance starts
    float lastTimeScale = 1.f;
  };

  bool startInstance(int index);
  int activeIndex() const;
  void followTab();
  void syncTimeScale();
  void pollQuit();
  void handleEvents(const std::vector<plat::AppEvent>& events);
  int runRealTime();
  // The quit moment of every started instance, then the state log; false when the log
  // could not be written completely.
  bool shutDown();

  AppOptions options_;
  // Declared before the instances: the display (and its renderer) outlives their textures.
  std::unique_ptr<plat::Display> display_;
  std::array<Slot, 2> slots_;
  StateLog log_;
  plat::FrameClock clock_;
  // Script steps keep the real pace when set (exec with a script); next step's due time.
  bool pace_ = false;
  int64_t nextStepNanos_ = 0;
  int64_t steps_ = 0;
  bool quit_ = false;
  bool stepLimit_ = false;
  bool shutDown_ = false;
};

}  // namespace rs
