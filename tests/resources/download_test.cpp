// The resource download against a fake server session: the whole exchange, the refusals of
// broken or unexpected messages, the progress and stall rules, the retries and the question,
// the retry on reconnect and the version check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "DownloadFixture.h"
#include "net/Sessions.h"
#include "platform/Log.h"
#include "screens/ServerListScreen.h"
#include "store/Rms.h"
#include "ui/Dialog.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "wire/Utf8.h"

namespace rs {
namespace {

using test::DownloadTest;

// The start of a downloaded file's record name. It follows the current zoom, so the expected names
// hold at whatever zoom the client starts with.
std::string zoomPrefix() { return "x" + std::to_string(mGraphics::S().zoomLevel); }

// A file that can't be opened gives an empty vector, so comparing with expected contents also
// fails when the file is missing.
std::vector<int8_t> fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> c((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return {c.begin(), c.end()};
}

TEST_F(DownloadTest, AFreshStoreDownloadsTheWholeSetAndStoresItsVersion) {
  auto& d = ResourceDownload::S();
  // The store is empty, so there is no version to match the announced 7 and the whole set is
  // needed.
  feed(smsg::ResourceVersion{7});
  // The front screen in download mode asks for the set at once, with a token under the key.
  EXPECT_EQ(CanvasState::S().currentScreen, &ServerListScreen::gI());
  // The `action` of the requests marks the stages: 1 asks for the set, 2 answers the start
  // message, 3 follows the completion.
  ASSERT_EQ(actions(), std::vector<int>{1});
  EXPECT_TRUE(std::any_of(net2_.sent.begin(), net2_.sent.end(), [](const test::Sent& m) { return m.command == -87; }))
      << "the data check goes with it, over the secondary session";
  const auto first = net_.requests<req::GetResource>().front();
  EXPECT_TRUE(ClientVerifier::verify(key(), first.token));
  // The same token under another key has to fail; otherwise the check above would pass with a
  // verifier that accepts everything.
  EXPECT_FALSE(ClientVerifier::verify(std::vector<uint8_t>{'x'}, first.token));

  const auto files = set(96);  // 100 files
  feed(smsg::ResourceStart{100});
  EXPECT_EQ(actions(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(Sessions::S().isLoadingData);
  int last = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    feed(files[i]);
    // The bar may stand still but must not go back, and it stops at 99. File 99 of 100 gives 99,
    // and the hundredth leaves it there, because the set is checked only when the completion
    // message comes.
    EXPECT_GE(d.percent, last);
    EXPECT_LE(d.percent, 99) << "100 only after the completion";
    last = d.percent;
    if (i == 98) {
      EXPECT_EQ(d.percent, 99);
    }
  }
  EXPECT_EQ(d.percent, 99);
  EXPECT_EQ(d.demPercent, 100);
  EXPECT_EQ(ResourceDownload::phaseName(d.phase), std::string("download"));
  // Music is outside the announced count: it arrives after all 100 files without being refused as
  // excess, and the last report still says 100 saved files.
  feed(smsg::ResourceMusic{"0", {9, 9}});
  feed(smsg::ResourceDone{7});

  EXPECT_EQ(d.percent, 100);
  EXPECT_EQ(ResourceDownload::phaseName(d.phase), std::string("ready"));
  EXPECT_FALSE(Sessions::S().isLoadingData);
  EXPECT_EQ(actions(), (std::vector<int>{1, 2, 3}));
  const auto reports = net_.requests<req::ReportResourceProgress>();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().savedFiles, 100);
  // Looked at only after the completion. A version stored earlier would make a broken download
  // look current at the next connection.
  EXPECT_EQ(Rms::loadRMSString("ResVersion"), "7");
  EXPECT_EQ(Rms::loadRMSInt("musicSize"), 1);
  // Just the last element of the path is kept, so "/bg/b12" is stored as the zoom prefix and
  // "b12". "tile95" is the last of the 96 small files, numbered from 0.
  EXPECT_EQ(fileBytes(dir_ / (zoomPrefix() + "b12")), png());
  EXPECT_EQ(fileBytes(dir_ / (zoomPrefix() + "tile95")), (std::vector<int8_t>{1, 2, 3}));
  EXPECT_EQ(fileBytes(dir_ / "music_0"), (std::vector<int8_t>{9, 9}));
  // Back to the front screen in its normal state, the sessions still up.
  EXPECT_TRUE(ServerListScreen::S().loadScreen);
  EXPECT_EQ(net_.closes, 0);
}

TEST_F(DownloadTest, BrokenOrUnexpectedMessagesFailTheDownload) {
  const std::string z = zoomPrefix();
  smsg::ResourceFile shortFile = smsg::ResourceFile::of("/t/short", {1, 2, 3});
  // The declared size is set apart from the 3 bytes really carried: 4 here, 2 for the next one. A
  // mismatch either way is refused.
  shortFile.size = 4;
  smsg::ResourceFile longFile = smsg::ResourceFile::of("/t/long", {1, 2, 3});
  longFile.size = 2;
  // Nine bytes with a matching size but no PNG signature. The payload is accepted as a file and
  // counted, so the failure comes only at the completion, as "4/4": the number is right and the
  // background check is not met.
  auto notPng = set(0);
  notPng[3].bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  notPng[3].size = 9;
  struct Case {
    const char* what;
    std::vector<smsg::ResourceMessage> messages;  // after the version
    std::string error;
  };
  // Puts the start message in front. Cases built without it test messages that arrive while no
  // download runs, or a start that is itself refused.
  auto withStart = [](int16_t n, std::vector<smsg::ResourceMessage> then) {
    then.insert(then.begin(), smsg::ResourceStart{n});
    return then;
  };
  // Errors about a file name the record, not the path sent: "/t/" has an empty last element, so
  // just the zoom prefix is left. The last text ends at the slash because a part of the log line
  // is enough to match.
  const Case cases[] = {
      {"a file one byte short of its size", withStart(5, {shortFile}), "Invalid resource payload: " + z + "short"},
      {"a file one byte longer", withStart(5, {longFile}), "Invalid resource payload: " + z + "long"},
      {"an empty file", withStart(5, {smsg::ResourceFile::of("/t/empty", {})}), "Invalid resource payload: " + z + "empty"},
      {"a path ending in /", withStart(5, {smsg::ResourceFile::of("/t/", {1})}), "Invalid resource payload: " + z},
      {"a path ending in .", withStart(5, {smsg::ResourceFile::of("/t/.", {1})}), "Invalid resource payload: " + z + "."},
      {"a path ending in ..", withStart(5, {smsg::ResourceFile::of("/t/..", {1})}), "Invalid resource payload: " + z + ".."},
      {"a backslash", withStart(5, {smsg::ResourceFile::of("/t/a\\b", {1})}), "Invalid resource payload: " + z + "a\\b"},
      {"a duplicate", withStart(5, {set(0)[0], set(0)[0]}), "Duplicate or excess resource: " + z + "b10"},
      {"more files than announced", withStart(1, {set(0)[0], set(0)[1]}), "Duplicate or excess resource: " + z + "b11"},
      {"a file without a download", {set(0)[0]}, "No active resource download"},
      {"a count of 0", {smsg::ResourceStart{0}}, "Invalid resource file count"},
      {"a negative count", {smsg::ResourceStart{-3}}, "Invalid resource file count"},
      {"completion with a file missing", withStart(5, {set(0)[0], set(0)[1], set(0)[2], set(0)[3], smsg::ResourceDone{7}}),
       "Resource download incomplete: 4/5"},
      {"completion with a background that is no PNG",
       withStart(4, {notPng[0], notPng[1], notPng[2], notPng[3], smsg::ResourceDone{7}}), "Resource download incomplete: 4/4"},
      {"completion without a download", {smsg::ResourceDone{7}}, "Resource download incomplete: 0/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& d = ResourceDownload::S();
    // Without this the failures would add up over the cases, and from the fourth on the player
    // would be asked instead of the automatic retry checked below.
    d.resourceRetryCount = 0;
    // The fake's connect() only counts calls, so the test itself has to declare the session
    // connected again after each failure.
    net_.connected = true;
    // The counter runs on over all cases, so each one is measured against its own start.
    const int closes = net2_.closes;
    feed(smsg::ResourceVersion{7});
    plat::LogCapture log;
    for (const auto& m : c.messages) feed(m);
    EXPECT_TRUE(log.contains("Resource download failed: " + c.error)) << log.text();
    EXPECT_FALSE(Sessions::S().isLoadingData);
    EXPECT_FALSE(net_.connected);
    EXPECT_EQ(net2_.closes, closes + 1) << "both sessions close";
    // An automatic retry: reconnect (its wait dialog up) and ask again once connected.
    EXPECT_EQ(d.resourceRetryCount, 1);
    EXPECT_TRUE(d.retryResourceCheckOnConnect);
    EXPECT_EQ(dialogText(), mResources::S().PLEASEWAIT);
  }
  // No name left the data directory.
  EXPECT_FALSE(std::filesystem::exists(dir_.parent_path() / "b10"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / (z + "..")));
}

TEST_F(DownloadTest, AMessageCutShortFailsTheDownload) {
  feed(smsg::ResourceVersion{7});
  feed(smsg::ResourceStart{4});
  std::vector<int8_t> cut = smsg::encodeResourceMessage(set(0)[0]);
  // The message breaks off within the path, before any payload. It goes to the controller by hand,
  // since feed() always encodes a whole message.
  cut.resize(4);  // inside the path
  plat::LogCapture log;
  Message msg(code(Cmd::ResourceDownload), cut);
  Controller::gI().onMessage(msg);
  // Just the start of the line is checked, because the rest comes from the failed read. A broken
  // message counts as one failure and is retried like the others.
  EXPECT_TRUE(log.contains("Resource download failed: ")) << log.text();
  EXPECT_EQ(ResourceDownload::S().resourceRetryCount, 1);
}

TEST_F(DownloadTest, ProgressGoesOutAtMostEveryTenSecondsAndNinetySecondsWithoutAFileFail) {
  // 44 files, of which 15 are sent, so the download stays open for the stall check at the end.
  const auto files = set(40);
  start(files);
  size_t next = 0;
  // 30 s of steps, one a second (many within each); a file every 2 s.
  for (int second = 1; second <= 30; ++second) {
    now_ += 1000;
    // Fed before the steps of the same second, so the file of second 10 is in the first report: 2,
    // 4, 6, 8 and 10 make 5 files, and 15 by second 30.
    if (second % 2 == 0) feed(files[next++]);
    // Five steps at the same clock time. The limit has to come from the clock and not from the
    // number of steps, or the reports would multiply with the frame rate.
    for (int step = 0; step < 5; ++step) ResourceDownload::updateResourceProgress();
  }
  auto reports = net_.requests<req::ReportResourceProgress>();
  ASSERT_EQ(reports.size(), 3u);  // at 10, 20 and 30 s
  EXPECT_EQ(reports[0].savedFiles, 5);
  EXPECT_EQ(reports[2].savedFiles, 15);
  for (const auto& r : reports) EXPECT_TRUE(ClientVerifier::verify(key(), r.token));

  // The last file came at second 30, where the clock still stands. This goes to one millisecond
  // before kStallMs; the single millisecond added below reaches it and ends the download.
  now_ += ResourceDownload::kStallMs - 1;  // since the last file
  ResourceDownload::updateResourceProgress();
  EXPECT_TRUE(Sessions::S().isLoadingData) << "90 000 ms without a file is still within the rule";
  plat::LogCapture log;
  now_ += 1;
  ResourceDownload::updateResourceProgress();
  EXPECT_TRUE(log.contains("Resource download failed: Resource transfer stalled for 90 seconds")) << log.text();
}

TEST_F(DownloadTest, ThreeFailuresRetryByThemselvesTheFourthAsksThePlayer) {
  auto& d = ResourceDownload::S();
  const std::string question = "Tải dữ liệu bị gián đoạn. Bạn có muốn thử lại không?";
  // One whole failed attempt: the connection is back, the version asks for the set, the start
  // opens the download and a path without a last element breaks it.
  auto failOnce = [&] {
    net_.connected = true;
    feed(smsg::ResourceVersion{7});
    feed(smsg::ResourceStart{4});
    feed(smsg::ResourceFile::of("/t/", {1}));
  };
  for (int i = 1; i <= 3; ++i) {
    failOnce();
    EXPECT_EQ(d.resourceRetryCount, i);
    EXPECT_EQ(dialogText(), mResources::S().PLEASEWAIT) << "failure " << i << " retries by itself";
    EXPECT_TRUE(d.retryResourceCheckOnConnect);
    EXPECT_EQ(CanvasState::S().currentScreen, &ServerListScreen::gI());
  }
  // The fourth in a row. The retry flag stays off until the player answers, so a reconnect
  // meanwhile would not start the download by itself.
  failOnce();
  EXPECT_EQ(dialogText(), question);
  EXPECT_FALSE(d.retryResourceCheckOnConnect);
  // "Thử lại" reconnects and asks again; "Hủy" reconnects and leaves the download to the player.
  Dialog* dlg = CanvasState::S().currentDialog;
  ASSERT_NE(dlg, nullptr);
  ASSERT_NE(dlg->left, nullptr);
  EXPECT_EQ(dlg->left->idAction, ResourceDownload::kActionRetry);
  // The answer puts up the wait dialog in place of the question, so `dlg` is not used after this
  // line.
  dlg->left->performAction();
  EXPECT_EQ(dialogText(), mResources::S().PLEASEWAIT);
  EXPECT_TRUE(d.retryResourceCheckOnConnect);
  // The fifth failure in a row goes straight to the question, with no new round of three automatic
  // retries.
  failOnce();
  ASSERT_EQ(dialogText(), question) << "still in a row: a retry the player asked for does not reset the count";
  ASSERT_NE(CanvasState::S().currentDialog->right, nullptr);
  EXPECT_EQ(CanvasState::S().currentDialog->right->idAction, ResourceDownload::kActionCancel);
  // Cancelling reconnects too, hence the same wait dialog. The difference is the flag: it stays
  // off, so the new connection does not ask for the set.
  CanvasState::S().currentDialog->right->performAction();
  EXPECT_EQ(dialogText(), mResources::S().PLEASEWAIT);
  EXPECT_FALSE(d.retryResourceCheckOnConnect);
  // A whole download ends the run of failures.
  net_.connected = true;
  download(set(1));
  EXPECT_EQ(d.resourceRetryCount, 0);
}

TEST_F(DownloadTest, AFailedDownloadAsksForTheSetAgainWhenTheMainSessionConnects) {
  feed(smsg::ResourceVersion{7});
  feed(smsg::ResourceStart{4});
  // Forgets the requests made so far, so that what follows counts only those sent after the
  // failure.
  net_.sent.clear();
  ResourceDownload::handleResourceDownloadConnectionFailure();
  EXPECT_FALSE(net_.connected);
  EXPECT_TRUE(actions().empty()) << "nothing goes out over the closed connection";
  net_.connected = true;
  // The event is only noted here and handled in the next fixedUpdate. The session is marked
  // connected first, as a request can't go out over a closed one.
  Sessions::mainEvents().connectOK = true;
  main_->fixedUpdate();
  EXPECT_EQ(actions(), std::vector<int>{1});
  // The set counts as asked for again, and the retry flag is used up, so one failure leads to one
  // new request and not to one at each later connection.
  EXPECT_TRUE(ResourceDownload::S().isGetData);
  EXPECT_FALSE(ResourceDownload::S().retryResourceCheckOnConnect);
  // Outside a download a lost connection is the front road's business.
  plat::LogCapture log;
  // The set has been asked for, but no start message has come, so no download is running and the
  // same call must not count as a failed one.
  ResourceDownload::handleResourceDownloadConnectionFailure();
  EXPECT_FALSE(log.contains("Resource download failed"));
}

TEST_F(DownloadTest, TheStoredVersionAndItsBackgroundsDecideWhetherToDownload) {
  download(set(2));
  net_.sent.clear();
  // Version 7 is stored and the four backgrounds are there; both are needed for the set to pass as
  // current.
  feed(smsg::ResourceVersion{7});
  EXPECT_TRUE(actions().empty()) << "the set is current";
  EXPECT_EQ(ResourceDownload::phaseName(ResourceDownload::S().phase), std::string("ready"));
  feed(smsg::ResourceVersion{8});
  EXPECT_EQ(actions(), std::vector<int>{1}) << "another version";
  // isGetData was set by the first request and holds back a second one while the answer is
  // awaited.
  feed(smsg::ResourceVersion{8});
  EXPECT_EQ(actions(), std::vector<int>{1}) << "asked once: the set is on its way";
  // A later connection to the server with version 7 again, a background gone meanwhile.
  net_.sent.clear();
  // Stands for a new connection. Were the flag left on, the request expected at the end would be
  // held back as in the step before.
  ResourceDownload::S().isGetData = false;
  ResourceDownload::onMainConnected();
  // Version 8 was never completed, so the store still says 7 and matches the announcement. The
  // missing background is then the only reason left to download.
  Rms::DeleteStorage(zoomPrefix() + "b12");
  Rms::gI().flush();
  feed(smsg::ResourceVersion{7});
  EXPECT_EQ(actions(), std::vector<int>{1}) << "a background is missing";
}

TEST(ResourceRecordNames, KeepTheLastElementOfThePathAndPassTheStoresCheck) {
  EXPECT_EQ(ResourceDownload::recordNameOf("/bg/b10", 2), "x2b10");
  EXPECT_EQ(ResourceDownload::recordNameOf("b10", 1), "x1b10");
  // A ".." in the middle does no harm because everything before the last slash is dropped. As the
  // last element it would become part of the name and is refused.
  EXPECT_EQ(ResourceDownload::recordNameOf("a/b/../c", 3), "x3c");
  // Refused are an empty last element, "." and "..", a backslash and a control character. The
  // result is nullopt, which the download reports as an invalid payload.
  for (const char* bad : {"", "/", "/bg/", "/bg/.", "/bg/..", "..", "/bg/a\\b", "/bg/a\x01"})
    EXPECT_EQ(ResourceDownload::recordNameOf(bad, 1), std::nullopt) << bad;
  // The length is given because a plain literal would end at the zero byte: the function would
  // then see "/bg/a" and return the valid name "x1a".
  EXPECT_EQ(ResourceDownload::recordNameOf(std::string("/bg/a\0b", 7), 1), std::nullopt);
}

}  // namespace
}  // namespace rs
