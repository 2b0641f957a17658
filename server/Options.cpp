#include "Options.h"

#include <charconv>
#include <limits>

namespace rs::world {

namespace {

// Whole decimal numbers only: "12x", "", "+3" and out-of-range values are refused.
template <class T>
std::optional<T> parseNumber(const std::string& text, T lo, T hi) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < lo || value > hi) return std::nullopt;
  return value;
}

}  // namespace

std::string usageText() {
  return "usage: realmside-world [options]\n"
         "  --port N               main port on 127.0.0.1 (default 14445; 0 = any free port)\n"
         "  --secondary-port N     secondary port (default: any free port)\n"
         "  --no-secondary         no secondary endpoint; key messages say so\n"
         "  --greeting TEXT        answer every client description with a notice carrying TEXT\n"
         "  --max-connections N    concurrent connections (default 64)\n"
         "  --idle-seconds S       close a connection after S seconds without a byte (default 120)\n"
         "  --db FILE              the account database (default realmside-world.db; :memory: = not kept)\n"
         "  --hash-iterations N    PBKDF2 rounds for new password hashes (default 100000)\n"
         "  --quick-play-password P  the password every quick-play account uses (default: the client's)\n"
         "  --content DIR          the game's content folder (default: the source tree's, else content/\n"
         "                         next to the binary)\n"
         "  --client-key-file F    the token key shared with the clients (default: client.key beside the\n"
         "                         database; created with random bytes when missing)\n"
         "  --resources FILE       the resource set's list, its files relative to its folder (default:\n"
         "                         resources.tsv of the packaged resources)\n"
         "  --resource-interval-ms N  at most one resource file per N ms to a client (default 0)\n"
         "  --seed N               reserved: the world's random seed (accepted, not used yet)\n"
         "  --seal-icons           send icon pictures sealed (for clients with icon sealing on)\n"
         "  --help                 this text\n"
         "The chosen ports are printed on stdout as \"port N\" and \"secondary-port M\".\n";
}

ParseResult parseOptions(const std::vector<std::string>& args) {
  ParseResult result;
  Options o;
  bool secondaryPortGiven = false;
  auto fail = [&](std::string why) {
    result.error = std::move(why);
    return result;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      result.help = true;
      return result;
    }
    if (a == "--no-secondary") {
      o.secondary = false;
      continue;
    }
    if (a == "--seal-icons") {
      o.sealIcons = true;
      continue;
    }
    static const char* const kWithValue[] = {"--port", "--secondary-port", "--greeting", "--max-connections",
                                             "--idle-seconds", "--db", "--client-key-file", "--seed",
                                             "--hash-iterations", "--quick-play-password", "--content",
                                             "--resources", "--resource-interval-ms"};
    bool known = false;
    for (const char* name : kWithValue) known = known || a == name;
    if (!known) return fail("unknown option " + a);
    if (i + 1 >= args.size()) return fail(a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--port" || a == "--secondary-port") {
      auto n = parseNumber<int>(v, 0, 65535);
      if (!n) return fail(a + ": not a port number: " + v);
      if (a == "--port") {
        o.port = *n;
      } else {
        o.secondaryPort = *n;
        secondaryPortGiven = true;
      }
    } else if (a == "--greeting") {
      // The notice carries a 16-bit length the client reads as signed.
      if (v.size() > 32767) return fail("--greeting: longer than 32767 bytes");
      o.greeting = v;
    } else if (a == "--max-connections") {
      auto n = parseNumber<int>(v, 1, 100000);
      if (!n) return fail("--max-connections: expected 1..100000, got " + v);
      o.maxConnections = *n;
    } else if (a == "--idle-seconds") {
      auto n = parseNumber<int>(v, 1, 24 * 3600);
      if (!n) return fail("--idle-seconds: expected 1..86400, got " + v);
      o.idleSeconds = *n;
    } else if (a == "--db") {
      if (v.empty()) return fail("--db: empty file name");
      o.dbFile = v;
    } else if (a == "--hash-iterations") {
      auto n = parseNumber<int>(v, 1, 10'000'000);
      if (!n) return fail("--hash-iterations: expected 1..10000000, got " + v);
      o.hashIterations = *n;
    } else if (a == "--quick-play-password") {
      if (v.empty() || v.size() > 64) return fail("--quick-play-password: expected 1..64 bytes");
      o.quickPlayPassword = v;
    } else if (a == "--content") {
      if (v.empty()) return fail("--content: empty folder name");
      o.contentDir = v;
    } else if (a == "--client-key-file") {
      if (v.empty()) return fail("--client-key-file: empty file name");
      o.clientKeyFile = v;
    } else if (a == "--resources") {
      if (v.empty()) return fail("--resources: empty file name");
      o.resources = v;
    } else if (a == "--resource-interval-ms") {
      auto n = parseNumber<int>(v, 0, 60000);
      if (!n) return fail("--resource-interval-ms: expected 0..60000, got " + v);
      o.resourceIntervalMs = *n;
    } else if (a == "--seed") {
      auto n = parseNumber<uint64_t>(v, 0, std::numeric_limits<uint64_t>::max());
      if (!n) return fail("--seed: not a number: " + v);
      o.seed = *n;
    }
  }
  if (secondaryPortGiven && !o.secondary) return fail("--secondary-port and --no-secondary exclude each other");
  if (o.secondary && o.port != 0 && o.secondaryPort == o.port)
    return fail("--secondary-port must differ from --port");
  result.options = o;
  return result;
}

}  // namespace rs::world
