/*
 * Opens the device keyboard for a client instance and hands the typed text to a stored callback.
 * openKeyBoard keeps the callback with a ticket, where 0 means nothing is open; update, run each
 * frame, checks that the ticket still owns the keyboard and turns its status into delivery or
 * cancellation.
 */
#include "ui/ipKeyboard.h"

#include <exception>

#include "base/ClientInstance.h"
#include "platform/Log.h"
#include "platform/TextInput.h"

namespace rs {

namespace {

plat::TextInputKind kindOf(int type) {
  if (type == ipKeyboard::NUMBERIC) return plat::TextInputKind::Number;
  if (type == ipKeyboard::PASS) return plat::TextInputKind::Password;
  return plat::TextInputKind::Text;
}

void shut(ipKeyboard::Statics& s) {
  plat::closeTextInput(s.tk);
  s.tk = 0;
  s.act = nullptr;
  s.actOwner = nullptr;
}

// The text is read before shut closes the ticket. The action is moved out and the state cleared
// before it runs, so an action may open another keyboard without having it closed on return.
void deliver(ipKeyboard::Statics& s) {
  std::string text = plat::textInput().text();
  ipKeyboard::Action act = std::move(s.act);
  shut(s);
  if (!act) return;
  try {
    act(text);
  } catch (const std::exception& e) {
    plat::logWarn("keyboard action failed: ", e.what());
  } catch (...) {
    plat::logWarn("keyboard action failed");
  }
}

}  // namespace

ipKeyboard::Statics& ipKeyboard::S() { return per<Statics>(); }

void ipKeyboard::openKeyBoard(const std::string& caption, int type, const std::string& text,
                              Action action, const void* owner) {
  Statics& s = S();
  if (s.tk != 0) shut(s);
  s.act = std::move(action);
  s.actOwner = owner;
  s.openedFrame = s.frame;
  s.hasBeenActive = false;
  plat::TextInputRequest request;
  request.text = text;
  request.placeholder = caption;
  request.kind = kindOf(type);
  s.tk = plat::openTextInput(request);
}

void ipKeyboard::update() {
  Statics& s = S();
  ++s.frame;
  if (s.tk == 0) return;
  if (!plat::ownsTextInput(s.tk)) {  // the other instance took the keyboard
    // Only local state is reset here, and the pending action is dropped undelivered.
    s.tk = 0;
    s.act = nullptr;
    s.actOwner = nullptr;
    s.hasBeenActive = false;
    return;
  }
  plat::TextInputBackend& kb = plat::textInput();
  const plat::TextInputStatus status = kb.status();
  const bool active = kb.active();
  if (status == plat::TextInputStatus::Visible || active) s.hasBeenActive = true;
  if (status == plat::TextInputStatus::Done) {
    deliver(s);
  } else if (status == plat::TextInputStatus::Cancelled) {
    shut(s);
    s.hasBeenActive = false;
  } else if (s.hasBeenActive && s.frame - s.openedFrame > 2 &&
             (status == plat::TextInputStatus::LostFocus || !active)) {
    // Losing focus counts as finishing, but only after the keyboard was seen up and from the third
    // update on: opened at frame 10, delivery starts at frame 13.
    deliver(s);
  }
}

bool ipKeyboard::isOpen() { return S().tk != 0 && plat::ownsTextInput(S().tk); }

std::string ipKeyboard::getText() { return isOpen() ? plat::textInput().text() : std::string(); }

std::string ipKeyboard::close() {
  Statics& s = S();
  std::string text = getText();
  shut(s);
  s.hasBeenActive = false;
  return text;
}

void ipKeyboard::forget(const void* owner) {
  Statics& s = S();
  // A null owner matches nothing; otherwise it would close a keyboard opened without an owner.
  if (owner != nullptr && s.actOwner == owner) close();
}

}  // namespace rs
