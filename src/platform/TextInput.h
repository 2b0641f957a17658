// The device keyboard as the client sees it: open it on a text, read what the user typed and
// whether they finished, cancelled or left it. On the desktop this is SDL text input fed by
// the window's event pump; tests install their own backend.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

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

// Desktop backend. Return finishes, Escape cancels, losing window focus reports LostFocus.
class SdlTextInput final : public TextInputBackend {
 public:
  void open(const TextInputRequest& request) override;
  void close() override;
  bool active() const override { return status_ == TextInputStatus::Visible; }
  TextInputStatus status() const override { return status_; }
  std::string text() const override { return text_; }

  // Feed one window event; true when the keyboard consumed it.
  bool handleEvent(const SDL_Event& event);

 private:
  TextInputStatus status_ = TextInputStatus::Closed;
  TextInputKind kind_ = TextInputKind::Text;
  std::string text_;
};

// The backend in use (the SDL one unless a test installed another).
TextInputBackend& textInput();
// nullptr restores the SDL backend. The caller keeps ownership.
void setTextInputBackend(TextInputBackend* backend);
// The window's event pump offers every event here first.
bool handleTextInputEvent(const SDL_Event& event);

// Committed text for a focused text field. The platform's text input (input methods,
// keyboard layouts) runs while a field wants it or the keyboard above is open, and is stopped
// otherwise. The active instance states its wish once per input sampling; frame thread only.
void setFieldTextInput(bool on);
bool fieldTextInput();
// Whether the platform's text input runs now (what was last asked of SDL).
bool platformTextInputRunning();

// One process, one keyboard, two client instances: whoever opened last owns it. Opening
// returns a ticket; a stale ticket no longer sees or closes someone else's keyboard.
uint64_t openTextInput(const TextInputRequest& request);
void closeTextInput(uint64_t ticket);
bool ownsTextInput(uint64_t ticket);

}  // namespace rs::plat
