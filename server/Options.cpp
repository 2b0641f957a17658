/*
 * Turns the command line into Options, or into a help request or an error text. parseOptions walks
 * the arguments once: switches without a value come first, then the settings in kSettings, then
 * the options handled one by one. kSettings feeds both the parser and settingsHelp, so a new row
 * is parsed, range-checked and listed without further code. Rules that involve two options wait
 * until the walk is over, because options may come in either order.
 */
#include "Options.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace rs::world {

namespace {

// Whole decimal numbers only: "12x", "", "+3" and out-of-range values are refused.
template <class T>
std::optional<T> parseNumber(const std::string& text, T lo, T hi) {
  T value{};
  const char* end = text.data() + text.size();
  // from_chars stops at the first character that does not fit and reports overflow through ec.
  // "12x" gives 12 with ptr on the x, which is why ptr is compared with end. A minus sign is read
  // for signed types alone, where the range check then decides.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < lo || value > hi) return std::nullopt;
  return value;
}

// The numeric settings: name, the value's name in the help, where it goes, its range and its
// help text ("\n" starts a continuation line).
struct Setting {
  // The full option with its dashes, compared as a whole with the argument.
  const char* name;
  const char* value;
  // A row sets exactly one of field and limit: field for an int directly in Options, limit for one
  // in its Limits. The parser tests field and otherwise writes through limit, so a row with
  // neither would go through a null member pointer.
  int Options::*field = nullptr;
  int Limits::*limit = nullptr;
  // Both ends are accepted values, and they are also printed in the error message.
  int lo, hi;
  const char* help;
};

// The ranges say what the command line accepts, not what the fields may hold. hashWorkers starts
// at 0 for the core count, yet "--hash-workers 0" is refused, so leaving the option out is how
// that default is chosen.
constexpr Setting kSettings[] = {
    {"--hash-workers", "N", &Options::hashWorkers, nullptr, 1, 256,
     "threads that hash and check passwords (default: the core count)"},
    {"--fight-mode", "N", &Options::fightMode, nullptr, 0, 5,
     "every player's fighting mode when it enters (default 0, peaceful; 3: all fight all\n"
     "outside the maps without fighting)"},
    {"--max-per-address", "N", nullptr, &Limits::maxPerAddress, 1, 100000,
     "connections open at once from one address (default 8)"},
    {"--key-seconds", "S", nullptr, &Limits::keySeconds, 1, 3600,
     "close a connection that has not asked for its key after S seconds (default 5)"},
    {"--login-seconds", "S", nullptr, &Limits::loginSeconds, 1, 86400,
     "a connection not logged in after S seconds gives its slot up to a newcomer\n"
     "when the server or its address is full (default 10)"},
    {"--idle-seconds-before-login", "S", nullptr, &Limits::idleSecondsBeforeLogin, 1, 86400,
     "the idle limit before the login (default 120; never above --idle-seconds)"},
    {"--write-stall-seconds", "S", nullptr, &Limits::writeStallSeconds, 1, 86400,
     "close a client that takes none of its waiting output for S seconds (default 30)"},
    {"--max-output-kb", "N", nullptr, &Limits::maxOutputKb, 64, 1 << 20,
     "close a client once this much output waits for it (default 8192)"},
    {"--login-free-failures", "N", nullptr, &Limits::loginFreeFailures, 1, 1000,
     "failed logins of one account from one address before waits begin (default 3);\n"
     "an address over all accounts, and an account from new addresses, get 4 N"},
    {"--login-max-delay-seconds", "S", nullptr, &Limits::loginMaxDelaySeconds, 1, 32767,
     "the longest wait after failed logins; each failure doubles it from 1 s (default 60)"},
    {"--login-forget-minutes", "M", nullptr, &Limits::loginForgetMinutes, 1, 10080,
     "failed logins are forgotten after M quiet minutes (default 15)"},
    {"--throttle-entries", "N", nullptr, &Limits::throttleEntries, 16, 1 << 22,
     "names and addresses the login throttle and the account limit keep (default 32768)"},
    {"--accounts-per-hour", "N", nullptr, &Limits::accountsPerHour, 1, 1000000,
     "registrations and quick-play accounts per address and hour (default 10)"},
    {"--log-lines-per-second", "N", nullptr, &Limits::logLinesPerSecond, 1, 1000000,
     "log lines of one kind (connections, requests, logins) beyond this, after a\n"
     "burst of 5 N, are counted instead of written (default 20)"},
    {"--db-wait-ms", "N", nullptr, &Limits::dbWaitMs, 1, 60000,
     "the longest a statement waits for a database another program has locked\n"
     "(default 100)"},
};

}  // namespace

std::string settingsHelp() {
  constexpr size_t kColumn = 25;  // where the help text begins, as in the lines above
  std::string text;
  for (const Setting& st : kSettings) {
    std::string line = std::string("  ") + st.name + " " + st.value;
    // The extra 1 keeps at least one space before the help text. "  --accounts-per-hour N" is 23
    // characters long and shares its line with the help; "  --login-free-failures N" is 25, so it
    // gets a line to itself and the help starts on the next one.
    if (line.size() + 1 > kColumn) {
      text += line + "\n";
      line.clear();
    }
    // Pads a short name up to the column, or makes a blank indent when the name was just written
    // on its own line.
    line.resize(kColumn, ' ');
    for (const char* h = st.help; *h; ++h) {
      line += *h;
      // A line break inside the help text is followed by the same indent, so continuation lines
      // align with the first.
      if (*h == '\n') line.append(kColumn, ' ');
    }
    text += line + "\n";
  }
  return text;
}

std::string usageText() {
  // The defaults in this part are plain text, so a default changed in Options.h must be changed
  // here as well. The part under "Limits:" comes from the table, whose help strings also spell out
  // their defaults.
  return "usage: realmside-world [options]\n"
         "  --port N               main port on 127.0.0.1 (default 14445; 0 = any free port)\n"
         "  --secondary-port N     secondary port (default: any free port)\n"
         "  --no-secondary         no secondary endpoint; key messages say so\n"
         "  --greeting TEXT        answer every client description with a notice carrying TEXT\n"
         "  --max-connections N    concurrent connections (default 64)\n"
         "  --idle-seconds S       close a logged-in connection after S seconds without a byte\n"
         "                         (default 300)\n"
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
         "Limits:\n" +
         settingsHelp() + "The chosen ports are printed on stdout as \"port N\" and \"secondary-port M\".\n";
}

// result.options stays empty until the very end, so an early return never hands out half-read
// options. The first error ends the walk, and --help ends it too, ahead of errors in later
// arguments. When an option is repeated, the last value stands.
ParseResult parseOptions(const std::vector<std::string>& args) {
  ParseResult result;
  Options o;
  // Needed because "--secondary-port 0" leaves secondaryPort at its default; the value alone
  // cannot show that the option was given.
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
    // Must name the same options as the chain of comparisons below. A name missing here is refused
    // as unknown, while one listed here without a branch would have its value read and dropped.
    static const char* const kWithValue[] = {"--port", "--secondary-port", "--greeting", "--max-connections",
                                             "--idle-seconds", "--db", "--client-key-file", "--seed",
                                             "--hash-iterations", "--quick-play-password", "--content",
                                             "--resources", "--resource-interval-ms"};
    bool known = false;
    for (const char* name : kWithValue) known = known || a == name;
    const Setting* setting = nullptr;
    // Table settings are found before the test for unknown options, so they need no entry in
    // kWithValue.
    for (const Setting& st : kSettings) setting = a == st.name ? &st : setting;
    if (setting) {
      if (i + 1 >= args.size()) return fail(a + " needs a value");
      // The next argument is taken as the value whatever it looks like, and ++i keeps the loop
      // from reading it as an option. "--greeting --help" therefore sets the greeting to "--help".
      const std::string& v = args[++i];
      // The number goes to Options or to its Limits, whichever pointer the row sets. For
      // --fight-mode, 5 is stored and 6 is answered with "expected 0..5, got 6".
      auto n = parseNumber<int>(v, setting->lo, setting->hi);
      if (!n)
        return fail(a + ": expected " + std::to_string(setting->lo) + ".." + std::to_string(setting->hi) + ", got " +
                    v);
      (setting->field ? o.*(setting->field) : o.limits.*(setting->limit)) = *n;
      continue;
    }
    if (!known) return fail("unknown option " + a);
    if (i + 1 >= args.size()) return fail(a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--port" || a == "--secondary-port") {
      // Zero passes for both ports and asks for any free one.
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
      // The length is counted in bytes, so letters that take two bytes in UTF-8 reach the limit
      // after 32.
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
      // The range is the type's whole range, so the refusals come from from_chars: a minus sign
      // does not parse as unsigned, and 18446744073709551616, one above the maximum, is reported
      // as overflow.
      auto n = parseNumber<uint64_t>(v, 0, std::numeric_limits<uint64_t>::max());
      if (!n) return fail("--seed: not a number: " + v);
      o.seed = *n;
    }
  }
  if (secondaryPortGiven && !o.secondary) return fail("--secondary-port and --no-secondary exclude each other");
  // Equal numbers clash only when they name a real port. Two zeros are fine, since each asks for a
  // free port, and without a secondary endpoint its number does not matter.
  if (o.secondary && o.port != 0 && o.secondaryPort == o.port)
    return fail("--secondary-port must differ from --port");
  result.options = o;
  return result;
}

}  // namespace rs::world
