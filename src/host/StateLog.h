// The state log of the test driver: one JSON object per fixed step of the active instance,
// one object a line. Tests read it back and `until` compares against the same fields.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rs {

class ClientInstance;

struct StateSnapshot {
  int64_t step = 0;
  int instance = 1;    // 1 or 2, as the tabs are numbered
  int updates = 0;     // game steps the instance's host has run (they start at its 10th step)
  std::string screen;  // class name of the current screen, empty before there is one
  std::string dialog;  // the open dialog's text before wrapping, or empty
  bool connected = false;
  int map = 0, zone = 0, x = 0, y = 0;
  int64_t hp = 0, mp = 0;
  int chars = 0, mobs = 0, npcs = 0, items = 0;
  std::string info;  // the newest information line
  std::string name;  // the player's own character, once it is known
  std::string field;  // text of the focused text field (passwords masked), or empty
  int64_t gold = 0;
  int bag = 0, body = 0;  // non-empty slots of the own character's bag and equipment
  std::string menu;  // captions of the shown menu joined by "|", line breaks as spaces
  int percent = 0;        // the resource download's progress bar, 0..100
  std::string resources;  // the download: "", "download", "failed" or "ready"
  std::string mobx;  // x of each monster of the map in list order, "," between; "-" for a dead one
  std::string talk;  // the newest text an NPC said
  // The first few other characters of the map as "id:x:y", joined by " " (what the player
  // sees of the others, for scripts that watch them come, move and go).
  std::string others;
  // The player's focus as "kind:id": "mob:<index in the map>", "char:<charID>",
  // "npc:<template id>", "item:<ground item id>", or empty without one.
  std::string focus;
  // The focused monster's or character's HP; -1 when the focus has none (an NPC, an item, none).
  int64_t focusHp = -1;
};

// Reads the fields of `instance`, which must be current on this thread. Fields of parts of
// the client that do not exist yet stay at their defaults.
StateSnapshot snapshotOf(ClientInstance& instance);

// True when `field` names a state-log field.
bool isStateField(std::string_view field);
// The field's value as `until` compares it: decimal numbers, true/false, raw strings.
std::optional<std::string> stateFieldText(const StateSnapshot& s, std::string_view field);
// Whether the field equals `value`; booleans also accept 1 and 0.
bool stateFieldEquals(const StateSnapshot& s, std::string_view field, std::string_view value);

// JSON string body (no quotes) of UTF-8 text. Malformed UTF-8 becomes U+FFFD so that every
// line stays valid JSON.
void appendJsonEscaped(std::string& out, std::string_view text);
std::string toJsonLine(const StateSnapshot& s);

class StateLog {
 public:
  StateLog() = default;
  ~StateLog();
  StateLog(const StateLog&) = delete;
  StateLog& operator=(const StateLog&) = delete;

  // Creates (truncates) the file; false with a logged reason on failure.
  bool open(const std::filesystem::path& file);
  bool isOpen() const { return file_ != nullptr; }
  void write(const StateSnapshot& s);
  // Flushes and closes; reports a write error that happened at any point.
  bool close();

 private:
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  bool failed_ = false;
};

}  // namespace rs
