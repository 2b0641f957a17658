// The first routing layer: the newer commands. Stateless; it reads nothing from a message
// whose command it has no handler for.
#pragma once

#include "protocol/Controller.h"



namespace rs {

class Controller2 {
 public:
  // Handles the message when its command has a handler here; runs under the catch-all.
  static void readMessage(Message& msg);
  static const RouteTable& table();
};

}  // namespace rs
