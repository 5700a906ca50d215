/*
 * The X server is asked through the connection SDL already holds, which x11_of takes out of the
 * window. property does the reading: manager_running and manager_supports use it on the root
 * window, frame_before_mapping on the window itself. direct_rendering reads no property and asks
 * for server extensions instead.
 */
#include "platform/window/desktop.h"

#include <SDL2/SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <chrono>
#include <thread>

namespace window {
namespace {

// Where a window manager does not say: about what common ones add.
constexpr Frame kGuess{8, 8, 32, 8};

#if defined(SDL_VIDEO_DRIVER_X11)

struct X {
  Display *display = nullptr;
  Window window = 0;
};

X x11_of(SDL_Window *window) {
  SDL_SysWMinfo info;
  // SDL checks this version to know the structure's layout, so it must be set before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

// Up to `count` 32-bit items of a property; how many there were.
int property(Display *d, Window w, const char *name, Atom type, long *items, int count) {
  // True looks the name up without creating it: a name the server has no atom for cannot be on a
  // window.
  Atom atom = XInternAtom(d, name, True);
  if (atom == None) return 0;
  Atom actual = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(d, w, atom, 0, count, False, type, &actual, &format, &n, &after, &data) != Success) return 0;
  int got = 0;
  // Xlib hands 32-bit items over as longs, 8 bytes each on 64-bit Linux, so they are read as long
  // and not as a 32-bit type.
  if (data && actual == type && format == 32) {
    for (; got < static_cast<int>(n) && got < count; got++) items[got] = reinterpret_cast<long *>(data)[got];
  }
  if (data) XFree(data);
  return got;
}

// A window manager that follows the desktop conventions has said so on the root.
bool manager_running(Display *d) {
  long check = 0;
  return property(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &check, 1) == 1 && check != 0;
}

bool manager_supports(Display *d, const char *name) {
  Atom wanted = XInternAtom(d, name, True);
  if (wanted == None) return false;
  long atoms[512];
  int n = property(d, DefaultRootWindow(d), "_NET_SUPPORTED", XA_ATOM, atoms, 512);
  for (int i = 0; i < n; i++)
    if (static_cast<Atom>(atoms[i]) == wanted) return true;
  return false;
}

#endif

}  // namespace

Frame frame_before_mapping(SDL_Window *window, int wait_ms) {
#if defined(SDL_VIDEO_DRIVER_X11)
  X x = x11_of(window);
  if (!x.display) return kGuess;
  if (!manager_running(x.display)) return Frame{};
  if (!manager_supports(x.display, "_NET_REQUEST_FRAME_EXTENTS")) return kGuess;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = x.window;
  e.xclient.message_type = XInternAtom(x.display, "_NET_REQUEST_FRAME_EXTENTS", False);
  e.xclient.format = 32;
  // Sent to the root with these masks, the message reaches the window manager, which listens
  // there; the window it is about is named in the event.
  XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(x.display);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  // The property is read before the time is checked, so even a wait_ms of 0 gives one look; after
  // that, about one every 5 ms.
  do {
    long extents[4];
    if (property(x.display, x.window, "_NET_FRAME_EXTENTS", XA_CARDINAL, extents, 4) == 4)
      return Frame{static_cast<int>(extents[0]), static_cast<int>(extents[1]), static_cast<int>(extents[2]),
                   static_cast<int>(extents[3])};
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < deadline);
#else
  (void)window;
  (void)wait_ms;
#endif
  return kGuess;
}

bool fullscreen_managed(SDL_Window *window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  X x = x11_of(window);
  if (!x.display) return true;
  return manager_running(x.display) && manager_supports(x.display, "_NET_WM_STATE_FULLSCREEN");
#else
  (void)window;
  return true;
#endif
}

bool direct_rendering(SDL_Window *window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  X x = x11_of(window);
  if (!x.display) return true;
  int opcode = 0, event = 0, error = 0;
  // Either extension is enough; the call demands the three numbers, but only its result counts
  // here.
  for (const char *name : {"DRI3", "DRI2"})
    if (XQueryExtension(x.display, name, &opcode, &event, &error)) return true;
  return false;
#else
  (void)window;
  return true;
#endif
}

}  // namespace window
