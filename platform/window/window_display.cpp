// The window back-end: the visible page in a desktop window, keys from it.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "catalogue/catalogue.h"
#include "platform/host/display.h"
#include "platform/host/host.h"
#include "platform/host/pacer.h"
#include "platform/host/picture.h"
#include "platform/host/travel.h"
#include "platform/posix/png_writer.h"
#include "platform/window/desktop.h"
#include "platform/window/event_wait.h"
#include "platform/window/gpu_stretch.h"
#include "platform/window/key_map.h"
#include "platform/window/layout.h"
#include "platform/window/page_pixels.h"
#include "platform/window/render_choice.h"
#include "platform/window/window_study.h"

namespace window {
namespace {

using host::Display;
using host::FrameGate;
using host::kHeight;
using host::kPageBytes;
using host::kWidth;
using host::Pacer;
using host::quit_requested;
using host::request_quit;

// SDL falls back to drivers that draw nowhere (offscreen, dummy) or that take
// over the whole console; only a desktop's own windowing counts as a display.
bool is_windowing_driver(const char *name) {
  if (!name) return false;
  for (const char *d : {"x11", "wayland", "cocoa", "windows"})
    if (std::strcmp(name, d) == 0) return true;
  return false;
}

// A setting by its catalogue row: unset or empty gives the default, and so
// does a value the row does not take, said on standard error.
template <class T>
T setting(const char *variable, std::optional<T> (*named)(const char *)) {
  const catalogue::Setting &row = catalogue::setting(variable);
  const catalogue::Reading r = catalogue::read(row);
  if (r.invalid) std::fprintf(stderr, "egascene: %s\n", catalogue::complaint(row, r.invalid).c_str());
  return *named(r.text);
}

// EGASCENE_FULLSCREEN's two words.
std::optional<bool> switch_named(const char *text) {
  if (std::strcmp(text, "on") == 0) return true;
  if (std::strcmp(text, "off") == 0) return false;
  return std::nullopt;
}

constexpr const char *kTitle = "egascene";
constexpr auto kTitleNotice = std::chrono::seconds(3);
constexpr auto kUpkeep = std::chrono::seconds(1);
constexpr int kFrameWaitMs = 250;  // for the window manager to tell its frame
// Events are left waiting for at most this long before the next frame, so
// that a study key or an expose still acts at once to the eye.
constexpr auto kKeysTakenWithin = std::chrono::milliseconds(20);
// Over a still picture the window sleeps this many frames at a time, or
// until an event comes, and then runs the frames that fell due at once.
constexpr int kStillBatch = 7;
// A paced frame takes the events that came until it begins, a little after
// its deadline (its wake, then the look at the connection); a frame that
// fell due in a sleep over a still picture takes what came until as long
// after its deadline, counted from the wake that event caused.
constexpr auto kWakeAllowance = std::chrono::microseconds(250);

class WindowDisplay final : public Display {
 public:
  WindowDisplay(int fps, window::Filter filter, window::Wanted wanted, bool full_at_start)
      : study_(fps), filter_(filter), wanted_(wanted), full_at_start_(full_at_start) {}
  // The layer closes the display before it lets go of it. Destroyed open,
  // the process is ending (the X library exits when the connection is lost)
  // and SDL must not wait on a connection that may be dead.
  ~WindowDisplay() override = default;

  bool open(std::string *why) override;
  void show(const std::uint8_t *pixels) override;
  void poll() override;
  void close() override;

 private:
  SDL_Window *create_window();
  // The first size: whole steps that fit the desktop with the window
  // manager's frame round them.
  void fit_to_desktop();
  // The GL renderer and the page's texture; false when they cannot be made.
  bool make_renderer();
  void handle(const SDL_Event &e);
  // Takes every waiting event.
  void pump();
  bool pump_due(bool input) const;
  // Whether the wait may sleep over several frames: the picture still and
  // the program running at its pace.
  bool still_batch_allowed();
  // Until the study tools let the next frame begin: its pacing deadline, or
  // for as long as a pause holds it.
  void wait_for_next_frame();
  // Brings rows `rows` of the page (and everything, after an expose or a
  // resize) to the screen.
  void draw(const window::RowRuns &rows);
  void draw_with_renderer(const window::RowRuns &rows);
  void draw_on_surface(window::RowRuns rows);
  SDL_Surface *drawing_surface(SDL_Surface *window_surface);
  void toggle_fullscreen();
  // The overlay shown: a window of its own size grows by the panel, as far
  // as the screen has room, so that the picture keeps its size; hidden, it
  // returns to the size and place it had. Full screen or maximised, the
  // panel takes its room inside.
  void fit_overlay();
  // The visible page as a numbered PNG: as it is, or 640 x 480 with square pixels.
  void save_screenshot(bool square);
  // `text` in the title for a moment, where the user looks.
  void notice(const std::string &text);
  void restore_title();
  // The title between notices: the program's name, and whether it is held.
  const char *steady_title() const;
  // What a study key did, in the title: a pause or a hold while it lasts (the
  // gate was in `before`), a new pace for a moment.
  void tell(host::StudyAction action, FrameGate::Mode before);

  window::WindowStudy study_;
  bool study_changed_ = false;  // a key for the study tools since the overlay was made
  bool keys_typed_ = false;     // a key for the program since then
  window::Filter filter_;
  window::Wanted wanted_;
  bool full_at_start_;  // full screen from the first picture on (EGASCENE_FULLSCREEN)
  window::Scaler scaler_;       // the surface path's stretch
  window::GpuStretch gpu_stretch_;  // the GPU's
  bool video_ = false;
  SDL_Window *window_ = nullptr;
  SDL_Renderer *renderer_ = nullptr;  // null: the window surface is drawn here
  SDL_Texture *texture_ = nullptr;
  std::unique_ptr<std::uint8_t[]> shown_;    // the page on the screen
  // By page: the rows that may differ from shown_; every other row of the
  // page is known to be equal to it. Drawing marks rows (take_touched_rows),
  // and a row that changes on the screen marks the other page's.
  std::uint8_t unsure_[2][kHeight] = {};
  std::unique_ptr<std::uint8_t[]> picture_;  // a screenshot before it is written
  Pacer::Clock::time_point title_until_{};   // when the title tells of a screenshot: until then
  bool title_changed_ = false;
  bool have_page_ = false;
  bool mapped_ = false;
  bool redraw_all_ = false;
  const SDL_Surface *last_surface_ = nullptr;  // the window surface last drawn on
  SDL_Surface *staging_ = nullptr;             // drawn on in its place where its pixels are not 32-bit RGB
  int last_w_ = 0, last_h_ = 0;
  window::KeyReader keys_;
  window::EventWait events_;
  bool fullscreen_managed_ = true;  // false: full screen is the window covering the screen
  bool covering_ = false;
  SDL_Rect before_full_{0, 0, 0, 0};
  std::optional<SDL_Rect> before_overlay_;  // where the window was when the overlay grew it
  Pacer::Clock::time_point last_pump_{};
  bool nothing_waiting_ = false;  // the wait just before this frame found no event
  int still_frames_ = 0;  // shows in a row that changed nothing on the screen
  // Frames that fell due while the program slept over a still picture, run
  // at once; until the last of them has read its keys, events are held, for
  // they came after those frames' places in the schedule.
  int overdue_ = 0;
  bool holding_events_ = false;
};

SDL_Window *WindowDisplay::create_window() {
  // Hidden until the first page: a start-up error shows no window at all.
  SDL_Window *w = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (w) SDL_SetWindowMinimumSize(w, 320, 240);
  return w;
}

void WindowDisplay::fit_to_desktop() {
  // After the GL renderer is made: making it can make the window again.
  const window::Frame frame = window::frame_before_mapping(window_, kFrameWaitMs);
  fullscreen_managed_ = window::fullscreen_managed(window_);
  SDL_Rect usable{0, 0, 640, 480};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  int k = window::default_scale(usable.w, usable.h, frame.width(), frame.height());
  SDL_SetWindowSize(window_, 640 * k, 480 * k);
  // The whole frame centred on the usable area.
  SDL_SetWindowPosition(window_, usable.x + std::max(0, (usable.w - 640 * k - frame.width()) / 2),
                        usable.y + std::max(0, (usable.h - 480 * k - frame.height()) / 2));
}

bool WindowDisplay::open(std::string *why) {
  // No display server named: nothing to open. Asking SDL anyway would have its
  // Wayland probe print complaints on a plain terminal session.
  const bool x11_named = std::getenv("DISPLAY"), wayland_named = std::getenv("WAYLAND_DISPLAY");
  if (!std::getenv("SDL_VIDEODRIVER")) {
    if (!x11_named && !wayland_named) {
      *why = "no DISPLAY or WAYLAND_DISPLAY set";
      return false;
    }
    // Only the server named, so that a failure is its own and no other probe speaks.
    if (x11_named != wayland_named) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11_named ? "x11" : "wayland");
  }
  // The host start-up answers SIGINT and SIGTERM itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window surface straight from shared memory, never through a GL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // The library's words name neither the server nor the setting it tried.
    std::string tried;
    if (const char *driver = std::getenv("SDL_VIDEODRIVER")) tried = std::string("SDL_VIDEODRIVER=") + driver;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
      if (const char *value = std::getenv(name)) tried += (tried.empty() ? "" : ", ") + std::string(name) + "=" + value;
    }
    *why = "SDL video init failed" + (tried.empty() ? "" : " on " + tried) + ": " + SDL_GetError();
    return false;
  }
  video_ = true;
  if (!is_windowing_driver(SDL_GetCurrentVideoDriver())) {
    *why = std::string("SDL's video driver '") + SDL_GetCurrentVideoDriver() + "' is not a desktop's";
    close();
    return false;
  }
  if (!(window_ = create_window())) {
    *why = std::string("no window: ") + SDL_GetError();
    close();
    return false;
  }
  const bool x11 = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
  const bool limited = window::memory_limited();
  window::Circumstances c{x11, limited, !x11 || limited || window::direct_rendering(window_)};
  window::Path path = window::choose_path(wanted_, c);
  if (path == window::Path::gpu && !make_renderer()) path = c.x11 ? window::Path::surface : window::Path::none;
  if (renderer_ && wanted_ == window::Wanted::automatic && x11 && window::renders_on_cpu(renderer_)) {
    // A fresh window without the GL context.
    gpu_stretch_.reset();
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = create_window();
    path = window::Path::surface;
  }
  auto *page = new (std::nothrow) std::uint8_t[kPageBytes];
  picture_.reset(new (std::nothrow) std::uint8_t[kWidth * host::kAspectHeight]);
  if (path == window::Path::none || !window_ || !page || !picture_) {
    if (path == window::Path::none && wanted_ == window::Wanted::gpu) {
      *why = "EGASCENE_RENDER=gpu under a memory limit, where the GL library can crash making its context; "
             "EGASCENE_RENDER=auto or cpu draws without GL";
    } else if (path == window::Path::none) {
      *why = limited ? "under a memory limit, and without X11 there is no window surface that needs no GL"
                     : "EGASCENE_RENDER=cpu needs X11's window surface";
    } else {
      *why = std::string(window_ ? "out of memory" : "no window: ") + (window_ ? "" : SDL_GetError());
    }
    delete[] page;
    close();
    return false;
  }
  fit_to_desktop();
  shown_.reset(page);
  have_page_ = mapped_ = redraw_all_ = title_changed_ = covering_ = false;
  before_overlay_.reset();
  last_surface_ = nullptr;
  events_.attach(window_);
  keys_ = window::KeyReader{};
  study_.open(window_, renderer_);
  SDL_StartTextInput();
  return true;
}

bool WindowDisplay::make_renderer() {
  renderer_ = SDL_CreateRenderer(window_, -1, study_.study().fps() > 0 ? SDL_RENDERER_PRESENTVSYNC : 0);
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (!texture_) {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    return false;
  }
  // Linear: the stretch samples texel centres, or between two for a blend.
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  return true;
}

void WindowDisplay::close() {
  study_.close();
  SDL_FreeSurface(staging_);
  staging_ = nullptr;
  gpu_stretch_.reset();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_ = false;
}

void WindowDisplay::show(const std::uint8_t *pixels) {
  if (!mapped_) {
    SDL_ShowWindow(window_);
    mapped_ = true;
    redraw_all_ = true;
    if (full_at_start_) toggle_fullscreen();  // as F11 would, once there is a window to show
  }
  // Only what changed is drawn again: an idle picture costs nothing, and
  // only the rows drawn or cleared since are compared.
  std::uint8_t touched[2][kHeight];
  host::take_touched_rows(touched);
  for (int p = 0; p < 2; p++)
    for (int y = 0; y < kHeight; y++) unsure_[p][y] |= touched[p][y];
  const int page = pixels == host::page_pixels(0) ? 0 : pixels == host::page_pixels(1) ? 1 : -1;
  window::RowRuns rows = !have_page_ ? window::RowRuns::just({0, kHeight})
                                     : window::changed_rows(pixels, shown_.get(), page >= 0 ? unsure_[page] : nullptr);
  if (!have_page_ || page < 0) std::memset(unsure_, 1, sizeof unsure_);  // nothing known of the pages
  if (page >= 0) {
    std::memset(unsure_[page], 0, kHeight);
    for (int i = 0; i < rows.count; i++)
      std::memset(unsure_[1 - page] + rows.runs[i].first, 1, static_cast<std::size_t>(rows.runs[i].end - rows.runs[i].first));
  }
  for (int i = 0; i < rows.count; i++) {
    const window::RowSpan &run = rows.runs[i];
    std::memcpy(shown_.get() + run.first * kWidth, pixels + run.first * kWidth,
                static_cast<std::size_t>(run.end - run.first) * kWidth);
    have_page_ = true;
  }
  study_.study().page_shown();
  if (study_.refresh(true)) keys_typed_ = false;
  const bool still = rows.empty() && !redraw_all_;  // the picture: the panel has a pace of its own
  draw(rows);  // the picture and a refreshed panel in one update of the screen
  if (overdue_ > 0 && still) {
    // Due while the program slept, and as still as the picture before it:
    // the next one begins at once.
    overdue_--;
    study_.study().frame_begins();
    return;
  }
  // Caught up, or a picture that changed: shown now, and the frames keep
  // their pace from here.
  overdue_ = 0;
  holding_events_ = false;
  study_.study().run_behind(false);
  still_frames_ = still ? still_frames_ + 1 : 0;
  // The wait falls after the picture and before the program's next key
  // step, so keys typed meanwhile act on the very next picture.
  wait_for_next_frame();
  study_.study().frame_begins();
}

// Events after a move wait for the page the move leads to (a screenshot
// asked with it is of that page).
void WindowDisplay::pump() {
  SDL_Event e;
  while (!host::move_asked() && SDL_PollEvent(&e)) {
    handle(e);
    still_frames_ = 0;  // what came is for the next frame, at its own time
  }
  last_pump_ = Pacer::Clock::now();
}

bool WindowDisplay::pump_due(bool input) const {
  // SDL's own upkeep (the screen saver kept off, among others) runs in the
  // pump: now and then even when nothing arrives.
  return input || !events_.attached() || events_.queued() || Pacer::Clock::now() - last_pump_ > kUpkeep;
}

bool WindowDisplay::still_batch_allowed() {
  return still_frames_ >= 2 && study_.gate_mode() == FrameGate::Mode::running &&
         study_.study().frame_period() > Pacer::Clock::duration::zero() && !host::move_asked() && !redraw_all_;
}

void WindowDisplay::poll() {
  // Straight after a wait that found nothing waiting, looking again finds
  // nothing either: the frame's keys were taken at its end.
  const bool look = !nothing_waiting_ && !holding_events_;
  nothing_waiting_ = false;
  if (look && pump_due(events_.attached() && events_.pending())) pump();
  draw(window::RowRuns{});
  restore_title();
}

void WindowDisplay::wait_for_next_frame() {
  using namespace std::chrono;
  // Held, the wait still wakes now and then for SDL's upkeep.
  constexpr auto kHeldWake = milliseconds(500);
  bool input = false;
  for (;;) {
    if (quit_requested() || host::move_asked()) return;
    if (pump_due(input)) pump();
    // Between two frames the world is still: the overlay may show it. A
    // study key shows at once; the program's keys, which come as fast as a
    // key repeats, at the overlay's pace, and with the frame that reads
    // them when that frame is due now.
    if (study_.study().release_time() <= Pacer::Clock::now()) keys_typed_ = false;
    if (study_changed_ || (keys_typed_ && study_.refresh(true))) {
      if (study_changed_) study_.refresh();
      study_changed_ = keys_typed_ = false;
    }
    draw(window::RowRuns{});  // after an expose or a resize
    restore_title();
    if (quit_requested()) return;
    const Pacer::Clock::time_point release = study_.study().release_time();
    const Pacer::Clock::time_point now = Pacer::Clock::now();
    const bool held = release - now > kHeldWake;
    Pacer::Clock::time_point wake = held ? now + kHeldWake : release;
    const bool refresh_first = keys_typed_ && study_.refresh_due() < wake;
    if (refresh_first) wake = study_.refresh_due();
    // The next frame is near, and nothing else is due before it.
    const bool frame_near = !held && !refresh_first && wake - now <= kKeysTakenWithin;
    if (events_.attached()) {
      if (frame_near && still_batch_allowed()) {
        // The picture is still: no frame need wake the program until an
        // event comes, or kStillBatch frames on. The frames due by then run
        // at once, in their places in the schedule, and what came waits
        // for the first frame due after it, as it would have.
        const Pacer::Clock::duration period = study_.study().frame_period();
        Pacer::Clock::time_point until = release + (kStillBatch - 1) * period;
        // The overlay follows the frames at its own pace: woken for that.
        if (study_.overlay()) until = std::min(until, std::max(release, study_.refresh_due()));
        input = events_.queued() || events_.wait_until(until);
        if (quit_requested()) return;
        // A frame that fell due only just now would still have been taking
        // its keys as the program woke: it takes them as a paced frame does.
        const Pacer::Clock::duration late = Pacer::Clock::now() - kWakeAllowance - release;
        if (late >= Pacer::Clock::duration::zero()) {
          // The frames due after the next one, as many as the sleep spans;
          // past that the program was stopped or starved, and a new schedule
          // starts, as it does for a paced frame.
          const auto due = late / period;
          const bool stalled = due >= kStillBatch;
          overdue_ = stalled ? 0 : static_cast<int>(due);
          holding_events_ = true;
          study_.study().run_behind(!stalled);
          return;
        }
        still_frames_ = 0;  // an event before the next frame: that frame takes it at its time
        continue;
      }
      if (frame_near) {
        // What arrives meanwhile is taken just before the frame, all at
        // once, rather than waking for each key.
        Pacer::sleep_until(wake);
        input = events_.pending();
        nothing_waiting_ = !input;
        if (!input) return;
        continue;
      }
      // Drawing can read events into the X library's queue, where the
      // descriptor no longer shows them: take them before sleeping.
      input = events_.queued() || events_.wait_until(wake);
      if (!input && !held && !refresh_first) return;
      continue;
    }
    pump();
    if (quit_requested()) return;
    if (study_changed_ || (keys_typed_ && study_.refresh_due() <= Pacer::Clock::now())) continue;
    auto left = duration_cast<milliseconds>(wake - Pacer::Clock::now()).count();
    if (left < 1 && !held && !refresh_first) {
      Pacer::sleep_until(release);  // the last fraction of a millisecond
      return;
    }
    SDL_Event e;
    if (left >= 1 && SDL_WaitEventTimeout(&e, static_cast<int>(left))) handle(e);
  }
}

void WindowDisplay::draw(const window::RowRuns &rows) {
  if (!have_page_ || (rows.empty() && !redraw_all_ && !study_.panel_due())) return;
  if (renderer_) {
    draw_with_renderer(rows);
  } else {
    draw_on_surface(rows);
  }
}

void WindowDisplay::draw_with_renderer(const window::RowRuns &rows) {
  redraw_all_ = false;
  if (!rows.empty()) {  // one band: the GPU copies what changed, not the CPU
    window::RowSpan span = rows.span();
    SDL_Rect band{0, span.first, kWidth, span.end - span.first};
    void *texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &band, &texels, &pitch) == 0) {
      window::page_to_argb(shown_.get(), span, static_cast<std::uint32_t *>(texels), pitch / 4);
      SDL_UnlockTexture(texture_);
    }
  }
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
  const window::Split layout = study_.layout(w, h);
  const window::Rect &r = layout.picture;
  SDL_Rect dst{r.x, r.y, r.w, r.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (!gpu_stretch_.draw(renderer_, texture_, r, filter_)) {
    // A renderer without targets: its own nearest neighbour.
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  }
  study_.paint_with_renderer(layout);
  SDL_RenderPresent(renderer_);
}

// The surface the picture is drawn on: the window's own where it holds
// 0xXXRRGGBB pixels, else one of that size beside it (a 16-bit X server),
// which SDL's blit converts into the window's; null when there is none.
SDL_Surface *WindowDisplay::drawing_surface(SDL_Surface *window_surface) {
  const SDL_PixelFormat *f = window_surface->format;
  if (f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 && f->Gmask == 0x0000FF00 && f->Bmask == 0x000000FF)
    return window_surface;
  if (!staging_ || staging_->w != window_surface->w || staging_->h != window_surface->h) {
    SDL_FreeSurface(staging_);
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, window_surface->w, window_surface->h, 32, SDL_PIXELFORMAT_RGB888);
    if (staging_) SDL_SetSurfaceBlendMode(staging_, SDL_BLENDMODE_NONE);
  }
  return staging_;
}

void WindowDisplay::draw_on_surface(window::RowRuns rows) {
  SDL_Surface *window_surface = SDL_GetWindowSurface(window_);
  if (!window_surface) return;
  // A new surface (after a resize) holds nothing yet.
  bool all = redraw_all_ || window_surface != last_surface_ || window_surface->w != last_w_ ||
             window_surface->h != last_h_;
  SDL_Surface *surface = drawing_surface(window_surface);
  if (!surface) return;
  redraw_all_ = false;
  last_surface_ = window_surface;
  last_w_ = window_surface->w;
  last_h_ = window_surface->h;
  const window::Split layout = study_.layout(surface->w, surface->h);
  // A translucent panel is laid over the picture anew whenever either changes.
  if (layout.placement == window::Placement::over && (!rows.empty() || study_.panel_due())) all = true;
  if (all) {
    SDL_FillRect(surface, nullptr, 0);  // the bars
    rows = window::RowRuns::just({0, kHeight});
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const window::Rect &r = layout.picture;
  int pitch = surface->pitch / 4;
  auto *origin = static_cast<std::uint32_t *>(surface->pixels) + static_cast<std::ptrdiff_t>(r.y) * pitch + r.x;
  SDL_Rect bands[window::RowRuns::kMax + 1];
  int count = 0;
  if (scaler_.resize(r.w, r.h, filter_)) {
    for (int i = 0; i < rows.count; i++) {
      // Only the columns that changed are sent on: the rest of each row is
      // as it was.
      const window::RowSpan written =
          scaler_.convert(shown_.get(), rows.runs[i], origin, pitch, window::Isa::best, rows.columns[i]);
      const window::RowSpan across = scaler_.area_columns(rows.columns[i]);
      if (!written.empty() && !across.empty())
        bands[count++] = SDL_Rect{r.x + across.first, r.y + written.first, across.end - across.first,
                                  written.end - written.first};
    }
  }
  const window::Rect panel = study_.paint_on_surface(surface, layout, all);
  if (panel.h > 0) bands[count++] = SDL_Rect{panel.x, panel.y, panel.w, panel.h};
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (surface != window_surface) {
    if (all) SDL_BlitSurface(surface, nullptr, window_surface, nullptr);
    for (int i = 0; !all && i < count; i++) {
      SDL_Rect from = bands[i], to = bands[i];
      SDL_BlitSurface(surface, &from, window_surface, &to);
    }
  }
  if (all) {
    SDL_UpdateWindowSurface(window_);
  } else if (count > 0) {
    SDL_UpdateWindowSurfaceRects(window_, bands, count);
  }
}

void WindowDisplay::handle(const SDL_Event &e) {
  switch (e.type) {
    case SDL_QUIT:
      request_quit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: request_quit(); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED: redraw_all_ = true; break;
        default: break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      if (have_page_) draw(window::RowRuns::just({0, kHeight}));
      break;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT: {
      window::Typed t = e.type == SDL_KEYDOWN ? keys_.key_down(e.key.keysym, e.key.repeat != 0)
                                              : keys_.text(e.text.text);
      const FrameGate::Mode mode = study_.gate_mode();
      study_.type(t);
      if (t.action != window::Action::none || t.study != host::StudyAction::none) study_changed_ = true;
      if (t.count > 0) keys_typed_ = true;
      if (study_.act(t.study)) {
        redraw_all_ = true;
        fit_overlay();
      }
      tell(t.study, mode);
      if (t.action == window::Action::toggle_fullscreen) toggle_fullscreen();
      if (t.action == window::Action::save_screenshot) save_screenshot(false);
      if (t.action == window::Action::save_square_screenshot) save_screenshot(true);
      // The break keys end the program as SIGINT does, as the system's own
      // break handling would.
      if (t.action == window::Action::quit) request_quit();
      break;
    }
    default:
      break;
  }
}

void WindowDisplay::toggle_fullscreen() {
  bool full = false;
  if (fullscreen_managed_) {
    full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    // No window manager to ask: the window covers the screen itself, and
    // goes back to where it was.
    full = covering_;
    if (full) {
      SDL_SetWindowSize(window_, before_full_.w, before_full_.h);
      SDL_SetWindowPosition(window_, before_full_.x, before_full_.y);
    } else {
      SDL_Rect screen{0, 0, 0, 0};
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) != 0) return;
      SDL_GetWindowPosition(window_, &before_full_.x, &before_full_.y);
      SDL_GetWindowSize(window_, &before_full_.w, &before_full_.h);
      SDL_SetWindowPosition(window_, screen.x, screen.y);
      SDL_SetWindowSize(window_, screen.w, screen.h);
      SDL_RaiseWindow(window_);
    }
    covering_ = !full;
  }
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  redraw_all_ = true;
}

void WindowDisplay::fit_overlay() {
  const bool full = covering_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED));
  if (!study_.overlay()) {
    if (before_overlay_ && !full) {
      SDL_SetWindowSize(window_, before_overlay_->w, before_overlay_->h);
      SDL_SetWindowPosition(window_, before_overlay_->x, before_overlay_->y);
    }
    if (before_overlay_ && covering_) before_full_ = *before_overlay_;  // full screen ends where the window began
    before_overlay_.reset();
    return;
  }
  if (full) return;
  SDL_Rect at{0, 0, 0, 0};
  SDL_GetWindowPosition(window_, &at.x, &at.y);
  SDL_GetWindowSize(window_, &at.w, &at.h);
  SDL_Rect usable = at;
  if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &usable) != 0) return;
  int left = 0, right = 0;
  SDL_GetWindowBordersSize(window_, nullptr, &left, nullptr, &right);
  const int wide = std::min(at.w + window::panel_width(at.h), usable.w - left - right);
  if (wide <= at.w) return;  // no room: the panel goes below or over the picture
  before_overlay_ = at;
  SDL_SetWindowSize(window_, wide, at.h);
  if (at.x + wide + right > usable.x + usable.w) SDL_SetWindowPosition(window_, usable.x + usable.w - right - wide, at.y);
}

void WindowDisplay::save_screenshot(bool square) {
  if (!have_page_) return;
  const host::PictureShape shape = host::picture_shape(square);
  host::make_picture(shown_.get(), square, picture_.get());
  std::string path, error;
  const bool saved = posix::save_numbered_png(
      ".", square ? "egascene-square" : "egascene",
      {picture_.get(), shape.width, shape.height, shape.per_unit_x, shape.per_unit_y}, &path, &error);
  // Said on standard error with the folder, which the user may not know, and
  // for a moment in the title, where the user looks.
  const std::string name = path.rfind("./", 0) == 0 ? path.substr(2) : path;
  std::string title = "egascene: ";
  if (saved) {
    std::error_code no_folder;
    const std::string folder = std::filesystem::current_path(no_folder).string();
    std::fprintf(stderr, "egascene: saved %s in %s (%d x %d)\n", name.c_str(), no_folder ? "." : folder.c_str(),
                 shape.width, shape.height);
    title += "saved " + name;
  } else {
    // The writer's reasons begin with the path: said once.
    if (!path.empty() && error.rfind(path + ": ", 0) == 0) error.erase(0, path.size() + 2);
    std::fprintf(stderr, "egascene: %s: %s\n", name.empty() ? "screenshot" : name.c_str(), error.c_str());
    title += "could not save " + (name.empty() ? std::string("a screenshot") : name);
  }
  notice(title);
}

void WindowDisplay::notice(const std::string &text) {
  SDL_SetWindowTitle(window_, text.c_str());
  title_until_ = Pacer::Clock::now() + kTitleNotice;
  title_changed_ = true;
}

const char *WindowDisplay::steady_title() const {
  switch (study_.gate_mode()) {
    case FrameGate::Mode::paused: return "egascene: paused (the next key resumes)";
    case FrameGate::Mode::stepping: return "egascene: held (Scroll Lock: one frame)";
    case FrameGate::Mode::running: break;
  }
  return kTitle;
}

void WindowDisplay::tell(host::StudyAction action, FrameGate::Mode before) {
  if (action == host::StudyAction::slower || action == host::StudyAction::faster) {
    const int fps = study_.gate_fps();
    notice(fps > 0 ? "egascene: " + std::to_string(fps) + (fps == 1 ? " frame/s" : " frames/s") : std::string("egascene: unpaced"));
  } else if (study_.gate_mode() != before && !title_changed_) {
    SDL_SetWindowTitle(window_, steady_title());
  }
}

void WindowDisplay::restore_title() {
  if (!title_changed_ || Pacer::Clock::now() < title_until_) return;
  SDL_SetWindowTitle(window_, steady_title());
  title_changed_ = false;
}

}  // namespace
}  // namespace window

namespace host {

std::unique_ptr<Display> open_window_display(std::string *why) {
  using window::setting;
  return opened(std::make_unique<window::WindowDisplay>(
                    Pacer::fps_from_environment(),
                    setting("EGASCENE_SCALE", window::filter_named), setting("EGASCENE_RENDER", window::wanted_named),
                    setting("EGASCENE_FULLSCREEN", window::switch_named)),
                why);
}

}  // namespace host
