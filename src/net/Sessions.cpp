/*
 * Binds the static accessors to a pair of sessions and dials them with the host and port kept in
 * the same instance.
 */
#include "net/Sessions.h"

#include "base/Cout.h"
#include "net/Session_ME.h"
#include "net/Session_ME2.h"

namespace rs {

Sessions::Sessions() : main_(&Session_ME::gI()), second_(&Session_ME2::gI()) {}

void Sessions::install(ISession& main, ISession& second) {
  main_ = &main;
  second_ = &second;
}

void Sessions::connect() {
  ISession& session = main();
  if (session.isConnected()) return;
  session.connect(S().IP, S().PORT);
}

void Sessions::connect2() {
  ISession& session = second();
  // A session still connecting passes this check and reaches its own connect().
  if (session.isConnected()) return;
  auto& s = S();
  Cout::println("IP2= " + s.IP2 + " PORT 2= " + std::to_string(s.PORT2));
  session.connect(s.IP2, s.PORT2);
}

}  // namespace rs
