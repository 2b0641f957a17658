// Where one screen object of the instance lives. The slot is made with the instance; the
// screen itself the first time it is asked for, since screens lay out for the canvas size.
// Slots belong to the screens layer, so screens go before the state of the layers below.
#pragma once

#include <memory>

#include "base/ClientInstance.h"

namespace rs {

template <class T>
struct ScreenSlot {
  std::unique_ptr<T> screen;
  T& get() {
    if (!screen) screen = std::make_unique<T>();
    return *screen;
  }
  static T& of() { return per<ScreenSlot<T>>().get(); }
};

}  // namespace rs
