// Packaged pictures: what a second creation of the same picture costs against the first (read,
// decode, upload) in the same run, and what a second logged-in client instance adds to the
// resident memory against the decoded size of the pictures one instance shows. The memory
// run logs two accounts in against the real world server, headless, as the end-to-end test
// of two accounts does.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "host/App.h"
#include "host/TestDriver.h"
#include "content/AssetNames.h"
#include "ui/Image.h"
#include "Report.h"

// posix_spawn takes the child's environment as an argument; WorldServer::start() passes this one,
// so the server inherits the bench's variables.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Compared by eye only: main prints it as 5% beside the measured share, and missing it does not
// change the exit status.
constexpr double kGoalSecondShare = 0.05;

// The first instance logs in and plays; then the second does the same beside it.
constexpr const char* kFirstLogin = R"(until screen=ServerScr 300
key enter
until connected=true 300
until dialog= 300
wait 20
tap 400 220
until screen=AccountRegisterScreen 100
tap 400 224
type tester1
tap 400 262
type secret11
tap 298 290
tap 400 468
until screen=CreateCharScr 600
tap 400 143
type hiepsi
tap 400 468
until screen=ChooseCharScr 600
until dialog= 100
key enter
until name=hiepsi 600
wait 50
)";
// Runs in the same App after kFirstLogin, with an account and a character name of its own. The
// taps are fixed positions, so both scripts depend on the 800x480 size set in measureMemory().
constexpr const char* kSecondLogin = R"(tab 2
until screen=ServerListScreen 600
until connected=true 300
until dialog= 300
wait 20
tap 400 220
until screen=AccountRegisterScreen 100
tap 400 224
type tester2
tap 400 262
type secret22
tap 298 290
tap 400 468
until screen=CreateCharScr 600
tap 400 143
type kiemsi
tap 400 468
until screen=ChooseCharScr 600
until dialog= 100
key enter
until name=kiemsi 600
wait 50
)";

// mkdtemp rewrites the X's in place, so pattern holds the real name afterwards; a failure gives an
// empty path.
fs::path tempDir() {
  char pattern[] = "/tmp/rs-bench-pictures-XXXXXX";
  return mkdtemp(pattern) ? fs::path(pattern) : fs::path();
}

// The second field of statm is the resident size in pages, hence the multiplication: 25,000 pages
// of 4096 bytes are 102,400,000 bytes.
size_t residentBytes() {
  malloc_trim(0);  // what the heap freed goes back first: only what is held counts
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// realmside-world on a free loopback port with an in-memory database.
class WorldServer {
 public:
  // Returns true only once the server has announced its port, so a client may connect straight
  // away. After a failure past the spawn, the child is still ended by the destructor.
  bool start() {
    const std::string binary = std::string(RS_BINARY_DIR) + "/realmside-world";
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {binary.c_str(), "--port", "0", "--db", ":memory:", "--hash-iterations", "10", nullptr};
    const int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go, or read() would never see end of file if the server died
    // before printing its line.
    close(out[1]);
    if (rc != 0) {
      close(out[0]);
      // After a failed spawn the pid is unspecified; -1 keeps the destructor from signalling an
      // unrelated process.
      pid_ = -1;
      return false;
    }
    // It announces "port N" on its first line.
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    // The line may arrive in pieces, so they are gathered up to the newline. The ten seconds limit
    // each wait, not the whole loop.
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
      char buf[256];
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    if (line.rfind("port ", 0) != 0) return false;
    // "port 4711\n" leaves "4711\n" after the five skipped characters, and stoi stops at the
    // newline: 4711.
    port_ = std::stoi(line.substr(5));
    return port_ > 0;
  }
  ~WorldServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      // Reaps the child, so no zombie stays behind and the server is gone before the bench goes
      // on.
      waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

bool runScript(rs::App& app, const char* text, const char* name) {
  rs::ScriptParse parsed = rs::parseScript(text, name);
  if (!parsed.ok) {
    std::fprintf(stderr, "bench_pictures: %s\n", parsed.error.c_str());
    return false;
  }
  rs::TestDriver driver(std::move(parsed.script));
  if (driver.run(app) != rs::kExitOk) {
    std::fprintf(stderr, "bench_pictures: %s\n", driver.error().c_str());
    return false;
  }
  return true;
}

struct Memory {
  size_t afterFirst = 0, afterSecond = 0, oneInstancesPictures = 0, pictures = 0;
};

// Empty unless both logins complete, so a half-finished run never yields figures. The server is
// declared before the App and so outlives it; the App's block ends before its data directory is
// removed.
std::optional<Memory> measureMemory() {
  WorldServer server;
  if (!server.start()) {
    std::fprintf(stderr, "bench_pictures: the world server did not start\n");
    return std::nullopt;
  }
  const fs::path dir = tempDir();
  rs::AppOptions o;
  o.headless = true;
  o.width = 800;
  o.height = 480;
  o.dataDir = dir;
  o.serverList = "Local:127.0.0.1:" + std::to_string(server.port()) + ":0,0,0";
  std::optional<Memory> m;
  {
    rs::App app(o);
    if (app.startUp() && runScript(app, kFirstLogin, "first login")) {
      Memory got;
      got.afterFirst = residentBytes();
      // Taken between the two scripts, while only the first instance has logged in; later the
      // second's pictures could count too.
      const rs::Image::PackagedStats one = rs::Image::packagedStats();
      got.oneInstancesPictures = one.decodedBytes;
      got.pictures = one.pictures;
      if (runScript(app, kSecondLogin, "second login")) {
        got.afterSecond = residentBytes();
        m = got;
      }
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return m;
}

// ---- creation of one packaged picture ----

std::unique_ptr<rs::App> gApp;
fs::path gDataDir;
const std::string kPicture = rs::assets::bgLayer(1, 1);  // a scenery layer, as the front screens load

// Forgetting happens inside the timed loop, so its cost is part of the first-creation figure. gApp
// must already be started by main.
void BM_CreateFirst(benchmark::State& state) {
  rs::InstanceScope scope(gApp->instance(0));
  for (auto _ : state) {
    rs::Image::forgetPackagedPictures();
    benchmark::DoNotOptimize(rs::Image::createImage(kPicture));
  }
}
BENCHMARK(BM_CreateFirst)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

void BM_CreateAgain(benchmark::State& state) {
  rs::InstanceScope scope(gApp->instance(0));
  // Held through the whole loop, so every timed creation happens while another image of the same
  // picture is alive.
  rs::ImagePtr held = rs::Image::createImage(kPicture);
  for (auto _ : state) benchmark::DoNotOptimize(rs::Image::createImage(kPicture));
}
BENCHMARK(BM_CreateAgain)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Memory first, in a process that has painted nothing yet.
  const std::optional<Memory> memory = measureMemory();

  gDataDir = tempDir();
  rs::AppOptions o;
  o.headless = true;
  o.width = 1024;
  o.height = 600;
  o.dataDir = gDataDir;
  gApp = std::make_unique<rs::App>(o);
  if (!gApp->startUp()) return 1;
  // A few steps before timing, so the work of the first frames stays out of the samples.
  for (int i = 0; i < 10; ++i) gApp->runStep();
  rs::bench::Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The App goes before the directory it was given as its data directory.
  gApp.reset();
  std::error_code ec;
  fs::remove_all(gDataDir, ec);

  int status = 0;
  // Looked up by registered name, so renaming a benchmark means changing these strings too. A run
  // that filters one out ends with status 1.
  const auto first = reporter.nanos("BM_CreateFirst"), again = reporter.nanos("BM_CreateAgain");
  if (first && again && *first > 0) {
    std::printf("\n%s: first creation %.1f us, again %.2f us: %.2f%% of the first (goal < %.0f%%)\n",
                kPicture.c_str(), *first / 1e3, *again / 1e3, 100.0 * *again / *first, kGoalSecondShare * 100);
  } else {
    status = 1;
  }
  if (memory) {
    const double mib = 1024.0 * 1024.0;
    // Converted before subtracting: the sizes are unsigned, and a drop from 120 to 118 MiB would
    // wrap to a huge number instead of giving -2.
    const double rise = (static_cast<double>(memory->afterSecond) - static_cast<double>(memory->afterFirst)) / mib;
    std::printf("resident: %.1f MiB with one instance logged in, %.1f MiB with two: +%.1f MiB for the second\n",
                memory->afterFirst / mib, memory->afterSecond / mib, rise);
    std::printf("pictures of one instance: %zu, %.1f MiB decoded (goal: the second instance adds less)\n",
                memory->pictures, memory->oneInstancesPictures / mib);
  } else {
    std::printf("resident memory: not measured (the login road did not complete)\n");
    status = 1;
  }
  return status;
}
