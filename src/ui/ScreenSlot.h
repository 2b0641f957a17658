// Where one screen object of the instance lives. The slot is made with the instance; the
// screen itself the first time it is asked for, since screens lay out for the canvas size.
// A slot is made by the layer of its screen, after that layer's other state, so a screen
// goes before the state it uses.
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
