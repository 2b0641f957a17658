// A connection to a game server as the frame thread sees it.
#pragma once

#include <memory>
#include <string>

namespace rs {

class Message;
class IMessageHandler;

class ISession {
 public:
  virtual ~ISession() = default;
  // Queues a message; it is sent once the connection holds its key.
  virtual void sendMessage(std::unique_ptr<Message> message) = 0;
  // Installs who receives the messages and connection events.
  virtual void setHandler(IMessageHandler* handler) = 0;
  virtual void connect(const std::string& host, int port) = 0;
  virtual bool isConnected() const = 0;
  // A connect attempt is under way (the socket is not up yet).
  virtual bool isConnecting() const { return false; }
  // Ends the connection without reporting an event.
  virtual void close() = 0;
  // Frame thread, once per step: hands received messages to the handler.
  virtual void update() = 0;
  // Drops the messages still waiting to be sent.
  virtual void clearSendingMessage() = 0;
  // Whether the last reported failure concerns the address last asked for.
  virtual bool isCompareIPConnect() const = 0;
  // false for the secondary session: its events report isMain = false.
  virtual void setMainSession(bool isMain) = 0;
};

}  // namespace rs
