// The study tools in the window: pause, step and pace through the shared
// frame gate, the full-buffer beep as a tone, and the overlay panel at the
// right of the picture (the page itself is never touched).
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <vector>

#include "platform/host/study.h"
#include "platform/window/beep_sound.h"
#include "platform/window/key_map.h"
#include "platform/window/overlay_panel.h"

namespace window {

class WindowStudy {
 public:
  explicit WindowStudy(int fps) : study_(fps, host::BeepRule::enabled_from_environment()) {}

  // `renderer` null: the window surface is drawn on.
  void open(SDL_Window *window, SDL_Renderer *renderer);
  void close();

  host::Study &study() { return study_; }
  host::FrameGate::Mode gate_mode() const { return study_.gate().mode(); }
  int gate_fps() const { return study_.fps(); }
  // A study key's action; true when the layout changed (the overlay shown
  // or hidden: the window's size is then the display's to change).
  bool act(host::StudyAction action);
  // The words a key typed, for the program (or swallowed by a pause).
  void type(const Typed &typed);

  bool overlay() const { return overlay_; }
  // Content made that the panel does not show yet.
  bool panel_due() const { return overlay_ && fresh_; }
  Split layout(int w, int h) const { return split(w, h, overlay_); }
  // The overlay's content made anew: only between two frames, when the world
  // is still. While the program runs, `paced` refreshes it at most
  // kRefreshesPerSecond times a second: text that changes 70 times a second
  // cannot be read anyway, and the panel costs more to draw than the page.
  // False when pacing put it off.
  bool refresh(bool paced = false);
  // When a paced refresh is next allowed; now or earlier while held.
  host::Study::Clock::time_point refresh_due() const;
  // The panel on the window surface (in `layout.panel`), painted where its
  // content changed, or all of it when `all` (always, laid over the picture
  // just drawn, when translucent); the rows painted (h 0: none).
  Rect paint_on_surface(SDL_Surface *surface, const Split &layout, bool all);
  // The panel through the renderer, before it presents.
  void paint_with_renderer(const Split &layout);

 private:
  // Glyphs for the panel's width; none (the map alone) when no font loads.
  const Glyphs &glyphs_for(const Rect &panel);

  host::Study study_;
  BeepSound beep_;
  SDL_Window *window_ = nullptr;
  SDL_Renderer *renderer_ = nullptr;
  SDL_Texture *texture_ = nullptr;  // the panel, through the renderer
  int texture_w_ = 0, texture_h_ = 0;
  std::vector<std::uint32_t> texels_;  // the texture's, or the translucent panel's, pixels: painted here where they changed
  Placement placement_ = Placement::none;  // the panel's last
  PanelPainter painter_;
  bool overlay_ = false;
  static constexpr int kRefreshesPerSecond = 20;
  bool fresh_ = false;  // content made since the panel was last painted
  host::Study::Clock::time_point refreshed_{};
  std::unique_ptr<host::overlay::Content> content_;
  Glyphs glyphs_;
  int glyphs_advance_ = 0;
  bool font_failed_ = false;
};

}  // namespace window
