/*
 * Creates the per-instance state of the ui classes, with one ClientInstance::make call for each
 * type. Accessors such as Logo::S() and Paint::S() fetch these objects through per<>(), so this
 * function belongs to the start-up of an instance, ahead of any ui code that uses them.
 */
#include "ui/LayerState.h"

#include "base/ClientInstance.h"
#include "ui/AdminPopup.h"
#include "ui/Camera.h"
#include "ui/CanvasState.h"
#include "ui/ClanMessage.h"
#include "ui/Command.h"
#include "ui/Dialogs.h"
#include "ui/Image.h"
#include "ui/Logo.h"
#include "ui/MsgDlg.h"
#include "ui/Paint.h"
#include "ui/PopUpYesNo.h"
#include "ui/Scenery.h"
#include "ui/SmallImage.h"
#include "ui/TField.h"
#include "ui/TextInfo.h"
#include "ui/ipKeyboard.h"
#include "ui/mFont.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "ui/mScreen.h"

namespace rs {

// A ui class that gains a Statics struct read through per<>() needs its own make line here.
void makeUiState(ClientInstance& ci) {
  ci.make<mGraphics::Statics>();
  ci.make<Image::Statics>();
  ci.make<mFont::Statics>();
  ci.make<mResources::Statics>();
  ci.make<CanvasState::Statics>();
  ci.make<Camera>();
  ci.make<mScreen::Statics>();
  ci.make<Command::Statics>();
  ci.make<Paint::Statics>();
  ci.make<TField::Statics>();
  ci.make<ipKeyboard::Statics>();
  ci.make<TextInfo::Statics>();
  ci.make<SmallImage::Statics>();
  ci.make<MsgDlg::Statics>();
  ci.make<PopUpYesNo::Statics>();
  ci.make<ClanMessage::Statics>();
  ci.make<AdminPopup>();
  ci.make<Dialogs>();
  ci.make<Scenery>();
  ci.make<Logo::Statics>();
}

}  // namespace rs
