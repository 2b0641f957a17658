/*
 * Runs one client's resource download as a state machine over the shared Statics. Server messages
 * enter through onMessage, apply hands each to its handler, and the handlers move the phase, the
 * set of saved files and the counters. A run is live while the sessions' isLoadingData is set and
 * resourceDownloadFailed is not: onStart opens it, and onDone or failResourceDownload closes it. A
 * failure closes both sessions and goes back through reopen, at once or after asking the player,
 * so that onMainConnected can request the set on the new connection.
 */
#include "resources/ResourceDownload.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "base/mSystem.h"
#include "content/ResourceManifest.h"
#include "net/ISession.h"
#include "net/Sessions.h"
#include "platform/Log.h"
#include "requests/Service.h"
#include "resources/ClientVerifier.h"
#include "resources/MapAssetCache.h"
#include "store/Rms.h"
#include "ui/CanvasState.h"
#include "ui/Command.h"
#include "ui/Dialogs.h"
#include "ui/SmallImage.h"
#include "ui/mGraphics.h"
#include "ui/mResources.h"
#include "wire/Message.h"

namespace rs {

namespace {

using Hooks = ResourceDownload::Hooks;

// Args is deduced from the hook and from the values, and both must agree: a bool hook takes true,
// but an int would not compile. Hooks that return a value do not fit here, hence loginCurrent.
template <class... Args>
void call(void (*hook)(Args...), Args... args) {
  if (hook) hook(args...);
}

// An unset hook counts as "not current", so onVersion and onDone then go on to showFront.
bool loginCurrent() {
  bool (*hook)() = ResourceDownload::S().hooks.isLoginCurrent;
  return hook && hook();
}

// Server text in a log line: no control bytes.
std::string printable(std::string_view s) {
  std::string out;
  // The loop variable is unsigned so that bytes from 0x80 up, as in UTF-8 text, stay as they are;
  // as negative chars they would fall below 0x20 and turn into '?'.
  for (unsigned char c : s) out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  return out;
}

// Gives -1 for a record that is missing, empty or not wholly a number: "12" gives 12, while "12a"
// or a value too large for an int gives -1. A -1 differs from a normal server version and so leads
// to a download.
int storedVersion() {
  const auto text = Rms::loadRMSString("ResVersion");
  if (!text || text->empty()) return -1;
  int v = -1;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
  return ec == std::errc{} && end == text->data() + text->size() ? v : -1;
}

// Both flags are needed: failResourceDownload sets the failed flag, and
// prepareResourceDownloadRetry clears it again but leaves isLoadingData false, so a retry is not
// live until onStart.
bool running() {
  const auto& s = ResourceDownload::S();
  return Sessions::S().isLoadingData && !s.resourceDownloadFailed;
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares Command,
// and destroying the unique_ptr members needs the complete type.
ResourceDownload::Statics::Statics() = default;
ResourceDownload::Statics::~Statics() = default;

int64_t ResourceDownload::now() {
  const auto& clock = S().clock;
  return clock ? clock() : mSystem::currentTimeMillis();
}

const char* ResourceDownload::phaseName(Phase p) {
  switch (p) {
    case Phase::Unknown: return "";
    case Phase::Download: return "download";
    case Phase::Failed: return "failed";
    case Phase::Ready: return "ready";
  }
  return "";
}

// At zoom 2 a path ending in "/b10" gives "x2b10", one of the names hasRequiredBackgroundResources
// looks up. Folders are dropped, so two paths with the same last element share one record name.
std::optional<std::string> ResourceDownload::recordNameOf(std::string_view path, int zoom) {
  const auto last = content::lastPathElement(path);
  if (!last) return std::nullopt;
  std::string name = "x" + std::to_string(zoom) + std::string(*last);
  if (!Rms::isSafeRecordName(name)) return std::nullopt;
  return name;
}

// ---------------------------------------------------------------- requests

bool ResourceDownload::getResource(smsg::ResourceAction action) {
  std::string why;
  const auto token = ClientVerifier::GenerateToken(&why);
  if (!token) {
    plat::logError("resource request not sent: ", why);
    return false;
  }
  Service::gI().getResource(*token, static_cast<int>(action), nullptr);
  return true;
}

bool ResourceDownload::reportResourceProgress(int savedFiles) {
  std::string why;
  const auto token = ClientVerifier::GenerateToken(&why);
  if (!token) {
    plat::logError("resource progress not sent: ", why);
    return false;
  }
  Service::gI().reportResourceProgress(*token, savedFiles);
  return true;
}

void ResourceDownload::requestCurrentSet() {
  auto& s = S();
  // Without a connection only the wish is kept; onMainConnected picks it up and calls this again.
  if (!Sessions::main().isConnected()) {
    s.retryResourceCheckOnConnect = true;
    return;
  }
  // Stops a second request until onStart, a failure or a new connection clears the flag.
  if (s.setRequested) return;
  s.phase = Phase::Download;
  Service::gI().updateData();
  if (!getResource(smsg::ResourceAction::Current)) {
    failResourceDownload("No client key for resource requests");
    return;
  }
  // Set only after the request went out; failResourceDownload has cleared it on the path above.
  s.setRequested = true;
}

void ResourceDownload::onMainConnected() {
  auto& s = S();
  // Must come before requestCurrentSet, which would return early on a flag left from the old
  // connection.
  s.setRequested = false;  // a new connection: nothing asked on it yet
  if (!s.retryResourceCheckOnConnect) return;
  s.retryResourceCheckOnConnect = false;
  s.isGetData = true;
  requestCurrentSet();
}

// ---------------------------------------------------------------- -74

void ResourceDownload::onMessage(Message& msg) {
  // Covers decoding and applying alike, so an exception thrown by a handler, for instance while
  // storing a file, also ends in the failure path.
  try {
    apply(smsg::decodeResourceMessage(msg.reader()));
  } catch (const std::exception& e) {
    failResourceDownload(e.what());
  }
}

void ResourceDownload::apply(const smsg::ResourceMessage& m) {
  std::visit(
      [](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, smsg::ResourceVersion>) onVersion(v.version);
        else if constexpr (std::is_same_v<T, smsg::ResourceStart>) onStart(v.count);
        else if constexpr (std::is_same_v<T, smsg::ResourceFile>) onFile(v);
        else if constexpr (std::is_same_v<T, smsg::ResourceDone>) onDone(v.version);
        else if constexpr (std::is_same_v<T, smsg::ResourceMusic>) onMusic(v);
      },
      m);
}

void ResourceDownload::onVersion(int32_t version) {
  auto& s = S();
  s.serverVersion = version;
  MapAssetCache::SetResourceVersion(version, false);
  const int stored = storedVersion();
  // Over the wrong address neither the stored set is accepted nor a download offered; the hook
  // decides what follows.
  if (!Sessions::main().isCompareIPConnect()) {
    call(s.hooks.wrongAddress);
    return;
  }
  // The version alone is not enough: with the backgrounds missing or damaged, an equal version
  // still leads to a download.
  if (stored == version && hasRequiredBackgroundResources()) {
    s.phase = Phase::Ready;
    SmallImage::loadBigRMS();
    call(s.hooks.setLoadScreen, true);
    if (!loginCurrent()) call(s.hooks.showFront);
    return;
  }
  // Showing download mode again here would disturb a request that is waiting for its start, or a
  // transfer under way.
  if (s.setRequested || running()) return;  // already on its way
  plat::logInfo("resources: stored version ", stored, ", the server's ", version, ": downloading");
  s.phase = Phase::Download;
  s.stopDownload = false;
  call(s.hooks.showDownloadMode);
}

void ResourceDownload::onStart(int16_t count) {
  auto& s = S();
  s.strWait = kLoadingText;
  s.setRequested = false;
  s.nBig = count;
  if (count <= 0) {
    failResourceDownload("Invalid resource file count");
    return;
  }
  // Cleared so that the duplicate and excess checks in onFile, and the total in onDone, count this
  // run alone.
  s.savedResources.clear();
  s.resourceDownloadFailed = false;
  s.demPercent = s.percent = 0;
  s.musicCount = 0;
  s.phase = Phase::Download;
  Sessions::S().isLoadingData = true;
  // Starting both clocks now means that a server which sends no file at all still trips the stall
  // rule, and that the first progress report waits a full interval.
  s.lastResourceProgress = s.lastResourcePacket = now();
  getResource(smsg::ResourceAction::Content);
}

void ResourceDownload::onFile(const smsg::ResourceFile& f) {
  auto& s = S();
  if (!running()) {
    failResourceDownload("No active resource download");
    return;
  }
  Dialogs::endDlg();
  const int zoom = mGraphics::S().zoomLevel;
  const auto name = recordNameOf(f.path, zoom);
  // For the log only. Without a '/', rfind gives npos and npos + 1 wraps to 0, so the whole path
  // is shown.
  const std::string shown = name ? *name : "x" + std::to_string(zoom) + printable(f.path.substr(f.path.rfind('/') + 1));
  // The size the server declares must equal the bytes that arrived, and an empty file is refused
  // too.
  if (!name || f.size < 1 || static_cast<size_t>(f.size) != f.bytes.size()) {
    failResourceDownload("Invalid resource payload: " + shown);
    return;
  }
  // Each record name may come once per run, and no more than nBig of them. "a/b.png" and "c/b.png"
  // give the same name, so the second one fails the download.
  if (s.savedResources.count(*name) || static_cast<int>(s.savedResources.size()) >= s.nBig) {
    failResourceDownload("Duplicate or excess resource: " + *name);
    return;
  }
  Rms::saveResourceChecked(*name, f.bytes);
  s.savedResources.insert(*name);
  // Set before updateResourceProgress below, so that a file which has just arrived cannot be taken
  // for a stall.
  s.lastResourcePacket = now();
  const int saved = static_cast<int>(s.savedResources.size());
  // Despite its name, demPercent holds the number of saved files, and that is what the progress
  // reports send.
  s.demPercent = saved;
  // Integer division: 3 of 7 files give 42. Held at 99 even with the last file in, because 100 is
  // left for onDone to set after the set is checked.
  s.percent = std::min(99, saved * 100 / s.nBig);
  updateResourceProgress();
}

void ResourceDownload::onMusic(const smsg::ResourceMusic& m) {
  auto& s = S();
  if (!content::isMusicName(m.name)) {
    failResourceDownload("Invalid resource payload: " + musicRecordOf(printable(m.name)));
    return;
  }
  // Music is counted apart from savedResources, so it does not count towards nBig; onDone stores
  // this number as "musicSize".
  ++s.musicCount;
  Rms::saveResourceChecked(musicRecordOf(m.name), m.bytes);
}

void ResourceDownload::onDone(int32_t version) {
  auto& s = S();
  const int saved = static_cast<int>(s.savedResources.size());
  // Checked before anything is switched over: 99 files of an announced 100, or a full count
  // without valid backgrounds, fails the run and leaves "ResVersion" as it was.
  if (!running() || s.nBig < 1 || saved != s.nBig || !hasRequiredBackgroundResources()) {
    failResourceDownload("Resource download incomplete: " + std::to_string(saved) + "/" + std::to_string(s.nBig));
    return;
  }
  Rms::saveRMSInt("musicSize", s.musicCount);
  call(s.hooks.initMusic);
  MapAssetCache::SetResourceVersion(version, true);
  s.percent = 99;
  Dialogs::endDlg();
  // The pictures of the old set go; the icon sheets come back from the new records.
  SmallImage::clearBig();
  call(s.hooks.dropLoadedPictures);
  SmallImage::loadBigRMS();
  s.bigOk = true;
  call(s.hooks.setLoadScreen, true);
  call(s.hooks.prepareGame);
  const auto text = rms_codec::encodeString(std::to_string(version));
  // Written after the checks and the reload, in the decimal form storedVersion reads. If the run
  // stops earlier, the old version stays on record and the next announcement compares against
  // that.
  Rms::saveResourceChecked("ResVersion", *text);
  if (!loginCurrent()) call(s.hooks.showFront);
  reportResourceProgress(s.demPercent);
  getResource(smsg::ResourceAction::Stored);
  Sessions::S().isLoadingData = false;
  s.percent = 100;
  // Success gives the next download its full number of automatic retries again.
  s.resourceRetryCount = 0;
  s.lastResourcePacket = 0;
  s.phase = Phase::Ready;
  plat::logInfo("resources: version ", version, " stored, ", saved, " files, ", s.musicCount, " music");
}

// ---------------------------------------------------------------- progress, failure, retry

void ResourceDownload::updateResourceProgress() {
  auto& s = S();
  if (!running() || s.stopDownload || !Sessions::main().isConnected()) return;
  const int64_t t = now();
  // A value of 0 means no transfer is being timed; onDone and prepareResourceDownloadRetry put it
  // back to that.
  if (s.lastResourcePacket >= 1 && t - s.lastResourcePacket >= kStallMs) {
    failResourceDownload("Resource transfer stalled for 90 seconds");
    return;
  }
  if (t - s.lastResourceProgress >= kProgressEveryMs) {
    reportResourceProgress(s.demPercent);
    s.lastResourceProgress = t;
  }
}

void ResourceDownload::failResourceDownload(const std::string& error) {
  auto& s = S();
  // The first failure wins: later ones return here until onStart or a retry clears the flag, so
  // one broken run is counted once.
  if (s.resourceDownloadFailed) return;
  // Ends the run before the sessions are closed below, so that a connection-failure call made
  // during the close finds running() false.
  Sessions::S().isLoadingData = false;
  s.setRequested = false;
  s.resourceDownloadFailed = true;
  s.stopDownload = true;
  s.retryResourceCheckOnConnect = false;
  s.bigOk = false;
  s.phase = Phase::Failed;
  call(s.hooks.setLoadScreen, false);
  plat::logError("Resource download failed: ", error);
  // What was queued for the closed connection must not go out on the next one.
  for (ISession* session : {&Sessions::main(), &Sessions::second()}) {
    session->clearSendingMessage();
    session->close();
  }
  ++s.resourceRetryCount;
  // Failures 1 to 3 reconnect by themselves and the fourth asks the player. The count falls back
  // only in onDone, so after a manual retry the next failure asks again at once.
  if (s.resourceRetryCount <= kAutomaticRetries)
    retryResourceDownload();
  else
    showResourceDownloadRetry();
}

void ResourceDownload::handleResourceDownloadConnectionFailure() {
  // Outside a live run a lost connection is not this class's concern, and no retry is used up.
  if (running()) failResourceDownload("Connection lost during resource download");
}

void ResourceDownload::prepareResourceDownloadRetry() {
  auto& s = S();
  Sessions::S().isLoadingData = false;
  s.resourceDownloadFailed = false;
  s.setRequested = false;
  s.savedResources.clear();
  s.lastResourcePacket = 0;
}

namespace {
// Both ways back from a failure: the front screen in download mode and a new connection, which
// asks for the set again when `askOnConnect` (else the player starts the download).
void reopen(bool askOnConnect) {
  auto& s = ResourceDownload::S();
  Dialogs::endDlg();
  ResourceDownload::prepareResourceDownloadRetry();
  s.stopDownload = false;
  s.isGetData = false;
  // Its download action finds no connection, so nothing goes out before the reconnect.
  call(s.hooks.showDownloadMode);
  // Set after showDownloadMode, whose download action may reach requestCurrentSet and turn the
  // flag on, which would undo a cancel; and before selectServer, since onMainConnected reads it.
  s.retryResourceCheckOnConnect = askOnConnect;
  call(s.hooks.selectServer);
}
}  // namespace

void ResourceDownload::retryResourceDownload() { reopen(true); }

void ResourceDownload::showResourceDownloadRetry() {
  auto& s = S();
  auto& r = mResources::S();
  IActionListener* canvas = CanvasState::S().listener;
  // Made once: the dialog holds them while it shows.
  if (!s.cmdRetry) s.cmdRetry = std::make_unique<Command>(r.retry, canvas, kActionRetry, std::any{});
  if (!s.cmdCancel) s.cmdCancel = std::make_unique<Command>(r.CANCEL, canvas, kActionCancel, std::any{});
  // Refreshed at every showing, because the commands outlive one dialog while the texts and the
  // canvas listener may have changed since.
  s.cmdRetry->caption = r.retry;
  s.cmdCancel->caption = r.CANCEL;
  s.cmdRetry->actionListener = s.cmdCancel->actionListener = canvas;
  const std::string& text = r.resource_download_error.empty() ? r.pls_restart_game_error2 : r.resource_download_error;
  Dialogs::startYesNoDlg(text, s.cmdRetry.get(), s.cmdCancel.get());
}

void ResourceDownload::perform(int idAction) {
  if (idAction == kActionRetry) reopen(true);
  else if (idAction == kActionCancel) reopen(false);
}

// At zoom 2 the records are "x2b10" to "x2b13". Only the first four bytes of the PNG signature are
// compared (0x89, 'P', 'N', 'G'), so a file cut off later still passes.
bool ResourceDownload::hasRequiredBackgroundResources() {
  const std::string prefix = "x" + std::to_string(mGraphics::S().zoomLevel) + "b1";
  for (int i = 0; i < 4; ++i) {
    const auto bytes = Rms::loadRMS(prefix + std::to_string(i));
    if (!bytes || bytes->size() < 8) return false;
    // Read as unsigned, since 0x89 held in a signed byte would be negative and never match.
    const auto* b = reinterpret_cast<const uint8_t*>(bytes->data());
    if (b[0] != 0x89 || b[1] != 0x50 || b[2] != 0x4E || b[3] != 0x47) return false;
  }
  return true;
}

}  // namespace rs
