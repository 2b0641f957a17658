/*
 * Turns the argument list into an OptionParse and holds the help text. parseOptions walks the
 * arguments once and writes each setting into the result as it goes. The first bad argument ends
 * the walk with error set and ok still false, so options may then hold what was read before it.
 * Sizes and step counts share parseInt64, which enforces their bounds.
 */
#include "host/AppOptions.h"

#include <charconv>
#include <cstdint>

namespace rs {

namespace {

constexpr int kMaxDeviceSide = 16384;

// Accepts only a complete decimal number from min to max: "12px", "+12", " 12", an empty string
// and an overflowing number all fail, leaving out untouched.
bool parseInt64(const std::string& s, int64_t min, int64_t max, int64_t& out) {
  int64_t v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < min || v > max) return false;
  out = v;
  return true;
}

}  // namespace

bool parseSize(const std::string& text, int& w, int& h) {
  // Splits at the first x only, so "1024x600x2" leaves "600x2" as the height, which parseInt64
  // rejects.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  int64_t a = 0, b = 0;
  if (!parseInt64(text.substr(0, x), 1, kMaxDeviceSide, a) ||
      !parseInt64(text.substr(x + 1), 1, kMaxDeviceSide, b))
    return false;
  // Written only once both halves have passed, so a failed parse keeps the caller's old size.
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

std::string usageText() {
  return "usage: realmside [options]\n"
         "  --server-list TEXT   replace the built-in server list\n"
         "  --data-dir DIR       the persistent data directory\n"
         "  --assets DIR         the packaged resources\n"
         "  --headless           no window: offscreen video, software renderer, no audio\n"
         "  --size WxH           device size in pixels\n"
         "  --script FILE        drive the client from a script; exit when it ends\n"
         "  --state-log FILE     one JSON object per fixed step of the active instance\n"
         "  --max-steps N        exit after N fixed steps\n"
         "  --unpaced            run a script's steps as fast as possible, not at the real step\n"
         "  --client-key-file F  the token key shared with the world server\n";
}

OptionParse parseOptions(const std::vector<std::string>& args) {
  OptionParse r;
  AppOptions& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    // Only the first '=' splits: "--data-dir=a=b" gives the value "a=b".
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    auto flag = [&]() {
      if (inlineValue) r.error = name + " takes no value";
      return !inlineValue;
    };
    auto value = [&](std::string& out) {
      if (inlineValue) {
        out = *inlineValue;
      } else if (i + 1 < args.size()) {
        // Advancing i here keeps the loop from reading the value as the next option.
        out = args[++i];
      } else {
        r.error = name + " needs a value";
        return false;
      }
      // "--server-list=" is accepted and leaves serverList set but empty, which differs from not
      // giving the option.
      if (out.empty() && name != "--server-list") {
        r.error = name + " needs a value";
        return false;
      }
      return true;
    };
    std::string v;
    if (name == "--help" || name == "-h") {
      r.help = true;
      r.ok = true;
      return r;
    } else if (name == "--headless") {
      if (!flag()) return r;
      o.headless = true;
    } else if (name == "--unpaced") {
      if (!flag()) return r;
      o.paced = false;
    } else if (name == "--size") {
      if (!value(v)) return r;
      if (!parseSize(v, o.width, o.height)) {
        r.error = "--size wants WxH, for example 1024x600, not '" + v + "'";
        return r;
      }
    } else if (name == "--data-dir") {
      if (!value(v)) return r;
      o.dataDir = v;
    } else if (name == "--assets") {
      if (!value(v)) return r;
      o.assetDir = v;
    } else if (name == "--server-list") {
      if (!value(v)) return r;
      o.serverList = v;
    } else if (name == "--script") {
      if (!value(v)) return r;
      o.script = v;
    } else if (name == "--state-log") {
      if (!value(v)) return r;
      o.stateLog = v;
    } else if (name == "--max-steps") {
      if (!value(v)) return r;
      // The minimum is 1 because a stored 0 means no limit.
      if (!parseInt64(v, 1, INT64_MAX, o.maxSteps)) {
        r.error = "--max-steps wants a positive number, not '" + v + "'";
        return r;
      }
    } else if (name == "--client-key-file") {
      if (!value(v)) return r;
      o.clientKeyFile = v;
    } else {
      r.error = "unknown option '" + args[i] + "'";
      return r;
    }
  }
  r.ok = true;
  return r;
}

}  // namespace rs
