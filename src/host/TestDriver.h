// The headless test driver: a script of commands, each run as fixed steps of the app, with
// input injected through plat::input() exactly where the event pump would put it.
//
// One command a line; `#` at the start of a line is a comment, and after a command's last
// argument a word starting with `#` begins a trailing comment. `type` and `screenshot` take
// the rest of the line literally. An `until` value may be quoted ("two words", with \" and \\).
//
//   wait N                  run N steps
//   until FIELD=VALUE [N]   run steps until the field equals VALUE (checked before the first
//                           step too); exit 3 after N steps (default 1500)
//   tap X Y                 press at logical (X, Y) for one step, release in the next
//   key NAME                key down for one step, up in the next
//   hold NAME N             key down for N steps, up in the next
//   type TEXT               type UTF-8 text, then one step: a key press and release for each
//                           ASCII character that has a key, then the whole text as committed
//                           text input, as a keyboard with text input running sends them. A
//                           focused text field takes the committed text (any script, e.g.
//                           "type Hiệp sĩ Đạt") and ignores the character keys; without one,
//                           screens see the keys and the text is dropped.
//   tab 1|2                 make that instance active (takes effect from the next step)
//   screenshot FILE         the last rendered frame as PNG
//   quit                    exit 0
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/StateLog.h"
#include "platform/Input.h"

namespace rs {

struct ScriptKey {
  plat::Key code = plat::Key::Unknown;
  uint16_t mod = plat::mod::None;
};

// A key name as scripts write it: one printable ASCII character (upper case and '_' come
// with Shift), or enter, fire, up, down, left, right, softleft, softright, clear, backspace,
// tab, escape, space. False for anything else.
bool parseKeyName(std::string_view name, ScriptKey& out);

struct ScriptCommand {
  enum class Kind { Wait, Until, Tap, Key, Hold, Type, Tab, Screenshot, Quit };
  Kind kind = Kind::Wait;
  int line = 0;
  int64_t count = 0;   // wait, until (limit), hold
  int x = 0, y = 0;    // tap
  int tab = 1;         // tab
  ScriptKey key;       // key, hold
  std::string name;    // the key name as written
  std::string field;   // until
  std::string value;   // until
  std::string text;    // type text, screenshot file
};

struct Script {
  std::string source;  // file name for messages
  std::vector<ScriptCommand> commands;
};

struct ScriptParse {
  bool ok = false;
  Script script;
  std::string error;  // "FILE:LINE: what is wrong"
};

inline constexpr int64_t kDefaultUntilLimit = 1500;

ScriptParse parseScript(std::string_view text, const std::string& source);
ScriptParse loadScript(const std::filesystem::path& file);

// What the driver needs from the app.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // One fixed step of both instances and one rendered frame.
  virtual void runStep() = 0;
  // The active instance's state now.
  virtual StateSnapshot state() = 0;
  // Zoom factor of the active instance (logical to device pixels).
  virtual int zoom() = 0;
  // Makes tab 1 or 2 active, starting its instance when needed; false when it cannot.
  virtual bool switchTab(int tab) = 0;
  virtual bool screenshot(const std::filesystem::path& file) = 0;
  enum class Stop { None, Quit, StepLimit };
  // Whether the app must stop: the client or the window asked to quit, or the step limit
  // was reached.
  virtual Stop stopReason() = 0;
};

// Exit statuses of a script run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;       // a command could not be carried out
inline constexpr int kExitBadScript = 2;     // unknown command or malformed line (before running)
inline constexpr int kExitUntilTimeout = 3;  // an `until` ran out of steps
inline constexpr int kExitCutShort = 4;      // the app stopped (step limit) before the script ended

class TestDriver {
 public:
  explicit TestDriver(Script script) : script_(std::move(script)) {}
  // Runs the whole script; returns the exit status. Failures are logged with the line.
  int run(ScriptHost& host);
  // The message of the last failure (empty after success).
  const std::string& error() const { return error_; }

 private:
  // Runs n steps; false when the app asked to stop meanwhile.
  bool steps(ScriptHost& host, int64_t n);
  // Input the way the device would give it.
  static void feed(const plat::InputEvent& e);
  static void feedKey(bool down, const ScriptKey& key);
  static void feedButton(bool down, int x, int y);
  int fail(int status, const ScriptCommand& c, const std::string& what);

  Script script_;
  std::string error_;
};

}  // namespace rs
