// The device keyboard as the client sees it: open it on a text, read what the user typed and
// whether they finished, cancelled or left it. On the desktop this is the platform's text
// input fed by the backend's event pump; tests install their own keyboard.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Input.h"

namespace rs::plat {

enum class TextInputKind : uint8_t { Text, Number, Password };

// What the keyboard reports. Closed: nothing open.
enum class TextInputStatus : uint8_t { Closed, Visible, Done, Cancelled, LostFocus };

struct TextInputRequest {
  std::string text;         // initial text
  std::string placeholder;  // caption shown while empty
  TextInputKind kind = TextInputKind::Text;
};

class TextInputBackend {
 public:
  virtual ~TextInputBackend() = default;
  virtual void open(const TextInputRequest& request) = 0;
  virtual void close() = 0;
  // Still taking input (not finished, cancelled or closed).
  virtual bool active() const = 0;
  virtual TextInputStatus status() const = 0;
  virtual std::string text() const = 0;
};

// The desktop keyboard: a line editor over the window's input. Return finishes, Escape
// cancels, losing window focus reports LostFocus.
class DesktopTextInput final : public TextInputBackend {
 public:
  void open(const TextInputRequest& request) override;
  void close() override;
  bool active() const override { return status_ == TextInputStatus::Visible; }
  TextInputStatus status() const override { return status_; }
  std::string text() const override { return text_; }

  // Feed one input event; true when the keyboard consumed it.
  bool handleEvent(const InputEvent& event);
  void focusLost();

 private:
  TextInputStatus status_ = TextInputStatus::Closed;
  TextInputKind kind_ = TextInputKind::Text;
  std::string text_;
};

// The keyboard in use (the desktop one unless a test installed another).
TextInputBackend& textInput();
// nullptr restores the desktop keyboard. The caller keeps ownership.
void setTextInputBackend(TextInputBackend* backend);
// deliverInput offers every input event here first; true when the keyboard took it.
bool handleTextInputEvent(const InputEvent& event);
// The window lost the focus (the backend calls this).
void textInputFocusLost();

// Committed text for a focused text field. The platform's text input (input methods,
// keyboard layouts) runs while a field wants it or the keyboard above is open, and is stopped
// otherwise. The active instance states its wish once per input sampling; frame thread only.
void setFieldTextInput(bool on);
bool fieldTextInput();
// Whether the platform's text input runs now (what was last asked of the backend).
bool platformTextInputRunning();

// One process, one keyboard, two client instances: whoever opened last owns it. Opening
// returns a ticket; a stale ticket no longer sees or closes someone else's keyboard.
uint64_t openTextInput(const TextInputRequest& request);
void closeTextInput(uint64_t ticket);
bool ownsTextInput(uint64_t ticket);

}  // namespace rs::plat
