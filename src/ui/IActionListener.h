// Whoever a Command reports to: screens, panels, the canvas, the feature hub.
#pragma once

#include <any>

namespace rs {

class IActionListener {
 public:
  virtual ~IActionListener() = default;
  virtual void perform(int idAction, const std::any& p) = 0;
};

}  // namespace rs
