// The SDL backend: its event translation, key codes, and the renderer and textures behind
// backend.h.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/Input.h"
#include "platform/TextInput.h"
#include "platform/backend.h"
#include "platform/sdl/EventPump.h"
#include "platform/sdl/Sdl.h"

namespace rs {
namespace {

using plat::sdl::makeButtonEvent;
using plat::sdl::makeKeyEvent;
using plat::sdl::makeTextEvents;
using plat::sdl::translateEvent;

// ---------------------------------------------------------------- events

TEST(EventPump, InputEventsReachTheInputState) {
  // The input state is one object shared by the tests here, so each test that counts keys starts
  // from a fresh one; leftovers would break the size checks below.
  plat::input() = plat::InputState{};
  plat::AppEvent app;
  // False means the event went into the input state and there is no AppEvent for the caller. The
  // scales turn (100, 50) into (200, 100).
  EXPECT_FALSE(translateEvent(makeButtonEvent(true, 100, 50), 2.f, 2.f, app));
  plat::InputState& in = plat::input();
  EXPECT_TRUE(in.pointerHeld);
  EXPECT_TRUE(in.pointerWentDown);
  EXPECT_EQ(in.pointerX, 200);  // window points to device pixels
  EXPECT_EQ(in.pointerY, 100);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 110;
  move.motion.y = 60;
  // With a scale of 1 the position passes through unchanged. The same reference sees each update,
  // because translateEvent writes into the shared state.
  translateEvent(move, 1.f, 1.f, app);
  EXPECT_TRUE(in.pointerMoved);
  EXPECT_EQ(in.pointerX, 110);
  translateEvent(makeButtonEvent(false, 110, 60), 1.f, 1.f, app);
  EXPECT_FALSE(in.pointerHeld);
  EXPECT_TRUE(in.pointerWentUp);
  translateEvent(makeKeyEvent(true, SDLK_2, KMOD_LSHIFT), 1.f, 1.f, app);
  ASSERT_EQ(in.keys.size(), 1u);
  // Shift does not turn the key into another one: it stays '2' and the modifier is reported beside
  // it. Typed characters come separately, through text events.
  EXPECT_EQ(in.keys[0].key, plat::charKey('2'));
  EXPECT_EQ(in.keys[0].mod, plat::mod::LShift);
  for (const SDL_Event& e : makeTextEvents("đ")) translateEvent(e, 1.f, 1.f, app);
  EXPECT_EQ(in.text, "đ");
  // Went-up flags and the key list describe what happened since the last consume, so they last
  // until this call and must be gone after it.
  in.consume();
  EXPECT_FALSE(in.pointerWentUp);
  EXPECT_TRUE(in.keys.empty());
}

TEST(EventPump, WindowEventsBecomeAppEvents) {
  const std::vector<std::pair<Uint8, plat::AppEvent>> cases = {
      {SDL_WINDOWEVENT_FOCUS_GAINED, plat::AppEvent::FocusGained},
      {SDL_WINDOWEVENT_FOCUS_LOST, plat::AppEvent::FocusLost},
      {SDL_WINDOWEVENT_MINIMIZED, plat::AppEvent::Hidden},
      {SDL_WINDOWEVENT_RESTORED, plat::AppEvent::Shown},
      {SDL_WINDOWEVENT_SIZE_CHANGED, plat::AppEvent::Resized},
      {SDL_WINDOWEVENT_CLOSE, plat::AppEvent::Quit},
  };
  for (const auto& [code, expected] : cases) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = code;
    plat::AppEvent out{};
    ASSERT_TRUE(translateEvent(e, 1.f, 1.f, out)) << int(code);
    EXPECT_EQ(out, expected) << int(code);
  }
  // SDL_QUIT is an event type of its own, not a window event code, yet it has to end in the same
  // Quit as closing the window.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  plat::AppEvent out{};
  EXPECT_TRUE(translateEvent(quit, 1.f, 1.f, out));
  EXPECT_EQ(out, plat::AppEvent::Quit);
}

TEST(EventPump, TextEventsSplitBetweenCodePoints) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "ệ";  // 3 bytes each: 60 bytes
  const auto events = makeTextEvents(text);
  // SDL2's text event holds 32 bytes with the terminator, so 60 bytes cannot fit into one. Cutting
  // at 31 would split a character; the last whole one ends at byte 30.
  ASSERT_GE(events.size(), 2u);
  std::string joined;
  for (const SDL_Event& e : events) {
    const std::string part = e.text.text;
    EXPECT_EQ(part.size() % 3, 0u);  // never half a character
    joined += part;
  }
  EXPECT_EQ(joined, text);
}

// An open keyboard takes what it edits before the input state sees it; losing the window's
// focus reaches it too.
TEST(EventPump, TheOpenKeyboardTakesItsKeysFirst) {
  plat::input() = plat::InputState{};
  // The ticket names this opening of the keyboard and is what closes it again at the end.
  const uint64_t ticket = plat::openTextInput({"", "", plat::TextInputKind::Text});
  plat::AppEvent app;
  for (const SDL_Event& e : makeTextEvents("ơi")) translateEvent(e, 1.f, 1.f, app);
  translateEvent(makeKeyEvent(true, SDLK_RIGHT, KMOD_NONE), 1.f, 1.f, app);  // not an editing key
  EXPECT_EQ(plat::textInput().text(), "ơi");
  // One key, not more: the typed text stayed with the keyboard, while Right, which it does not
  // edit with, passed on to the input state.
  ASSERT_EQ(plat::input().keys.size(), 1u);
  EXPECT_EQ(plat::input().keys[0].key, plat::Key::Right);
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // Losing focus goes two ways: the caller still gets its AppEvent, and the open keyboard changes
  // its status.
  EXPECT_TRUE(translateEvent(lost, 1.f, 1.f, app));
  EXPECT_EQ(plat::textInput().status(), plat::TextInputStatus::LostFocus);
  // Close before leaving, since an open keyboard would take editing keys, such as Backspace, from
  // the tests that follow.
  plat::closeTextInput(ticket);
  plat::input() = plat::InputState{};
}

// Injected input takes the same translation: a key name round trip through SDL's codes.
TEST(EventPump, InjectedKeysArriveAsTheKeysTheyName) {
  const plat::Key keys[] = {plat::charKey('a'), plat::charKey('7'), plat::Key::Minus, plat::Key::At,
                            plat::Key::Return, plat::Key::KpEnter, plat::Key::Backspace, plat::Key::Up,
                            plat::Key::F2, plat::Key::Delete, plat::Key::Escape, plat::Key::Tab};
  for (plat::Key k : keys) {
    plat::input() = plat::InputState{};
    plat::InputEvent e;
    e.key = k;
    // One right-hand and one left-hand modifier, so a translation that merges the two sides or
    // drops one of them shows up.
    e.mod = plat::mod::RShift | plat::mod::LCtrl;
    plat::injectInput(e);
    ASSERT_EQ(plat::input().keys.size(), 1u) << plat::code(k);
    EXPECT_EQ(plat::input().keys[0].key, k) << plat::code(k);
    EXPECT_EQ(plat::input().keys[0].mod, plat::mod::RShift | plat::mod::LCtrl);
  }
  // A key with no counterpart maps to Unknown rather than to some neighbouring key.
  EXPECT_EQ(plat::sdl::keyFromSdl(SDLK_PRINTSCREEN), plat::Key::Unknown);
  plat::input() = plat::InputState{};
}

// ---------------------------------------------------------------- renderer

class SdlRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(plat::initBackend(true)); }
  void SetUp() override {
    // A fresh display for each test keeps one test's pixels and clip out of the next.
    display_ = plat::createHeadlessDisplay(64, 32);
    ASSERT_TRUE(display_);
  }
  // Goes through display_ on each call, so it must not be used while display_ is empty.
  plat::Renderer& ren() { return display_->renderer(); }
  std::unique_ptr<plat::Display> display_;
};

// Even squares are half-transparent white, odd ones opaque: (0,0) gives 0x80FFFFFF and (1,0) gives
// 0xFF102030. The half-transparent ones would change if a copy were blended.
plat::Picture checker(int w, int h) {
  plat::Picture p = plat::Picture::blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.row(y)[x] = (x + y) % 2 ? 0xFF102030u : 0x80FFFFFFu;
  return p;
}

TEST_F(SdlRendererTest, TexturesReadBackAsUploadedAndTargetsKeepWhatIsDrawnIntoThem) {
  const plat::Picture pic = checker(5, 3);
  plat::TexturePtr t = ren().createTexture(pic);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 5);
  auto back = ren().readTexture(*t);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->argb, pic.argb);

  // Copied unblended into a target and the target onto the frame: the same pixels.
  plat::TexturePtr target = ren().createTarget(16, 8);
  ASSERT_TRUE(target);
  ASSERT_TRUE(ren().setTarget(target.get()));
  ren().draw(*t, {0, 0, 5, 3}, {2, 1, 5, 3}, plat::DrawMode{plat::Blend::None});
  ASSERT_TRUE(ren().setTarget(nullptr));
  // Opaque black under the copy is what gives the last check its meaning: a transparent pixel at
  // (10,10) can only have come from the target.
  ren().clear(0xFF000000u);
  ren().draw(*target, {0, 0, 16, 8}, {10, 10, 16, 8}, plat::DrawMode{plat::Blend::None});
  auto frame = display_->readFrame();
  ASSERT_TRUE(frame);
  // The two offsets add up: (2,1) inside the target and (10,10) on the frame put the picture's
  // corner at (12,11).
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(frame->at(12 + x, 11 + y), pic.at(x, y)) << x << "," << y;
  EXPECT_EQ(frame->at(10, 10), 0u);  // the target's untouched pixels are transparent
}

TEST_F(SdlRendererTest, FillsBlendOnlyWhenAsked) {
  ren().clear(0xFF0000FFu);
  ren().fill({0, 0, 4, 4}, 0x80FF0000u, plat::Blend::None);
  ren().fill({4, 0, 4, 4}, 0x80FF0000u, plat::Blend::Alpha);
  auto frame = display_->readFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->at(1, 1), 0x80FF0000u);  // copied, alpha included
  const uint32_t mixed = frame->at(5, 1);
  // Alpha 0x80 is about half: red comes to 255 * 128/255 = 128 and the blue beneath keeps 127. The
  // tolerance of 2 allows for rounding.
  EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xFF), 0x80, 2);
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 0x7F, 2);
}

// The frame's clear waits for the first draw; whatever that draw leaves uncovered is cleared.
TEST_F(SdlRendererTest, AFrameStartsClearedWhateverItsFirstDrawCovers) {
  // Red stands for the previous frame's content, so a clear that was skipped shows up as red in
  // the reads that follow.
  auto red = [&] { ren().clear(0xFFFF0000u); };
  auto at = [&](int x, int y) { return display_->readFrame()->at(x, y); };
  red();
  ren().beginFrame(0xFF000000u);
  EXPECT_EQ(at(5, 5), 0xFF000000u);  // nothing drawn

  red();
  ren().beginFrame(0xFF000000u);
  ren().fill({0, 0, 10, 10}, 0xFF00FF00u, plat::Blend::None);
  EXPECT_EQ(at(5, 5), 0xFF00FF00u);
  EXPECT_EQ(at(20, 20), 0xFF000000u);

  red();
  ren().beginFrame(0xFF000000u);
  // The rectangle covers the whole frame, but its colour lets half of what is beneath through.
  // Without the clear, about half of the old red would remain.
  ren().fill({0, 0, 64, 32}, 0x8000FF00u, plat::Blend::Alpha);  // blended: over the cleared frame
  EXPECT_NEAR(static_cast<int>((at(20, 20) >> 8) & 0xFF), 0x80, 2);
  EXPECT_EQ((at(20, 20) >> 16) & 0xFF, 0u);

  red();
  ren().beginFrame(0xFF000000u);
  const plat::Rect left{0, 0, 32, 32};
  ren().setClip(&left);
  ren().fill({0, 0, 64, 32}, 0xFF0000FFu, plat::Blend::None);  // the clip keeps it from covering
  ren().setClip(nullptr);
  EXPECT_EQ(at(5, 5), 0xFF0000FFu);
  EXPECT_EQ(at(40, 5), 0xFF000000u);

  // Drawing into a target first leaves the frame's clear for the frame.
  red();
  ren().beginFrame(0xFF000000u);
  plat::TexturePtr target = ren().createTarget(64, 32);
  ASSERT_TRUE(ren().setTarget(target.get()));
  // This fill is as large as the frame but lands in the target. If it used up the pending clear,
  // (20,20) would still be red below.
  ren().fill({0, 0, 64, 32}, 0xFFFFFFFFu, plat::Blend::None);
  ASSERT_TRUE(ren().setTarget(nullptr));
  ren().fill({0, 0, 8, 8}, 0xFF00FF00u, plat::Blend::None);
  EXPECT_EQ(at(20, 20), 0xFF000000u);
  ren().beginFrame(0xFF000000u);
  ren().draw(*target, {0, 0, 64, 32}, {0, 0, 64, 32}, plat::DrawMode{plat::Blend::None});  // covers all
  EXPECT_EQ(at(63, 31), 0xFFFFFFFFu);
}

// A texture kept past its display (a picture cache that outlives it) draws and frees nothing.
TEST_F(SdlRendererTest, TexturesOutlivingTheirRendererAreInert) {
  plat::TexturePtr t = ren().createTexture(checker(2, 2));
  ASSERT_TRUE(t);
  // Destroying the display takes its renderer along while t still holds a texture made by it; that
  // order is the point of the test.
  display_.reset();
  t.reset();  // no double free, no crash
  display_ = plat::createHeadlessDisplay(8, 8);
  plat::TexturePtr other = display_->renderer().createTexture(checker(2, 2));
  EXPECT_TRUE(display_->renderer().setTarget(nullptr));
  EXPECT_NE(other, nullptr);
}

TEST_F(SdlRendererTest, PicturesSurviveAPngRoundTrip) {
  const plat::Picture pic = checker(7, 4);
  const auto file = std::filesystem::temp_directory_path() / ("rs_sdl_png_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(plat::savePng(pic, file));
  std::FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Room enough for a 28-pixel picture; the resize then trims the buffer to the bytes actually
  // read.
  std::vector<uint8_t> bytes(4096);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  std::filesystem::remove(file);
  auto decoded = plat::decodeImage(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->argb, pic.argb);
  // Four bytes that match no picture signature: decoding gives an empty result and leaves a reason
  // in backendError.
  const uint8_t junk[] = {1, 2, 3, 4};
  EXPECT_FALSE(plat::decodeImage(junk));
  EXPECT_FALSE(plat::backendError().empty());
}

}  // namespace
}  // namespace rs
