/*
 * Checks the pieces that drive the client from a command line: option parsing, the script
 * language, the driver that runs scripts, the fixed-step frame clock and the JSON state log.
 * Driver tests push script text through parseScript() and TestDriver into a FakeHost, which
 * records the global plat::input() at each step. What a command did is then read from that record,
 * from the step count and from the exit status. Input state and time scale are process-wide, so
 * tests that touch them reset them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/AppOptions.h"
#include "host/StateLog.h"
#include "host/TestDriver.h"
#include "platform/FrameClock.h"
#include "platform/Input.h"

namespace rs {
namespace {

// ---------------------------------------------------------------- options

TEST(Options, AcceptsEveryOptionInBothSpellings) {
  // Values come either as the next argument or after '='. The size is one value split at the 'x',
  // so 1600x960 gives width 1600 and height 960.
  const OptionParse r = parseOptions({"--headless", "--size", "1600x960", "--data-dir=/tmp/d", "--assets", "/a",
                                      "--server-list", "Local:127.0.0.1:14445:0,0,0", "--script", "s.txt",
                                      "--state-log=log.jsonl", "--max-steps", "25", "--client-key-file", "k",
                                      "--unpaced"});
  ASSERT_TRUE(r.ok) << r.error;
  const AppOptions& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.width, 1600);
  EXPECT_EQ(o.height, 960);
  EXPECT_EQ(o.dataDir, std::filesystem::path("/tmp/d"));
  EXPECT_EQ(o.assetDir, std::filesystem::path("/a"));
  EXPECT_EQ(o.serverList, "Local:127.0.0.1:14445:0,0,0");
  EXPECT_EQ(o.script, std::filesystem::path("s.txt"));
  EXPECT_EQ(o.stateLog, std::filesystem::path("log.jsonl"));
  EXPECT_EQ(o.maxSteps, 25);
  EXPECT_EQ(o.clientKeyFile, std::filesystem::path("k"));
  EXPECT_FALSE(o.paced);
}

TEST(Options, DefaultsWhenNothingIsGiven) {
  const OptionParse r = parseOptions({});
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.options.headless);
  // Zero can only mean that the option was absent, because the parser refuses both a zero size and
  // --max-steps 0.
  EXPECT_EQ(r.options.width, 0);
  EXPECT_EQ(r.options.maxSteps, 0);
  EXPECT_FALSE(r.options.script);
  EXPECT_FALSE(r.options.serverList);
  EXPECT_TRUE(r.options.paced);
}

TEST(Options, RejectsMalformedInput) {
  // Sizes need exactly two positive numbers within a limit, and numbers must use up the whole
  // text, so "5s" fails rather than reading as 5. A flag takes no value, an option that needs one
  // can't have it missing or empty, and positional arguments are refused.
  const std::vector<std::vector<std::string>> bad = {
      {"--size", "800"},         {"--size", "0x480"},       {"--size", "800x-1"},   {"--size", "800x480x2"},
      {"--size", "99999x10"},    {"--max-steps", "0"},      {"--max-steps", "ten"}, {"--max-steps", "5s"},
      {"--script"},              {"--data-dir", ""},        {"--headless=yes"},     {"--frobnicate"},
      {"stray"},
  };
  for (const auto& args : bad) {
    const OptionParse r = parseOptions(args);
    // Some cases hold a single argument, so args[1] is printed only when it exists.
    EXPECT_FALSE(r.ok) << args[0] << (args.size() > 1 ? " " + args[1] : "");
    EXPECT_FALSE(r.error.empty());
  }
}

// ---------------------------------------------------------------- script parsing

TEST(Script, ParsesEveryCommandWithItsLine) {
  // The text mixes the awkward cases: '#' opens a comment at the start of a line and after an
  // until, but is a key name in "key #" and plain text in "type". One line ends in CRLF, and the
  // screenshot path contains a space.
  const ScriptParse p = parseScript(
      "# boot\n"
      "wait 9\n"
      "\n"
      "until screen=SplashScr 20   # then the splash\n"
      "until dialog=\"Máy chủ tắt \\\"x\\\"\"\n"
      "tap 10 20\n"
      "key a\n"
      "key Q\n"
      "key #\n"
      "hold left 4\n"
      "type xin chào # not a comment\n"
      "tab 2\r\n"
      "screenshot out dir/shot.png\n"
      "quit\n",
      "boot.txt");
  ASSERT_TRUE(p.ok) << p.error;
  const auto& c = p.script.commands;
  ASSERT_EQ(c.size(), 12u);
  using K = ScriptCommand::Kind;
  EXPECT_EQ(c[0].kind, K::Wait);
  EXPECT_EQ(c[0].count, 9);
  EXPECT_EQ(c[0].line, 2);
  EXPECT_EQ(c[1].kind, K::Until);
  EXPECT_EQ(c[1].field, "screen");
  EXPECT_EQ(c[1].value, "SplashScr");
  EXPECT_EQ(c[1].count, 20);
  EXPECT_EQ(c[1].line, 4);
  // Quotes keep the spaces in a value and \" yields a bare quote. Without a step count the until
  // takes the default limit.
  EXPECT_EQ(c[2].value, "Máy chủ tắt \"x\"");
  EXPECT_EQ(c[2].count, kDefaultUntilLimit);
  EXPECT_EQ(c[3].kind, K::Tap);
  EXPECT_EQ(c[3].x, 10);
  EXPECT_EQ(c[3].y, 20);
  EXPECT_EQ(c[4].key.code, plat::charKey('a'));
  EXPECT_EQ(c[4].key.mod, plat::mod::None);
  // A capital letter becomes the code of its lower-case key plus the Shift modifier.
  EXPECT_EQ(c[5].key.code, plat::charKey('q'));
  EXPECT_NE(c[5].key.mod & plat::mod::Shift, 0);
  EXPECT_EQ(c[6].key.code, plat::Key::Hash);
  EXPECT_EQ(c[7].kind, K::Hold);
  EXPECT_EQ(c[7].key.code, plat::Key::Left);
  EXPECT_EQ(c[7].count, 4);
  EXPECT_EQ(c[8].text, "xin chào # not a comment");
  EXPECT_EQ(c[9].tab, 2);
  EXPECT_EQ(c[10].text, "out dir/shot.png");
  EXPECT_EQ(c[11].kind, K::Quit);
  EXPECT_EQ(c[11].line, 14);
}

TEST(Script, KeyNames) {
  // Several names may share one code: "clear" and "backspace" are the same key, as are "-" and
  // "_".
  const std::vector<std::pair<std::string, plat::Key>> names = {
      {"enter", plat::Key::Return},   {"fire", plat::Key::KpEnter}, {"up", plat::Key::Up},          {"down", plat::Key::Down},
      {"left", plat::Key::Left},      {"right", plat::Key::Right},   {"softleft", plat::Key::F1},    {"softright", plat::Key::F2},
      {"clear", plat::Key::Backspace}, {"backspace", plat::Key::Backspace}, {"tab", plat::Key::Tab}, {"escape", plat::Key::Escape},
      {"7", plat::charKey('7')},            {"-", plat::Key::Minus},       {"_", plat::Key::Minus},        {"@", plat::Key::At},
  };
  for (const auto& [name, code] : names) {
    ScriptKey k;
    ASSERT_TRUE(parseKeyName(name, k)) << name;
    EXPECT_EQ(k.code, code) << name;
  }
  ScriptKey k;
  // Names are case-sensitive, and a single character must be one the key table knows; "é" is a
  // letter but has no key here.
  EXPECT_FALSE(parseKeyName("ENTER", k));
  EXPECT_FALSE(parseKeyName("é", k));
  EXPECT_FALSE(parseKeyName("", k));
}

TEST(Script, ErrorsNameTheLine) {
  // Each pair holds a script and the start of its expected error, which begins with the script
  // name and the line of the faulty command.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"wait 1\nwiat 3\n", "s:2: unknown command 'wiat'"},
      {"wait\n", "s:1: usage: wait N"},
      {"wait -1\n", "s:1: bad step count"},
      {"wait 3 4\n", "s:1: usage: wait N"},
      {"\n\nuntil screen\n", "s:3: expected FIELD=VALUE"},
      {"until nope=1\n", "s:1: unknown state field 'nope'"},
      {"until screen=A 0\n", "s:1: bad step limit"},
      {"until screen=A 5 6\n", "s:1: expected at most"},
      {"until dialog=\"open\n", "s:1: unterminated"},
      {"tap 5\n", "s:1: usage: tap X Y"},
      {"tap a b\n", "s:1: bad coordinates"},
      {"key\n", "s:1: usage: key NAME"},
      {"key shift\n", "s:1: unknown key 'shift'"},
      {"hold up\n", "s:1: usage: hold NAME N"},
      {"hold up 0\n", "s:1: bad step count"},
      {"type\n", "s:1: type needs a text"},
      {"tab 3\n", "s:1: tab must be 1 or 2"},
      {"screenshot\n", "s:1: screenshot needs a file"},
      {"quit now\n", "s:1: usage: quit"},
  };
  for (const auto& [text, message] : bad) {
    const ScriptParse p = parseScript(text, "s");
    EXPECT_FALSE(p.ok) << text;
    // rfind with position 0 can match only at the start, which makes this a prefix test; the
    // parser may add detail after it.
    EXPECT_EQ(p.error.rfind(message, 0), 0u) << "got: " << p.error;
    // One bad line rejects the whole script: in the first case "wait 1" is valid, yet no command
    // is kept, so half a script can't run.
    EXPECT_TRUE(p.script.commands.empty());
  }
}

TEST(Script, UnreadableFileIsAnError) {
  const ScriptParse p = loadScript("/nonexistent/dir/script.txt");
  EXPECT_FALSE(p.ok);
  EXPECT_NE(p.error.find("/nonexistent/dir/script.txt"), std::string::npos);
}

// ---------------------------------------------------------------- running a script

// Records what the active instance would sample at each step, then drains it as Main does.
class FakeHost final : public ScriptHost {
 public:
  // Copy of the input as one step saw it, taken before consume() clears the one-step parts.
  struct Seen {
    bool held, wentDown, wentUp;
    int x, y;
    std::vector<plat::KeyEvent> keys;
    std::string text;
  };
  std::vector<Seen> seen;
  std::vector<std::string> screenshots;
  int zoomFactor = 1;
  // Zero switches off limit, and likewise quitAt below; otherwise each is the total step count at
  // which the host reports a stop.
  int64_t limit = 0;
  int64_t quitAt = 0;
  int tab = 1;
  StateSnapshot now;
  std::vector<std::string> screenAt;  // screen after step i+1

  // Copies the input first, then consumes it, so a press or release shows up in one step only.
  // Dropping consume() would repeat old key events and pointer edges in the following steps.
  void runStep() override {
    plat::InputState& in = plat::input();
    seen.push_back({in.pointerHeld, in.pointerWentDown, in.pointerWentUp, in.pointerX, in.pointerY, in.keys, in.text});
    in.consume();
    ++now.step;
    // The step was already counted, so step 1 reads entry 0. Past the end of the list the last
    // screen stays.
    if (static_cast<size_t>(now.step) <= screenAt.size()) now.screen = screenAt[now.step - 1];
  }
  StateSnapshot state() override { return now; }
  int zoom() override { return zoomFactor; }
  // Updates the snapshot at once, so a script can see the new instance without running a step.
  bool switchTab(int t) override {
    tab = t;
    now.instance = t;
    return true;
  }
  bool screenshot(const std::filesystem::path& file) override {
    screenshots.push_back(file.string());
    // This one name stands for a failed write. The request is recorded either way, so tests can
    // see that it was tried.
    return file.string() != "fail.png";
  }
  // Quit is tested first and wins when both counts are reached on the same step.
  Stop stopReason() override {
    if (quitAt && now.step >= quitAt) return Stop::Quit;
    if (limit && now.step >= limit) return Stop::StepLimit;
    return Stop::None;
  }
};

// Parses and runs a script from clean input, since events left by an earlier test would show up in
// the first step. The error is copied out on success too. EXPECT is used because ASSERT can't
// return from a function with a non-void result.
int runText(FakeHost& host, const std::string& text, std::string* error = nullptr) {
  plat::input() = plat::InputState{};
  ScriptParse p = parseScript(text, "t.txt");
  EXPECT_TRUE(p.ok) << p.error;
  TestDriver d(std::move(p.script));
  const int status = d.run(host);
  if (error) *error = d.error();
  return status;
}

TEST(Driver, TapPressesAtDevicePixelsAndReleasesOneStepLater) {
  FakeHost host;
  host.zoomFactor = 2;
  // Script coordinates are multiplied by the zoom: 30,40 at zoom 2 presses at 60,80. The tap takes
  // two steps, one for the press and one for the release, and the wait adds the third.
  ASSERT_EQ(runText(host, "tap 30 40\nwait 1\n"), kExitOk);
  ASSERT_EQ(host.seen.size(), 3u);
  EXPECT_TRUE(host.seen[0].held);
  EXPECT_TRUE(host.seen[0].wentDown);
  EXPECT_FALSE(host.seen[0].wentUp);
  EXPECT_EQ(host.seen[0].x, 60);
  EXPECT_EQ(host.seen[0].y, 80);
  EXPECT_FALSE(host.seen[1].held);
  EXPECT_TRUE(host.seen[1].wentUp);
  EXPECT_FALSE(host.seen[1].wentDown);
  EXPECT_FALSE(host.seen[2].wentUp);
}

TEST(Driver, KeyAndHoldReleaseAfterTheirSteps) {
  FakeHost host;
  ASSERT_EQ(runText(host, "key Q\nhold right 3\n"), kExitOk);
  // A key press takes a down step and an up step. "hold right 3" is down for three steps and
  // released in a fourth, so its events sit in entries 2 and 5 with nothing between.
  ASSERT_EQ(host.seen.size(), 2u + 4u);
  ASSERT_EQ(host.seen[0].keys.size(), 1u);
  EXPECT_TRUE(host.seen[0].keys[0].down);
  EXPECT_EQ(host.seen[0].keys[0].key, plat::charKey('q'));
  EXPECT_NE(host.seen[0].keys[0].mod & plat::mod::Shift, 0);
  ASSERT_EQ(host.seen[1].keys.size(), 1u);
  EXPECT_FALSE(host.seen[1].keys[0].down);
  EXPECT_TRUE(host.seen[2].keys[0].down);
  EXPECT_EQ(host.seen[2].keys[0].key, plat::Key::Right);
  EXPECT_TRUE(host.seen[3].keys.empty());
  EXPECT_TRUE(host.seen[4].keys.empty());
  ASSERT_EQ(host.seen[5].keys.size(), 1u);
  EXPECT_FALSE(host.seen[5].keys[0].down);
}

TEST(Driver, TypeDeliversLongVietnameseTextWhole) {
  FakeHost host;
  const std::string text = "Tiếng Việt có dấu: ăâđêôơư ĂÂĐÊÔƠƯ";  // longer than one SDL text event
  // size() counts UTF-8 bytes, not letters. The check keeps the text long enough to matter if
  // someone edits it.
  ASSERT_GT(text.size(), 31u);
  ASSERT_EQ(runText(host, "type " + text + "\n"), kExitOk);
  // Typing costs a single step, as there is nothing to release.
  ASSERT_EQ(host.seen.size(), 1u);
  EXPECT_EQ(host.seen[0].text, text);
}

TEST(Driver, UntilChecksBeforeStepping) {
  FakeHost host;
  // The screen name turns up after the third step, within the limit of 5.
  host.screenAt = {"", "", "SplashScr"};
  ASSERT_EQ(runText(host, "until screen=SplashScr 5\nuntil screen=SplashScr 1\n"), kExitOk);
  EXPECT_EQ(host.now.step, 3);  // reached on step 3; the second until needed no step
}

TEST(Driver, UntilTimeoutExitsThreeNamingTheLine) {
  FakeHost host;
  host.screenAt = {"", "SplashScr"};
  std::string error;
  EXPECT_EQ(runText(host, "wait 1\n# comment\nuntil screen=Nope 5\nquit\n", &error), kExitUntilTimeout);
  // One step for the wait plus the five the until allows; comments cost none.
  EXPECT_EQ(host.now.step, 6);
  EXPECT_EQ(error.rfind("t.txt:3: until screen=Nope", 0), 0u) << error;
  // The message also carries the screen that was showing at the timeout, to help explain a failed
  // run.
  EXPECT_NE(error.find("'SplashScr'"), std::string::npos) << error;
}

TEST(Driver, QuitEndsTheScriptAndStopsDecideTheStatus) {
  FakeHost a;
  EXPECT_EQ(runText(a, "wait 2\nquit\nwait 100\n"), kExitOk);
  EXPECT_EQ(a.now.step, 2);

  FakeHost limited;
  limited.limit = 4;
  std::string error;
  EXPECT_EQ(runText(limited, "wait 2\nwait 10\n", &error), kExitCutShort);
  EXPECT_EQ(limited.now.step, 4);
  EXPECT_EQ(error.rfind("t.txt:2:", 0), 0u) << error;

  FakeHost quitting;  // the client asked to quit in the middle of a wait
  quitting.quitAt = 3;
  // A quit by the client ends the run with success, and the commands after it are skipped.
  EXPECT_EQ(runText(quitting, "wait 10\nscreenshot x.png\n"), kExitOk);
  EXPECT_TRUE(quitting.screenshots.empty());

  FakeHost exact;  // an until met on the very last allowed step succeeds
  exact.limit = 2;
  exact.screenAt = {"", "SplashScr"};
  // After step 2 both the condition and StepLimit hold, so the condition has to be looked at
  // before the stop reason.
  EXPECT_EQ(runText(exact, "until screen=SplashScr 5\n"), kExitOk);
}

TEST(Driver, TabAndScreenshot) {
  FakeHost host;
  std::string error;
  // Neither switching tabs nor taking screenshots runs a step, and the until is already met, so
  // the count stays 0. The failed screenshot ends the run and its line is named.
  EXPECT_EQ(runText(host, "tab 2\nuntil instance=2 1\nscreenshot a.png\nscreenshot fail.png\n", &error),
            kExitFailure);
  EXPECT_EQ(host.tab, 2);
  EXPECT_EQ(host.now.step, 0);
  EXPECT_EQ(host.screenshots, (std::vector<std::string>{"a.png", "fail.png"}));
  EXPECT_EQ(error.rfind("t.txt:4:", 0), 0u) << error;
}

// ---------------------------------------------------------------- frame clock

constexpr int64_t ms(int64_t v) { return v * 1'000'000; }

TEST(FrameClock, FixedStepsFromElapsedTime) {
  // The argument caps the steps returned by one advance(). A step is 20 ms: the 19 ms from the
  // second call are carried, and one more makes the first step.
  plat::FrameClock c(5);
  EXPECT_EQ(c.advance(ms(1000), 1.0), 0);  // first call only starts the clock
  EXPECT_EQ(c.advance(ms(1019), 1.0), 0);
  EXPECT_EQ(c.advance(ms(1020), 1.0), 1);
  EXPECT_EQ(c.advance(ms(1070), 1.0), 2);  // 50 ms: two steps, 10 ms carried
  EXPECT_EQ(c.accumulatedNanos(), ms(10));
  EXPECT_EQ(c.nanosUntilNextStep(1.0), ms(10));
  EXPECT_EQ(c.advance(ms(1080), 1.0), 1);
  EXPECT_EQ(c.accumulatedNanos(), 0);
  // Over one simulated second at a jittery frame rate: exactly 50 steps.
  int total = 0;
  // Thirty frames of 16 ms and thirty of 17 ms make 990 ms; the last frame adds 10 to reach 1000
  // ms, which is 50 steps. Losing any remainder between frames would lower the total.
  int64_t t = ms(1080);
  for (int i = 0; i < 60; ++i) total += c.advance(t += (i % 2 ? ms(17) : ms(16)) + (i == 59 ? ms(10) : 0), 1.0);
  EXPECT_EQ(t - ms(1080), ms(1000));
  EXPECT_EQ(total, 50);
}

TEST(FrameClock, CatchUpIsCappedAndTheRestDropped) {
  plat::FrameClock c(5);
  c.start(0);
  // 3000 ms would be 150 steps. Five are returned, less than one step is carried, and the rest
  // counts as dropped, so later calls don't replay the stall.
  EXPECT_EQ(c.advance(ms(3000), 1.0), 5);  // a 3 s stall
  EXPECT_LT(c.accumulatedNanos(), plat::kStepNanos);
  EXPECT_GT(c.droppedNanos(), ms(2800));
  EXPECT_EQ(c.advance(ms(3020), 1.0), 1);  // back to normal at once
}

TEST(FrameClock, TimeScale) {
  // A cap of 10 leaves room for the double-speed case: 100 ms become 200 ms of game time, exactly
  // ten steps.
  plat::FrameClock c(10);
  c.start(0);
  EXPECT_EQ(c.advance(ms(100), 2.0), 10);  // double speed: 100 ms are 10 steps
  EXPECT_EQ(c.advance(ms(150), 0.5), 1);         // 25 ms of game time: one step, 5 ms carried
  EXPECT_EQ(c.nanosUntilNextStep(0.5), ms(30));  // 15 ms of game time missing, at half speed
  EXPECT_EQ(c.advance(ms(10'000), 0.0), 0);      // stopped time
  // With time stopped no step is ever due, and -1 says so, since 0 would mean that one is due now.
  EXPECT_EQ(c.nanosUntilNextStep(0.0), -1);
  EXPECT_EQ(c.advance(ms(9'000), 1.0), 0);  // a clock going back never runs time backwards
  // Time is measured from the earlier reading of 9000 ms. Had the clock kept 10000 as its
  // reference, it would stand still until real time caught up.
  EXPECT_EQ(c.advance(ms(9'030), 1.0), 1);

  plat::setTimeScale(-3);
  EXPECT_EQ(plat::timeScale(), 0.0);
  // NaN fails every ordered comparison, so a plain test for negative values would let it through;
  // it must end up as 0 too.
  plat::setTimeScale(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(plat::timeScale(), 0.0);
  plat::setTimeScale(1.5);
  EXPECT_EQ(plat::timeScale(), 1.5);
  // Back to normal speed, because the scale is shared by the whole process.
  plat::setTimeScale(1.0);
}

// ---------------------------------------------------------------- state log

std::string escaped(std::string_view s) {
  std::string out;
  appendJsonEscaped(out, s);
  return out;
}

TEST(StateLogJson, Escaping) {
  EXPECT_EQ(escaped("plain"), "plain");
  EXPECT_EQ(escaped("a\"b\\c"), "a\\\"b\\\\c");
  EXPECT_EQ(escaped("l1\nl2\r\t"), "l1\\nl2\\r\\t");
  // Explicit lengths count the bytes here and in the next check, where the embedded zero would
  // otherwise end the text after one character.
  EXPECT_EQ(escaped(std::string_view("\x01\x1f\x7f", 3)), "\\u0001\\u001f\\u007f");
  EXPECT_EQ(escaped(std::string_view("a\0b", 3)), "a\\u0000b");
  EXPECT_EQ(escaped("Máy chủ tắt hoặc mất sóng"), "Máy chủ tắt hoặc mất sóng");
  EXPECT_EQ(escaped("😀"), "😀");
  // Malformed UTF-8 must not make the line invalid: one U+FFFD per bad byte.
  EXPECT_EQ(escaped("a\xff" "b"), "a\xEF\xBF\xBD" "b");
  // A lead byte with no continuation counts as one bad byte. In the cases below every byte of the
  // sequence is replaced on its own, so two bytes give two marks and three give three.
  EXPECT_EQ(escaped("\xc3"), "\xEF\xBF\xBD");                         // truncated
  EXPECT_EQ(escaped("\xc0\xaf"), "\xEF\xBF\xBD\xEF\xBF\xBD");         // overlong '/'
  EXPECT_EQ(escaped("\xed\xa0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
}

TEST(StateLogJson, LineHasEveryFieldInOrder) {
  StateSnapshot s;
  s.step = 10;
  s.instance = 2;
  s.updates = 1;
  s.screen = "SplashScr";
  s.dialog = "Xin chờ \"1\"";
  s.connected = true;
  s.map = 21;
  s.x = -5;
  // Above the 32-bit range, like the gold below, so a narrowing anywhere on the way to the text
  // would show.
  s.hp = 5'000'000'000;
  s.info = "tab\there";
  s.name = "Kai";
  s.field = "***";
  s.gold = 7'000'000'000;
  s.bag = 3;
  s.body = 2;
  s.mobx = "130,-";
  s.talk = "Chào \"cháu\"";
  s.focus = "mob:3";
  s.focusHp = 250;
  // Compares the whole line, so field order, unquoted numbers and booleans, and the final newline
  // are all fixed. Fields not set above still appear, with 0 or an empty string.
  EXPECT_EQ(toJsonLine(s),
            "{\"step\":10,\"instance\":2,\"updates\":1,\"screen\":\"SplashScr\",\"dialog\":\"Xin chờ \\\"1\\\"\","
            "\"connected\":true,\"map\":21,\"zone\":0,\"x\":-5,\"y\":0,\"hp\":5000000000,\"mp\":0,"
            "\"chars\":0,\"mobs\":0,\"npcs\":0,\"items\":0,\"info\":\"tab\\there\",\"name\":\"Kai\","
            "\"field\":\"***\",\"gold\":7000000000,\"bag\":3,\"body\":2,\"menu\":\"\","
            "\"percent\":0,\"resources\":\"\",\"mobx\":\"130,-\",\"talk\":\"Chào \\\"cháu\\\"\",\"others\":\"\","
            "\"focus\":\"mob:3\",\"focusHp\":250}\n");
  EXPECT_TRUE(stateFieldEquals(s, "focus", "mob:3"));
  EXPECT_TRUE(stateFieldEquals(s, "focusHp", "250"));
  EXPECT_TRUE(stateFieldEquals(s, "bag", "3"));
  EXPECT_TRUE(stateFieldEquals(s, "body", "2"));
  EXPECT_TRUE(stateFieldEquals(s, "name", "Kai"));
  EXPECT_TRUE(stateFieldEquals(s, "gold", "7000000000"));
  // Booleans match either as a word or as a digit.
  EXPECT_TRUE(stateFieldEquals(s, "connected", "true"));
  EXPECT_TRUE(stateFieldEquals(s, "connected", "1"));
  EXPECT_FALSE(stateFieldEquals(s, "connected", "0"));
  EXPECT_TRUE(stateFieldEquals(s, "x", "-5"));
  EXPECT_TRUE(stateFieldEquals(s, "dialog", "Xin chờ \"1\""));
  EXPECT_FALSE(stateFieldEquals(s, "screen", "splashscr"));
  // An unknown field matches nothing, not even the empty value.
  EXPECT_FALSE(stateFieldEquals(s, "nope", ""));
}

TEST(StateLogJson, FileGetsOneLinePerWriteAndReportsFailures) {
  const auto file = std::filesystem::temp_directory_path() / ("shell_state_" + std::to_string(::getpid()) + ".jsonl");
  {
    StateLog log;
    ASSERT_TRUE(log.open(file));
    for (int i = 1; i <= 3; ++i) {
      StateSnapshot s;
      s.step = i;
      log.write(s);
    }
    EXPECT_TRUE(log.close());
  }
  std::ifstream in(file);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    // The number after "step" must equal the line count, which proves order as well as one line
    // per write.
    EXPECT_EQ(line.rfind("{\"step\":" + std::to_string(n) + ",", 0), 0u) << line;
  }
  EXPECT_EQ(n, 3);
  std::filesystem::remove(file);

  StateLog bad;
  EXPECT_FALSE(bad.open("/nonexistent/dir/log.jsonl"));
  // On Linux this device opens normally but refuses written data with a disk-full error, so the
  // loss has to be reported by close() at the latest. Systems without the device skip the check.
  if (std::filesystem::exists("/dev/full")) {
    StateLog full;
    ASSERT_TRUE(full.open("/dev/full"));
    StateSnapshot s;
    full.write(s);
    EXPECT_FALSE(full.close());
  }
}

}  // namespace
}  // namespace rs
