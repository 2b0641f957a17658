// realmside-world: the local world server.
#include <cstdio>
#include <string>
#include <vector>

#include "Options.h"
#include "WorldServer.h"
#include "platform/Crypto.h"
#include "platform/Log.h"

int main(int argc, char** argv) {
  rs::plat::initCrypto();
  using namespace rs::world;
  const ParseResult parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  // Exit code 2 means a bad command line; 1 is left for a failed start or a failed loop.
  if (!parsed.options) {
    std::fprintf(stderr, "realmside-world: %s\n%s", parsed.error.c_str(), usageText().c_str());
    return 2;
  }
  WorldServer server(*parsed.options);
  std::string error;
  if (!server.start(error)) {
    rs::plat::logError(error);
    return 1;
  }
  // Needs a started server, and comes before the ports are printed, so a script that has read them
  // can already stop the server by signal.
  WorldServer::installSignalHandlers(&server);
  // Tests and scripts read the chosen ports from here.
  std::printf("port %d\n", server.mainPort());
  if (server.secondaryPort() != 0) std::printf("secondary-port %d\n", server.secondaryPort());
  // Piped stdout is block-buffered and run() blocks until shutdown, so unflushed port lines would
  // keep a waiting script hanging.
  std::fflush(stdout);
  return server.run() ? 0 : 1;
}
