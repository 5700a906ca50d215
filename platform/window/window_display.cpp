// The window back-end: the visible page in a desktop window, keys from it.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/ega_palette.h"
#include "platform/host/display.h"
#include "platform/host/host.h"
#include "platform/host/pacer.h"
#include "platform/posix/png_writer.h"
#include "platform/window/event_wait.h"
#include "platform/window/key_map.h"
#include "platform/window/layout.h"
#include "platform/window/page_pixels.h"

namespace host {
namespace {

// SDL falls back to drivers that draw nowhere (offscreen, dummy) or that take
// over the whole console; only a desktop's own windowing counts as a display.
bool is_windowing_driver(const char *name) {
  if (!name) return false;
  for (const char *d : {"x11", "wayland", "cocoa", "windows"})
    if (std::strcmp(name, d) == 0) return true;
  return false;
}

// A GL renderer that rasterises on the CPU costs far more than stretching the
// picture here and handing it to the window system directly.
bool renders_on_cpu(SDL_Renderer *renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return true;
  if (std::strcmp(info.name, "software") == 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char *(*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned kGlRenderer = 0x1F01;
  const char *name = get_string ? reinterpret_cast<const char *>(get_string(kGlRenderer)) : nullptr;
  if (!name) return false;
  for (const char *soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(name, soft)) return true;
  return false;
}

class WindowDisplay final : public Display {
 public:
  explicit WindowDisplay(int fps) : pacer_(fps) {}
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
  void handle(const SDL_Event &e);
  void wait_until(Pacer::Clock::time_point deadline);
  // Brings rows `rows` of the page (and everything, after an expose or a
  // resize) to the screen.
  void draw(window::RowSpan rows);
  void draw_with_renderer(window::RowSpan rows);
  void draw_on_surface(window::RowSpan rows);
  void toggle_fullscreen();
  void save_screenshot();

  Pacer pacer_;
  bool video_ = false;
  SDL_Window *window_ = nullptr;
  SDL_Renderer *renderer_ = nullptr;  // null: the window surface is drawn here
  SDL_Texture *texture_ = nullptr;
  std::unique_ptr<std::uint8_t[]> shown_;  // the page on the screen
  bool have_page_ = false;
  bool mapped_ = false;
  bool redraw_all_ = false;
  const SDL_Surface *last_surface_ = nullptr;  // the window surface last drawn on
  int last_w_ = 0, last_h_ = 0;
  window::KeyReader keys_;
  int event_fd_ = -1;  // where the window's events arrive, -1: let SDL wait
};

SDL_Window *WindowDisplay::create_window() {
  SDL_Rect usable{0, 0, 640, 480};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  int k = window::default_scale(usable.w, usable.h);
  // Hidden until the first page: a start-up error shows no window at all.
  SDL_Window *w = SDL_CreateWindow("egascene", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * k, 480 * k,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (w) SDL_SetWindowMinimumSize(w, 320, 240);
  return w;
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
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *why = std::string("SDL video init failed: ") + SDL_GetError();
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
  renderer_ = SDL_CreateRenderer(window_, -1, pacer_.fps() > 0 ? SDL_RENDERER_PRESENTVSYNC : 0);
  // X11 takes a window surface straight from shared memory.
  bool x11 = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
  if (renderer_ && x11 && renders_on_cpu(renderer_)) {
    // A fresh window without the GL context.
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_DestroyWindow(window_);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = create_window();
  } else if (renderer_) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  }
  if (!window_ || (renderer_ && !texture_)) {
    *why = std::string(window_ ? "no texture: " : "no window: ") + SDL_GetError();
    close();
    return false;
  }
  shown_ = std::make_unique<std::uint8_t[]>(kPageBytes);
  have_page_ = mapped_ = redraw_all_ = false;
  last_surface_ = nullptr;
  event_fd_ = window::event_descriptor(window_);
  keys_ = window::KeyReader{};
  SDL_StartTextInput();
  return true;
}

void WindowDisplay::close() {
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
  }
  // Only what changed is drawn again: an idle picture costs nothing.
  window::RowSpan rows = have_page_ ? window::changed_rows(pixels, shown_.get()) : window::RowSpan{0, kHeight};
  if (!rows.empty()) {
    std::memcpy(shown_.get() + rows.first * kWidth, pixels + rows.first * kWidth,
                static_cast<std::size_t>(rows.end - rows.first) * kWidth);
    have_page_ = true;
  }
  draw(rows);
  // The wait falls after the picture and before the program's next key
  // step, so keys typed meanwhile act on the very next picture.
  wait_until(pacer_.next_deadline());
}

void WindowDisplay::poll() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  draw(window::RowSpan{});
}

void WindowDisplay::wait_until(Pacer::Clock::time_point deadline) {
  using namespace std::chrono;
  for (;;) {
    if (quit_requested()) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    draw(window::RowSpan{});  // after an expose or a resize
    // Drawing can read events into the X library's queue, where the
    // descriptor no longer shows them: take them all before sleeping.
    while (SDL_PollEvent(&e)) handle(e);
    if (quit_requested()) return;
    auto left = duration_cast<milliseconds>(deadline - Pacer::Clock::now()).count();
    if (left < 1) break;
    if (event_fd_ >= 0) {
      window::wait_for_input(event_fd_, static_cast<int>(left));
    } else if (SDL_WaitEventTimeout(&e, static_cast<int>(left))) {
      handle(e);
    }
  }
  Pacer::sleep_until(deadline);  // the last fraction of a millisecond
}

void WindowDisplay::draw(window::RowSpan rows) {
  if (!have_page_ || (rows.empty() && !redraw_all_)) return;
  if (renderer_) {
    draw_with_renderer(rows);
  } else {
    draw_on_surface(rows);
  }
}

void WindowDisplay::draw_with_renderer(window::RowSpan rows) {
  redraw_all_ = false;
  if (!rows.empty()) {
    SDL_Rect band{0, rows.first, kWidth, rows.end - rows.first};
    void *texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &band, &texels, &pitch) == 0) {
      window::page_to_argb(shown_.get(), rows, static_cast<std::uint32_t *>(texels), pitch / 4);
      SDL_UnlockTexture(texture_);
    }
  }
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
  window::Rect r = window::picture_rect(w, h);
  SDL_Rect dst{r.x, r.y, r.w, r.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

void WindowDisplay::draw_on_surface(window::RowSpan rows) {
  SDL_Surface *surface = SDL_GetWindowSurface(window_);
  if (!surface || surface->format->BytesPerPixel != 4 || surface->format->Rmask != 0x00FF0000 ||
      surface->format->Bmask != 0x000000FF)
    return;
  // A new surface (after a resize) holds nothing yet.
  bool all = redraw_all_ || surface != last_surface_ || surface->w != last_w_ || surface->h != last_h_;
  redraw_all_ = false;
  last_surface_ = surface;
  last_w_ = surface->w;
  last_h_ = surface->h;
  if (all) {
    SDL_FillRect(surface, nullptr, 0);  // the bars
    rows = window::RowSpan{0, kHeight};
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  window::Rect r = window::picture_rect(surface->w, surface->h);
  int pitch = surface->pitch / 4;
  auto *origin = static_cast<std::uint32_t *>(surface->pixels) + static_cast<std::ptrdiff_t>(r.y) * pitch + r.x;
  window::RowSpan written = window::page_to_scaled_argb(shown_.get(), rows, r.w, r.h, origin, pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (all) {
    SDL_UpdateWindowSurface(window_);
  } else if (!written.empty()) {
    SDL_Rect band{r.x, r.y + written.first, r.w, written.end - written.first};
    SDL_UpdateWindowSurfaceRects(window_, &band, 1);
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
      if (have_page_) draw(window::RowSpan{0, kHeight});
      break;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT: {
      window::Typed t = e.type == SDL_KEYDOWN ? keys_.key_down(e.key.keysym, e.key.repeat != 0)
                                              : keys_.text(e.text.text);
      for (int i = 0; i < t.count; i++) type_key(t.words[i]);
      if (t.action == window::Action::toggle_fullscreen) toggle_fullscreen();
      if (t.action == window::Action::save_screenshot) save_screenshot();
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
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  redraw_all_ = true;
}

void WindowDisplay::save_screenshot() {
  if (!have_page_) return;
  std::string name = posix::next_numbered_name(".", "egascene");
  posix::PngPicture picture{shown_.get(), kWidth, kHeight, ega::kPixelsPerUnitX, ega::kPixelsPerUnitY};
  std::string error;
  if (!posix::write_png(name, picture, &error)) std::fprintf(stderr, "egascene: %s: %s\n", name.c_str(), error.c_str());
}

}  // namespace

std::unique_ptr<Display> open_window_display(std::string *why) {
  return opened(std::make_unique<WindowDisplay>(Pacer::fps_from_environment()), why);
}

}  // namespace host
