// What a platform backend provides: the one list. The client (ui/, host/) reaches the display,
// the renderer, pictures, fonts, input, the keyboard, the clipboard, the browser, audio and
// video only through this header; one backend folder implements it and the build links exactly
// one. The desktop backend is platform/sdl/ (SDL2, SDL2_image, SDL2_ttf); a phone or a web
// canvas would be one more folder beside it, not a change to the client.
//
// Everything here is backend-neutral: our own key codes, 32-bit ARGB pixels, opaque handles.
// Unless said otherwise, every call belongs to the frame thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"

namespace rs::plat {

// ---------------------------------------------------------------- geometry and pixels

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const Rect&, const Rect&) = default;
};
struct FRect {
  float x = 0, y = 0, w = 0, h = 0;
};
struct FPoint {
  float x = 0, y = 0;
};

// The overlap of two rectangles; false (and `out` untouched) when they do not overlap.
inline bool intersect(const Rect& a, const Rect& b, Rect& out) {
  if (a.empty() || b.empty()) return false;
  const int l = a.x > b.x ? a.x : b.x, t = a.y > b.y ? a.y : b.y;
  const int r = a.x + a.w < b.x + b.w ? a.x + a.w : b.x + b.w;
  const int bt = a.y + a.h < b.y + b.h ? a.y + a.h : b.y + b.h;
  if (l >= r || t >= bt) return false;
  out = Rect{l, t, r - l, bt - t};
  return true;
}

// Decoded pixels: row-major, no padding, each 0xAARRGGBB (straight, not premultiplied alpha).
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> argb;

  static Picture blank(int w, int h) {  // transparent
    Picture p;
    if (w <= 0 || h <= 0) return p;
    p.w = w;
    p.h = h;
    p.argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
    return p;
  }
  bool empty() const { return w <= 0 || h <= 0; }
  // 0 outside the picture.
  uint32_t at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
  }
  uint32_t* row(int y) { return argb.data() + static_cast<size_t>(y) * static_cast<size_t>(w); }
  const uint32_t* row(int y) const { return argb.data() + static_cast<size_t>(y) * static_cast<size_t>(w); }
  size_t bytes() const { return argb.size() * sizeof(uint32_t); }
};

// Decodes PNG or JPEG bytes; nullopt when they are not a picture (backendError() says why).
std::optional<Picture> decodeImage(std::span<const uint8_t> bytes);
bool savePng(const Picture& picture, const std::filesystem::path& file);

// Why the last backend call that failed did so (for logs).
std::string backendError();

// ---------------------------------------------------------------- renderer

// How a draw meets what is below it: None copies (the source's alpha included), Alpha blends
// straight alpha over the destination.
enum class Blend : uint8_t { None, Alpha };
enum Flip : uint8_t { kFlipNone = 0, kFlipH = 1, kFlipV = 2 };

struct DrawMode {
  Blend blend = Blend::Alpha;
  uint8_t flip = kFlipNone;      // kFlipH | kFlipV
  uint32_t tint = 0xFFFFFFFFu;   // ARGB multiplied into every source pixel (text colours)
};

// A picture the renderer can draw; belongs to the renderer that made it. A texture that
// outlives its renderer is inert (draws nothing, frees nothing twice).
class Texture {
 public:
  virtual ~Texture() = default;
  int width() const { return w_; }
  int height() const { return h_; }

 protected:
  Texture(int w, int h) : w_(w), h_(h) {}

 private:
  int w_, h_;
};
using TexturePtr = std::unique_ptr<Texture>;

// Draws in device pixels into the display's frame or into a target texture. Sampling is
// always nearest: the pixel-art look holds at every zoom.
class Renderer {
 public:
  virtual ~Renderer() = default;
  // Tells renderers apart over the life of the process (textures are per renderer).
  virtual uint64_t id() const = 0;

  virtual TexturePtr createTexture(const Picture& picture) = 0;
  // A texture one can draw into (layers painted once and then blitted), transparent at first.
  virtual TexturePtr createTarget(int w, int h) = 0;
  // Where the next draws go: `target` (made by createTarget), or the display when null. The
  // clip is reset (none).
  virtual bool setTarget(Texture* target) = 0;
  // Clip rectangle in device pixels of the current target; null: none.
  virtual void setClip(const Rect* clip) = 0;

  virtual void clear(uint32_t argb) = 0;
  // A new frame on the display that starts as `argb`. The clear waits for the first draw on
  // the display and is dropped when that draw replaces every pixel (an unblended fill or copy
  // over the whole frame), so a frame whose scenery covers it is cleared once, not twice.
  virtual void beginFrame(uint32_t argb) = 0;
  virtual void fill(const Rect& rect, uint32_t argb, Blend blend) = 0;
  // The `src` rectangle of the texture (texture pixels) into `dst`, stretched when sizes differ.
  virtual void draw(Texture& texture, const Rect& src, const Rect& dst, const DrawMode& mode = {}) = 0;
  // The same with a fractional destination, turned `angle` degrees clockwise about `pivot`
  // (relative to the destination's top-left corner; null: its centre).
  virtual void drawEx(Texture& texture, const Rect& src, const FRect& dst, double angle, const FPoint* pivot,
                      const DrawMode& mode = {}) = 0;
  // A texture's pixels read back (slow: for the rare caller that needs pixels it did not keep).
  virtual std::optional<Picture> readTexture(Texture& texture) = 0;
};

// ---------------------------------------------------------------- display

// What the frame loop hears from the platform besides input.
enum class AppEvent {
  Quit,
  FocusGained,
  FocusLost,
  Shown,     // the window became visible again (shown, restored from minimised)
  Hidden,    // hidden or minimised
  Paused,    // the application went to the background (mobile)
  Resumed,   // back in the foreground
  Resized,   // the device size changed; read the new one from the display
};

// The drawing target of the process: a window, or an offscreen frame for tests and benches.
// One display exists per process; both client instances paint through it.
class Display {
 public:
  virtual ~Display() = default;
  virtual Renderer& renderer() = 0;
  // Device size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Shows the frame (a window) or finishes it (offscreen).
  virtual void present() = 0;
  // The current frame as pixels (screenshots and tests).
  virtual std::optional<Picture> readFrame() = 0;
  virtual bool isHeadless() const = 0;
  virtual void setVSync(bool on) { (void)on; }
  // Drains the platform's events: input into input() (an open keyboard first), the rest back
  // to the caller.
  virtual std::vector<AppEvent> pumpEvents() = 0;
};

// Brings the backend up (headless: no display server needed). Safe to call more than once.
bool initBackend(bool headless);
// Offscreen, on the software renderer: the same pixels on every machine.
std::unique_ptr<Display> createHeadlessDisplay(int width, int height);
// A resizable desktop window (an accelerated renderer where there is one).
std::unique_ptr<Display> createWindowDisplay(int width, int height, const std::string& title);

// The process's display; null until the host creates one.
Display* display();
void setDisplay(Display* d);

// ---------------------------------------------------------------- fonts

// An engine font at one pixel size.
class Font {
 public:
  virtual ~Font() = default;
  // Size of the text in pixels; false when it cannot be measured.
  virtual bool measure(std::string_view utf8, int& w, int& h) const = 0;
  // The text in white on transparent with smooth edges; nullopt when it cannot be drawn.
  virtual std::optional<Picture> render(std::string_view utf8) const = 0;
};
using FontPtr = std::unique_ptr<Font>;

// Null when the file is not a font the backend reads.
FontPtr openFont(const std::filesystem::path& file, int pixelSize);

// ---------------------------------------------------------------- input

// Synthetic input (scripts, tests) on the path device input takes, from the backend's own
// event translation on (an open keyboard sees it first). Coordinates are device pixels.
void injectInput(const InputEvent& event);

// The platform's text input (input methods, keyboard layouts, an on-screen keyboard) runs
// while platformTextInputRunning() (TextInput.h) says so: a backend applies it each time it
// pumps its events.

// ---------------------------------------------------------------- clipboard, browser

// The clipboard's text (UTF-8), empty when it holds none. Without a display (tests, headless
// tools before the display exists) an in-memory clipboard stands in.
std::string clipboardText();
void setClipboardText(std::string_view text);
// Force the in-memory clipboard even when the system one exists.
void useMemoryClipboard(bool on);

// Opens an address in the system browser; false when the platform could not.
bool openUrl(const std::string& url);

// ---------------------------------------------------------------- audio, video

// A decoded sound or music piece.
class Sound {
 public:
  virtual ~Sound() = default;
};
using SoundPtr = std::unique_ptr<Sound>;

// Whether sounds can be heard (false headless and while the backend has no mixer: every call
// below is then a no-op and loadSound gives null).
bool audioAvailable();
SoundPtr loadSound(std::span<const uint8_t> bytes);
void playSound(Sound& sound, bool loop, float volume);
void stopSounds();

// A clip played frame by frame (the intro).
class Video {
 public:
  virtual ~Video() = default;
  int width() const { return w_; }
  int height() const { return h_; }
  // The next frame; false at the end.
  virtual bool nextFrame(Picture& out) = 0;

 protected:
  Video(int w, int h) : w_(w), h_(h) {}

 private:
  int w_, h_;
};
using VideoPtr = std::unique_ptr<Video>;

// Null when the backend cannot play it (today: no backend decodes video yet).
VideoPtr openVideo(const std::filesystem::path& file);

}  // namespace rs::plat
