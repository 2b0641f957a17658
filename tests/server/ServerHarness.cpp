/*
 * Runs the world server binary as a child process and speaks its framed protocol over loopback
 * TCP. ServerProcess and runServer both start the binary through spawn and collect its exit
 * through waitExit; the first keeps it running and learns its ports from stdout, the second waits
 * for it to end. TestClient owns one socket, one key stream and one frame decoder, and its
 * handshake has to succeed before scrambled frames can be exchanged. RequestClient does that
 * handshake on construction and turns missing answers into test failures. Waiting is done by short
 * polls against a monotonic deadline.
 */
#include "ServerHarness.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Clock.h"
#include "wire/RequestTable.h"
#include "../support/Bytes.h"

namespace rs::test {

namespace {

// The argument strings are copied because execv wants mutable char pointers; bin and copy must
// outlive argv, which only points into them. After fork the child just redirects, execs, or leaves
// through _exit with 127, so it never runs the test process's exit handlers.
pid_t spawn(const std::vector<std::string>& args, int stdoutFd, int stderrFd) {
  std::vector<char*> argv;
  std::string bin = rs::test::serverBinary();
  argv.push_back(bin.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(stdoutFd, 1);
    ::dup2(stderrFd, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Waits for the child for at most timeoutMs; its exit status, or -1.
int waitExit(pid_t pid, int timeoutMs) {
  // Polls every 5 ms without blocking. A child killed by a signal gives -1, as a time-out does; on
  // a time-out it is killed and then reaped, so no zombie stays behind.
  const int64_t end = plat::monotonicMillis() + timeoutMs;
  while (plat::monotonicMillis() < end) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0) return -1;
    plat::sleepMillis(5);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

}  // namespace

std::string serverBinary() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("RS_WORLD_BINARY"); env && *env) return env;
  return RS_BINARY_DIR "/realmside-world";
}

// The result is in host order, and TestClient converts it: n = 5 gives 0x7F000006, which is
// 127.0.0.6.
uint32_t loopbackAddress(uint32_t n) { return 0x7F000001u + n; }

long ServerProcess::residentKb() const {
  std::ifstream f("/proc/" + std::to_string(pid_) + "/status");
  // The number follows the six characters of "VmRSS:"; atol skips the blanks before it and stops
  // at the unit.
  for (std::string line; std::getline(f, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

ServerProcess::ServerProcess(std::vector<std::string> args) {
  char tmpl[] = "/tmp/rs-world-test-XXXXXX";
  dir_ = ::mkdtemp(tmpl);
  logPath_ = dir_ + "/stderr.log";
  bool hasPort = false, hasDb = false;
  for (const auto& a : args) {
    hasPort = hasPort || a == "--port";
    hasDb = hasDb || a == "--db";
  }
  // No test leaves a database behind in the working directory unless it asks for one.
  if (!hasDb) {
    args.push_back("--db");
    args.push_back(":memory:");
  }
  if (!hasPort) {
    args.push_back("--port");
    args.push_back("0");
  }
  bool wantSecondary = true;
  for (const auto& a : args) wantSecondary = wantSecondary && a != "--no-secondary";
  int out[2];
  if (::pipe(out) != 0) return;
  const int err = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_ = spawn(args, out[1], err);
  ::close(out[1]);
  ::close(err);
  // Text is kept across reads and parsed from its start each time, because a word and its number
  // may arrive in different reads.
  std::string text;
  const int64_t end = plat::monotonicMillis() + 5000;
  while (plat::monotonicMillis() < end) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    // End of file here means the child has closed its stdout, usually by exiting early; port_
    // stays 0 and started() reports false.
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
    std::istringstream lines(text);
    std::string word;
    int port = 0, secondary = 0;
    while (lines >> word) {
      if (word == "port") lines >> port;
      if (word == "secondary-port") lines >> secondary;
    }
    // With --no-secondary the first port is enough; otherwise the loop goes on until both numbers
    // are known.
    if (port > 0 && (secondary > 0 || !wantSecondary)) {
      port_ = port;
      secondaryPort_ = secondary;
      break;
    }
  }
  ::close(out[0]);
}

ServerProcess::~ServerProcess() {
  // After signalAndWait pid_ is -1 and nothing is killed here, but the directory with the log
  // lasts until now, so log() still works on a stopped server.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string ServerProcess::log() const {
  std::ifstream f(logPath_, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

int ServerProcess::countInLog(const std::string& needle) const {
  const std::string text = log();
  int n = 0;
  // Stepping by one counts overlapping matches: "aa" is found twice in "aaa".
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

bool ServerProcess::waitForLog(const std::string& needle, int times, int timeoutMs) const {
  const int64_t end = plat::monotonicMillis() + timeoutMs;
  // The log is checked before the deadline, so even a time-out of 0 looks once.
  do {
    if (countInLog(needle) >= times) return true;
    plat::sleepMillis(10);
  } while (plat::monotonicMillis() < end);
  return false;
}

int ServerProcess::signalAndWait(int sig, int timeoutMs) {
  // The guard matters: kill with a pid of -1 would signal every process the test may signal.
  if (pid_ <= 0) return -1;
  ::kill(pid_, sig);
  const int status = waitExit(pid_, timeoutMs);
  // The child is reaped and its pid may be reused, so the destructor must not signal it.
  pid_ = -1;
  return status;
}

int runServer(const std::vector<std::string>& args, std::string* out, int timeoutMs) {
  char tmpl[] = "/tmp/rs-world-run-XXXXXX";
  const int fd = ::mkstemp(tmpl);
  // Both streams share one descriptor and thus one file offset, so neither overwrites the other. A
  // file, unlike a pipe, cannot fill up and block the child while nobody reads.
  const pid_t pid = spawn(args, fd, fd);
  const int status = waitExit(pid, timeoutMs);
  if (out) {
    std::ifstream f(tmpl, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    *out = s.str();
  }
  ::close(fd);
  ::unlink(tmpl);
  return status;
}

TestClient::TestClient(int port, uint32_t source) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(source);
  // Port 0 in the bound address lets the kernel choose the local port; only the source address is
  // fixed.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

TestClient::~TestClient() {
  if (fd_ >= 0) ::close(fd_);
}

void TestClient::sendRaw(std::span<const int8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a send to a closed connection return an error instead of raising SIGPIPE,
    // which would end the test program. A send may also take only part of the bytes, hence the
    // loop.
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void TestClient::sendRaw(std::initializer_list<int> bytes) { sendRaw(signedBytes(bytes)); }

std::vector<int8_t> TestClient::readRaw(std::size_t n, int timeoutMs) {
  std::vector<int8_t> out;
  const int64_t end = plat::monotonicMillis() + timeoutMs;
  while (out.size() < n && plat::monotonicMillis() < end) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    int8_t buf[4096];
    // Never takes more than was asked for, so later bytes stay in the socket for the decoder. For
    // n = 5000 the first call takes at most 4096 bytes.
    const ssize_t got = ::recv(fd_, buf, std::min(sizeof buf, n - out.size()), 0);
    if (got <= 0) break;
    out.insert(out.end(), buf, buf + got);
  }
  return out;
}

std::optional<net::KeyMessage> TestClient::handshake(int timeoutMs) {
  // Sent raw, since no key is installed yet.
  sendRaw({0xE5, 0x00, 0x00});
  return acceptKey(timeoutMs);
}

std::optional<net::KeyMessage> TestClient::acceptKey(int timeoutMs) {
  auto frame = readFrame(timeoutMs);
  if (!frame || frame->command != net::kKeyCommand) return std::nullopt;
  auto km = net::KeyMessage::decode(frame->payload);
  if (!km) return std::nullopt;
  // The key message itself is decoded before the key stream is attached. Sending and decoding then
  // share ks_, and the decoder is given its address.
  ks_.setKey(km->chainedKey());
  decoder_.setKeyStream(&ks_);
  return km;
}

void TestClient::send(int8_t command, std::span<const int8_t> payload) {
  sendRaw(net::encodeClientFrame(command, payload, &ks_));
}

std::vector<int8_t> TestClient::encode(int8_t command, std::span<const uint8_t> payload) {
  return net::encodeClientFrame(
      command, std::span<const int8_t>(reinterpret_cast<const int8_t*>(payload.data()), payload.size()), &ks_);
}

void TestClient::send(int8_t command, std::span<const uint8_t> payload) {
  send(command, std::span<const int8_t>(reinterpret_cast<const int8_t*>(payload.data()), payload.size()));
}

std::optional<net::Frame> TestClient::readFrame(int timeoutMs) {
  const int64_t end = plat::monotonicMillis() + timeoutMs;
  for (;;) {
    // Buffered frames come first, as one recv can bring several; without this a second frame would
    // wait for new socket data.
    if (auto f = decoder_.next()) return f;
    if (decoder_.hasError() || plat::monotonicMillis() >= end) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    int8_t buf[8192];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return std::nullopt;
    decoder_.feed(std::span<const int8_t>(buf, static_cast<size_t>(n)));
  }
}

bool TestClient::closedByPeer(int timeoutMs) {
  const int64_t end = plat::monotonicMillis() + timeoutMs;
  while (plat::monotonicMillis() < end) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    int8_t buf[4096];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    // An orderly close reads as 0 and an abortive one as ECONNRESET. Data still pending is read
    // and dropped, so frames cannot be fetched afterwards.
    if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
  }
  return false;
}

// ASSERT macros cannot be used in a constructor, so a failed handshake is recorded and the test
// carries on.
RequestClient::RequestClient(int port, uint32_t source) : c(port, source) { EXPECT_TRUE(c.handshake()); }

void RequestClient::send(const req::Row& row, const std::vector<uint8_t>& body) {
  const auto payload = row.hasSub() ? withSub(row.sub, body) : body;
  c.send(row.command, std::span<const uint8_t>(payload));
}

net::Frame RequestClient::read(int timeoutMs) {
  auto f = c.readFrame(timeoutMs);
  EXPECT_TRUE(f) << "no answer";
  return f ? std::move(*f) : net::Frame{};
}

std::vector<uint8_t> clientDescription(const std::string& platform) {
  const auto body = req::encode(req::SetClientType{
      .typeClient = 4, .zoomLevel = 1, .w = 800, .h = 480, .isQwerty = true, .platform = platform});
  // If encoding fails, the payload is the sub-command byte alone.
  return withSub(2, body ? *body : std::vector<uint8_t>());
}

std::vector<uint8_t> withSub(int sub, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out(1 + body.size());
  // The cast keeps the low eight bits, so a negative sub-command such as -1 becomes 0xFF.
  out[0] = static_cast<uint8_t>(sub);
  std::copy(body.begin(), body.end(), out.begin() + 1);
  return out;
}

}  // namespace rs::test
