/*
 * Parses a test script of one command a line and plays it against a ScriptHost. parseScript passes
 * each line that is neither blank nor a comment to parseLine, which fills a ScriptCommand or gives
 * a reason; the first bad line rejects the whole script, so none of it runs. run then turns the
 * commands into injected input and fixed steps and maps the outcome to an exit status. The host
 * advances only through the steps helper, and input is injected before the step that is meant to
 * see it.
 */
#include "host/TestDriver.h"

#include <cctype>

#include <charconv>
#include <optional>

#include "platform/Log.h"
#include "platform/backend.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace rs {

namespace {

constexpr int64_t kMaxCount = 100'000'000;  // about 23 days of steps: a typo, not a test

using plat::Key;

struct NamedKey {
  std::string_view name;
  Key code;
};
// Return and keypad Enter both reach the client as fire/enter; keeping them apart keeps
// the two script names distinguishable in a key log. Backspace is also the clear key.
constexpr NamedKey kNamedKeys[] = {
    {"enter", Key::Return},  {"fire", Key::KpEnter},    {"up", Key::Up},
    {"down", Key::Down},     {"left", Key::Left},       {"right", Key::Right},
    {"softleft", Key::F1},   {"softright", Key::F2},    {"clear", Key::Backspace},
    {"backspace", Key::Backspace}, {"tab", Key::Tab},   {"escape", Key::Escape},
    {"space", Key::Space},
};

using text::trim;

// Splits off the first word; `rest` keeps what follows, leading blanks removed.
std::string_view firstWord(std::string_view s, std::string_view& rest) {
  s = trim(s);
  size_t end = 0;
  while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
  rest = trim(s.substr(end));
  return s.substr(0, end);
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::string_view rest;
  // firstWord takes its input by value, so rest can be both the input and the output. An empty
  // word marks the end.
  for (std::string_view w = firstWord(s, rest); !w.empty(); w = firstWord(rest, rest)) out.push_back(w);
  return out;
}

std::optional<int64_t> parseCount(std::string_view s, int64_t min) {
  int64_t v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole word has to be a number: "12x" stops before the end and is refused, as are an empty
  // word and a value too large for 64 bits.
  if (ec != std::errc() || p != s.data() + s.size() || v < min || v > kMaxCount) return std::nullopt;
  return v;
}

// Drops a trailing comment that starts after `expected` arguments.
bool argsWithComment(std::vector<std::string_view>& args, size_t expectedMin, size_t expectedMax) {
  // For "wait 5 # note" the words are 5, # and note; the # at index 1 cuts the list to one
  // argument. In "wait # note" it comes before the required argument, so the line is refused.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i].front() == '#') {
      if (i < expectedMin) return false;
      args.resize(i);
      break;
    }
  }
  return args.size() >= expectedMin && args.size() <= expectedMax;
}

// `until` arguments: FIELD=VALUE or FIELD="quoted value", then an optional limit.
bool parseUntil(std::string_view rest, ScriptCommand& c, std::string& why) {
  // The first '=' splits the line, so the value may contain more of them. Blanks before it become
  // part of the field name, which makes "map = 3" an unknown field.
  const size_t eq = rest.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    why = "expected FIELD=VALUE";
    return false;
  }
  c.field = std::string(rest.substr(0, eq));
  if (!isStateField(c.field)) {
    why = "unknown state field '" + c.field + "'";
    return false;
  }
  std::string_view after = rest.substr(eq + 1);
  if (!after.empty() && after.front() == '"') {
    size_t i = 1;
    bool closed = false;
    for (; i < after.size(); ++i) {
      // A backslash escapes only a quote or another backslash. Before anything else it is kept as
      // text, so \n in a script stays two characters.
      if (after[i] == '\\' && i + 1 < after.size() && (after[i + 1] == '"' || after[i + 1] == '\\')) {
        c.value.push_back(after[++i]);
      } else if (after[i] == '"') {
        closed = true;
        ++i;
        break;
      } else {
        c.value.push_back(after[i]);
      }
    }
    if (!closed) {
      why = "unterminated quoted value";
      return false;
    }
    if (i < after.size() && after[i] != ' ' && after[i] != '\t') {
      why = "text after the quoted value";
      return false;
    }
    after = after.substr(i);
  } else {
    std::string_view tail;
    c.value = std::string(firstWord(after, tail));
    // An unquoted value is one word; firstWord trimmed a leading blank, which is not a value.
    if (!after.empty() && (after.front() == ' ' || after.front() == '\t')) c.value.clear();
    // Cuts at the first blank of the untrimmed text, so an empty value can still carry a limit:
    // "until dialog= 50" leaves " 50" here and waits up to 50 steps for an empty dialog.
    after = after.substr(std::min(after.size(), after.find_first_of(" \t") == std::string_view::npos
                                                    ? after.size()
                                                    : after.find_first_of(" \t")));
  }
  std::vector<std::string_view> more = words(after);
  if (!argsWithComment(more, 0, 1)) {
    why = "expected at most a step limit after the value";
    return false;
  }
  c.count = kDefaultUntilLimit;
  if (!more.empty()) {
    const auto n = parseCount(more[0], 1);
    if (!n) {
      why = "bad step limit '" + std::string(more[0]) + "'";
      return false;
    }
    c.count = *n;
  }
  return true;
}

bool parseLine(std::string_view line, ScriptCommand& c, std::string& why) {
  std::string_view rest;
  const std::string_view name = firstWord(line, rest);
  using K = ScriptCommand::Kind;
  // type and screenshot take the rest of the line as it stands, before any splitting into words,
  // so inner blanks are kept and a # belongs to the text.
  if (name == "type") {
    c.kind = K::Type;
    c.text = std::string(rest);
    if (c.text.empty()) why = "type needs a text";
    return !c.text.empty();
  }
  if (name == "screenshot") {
    c.kind = K::Screenshot;
    c.text = std::string(rest);
    if (c.text.empty()) why = "screenshot needs a file";
    return !c.text.empty();
  }
  if (name == "until") {
    c.kind = K::Until;
    return parseUntil(rest, c, why);
  }
  std::vector<std::string_view> args = words(rest);
  // On success args has been cut to exactly n entries, which is what makes the indexing after each
  // call valid.
  auto arity = [&](size_t n, const char* usage) {
    if (argsWithComment(args, n, n)) return true;
    why = std::string("usage: ") + usage;
    return false;
  };
  if (name == "wait") {
    c.kind = K::Wait;
    if (!arity(1, "wait N")) return false;
    const auto n = parseCount(args[0], 0);
    if (!n) why = "bad step count '" + std::string(args[0]) + "'";
    c.count = n.value_or(0);
    return n.has_value();
  }
  if (name == "tap") {
    c.kind = K::Tap;
    if (!arity(2, "tap X Y")) return false;
    const auto x = parseCount(args[0], 0), y = parseCount(args[1], 0);
    // The upper bound is checked while the values are still 64-bit, so the casts to int below
    // cannot lose anything.
    if (!x || !y || *x > 100000 || *y > 100000) {
      why = "bad coordinates";
      return false;
    }
    c.x = static_cast<int>(*x);
    c.y = static_cast<int>(*y);
    return true;
  }
  if (name == "key" || name == "hold") {
    const bool hold = name == "hold";
    c.kind = hold ? K::Hold : K::Key;
    // A lone '#' is the hash key, not a comment, when it is the key name.
    const bool hashKey = !args.empty() && args[0] == "#";
    // Hides the key name from argsWithComment, which would otherwise cut the list at it. In "key #
    // # note" only the second # then starts a comment.
    if (hashKey) args[0] = "\x01";
    if (!arity(hold ? 2 : 1, hold ? "hold NAME N" : "key NAME")) return false;
    c.name = hashKey ? "#" : std::string(args[0]);
    if (!parseKeyName(c.name, c.key)) {
      why = "unknown key '" + c.name + "'";
      return false;
    }
    // A plain key press is a hold of one step, which lets run treat both kinds alike.
    c.count = 1;
    if (hold) {
      const auto n = parseCount(args[1], 1);
      if (!n) {
        why = "bad step count '" + std::string(args[1]) + "'";
        return false;
      }
      c.count = *n;
    }
    return true;
  }
  if (name == "tab") {
    c.kind = K::Tab;
    if (!arity(1, "tab 1|2")) return false;
    if (args[0] != "1" && args[0] != "2") {
      why = "tab must be 1 or 2";
      return false;
    }
    c.tab = args[0] == "1" ? 1 : 2;
    return true;
  }
  if (name == "quit") {
    c.kind = K::Quit;
    return arity(0, "quit");
  }
  why = "unknown command '" + std::string(name) + "'";
  return false;
}

}  // namespace

bool parseKeyName(std::string_view name, ScriptKey& out) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) {
      out = {k.code, plat::mod::None};
      return true;
    }
  }
  if (name.size() != 1) return false;
  const char ch = name[0];
  // Accepts only visible ASCII; the space key has to be written by its name, "space".
  if (ch <= ' ' || ch > '~') return false;
  // An upper-case letter becomes its lower-case key with Shift: "A" gives the key for 'a' plus
  // LShift.
  if (ch >= 'A' && ch <= 'Z') {
    out = {plat::charKey(static_cast<char32_t>(ch - 'A' + 'a')), plat::mod::LShift};
  } else if (ch == '_') {
    out = {Key::Minus, plat::mod::LShift};  // the client turns Shift+minus into '_'
  } else {
    out = {plat::charKey(static_cast<char32_t>(ch)), plat::mod::None};
  }
  return true;
}

ScriptParse parseScript(std::string_view text, const std::string& source) {
  ScriptParse result;
  result.script.source = source;
  int lineNo = 0;
  // The lineNo test lets an empty text through once; the result is a valid script without
  // commands.
  while (!text.empty() || lineNo == 0) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // Without the npos check, npos + 1 would wrap to 0 and the same last line would be parsed
    // forever.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++lineNo;
    const std::string_view body = trim(line);
    if (body.empty() || body.front() == '#') {
      if (text.empty()) break;
      continue;
    }
    ScriptCommand c;
    c.line = lineNo;
    std::string why;
    if (!parseLine(body, c, why)) {
      result.error = source + ":" + std::to_string(lineNo) + ": " + why;
      // Drops the commands parsed so far, so a failed result holds no partial script.
      result.script.commands.clear();
      return result;
    }
    result.script.commands.push_back(std::move(c));
    if (text.empty()) break;
  }
  result.ok = true;
  return result;
}

ScriptParse loadScript(const std::filesystem::path& file) {
  const auto bytes = plat::readFile(file);
  if (!bytes) {
    ScriptParse r;
    r.error = file.string() + ": cannot read the script";
    return r;
  }
  // The view points into bytes, which outlives the call; the commands keep their own string
  // copies.
  return parseScript(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                     file.string());
}

// Returns false once the host wants to stop, even if that happened on the last of the n steps.
// With n at 0 it still reports the stop state.
bool TestDriver::steps(ScriptHost& host, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    if (host.stopReason() != ScriptHost::Stop::None) return false;
    host.runStep();
  }
  return host.stopReason() == ScriptHost::Stop::None;
}

int TestDriver::fail(int status, const ScriptCommand& c, const std::string& what) {
  error_ = script_.source + ":" + std::to_string(c.line) + ": " + what;
  plat::logError("script ", error_);
  return status;
}

void TestDriver::feed(const plat::InputEvent& e) { plat::injectInput(e); }

void TestDriver::feedKey(bool down, const ScriptKey& key) {
  plat::InputEvent e;
  e.kind = down ? plat::InputEvent::Kind::KeyDown : plat::InputEvent::Kind::KeyUp;
  e.key = key.code;
  e.mod = key.mod;
  feed(e);
}

void TestDriver::feedButton(bool down, int x, int y) {
  plat::InputEvent e;
  e.kind = down ? plat::InputEvent::Kind::PointerDown : plat::InputEvent::Kind::PointerUp;
  e.x = x;
  e.y = y;
  feed(e);
}

int TestDriver::run(ScriptHost& host) {
  error_.clear();
  using K = ScriptCommand::Kind;
  for (const ScriptCommand& c : script_.commands) {
    bool going = true;
    switch (c.kind) {
      case K::Wait:
        going = steps(host, c.count);
        break;
      case K::Until: {
        auto matches = [&] { return stateFieldEquals(host.state(), c.field, c.value); };
        // Checked before any step, so a condition that already holds costs none.
        bool reached = matches();
        for (int64_t i = 0; !reached && i < c.count && going; ++i) {
          going = steps(host, 1);
          reached = matches();
        }
        if (reached) {
          going = true;  // the last allowed step may also have been the last step of the app
          break;
        }
        // Leaves only the switch; the check after it decides between a normal quit and a cut-short
        // script.
        if (!going) break;
        const std::string now = stateFieldText(host.state(), c.field).value_or("");
        return fail(kExitUntilTimeout, c,
                    "until " + c.field + "=" + c.value + ": not reached in " + std::to_string(c.count) +
                        " steps (" + c.field + " is '" + now + "')");
      }
      case K::Tap: {
        // Script coordinates are logical, pointer events are in device pixels: at zoom 2, "tap 100
        // 50" presses at 200, 100.
        const int z = std::max(1, host.zoom());
        feedButton(true, c.x * z, c.y * z);
        going = steps(host, 1);
        // The release is sent even if the host stopped during the press, so the button is not left
        // down. The step after it lets the client see the release.
        feedButton(false, c.x * z, c.y * z);
        if (going) going = steps(host, 1);
        break;
      }
      case K::Key:
      case K::Hold:
        // "hold left 5" sends the key down, runs 5 steps, sends it up and runs one more, 6 steps
        // in all.
        feedKey(true, c.key);
        going = steps(host, c.count);
        feedKey(false, c.key);
        if (going) going = steps(host, 1);
        break;
      case K::Type:
        // What a keyboard with text input running sends: key presses for the characters that
        // have keys, then the committed text. A focused field takes only the text (the input
        // sampling drops the character keys then), so nothing is entered twice.
        for (const unsigned char ch : c.text) {
          ScriptKey key;
          if (std::isalpha(ch)) {
            key.code = plat::charKey(static_cast<char32_t>(std::tolower(ch)));
            if (std::isupper(ch)) key.mod = plat::mod::LShift;
          } else if (std::isdigit(ch) || ch == ' ' || ch == '-' || ch == '.' || ch == ',') {
            key.code = plat::charKey(ch);
          } else if (ch == '_') {
            key = {Key::Minus, plat::mod::LShift};
          } else if (ch == '@') {
            key = {plat::charKey('2'), plat::mod::LShift};
          }
          // Characters without a key here, including each byte of a non-ASCII one, send no key
          // press but still arrive with the committed text below.
          if (key.code == Key::Unknown) continue;
          feedKey(true, key);
          feedKey(false, key);
        }
        {
          plat::InputEvent typed;
          typed.kind = plat::InputEvent::Kind::Text;
          typed.text = c.text;
          feed(typed);
        }
        // All the key presses and the text fall into this single step, however long the text is.
        going = steps(host, 1);
        break;
      case K::Tab:
        // Switching tabs runs no step itself, so the next command acts on the new tab at once.
        if (!host.switchTab(c.tab)) return fail(kExitFailure, c, "cannot switch to tab " + std::to_string(c.tab));
        break;
      case K::Screenshot:
        if (!host.screenshot(c.text)) return fail(kExitFailure, c, "cannot write screenshot " + c.text);
        break;
      case K::Quit:
        return kExitOk;
    }
    if (!going) {
      // The app quitting by itself counts as success, even with commands left; any other stop is
      // reported as the step limit.
      if (host.stopReason() == ScriptHost::Stop::Quit) return kExitOk;
      return fail(kExitCutShort, c, "the step limit was reached before the script ended");
    }
  }
  return kExitOk;
}

}  // namespace rs
