#include "ui/mResources.h"

#include "host/ClientInstance.h"

namespace rs {

mResources::Statics& mResources::S() { return per<mResources::Statics>(); }

void mResources::loadLanguague(int8_t newLanguage) {
  Statics& s = S();
  s.language = newLanguage;
  T1::load();
  s.isLoadRes = true;
}

}  // namespace rs
