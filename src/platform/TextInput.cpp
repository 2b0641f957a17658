#include "platform/TextInput.h"

#include <string_view>

namespace rs::plat {

namespace {

SdlTextInput& sdlBackend() {
  static SdlTextInput backend;
  return backend;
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

bool videoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool gFieldWants = false;  // a focused text field takes committed text
bool gRunning = false;     // what SDL was last told

// SDL starts text input by itself when video comes up, so compare with its own state too.
void syncPlatform() {
  const bool want = gFieldWants || sdlBackend().status() == TextInputStatus::Visible;
  gRunning = want;
  if (!videoUp()) return;
  if (want && !SDL_IsTextInputActive()) SDL_StartTextInput();
  if (!want && SDL_IsTextInputActive()) SDL_StopTextInput();
}

}  // namespace

void SdlTextInput::open(const TextInputRequest& request) {
  text_ = request.text;
  kind_ = request.kind;
  status_ = TextInputStatus::Visible;
  syncPlatform();
}

void SdlTextInput::close() {
  status_ = TextInputStatus::Closed;
  text_.clear();
  syncPlatform();
}

bool SdlTextInput::handleEvent(const SDL_Event& event) {
  if (status_ != TextInputStatus::Visible) return false;
  switch (event.type) {
    case SDL_TEXTINPUT: {
      std::string_view typed(event.text.text);
      for (char c : typed) {
        if (kind_ == TextInputKind::Number && (c < '0' || c > '9')) return true;
      }
      text_.append(typed);
      return true;
    }
    case SDL_KEYDOWN:
      switch (event.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: status_ = TextInputStatus::Done; return true;
        case SDLK_ESCAPE: status_ = TextInputStatus::Cancelled; return true;
        case SDLK_BACKSPACE: popCodePoint(text_); return true;
        default: return false;
      }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) status_ = TextInputStatus::LostFocus;
      return false;
    default: return false;
  }
}

void setFieldTextInput(bool on) {
  gFieldWants = on;
  syncPlatform();
}

bool fieldTextInput() { return gFieldWants; }

bool platformTextInputRunning() { return gRunning; }

TextInputBackend& textInput() { return gBackend ? *gBackend : sdlBackend(); }

void setTextInputBackend(TextInputBackend* backend) {
  gBackend = backend;
  gTicketOpen = false;
}

bool handleTextInputEvent(const SDL_Event& event) {
  if (gBackend) return false;
  return sdlBackend().handleEvent(event);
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
