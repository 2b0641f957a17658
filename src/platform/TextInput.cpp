#include "platform/TextInput.h"

#include "platform/backend.h"

namespace rs::plat {

namespace {

DesktopTextInput& desktop() {
  static DesktopTextInput keyboard;  // one keyboard per process
  return keyboard;
}

TextInputBackend* gBackend = nullptr;
uint64_t gTicket = 0;       // last ticket handed out
bool gTicketOpen = false;   // the last ticket's keyboard has not been closed

// Drop the last code point (the caret is always at the end of this line editor).
void popCodePoint(std::string& s) {
  if (s.empty()) return;
  std::size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  s.erase(i);
}

bool gFieldWants = false;  // a focused text field takes committed text
bool gRunning = false;     // what the backend was last told

void syncPlatform() {
  const bool want = gFieldWants || desktop().status() == TextInputStatus::Visible;
  // The backend follows it when it next pumps its events: the core never calls the backend.
  gRunning = want;
}

}  // namespace

void DesktopTextInput::open(const TextInputRequest& request) {
  text_ = request.text;
  kind_ = request.kind;
  status_ = TextInputStatus::Visible;
  syncPlatform();
}

void DesktopTextInput::close() {
  status_ = TextInputStatus::Closed;
  text_.clear();
  syncPlatform();
}

bool DesktopTextInput::handleEvent(const InputEvent& event) {
  if (status_ != TextInputStatus::Visible) return false;
  switch (event.kind) {
    case InputEvent::Kind::Text:
      for (char c : event.text) {
        if (kind_ == TextInputKind::Number && (c < '0' || c > '9')) return true;
      }
      text_.append(event.text);
      return true;
    case InputEvent::Kind::KeyDown:
      switch (event.key) {
        case Key::Return:
        case Key::KpEnter: status_ = TextInputStatus::Done; return true;
        case Key::Escape: status_ = TextInputStatus::Cancelled; return true;
        case Key::Backspace: popCodePoint(text_); return true;
        default: return false;
      }
    default: return false;
  }
}

void DesktopTextInput::focusLost() {
  if (status_ == TextInputStatus::Visible) status_ = TextInputStatus::LostFocus;
}

void setFieldTextInput(bool on) {
  gFieldWants = on;
  syncPlatform();
}

bool fieldTextInput() { return gFieldWants; }

bool platformTextInputRunning() { return gRunning; }

TextInputBackend& textInput() { return gBackend ? *gBackend : desktop(); }

void setTextInputBackend(TextInputBackend* backend) {
  gBackend = backend;
  gTicketOpen = false;
}

bool handleTextInputEvent(const InputEvent& event) {
  if (gBackend) return false;
  return desktop().handleEvent(event);
}

void textInputFocusLost() {
  if (!gBackend) desktop().focusLost();
}

uint64_t openTextInput(const TextInputRequest& request) {
  TextInputBackend& backend = textInput();
  if (gTicketOpen) backend.close();
  backend.open(request);
  gTicketOpen = true;
  return ++gTicket;
}

void closeTextInput(uint64_t ticket) {
  if (!ownsTextInput(ticket)) return;
  textInput().close();
  gTicketOpen = false;
}

bool ownsTextInput(uint64_t ticket) { return gTicketOpen && ticket != 0 && ticket == gTicket; }

}  // namespace rs::plat
