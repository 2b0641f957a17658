// The standard dialogs of one client instance: the message dialog with OK, wait and yes/no
// forms. Their commands report to the canvas listener (CanvasState::S().listener), which
// performs the canvas actions, e.g. 8882 to close the dialog.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "ui/Command.h"

namespace rs {

class MsgDlg;

class Dialogs {
 public:
  static Dialogs& gI() { return per<Dialogs>(); }
  Dialogs();
  ~Dialogs();
  Dialogs(const Dialogs&) = delete;
  Dialogs& operator=(const Dialogs&) = delete;

  // Makes the message dialog once the canvas size and the texts are known.
  void init();

  static void startOKDlg(const std::string& info);
  // The error form opens a wait dialog.
  static void startOKDlg(const std::string& info, bool isError);
  static void startWaitDlg(const std::string& info);
  // The loading overlay.
  static void startWaitDlg();
  static void startOK(const std::string& info, int actionID, const std::any& p);
  static void startYesNoDlg(const std::string& info, Command* cmdYes, Command* cmdNo);
  static void startYesNoDlg(const std::string& info, int iYes, const std::any& pYes, int iNo,
                            const std::any& pNo);
  static void endDlg();
  static bool isWaiting();

 private:
  // Commands are made per dialog and kept one dialog longer, so a command that opens the
  // next dialog from its own action is still alive when it returns.
  void newDialogCommands();
  Command* ownCommand(std::unique_ptr<Command> cmd);
  MsgDlg& dialog();

  std::unique_ptr<MsgDlg> msgdlg_;
  std::vector<std::unique_ptr<Command>> dlgCommands_, oldDlgCommands_;
};

}  // namespace rs
