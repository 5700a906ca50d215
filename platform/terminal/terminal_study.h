// The study tools in the terminal: pause, step and pace through the shared
// frame gate on F11 and F12 (platform/terminal/key_decoder.h), the terminal's
// bell for the full-buffer beep, and the overlay as text and a half-block map
// beside or below the picture where there is room.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "platform/host/study.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/screen_encoder.h"
#include "platform/terminal/study_panel.h"

namespace terminal {

class TerminalStudy {
 public:
  using Clock = host::Study::Clock;
  explicit TerminalStudy(ColourMode mode);

  host::Study &study() { return study_; }
  // A decoded key: a study key acts, a word goes to the program (or is
  // swallowed by a pause); a key lost to the full buffer rings the bell.
  // True when the screen must be laid out anew (the overlay shown or hidden).
  bool key(const DecodedKey &key);

  // Where the picture and the panel go on `cols` x `rows` cells; the panel,
  // if shown, is written in full next.
  const PanelLayout &arrange(int cols, int rows);
  bool panel_shown() const { return panel_.shown; }

  // A page was shown: the panel's content is out of date.
  void page_shown();
  // When the panel should next be written: at once after a key, at most 20
  // times a second while the program runs; max() while it is up to date.
  Clock::time_point panel_due() const;
  // The panel's content made anew and the bytes that show it written: only
  // between two frames, when the world is still.
  void draw_panel();

 private:
  host::Study study_;
  bool overlay_ = false;
  PanelLayout panel_;
  PanelText text_;
  ScreenEncoder map_encoder_;
  std::vector<std::uint8_t> map_cells_;
  std::unique_ptr<host::overlay::Content> content_;
  bool stale_ = false, at_once_ = false;
  Clock::time_point drawn_{};
};

}  // namespace terminal
