// The browser back-end: the visible page goes onto the page's canvas, and the
// program gives the browser its turn once per shown page. The frame loop
// never returns, so the turn is taken with Asyncify: the wasm stack is saved,
// the browser runs its tasks (input, painting), and the loop resumes.
//
// The page's side (web/egascene-page.js) lives on the Module object:
//   egasceneOpen(imageData)  the canvas picture over this back-end's pixels
//   egasceneShow()           put that picture on the canvas
//   egasceneYield(ms)        a promise: ms have passed and the tab is visible
//   egasceneNextKey()        the next queued key, or -1
//   egasceneClose()          back to "text mode"
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/ega_palette.h"
#include "platform/host/display.h"
#include "platform/host/host.h"
#include "platform/host/pacer.h"
#include "platform/pc_keys.h"

// In web_library.js.
extern "C" {
void web_open(std::uint8_t *rgba, int width, int height);
void web_show();
void web_yield(double ms);
int web_next_key();
void web_close();
}

namespace host {
namespace {

// A queued key is a PC key word, or a typed character marked by this bit,
// whose scan code this side looks up (US layout).
constexpr int kCharacterBit = 0x10000;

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

  void poll() override {
    for (int key = web_next_key(); key >= 0; key = web_next_key()) {
      auto word = (key & kCharacterBit)
                      ? pc_keys::key_word_for_char(static_cast<std::uint8_t>(key))
                      : static_cast<std::uint16_t>(key);
      type_key(word);
    }
  }

  void close() override { web_close(); }

 private:
  Pacer pacer_;
};

}  // namespace

std::unique_ptr<Display> open_canvas_display(std::string *why) {
  return opened(std::make_unique<WebDisplay>(Pacer::fps_from_environment()), why);
}

}  // namespace host
