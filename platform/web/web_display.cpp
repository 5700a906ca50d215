// The browser back-end: the visible page goes onto the page's canvas, and the
// program gives the browser its turn once per shown page. The frame loop
// never returns, so the turn is taken with Asyncify: the wasm stack is saved,
// the browser runs its tasks (input, painting), and the loop resumes.
//
// The page's side (web/egascene-page.js) lives on the Module object:
//   egasceneOpen(imageData)  the canvas picture over this back-end's pixels
//   egasceneShow()           put that picture on the canvas
//   egasceneYield(ms)        a promise: ms have passed (ms < 0: the page was
//                            woken by a key or a control) and the tab is visible
//   egasceneClose()          back to "text mode"
// Keys need no queue of their own: the page calls web_key_down for each
// keydown, which types into the program's buffer straight away. The study
// tools (pause, step, pace) hold the program in show(), between two frames.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/ega_palette.h"
#include "platform/host/beep.h"
#include "platform/host/display.h"
#include "platform/host/host.h"
#include "platform/host/pacer.h"
#include "platform/host/picture.h"
#include "platform/host/study.h"
#include "platform/web/browser_keys.h"
#include "platform/web/study_json.h"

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

// The open display's study tools, for the page's calls; null while none is open.
Study *the_study = nullptr;

class WebDisplay : public Display {
 public:
  explicit WebDisplay(int fps) : study_(fps, BeepRule::enabled_from_environment()) {}

  bool open(std::string *) override {
    web_open(reinterpret_cast<std::uint8_t *>(rgba), kWidth, kHeight);
    the_study = &study_;
    return true;
  }

  void show(const std::uint8_t *pixels) override {
    for (int i = 0; i < kPageBytes; i++) rgba[i] = kRgbaPalette[pixels[i] & 15];
    web_show();
    study_.page_shown();
    // The turn is taken even when the frame is late, so that the page stays
    // responsive at any speed. A key or a control wakes the wait early, and
    // the study tools say anew when the next frame may begin.
    for (bool first = true;; first = false) {
      const Pacer::Clock::time_point release = study_.release_time(), now = Pacer::Clock::now();
      if (!first && (release <= now || quit_requested())) break;  // a quit ends a hold too
      const bool held = release == Pacer::Clock::time_point::max();
      web_yield(held ? -1 : std::max(0.0, std::chrono::duration<double, std::milli>(release - now).count()));
    }
    study_.frame_begins();
  }

  void poll() override {}  // keys are typed as they come (web_key_down)

  void close() override {
    the_study = nullptr;
    web_close();
  }

 private:
  Study study_;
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

// One keydown of the canvas (see platform/web/browser_keys.h). Held down,
// the step key steps on; the other study keys would toggle back and forth.
extern "C" EMSCRIPTEN_KEEPALIVE int web_key_down(const char *code, int code_point, int modifiers) {
  const web::KeyDown key =
      web::key_down(code, static_cast<std::uint32_t>(code_point), static_cast<unsigned>(modifiers));
  const bool repeat = (modifiers & web::kRepeat) != 0;
  int result = key.keep_from_browser ? web::kKeepFromBrowser : 0;
  if (key.study != host::StudyAction::none) {
    result |= web::kStudyKey;
    const host::StudyAction action = host::study_press(key.study, repeat);
    const bool own = host::the_study ? host::the_study->act(action) == host::StudyAction::overlay
                                     : action == host::StudyAction::overlay;
    if (own) result |= web::kToggleOverlay;
  } else if (key.word >= 0) {
    const auto word = static_cast<std::uint16_t>(key.word);
    if (!host::the_study) host::type_key(word);
    else if (host::the_study->type(&word, 1)) result |= web::kBeep;
  }
  return result;
}

// The timeline slider: the history's frame `frame` shown, held there.
extern "C" EMSCRIPTEN_KEEPALIVE void web_seek(double frame) {
  if (host::the_study) host::the_study->seek(static_cast<std::int64_t>(frame));
}

// A raw buffer word, for the page's tests: past the study tools.
extern "C" EMSCRIPTEN_KEEPALIVE void web_type_word(int word) { host::type_key(static_cast<std::uint16_t>(word)); }

// The study tools' state (platform/web/study_json.h), with the overlay's
// content when `with_content`; "null" while no display is open. Valid until
// the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char *web_study_state(int with_content) {
  static char text[16384];
  static host::overlay::Content content;
  if (!host::the_study) return "null";
  const host::overlay::Status status = host::the_study->status();
  const bool built = with_content && host::overlay::build(status, &content);
  web::study_json(status, built ? &content : nullptr, text, sizeof text);
  return text;
}

// The full-buffer beep's tone at `rate` samples a second, and its length.
extern "C" EMSCRIPTEN_KEEPALIVE int web_tone_length(int rate) { return host::tone_sample_count(rate); }
extern "C" EMSCRIPTEN_KEEPALIVE const std::int16_t *web_tone(int rate) {
  static std::int16_t samples[host::tone_sample_count(192000)];
  const int count = host::tone_sample_count(rate);
  if (rate <= 0 || count > static_cast<int>(std::size(samples))) return nullptr;
  host::tone_samples(samples, count, rate);
  return samples;
}

// The picture on the canvas as the window's F12 saves it (with `square`, its
// Shift+F12 picture): the palette indices read back from the canvas's
// colours, then the picture every display's screenshot makes
// (platform/host/picture.h). The page writes it as a PNG
// (web/page-pictures.js). Valid until the next call.
struct WebPicture {
  std::int32_t width, height, per_unit_x, per_unit_y;  // the pixel shape, as in pHYs
  std::uint8_t palette[16][3];
  std::uint8_t pixels[host::kWidth * host::kAspectHeight];  // one index a byte
};
static_assert(offsetof(WebPicture, palette) == 16 && offsetof(WebPicture, pixels) == 64,
              "the layout web/page-pictures.js reads");

extern "C" EMSCRIPTEN_KEEPALIVE const WebPicture *web_picture(int square) {
  static std::uint8_t page[host::kPageBytes];
  static WebPicture picture;
  for (int i = 0; i < host::kPageBytes; i++) {
    int index = 0;
    while (index < 15 && host::kRgbaPalette[index] != host::rgba[i]) index++;
    page[i] = static_cast<std::uint8_t>(index);
  }
  const host::PictureShape shape = host::picture_shape(square != 0);
  picture.width = shape.width;
  picture.height = shape.height;
  picture.per_unit_x = shape.per_unit_x;
  picture.per_unit_y = shape.per_unit_y;
  std::memcpy(picture.palette, ega::kPalette, sizeof picture.palette);
  host::make_picture(page, square != 0, picture.pixels);
  return &picture;
}
