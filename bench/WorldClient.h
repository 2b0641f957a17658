// What the server bench needs of the world server: the real binary run as a child process at
// its default settings, and a blocking protocol client that can speak from any loopback
// address (the whole of 127/8 is loopback, so each simulated player has an address of its
// own, as players on a network would).
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "wire/Framing.h"
#include "wire/RequestTable.h"

namespace rs::bench {

// The binary beside this program, or the one $RS_WORLD_BINARY names (to measure another
// build with the same load).
inline std::string worldBinary() {
  if (const char* env = std::getenv("RS_WORLD_BINARY"); env && *env) return env;
  std::error_code ec;
  return (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "realmside-world").string();
}

class WorldProcess {
 public:
  // Starts the binary with `args` (plus a database in a fresh temporary folder and port 0);
  // port() is 0 when it did not come up.
  explicit WorldProcess(std::vector<std::string> args) {
    char tmpl[] = "/tmp/rs-bench-world-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    for (const char* a : {"--port", "0", "--no-secondary", "--db"}) args.emplace_back(a);
    args.push_back(dir_ + "/world.db");
    int out[2];
    if (::pipe(out) != 0) return;
    const std::string bin = worldBinary();
    std::vector<char*> argv{const_cast<char*>(bin.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      const int null = ::open((dir_ + "/stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(null, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    const int64_t end = plat::monotonicMillis() + 10000;
    while (port_ == 0 && plat::monotonicMillis() < end) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
      std::istringstream words(text);
      for (std::string w; words >> w;)
        if (w == "port") words >> port_;
    }
    ::close(out[0]);
  }
  ~WorldProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  WorldProcess(const WorldProcess&) = delete;
  WorldProcess& operator=(const WorldProcess&) = delete;
  int port() const { return port_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string dir_;
};

// Whether the binary knows an option (an older build may not).
inline bool worldHasOption(const std::string& option) {
  const std::string cmd = worldBinary() + " --help 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return false;
  std::string text;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
  ::pclose(p);
  return text.find(option) != std::string::npos;
}

// 127.0.0.1 + n (n < 2^24 - 1).
inline uint32_t loopback(uint32_t n) { return INADDR_LOOPBACK + n; }

class WorldClient {
 public:
  WorldClient(int port, uint32_t source = INADDR_LOOPBACK) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Closed with a reset: thousands of short connections leave no TIME_WAIT behind.
    const linger hard{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(source);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~WorldClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  WorldClient(const WorldClient&) = delete;
  WorldClient& operator=(const WorldClient&) = delete;
  bool ok() const { return fd_ >= 0; }

  bool sendRaw(std::span<const int8_t> bytes) {
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  // The key request and the key message; the key installed.
  bool handshake(int timeoutMs = 10000) {
    const int8_t request[3] = {net::kKeyCommand, 0, 0};
    if (!ok() || !sendRaw(request)) return false;
    const auto f = read(timeoutMs);
    if (!f || f->command != net::kKeyCommand) return false;
    const auto km = net::KeyMessage::decode(f->payload);
    if (!km) return false;
    ks_.setKey(km->chainedKey());
    decoder_.setKeyStream(&ks_);
    return true;
  }
  template <req::Request Q>
  bool send(const Q& q) {
    const req::Row& row = req::rowOf<Q>();
    const auto body = req::encode(q);
    if (!body) return false;
    std::vector<int8_t> payload;
    if (row.hasSub()) payload.push_back(static_cast<int8_t>(row.sub));
    payload.insert(payload.end(), body->begin(), body->end());
    return sendRaw(net::encodeClientFrame(row.command, payload, &ks_));
  }
  std::optional<net::Frame> read(int timeoutMs = 10000) {
    const int64_t end = plat::monotonicMillis() + timeoutMs;
    for (;;) {
      if (auto f = decoder_.next()) return f;
      const int64_t left = end - plat::monotonicMillis();
      if (decoder_.hasError() || left <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      int8_t buf[16384];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return std::nullopt;
      decoder_.feed(std::span<const int8_t>(buf, static_cast<size_t>(n)));
    }
  }

 private:
  int fd_ = -1;
  net::KeyStream ks_;
  net::FrameDecoder decoder_{net::Direction::ServerToClient};
};

// The login's answer: the data versions (-28/4) on success.
inline bool loggedIn(const std::optional<net::Frame>& f) {
  return f && f->command == -28 && !f->payload.empty() && f->payload[0] == 4;
}

}  // namespace rs::bench
