// The browser back-end: the visible page goes onto the page's canvas, and the
// program gives the browser its turn once per shown page. The frame loop
// never returns, so the turn is taken with Asyncify: the wasm stack is saved,
// the browser runs its tasks (input, painting), and the loop resumes.
//
// The page's side (web/egascene-page.js) lives on the Module object:
//   egasceneOpen(imageData)  the canvas picture over this back-end's pixels
//   egasceneShow()           put that picture on the canvas
//   egasceneYield(ms)        a promise: ms have passed and the tab is visible
//   egasceneClose()          back to "text mode"
// Keys need no queue of their own: the page calls web_key_down for each
// keydown, which types into the program's buffer straight away.
#include <emscripten.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/ega_palette.h"
#include "platform/host/display.h"
#include "platform/host/host.h"
#include "platform/host/pacer.h"
#include "platform/web/browser_keys.h"

// In web_library.js.
extern "C" {
void web_open(std::uint8_t *rgba, int width, int height);
void web_show();
void web_yield(double ms);
void web_close();
}

namespace host {
namespace {

// The palette as RGBA words in memory order, for one store per pixel.
constexpr std::uint32_t rgba_word(const std::uint8_t (&rgb)[3]) {
  return 0xFF000000u | std::uint32_t{rgb[2]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[0];
}

constexpr auto make_palette() {
  std::array<std::uint32_t, 16> words{};
  for (int i = 0; i < 16; i++) words[i] = rgba_word(ega::kPalette[i]);
  return words;
}

constexpr auto kRgbaPalette = make_palette();

// One picture's worth of RGBA, shared with the canvas's ImageData.
alignas(16) std::uint32_t rgba[kPageBytes];

class WebDisplay : public Display {
 public:
  explicit WebDisplay(int fps) : pacer_(fps) {}

  bool open(std::string *) override {
    web_open(reinterpret_cast<std::uint8_t *>(rgba), kWidth, kHeight);
    return true;
  }

  void show(const std::uint8_t *pixels) override {
    for (int i = 0; i < kPageBytes; i++) rgba[i] = kRgbaPalette[pixels[i] & 15];
    web_show();
    // The turn is taken even when the frame is late, so that the page stays
    // responsive at any speed.
    auto left = pacer_.next_deadline() - Pacer::Clock::now();
    web_yield(std::chrono::duration<double, std::milli>(left).count());
  }

  void poll() override {}  // keys are typed as they come (web_key_down)

  void close() override { web_close(); }

 private:
  Pacer pacer_;
};

}  // namespace

std::unique_ptr<Display> open_canvas_display(std::string *why) {
  return opened(std::make_unique<WebDisplay>(Pacer::fps_from_environment()), why);
}

}  // namespace host

// Where the page puts a keydown's KeyboardEvent.code (ASCII) before calling
// web_key_down. The runtime's own call helper, which could pass the string,
// keeps the runtime alive for good when called while the program is
// suspended, and the program's exit would then never reach the page.
extern "C" EMSCRIPTEN_KEEPALIVE char *web_key_code() {
  static char code[32];
  return code;
}

// One keydown of the canvas (see platform/web/browser_keys.h); nonzero when
// the page keeps the key from the browser.
extern "C" EMSCRIPTEN_KEEPALIVE int web_key_down(const char *code, int code_point, int modifiers) {
  web::KeyDown key = web::key_down(code, static_cast<std::uint32_t>(code_point), static_cast<unsigned>(modifiers));
  if (key.word >= 0) host::type_key(static_cast<std::uint16_t>(key.word));
  return key.keep_from_browser ? 1 : 0;
}

// A raw buffer word, for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE void web_type_word(int word) { host::type_key(static_cast<std::uint16_t>(word)); }
