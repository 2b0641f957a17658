#include "net/NullSession.h"

#include "net/IMessageHandler.h"

namespace rs {

// Nothing is ever sent: there is no connection to send on.
void NullSession::sendMessage(std::unique_ptr<Message>) {}

void NullSession::connect(const std::string& host, int port) {
  host_ = host;
  port_ = port;
  ++connectCalls_;
  if (handler_) handler_->onConnectionFail(isMain_);
}

}  // namespace rs
