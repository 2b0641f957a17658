// A running client whose main session is a fake that records what goes out and drops the
// connection when closed, with a token key of its own and a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/HeadlessClient.h"
#include "../support/RecordingSession.h"
#include "base/LaunchSettings.h"
#include "net/ISession.h"
#include "net/Sessions.h"
#include "protocol/Controller.h"
#include "resources/ClientVerifier.h"
#include "resources/ResourceDownload.h"
#include "screens/ServerListScreen.h"
#include "ui/CanvasState.h"
#include "ui/MsgDlg.h"
#include "wire/Message.h"
#include "wire/ResourceMessages.h"

namespace rs::test {

// Like a real session: closing it ends the connection; connecting brings it back at once.
class FakeSession final : public ISession {
 public:
  void sendMessage(std::unique_ptr<Message> m) override {
    Bytes data;
    if (auto d = m->getData()) data.assign(d->begin(), d->end());
    sent.push_back({m->command, std::move(data)});
  }
  void setHandler(IMessageHandler*) override {}
  void connect(const std::string&, int) override { ++connects; }
  bool isConnected() const override { return connected; }
  void close() override {
    ++closes;
    connected = false;
  }
  void update() override {}
  void clearSendingMessage() override {}
  bool isCompareIPConnect() const override { return true; }
  void setMainSession(bool) override {}

  // The -74 requests, decoded.
  template <req::Request Q>
  std::vector<Q> requests() const {
    std::vector<Q> out;
    for (const Sent& s : sent)
      if (auto q = s.as<Q>()) out.push_back(*q);
    return out;
  }

  std::vector<Sent> sent;
  bool connected = true;
  int connects = 0, closes = 0;
};

class DownloadTest : public RunningClientTest {
 protected:
  static constexpr const char* kKey = "a key the tests share";

  DownloadTest() : RunningClientTest("rs_dl") {}
  // The key in its default place, keys/client.key of the data directory: the store's wipe at
  // the first start keeps it.
  void beforeStart() override {
    std::filesystem::create_directories(dir_ / "keys");
    std::ofstream(dir_ / "keys" / "client.key") << kKey << "\n";
    Sessions::S().install(net_, net2_);
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RunningClientTest::SetUp());
    ASSERT_TRUE(ServerListScreen::setServerArrays("Local:127.0.0.1:14445:0,0,0"));
    ResourceDownload::S().clock = [this] { return now_; };
  }

  static std::vector<uint8_t> key() { return {kKey, kKey + std::char_traits<char>::length(kKey)}; }

  // A -74 message from the server, through the client's dispatch.
  static void feed(const smsg::ResourceMessage& m) {
    Message msg(code(Cmd::ResourceDownload), smsg::encodeResourceMessage(m));
    Controller::gI().onMessage(msg);
  }
  // A PNG's first bytes: enough for the background check.
  static std::vector<int8_t> png(int extra = 8) {
    std::vector<int8_t> b = {int8_t(0x89), 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    for (int i = 0; i < extra; ++i) b.push_back(static_cast<int8_t>(i));
    return b;
  }
  // The four backgrounds the background check wants, then `more` small files.
  static std::vector<smsg::ResourceFile> set(int more) {
    std::vector<smsg::ResourceFile> files;
    for (int i = 0; i < 4; ++i) files.push_back(smsg::ResourceFile::of("/bg/b1" + std::to_string(i), png()));
    for (int i = 0; i < more; ++i) files.push_back(smsg::ResourceFile::of("/t/tile" + std::to_string(i), {1, 2, 3}));
    return files;
  }
  // The version announcement and the start of a download of `files`.
  void start(const std::vector<smsg::ResourceFile>& files, int32_t version = 7) {
    feed(smsg::ResourceVersion{version});
    feed(smsg::ResourceStart{static_cast<int16_t>(files.size())});
  }
  void download(const std::vector<smsg::ResourceFile>& files, int32_t version = 7) {
    start(files, version);
    for (const auto& f : files) feed(f);
    feed(smsg::ResourceDone{version});
  }

  static std::string dialogText() {
    auto& c = CanvasState::S();
    return c.currentDialog && c.currentDialog == c.msgdlg ? c.msgdlg->text : std::string();
  }
  std::vector<int> actions() const {
    std::vector<int> out;
    for (const auto& q : net_.requests<req::GetResource>()) out.push_back(q.action);
    return out;
  }

  FakeSession net_, net2_;  // the main and the secondary session
  int64_t now_ = 1'000'000;
};

}  // namespace rs::test
