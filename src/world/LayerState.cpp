#include "world/LayerState.h"

#include "base/ClientInstance.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/Templates.h"

namespace rs {

void makeWorldState(ClientInstance& ci) {
  ci.make<Templates::Statics>();
  ci.make<Char::Statics>();
  ci.make<Char>();
  ci.make<GameScr::Statics>();
}

}  // namespace rs
