/*
 * Registers with one client instance the state objects that the front screens look up later, and
 * plugs the front screen into the resource download on the way.
 */
#include "screens/LayerState.h"

#include "base/ClientInstance.h"
#include "screens/ChooseCharScr.h"
#include "screens/ConnectionFlow.h"
#include "screens/CreateCharScr.h"
#include "screens/DownloadFront.h"
#include "screens/LoginScr.h"
#include "screens/RegisterScr.h"
#include "screens/ScreenSlot.h"
#include "screens/ServerListScreen.h"
#include "screens/ServerScr.h"
#include "screens/SplashScr.h"

namespace rs {

void makeScreensState(ClientInstance& ci) {
  ci.make<ServerListSettings>();
  ci.make<ServerListScreen::Statics>();
  // This writes into the states of the resource download and the map asset cache, so both must
  // have been made in ci before this call.
  installDownloadFront(ci);
  ci.make<SplashScr::Statics>();
  ci.make<LoginScr::Statics>();
  ci.make<AccountRegisterScreen::Statics>();
  ci.make<RegisterScreen::Statics>();
  ci.make<PendingRegistration>();
  ci.make<ChooseCharScr::Statics>();
  ci.make<CreateCharScr::Statics>();
  ci.make<ConnectionFlow>();
  ci.make<LoginScr::Owned>();
  ci.make<ScreenSlot<SplashScr>>();
  ci.make<ScreenSlot<ServerListScreen>>();
  ci.make<ScreenSlot<ServerScr>>();
  ci.make<ScreenSlot<ChooseCharScr>>();
  ci.make<ScreenSlot<CreateCharScr>>();
}

}  // namespace rs
