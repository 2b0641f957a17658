// Bridge to the device's keyboard (platform/TextInput). One per client instance; the keyboard
// itself is process-wide, so an instance that lost it to the other one simply stops seeing it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace rs {

class ipKeyboard {
 public:
  static constexpr int TEXT = 0, NUMBERIC = 1, PASS = 2;

  // Receives the typed text once. A callback rather than a Command: the chat line and the text
  // fields hand over closures, and a Command forwards with [cmd](auto& s) { cmd->perform(s); }.
  using Action = std::function<void(const std::string&)>;

  struct Statics {
    uint64_t tk = 0;          // ticket of the open keyboard, 0 when none
    Action act;
    const void* actOwner = nullptr;  // who `act` writes into, so it can be withdrawn
    int64_t frame = 0;        // frames counted by update()
    int64_t openedFrame = 0;
    bool hasBeenActive = false;
  };
  static Statics& S();

  static void openKeyBoard(const std::string& caption, int type, const std::string& text,
                           Action action, const void* owner = nullptr);
  // Once per engine frame.
  static void update();
  static bool isOpen();
  static std::string getText();
  // Closes without delivering; returns what was typed.
  static std::string close();
  // Drops the action of `owner` (being destroyed) and closes its keyboard.
  static void forget(const void* owner);
};

}  // namespace rs
