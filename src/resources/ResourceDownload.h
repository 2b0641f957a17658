// The resource download of one client instance: the server announces the current resource
// version (-74/0); when the stored set is older or its backgrounds are missing, the front
// screen asks for the set (getResource 1), the server announces how many files follow (-74/1),
// the client asks for them (getResource 2), each file arrives (-74/2, music -74/4) and is
// stored as "x" + zoom + the last element of its path, and the completion (-74/3) stores the
// version as "ResVersion". Progress goes back every 10 s; a download without a file for 90 s,
// a lost connection or a broken message fails it, and a failed download is retried by itself
// three times before the player is asked.
//
// Everything here runs on the frame thread (messages are drained there). The screens above
// this layer plug in through Hooks: this layer never names them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/ClientInstance.h"
#include "wire/ResourceMessages.h"

namespace rs {

class Message;
class Command;

class ResourceDownload {
 public:
  static constexpr int64_t kProgressEveryMs = 10'000;
  static constexpr int64_t kStallMs = 90'001;
  static constexpr int kAutomaticRetries = 3;
  // The canvas actions of the retry question.
  static constexpr int kActionRetry = 8890;
  static constexpr int kActionCancel = 8891;
  static constexpr const char* kLoadingText = "Đang tải ";

  // What the download asks of the screens above it; unset hooks do nothing.
  struct Hooks {
    void (*showFront)() = nullptr;         // the front screen, in its normal state
    void (*showDownloadMode)() = nullptr;  // the front screen in download mode (made when missing)
    void (*selectServer)() = nullptr;      // reconnect to the selected server
    void (*setLoadScreen)(bool) = nullptr;
    bool (*isLoginCurrent)() = nullptr;
    // The version came over a connection to another address than the one asked for.
    void (*wrongAddress)() = nullptr;
    void (*prepareGame)() = nullptr;       // the play screen readies itself for new pictures
    void (*dropLoadedPictures)() = nullptr;  // decoration pictures and their key lists
    void (*initMusic)() = nullptr;
  };

  // Where the download stands, for the state log.
  enum class Phase { Unknown, Download, Failed, Ready };

  struct Statics {
    Statics();
    ~Statics();
    // The download itself.
    bool resourceDownloadFailed = false;
    std::set<std::string> savedResources;
    int64_t lastResourceProgress = 0;
    int64_t lastResourcePacket = 0;  // 0: no file yet
    int resourceRetryCount = 0;
    int musicCount = 0;
    // What the front screen shows and decides with.
    int nBig = 0, demPercent = 0, percent = 0, p = 0;
    std::string strWait;
    bool bigOk = false, isGetData = false, stopDownload = false, retryResourceCheckOnConnect = false;
    Phase phase = Phase::Unknown;
    // The set was asked for and its start has not come: a second request would bring every
    // file twice (the version check and the retry on reconnect both ask).
    bool setRequested = false;
    int serverVersion = -1;  // the last version the server announced
    Hooks hooks;
    // Milliseconds since 1970; tests put a clock of their own here.
    std::function<int64_t()> clock;
    // The retry question's commands (kept while the dialog may show them).
    std::unique_ptr<Command> cmdRetry, cmdCancel;
  };
  static Statics& S() { return per<Statics>(); }

  // -74 from the server: decoded whole, then applied; any failure fails the download.
  static void onMessage(Message& msg);
  static void apply(const smsg::ResourceMessage& m);

  // Each canvas step and after each file: the stall rule and the progress report.
  static void updateResourceProgress();
  static void failResourceDownload(const std::string& error);
  // A lost or failed connection while a download runs.
  static void handleResourceDownloadConnectionFailure();
  static void prepareResourceDownloadRetry();
  // The four "b1" backgrounds of the current zoom are stored and are PNG files.
  static bool hasRequiredBackgroundResources();
  static void retryResourceDownload();
  static void showResourceDownloadRetry();
  // The canvas actions kActionRetry and kActionCancel.
  static void perform(int idAction);

  // Asks for the current set (the front screen's download action). Over a connection that is
  // not up the request would wait in the send queue and go out beside the one the reconnect
  // makes, so then the reconnect is left to ask.
  static void requestCurrentSet();
  // The main session connected: nothing is asked on the new connection yet; a retry asks for
  // the set again now.
  static void onMainConnected();

  // "x" + zoom + the last element of `path`, or nullopt when that element cannot name a
  // record of the store.
  static std::optional<std::string> recordNameOf(std::string_view path, int zoom);
  static std::string musicRecordOf(std::string_view name) { return "music_" + std::string(name); }

  // The requests, each with a fresh token. False when no token could be made.
  static bool getResource(smsg::ResourceAction action);
  static bool reportResourceProgress(int savedFiles);

  static int64_t now();
  static const char* phaseName(Phase p);

 private:
  static void onVersion(int32_t version);
  static void onStart(int16_t count);
  static void onFile(const smsg::ResourceFile& f);
  static void onMusic(const smsg::ResourceMusic& m);
  static void onDone(int32_t version);
};

}  // namespace rs
