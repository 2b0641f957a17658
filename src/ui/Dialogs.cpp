/*
 * Opens and closes the instance's message dialog by pointing CanvasState's currentDialog at it.
 * init() must run first, since the openers that fill the dialog throw std::logic_error without
 * one. The same MsgDlg is reused for each form: openers that build their own commands retire the
 * previous ones, pass the new ones to setInfo() and then make the dialog current.
 */
#include "ui/Dialogs.h"

#include <stdexcept>

#include "ui/CanvasState.h"
#include "ui/InputDlg.h"
#include "ui/MsgDlg.h"
#include "ui/mResources.h"

namespace rs {

Dialogs::Dialogs() = default;

// CanvasState holds raw pointers to the dialog, so they are cleared before msgdlg_ is destroyed; a
// different current dialog is left alone.
Dialogs::~Dialogs() {
  auto& s = CanvasState::S();
  if (s.msgdlg == msgdlg_.get()) s.msgdlg = nullptr;
  if (s.currentDialog == msgdlg_.get()) s.currentDialog = nullptr;
}

void Dialogs::init() {
  auto& s = CanvasState::S();
  if (s.currentDialog == msgdlg_.get()) s.currentDialog = nullptr;
  msgdlg_ = std::make_unique<MsgDlg>();
  s.msgdlg = msgdlg_.get();
}

MsgDlg& Dialogs::dialog() {
  if (!msgdlg_) throw std::logic_error("dialog asked for before the canvas exists");
  return *msgdlg_;
}

// The returned pointer survives growth of the vector, because only the unique_ptr moves and not
// the Command.
Command* Dialogs::ownCommand(std::unique_ptr<Command> cmd) {
  dlgCommands_.push_back(std::move(cmd));
  return dlgCommands_.back().get();
}

void Dialogs::newDialogCommands() {
  // This assignment destroys the commands from two dialogs back: those made for dialog A survive
  // the opening of B and go when C opens.
  oldDlgCommands_ = std::move(dlgCommands_);
  dlgCommands_.clear();
}

void Dialogs::startOKDlg(const std::string& info) {
  Dialogs& d = gI();
  MsgDlg& dlg = d.dialog();
  IActionListener* canvas = CanvasState::S().listener;
  // The on-screen keyboard closes here once it exists.
  d.newDialogCommands();
  Command* ok = d.ownCommand(std::make_unique<Command>(mResources::S().OK, canvas, CanvasState::kActionOK, std::any{}));
  dlg.setInfo(info, nullptr, ok, nullptr);
  dlg.isWait = false;
  CanvasState::S().currentDialog = &dlg;
}

void Dialogs::startOKDlg(const std::string& info, bool) { startWaitDlg(info); }

void Dialogs::startWaitDlg(const std::string& info) {
  Dialogs& d = gI();
  MsgDlg& dlg = d.dialog();
  IActionListener* canvas = CanvasState::S().listener;
  d.newDialogCommands();
  Command* cancel =
      d.ownCommand(std::make_unique<Command>(mResources::S().CANCEL, canvas, CanvasState::kActionOK, std::any{}));
  dlg.setInfo(info, nullptr, cancel, nullptr);
  CanvasState::S().currentDialog = &dlg;
  dlg.isWait = true;
}

void Dialogs::startWaitDlg() { CanvasState::S().isLoadingMap = true; }

void Dialogs::startOK(const std::string& info, int actionID, const std::any& p) {
  Dialogs& d = gI();
  MsgDlg& dlg = d.dialog();
  d.newDialogCommands();
  Command* ok = d.ownCommand(std::make_unique<Command>(mResources::S().OK, CanvasState::S().listener, actionID, p));
  dlg.setInfo(info, nullptr, ok, nullptr);
  dlg.show();
}

void Dialogs::startYesNoDlg(const std::string& info, Command* cmdYes, Command* cmdNo) {
  // The caller keeps ownership of both commands, and the two command lists stay as they are.
  MsgDlg& dlg = gI().dialog();
  dlg.setInfo(info, cmdYes, nullptr, cmdNo);
  dlg.show();
}

void Dialogs::startYesNoDlg(const std::string& info, int iYes, const std::any& pYes, int iNo,
                            const std::any& pNo) {
  Dialogs& d = gI();
  MsgDlg& dlg = d.dialog();
  IActionListener* canvas = CanvasState::S().listener;
  d.newDialogCommands();
  auto& r = mResources::S();
  Command* yes = d.ownCommand(std::make_unique<Command>(r.YES, canvas, iYes, pYes));
  Command* mid = d.ownCommand(std::make_unique<Command>("", canvas, iYes, pYes));
  Command* no = d.ownCommand(std::make_unique<Command>(r.NO, canvas, iNo, pNo));
  dlg.setInfo(info, yes, mid, no);
  dlg.show();
}

void Dialogs::endDlg() {
  auto& s = CanvasState::S();
  // The field is reused, so a shorter limit set for one prompt would otherwise carry over to the
  // next.
  if (s.inputDlg) s.inputDlg->tfInput.maxTextLenght = 500;
  s.currentDialog = nullptr;
  // The info toast hides here once it exists.
}

bool Dialogs::isWaiting() {
  auto& s = CanvasState::S();
  // Matches the text and not isWait, so a wait dialog with another message does not count by
  // itself.
  const bool waitText = s.msgdlg && s.currentDialog == s.msgdlg && !s.msgdlg->info.empty() &&
                        s.msgdlg->text == mResources::S().PLEASEWAIT;
  return waitText || s.isLoadingMap || MsgDlg::S().isContinueToLogin;
}

}  // namespace rs
