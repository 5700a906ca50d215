/*
 * Keys and shown pages only set flags here; panel_due() turns them into a time, and the caller
 * draws the panel when that time comes. arrange() has to run before a panel can appear, since it
 * places the text and sizes the map's cells. draw_panel() then clears the flags and sends the text
 * before the map.
 */
#include "platform/terminal/terminal_study.h"

#include "platform/host/beep.h"
#include "platform/host/pacer.h"
#include "platform/terminal/tty_session.h"

namespace terminal {
namespace {

constexpr auto kFollow = std::chrono::milliseconds(50);

}  // namespace

TerminalStudy::TerminalStudy(ColourMode mode)
    : study_(host::Pacer::fps_from_environment(), host::BeepRule::enabled_from_environment()),
      text_(mode),
      map_encoder_(mode, false),
      content_(std::make_unique<host::overlay::Content>()) {}

bool TerminalStudy::key(const DecodedKey &key) {
  if (key.study != host::StudyAction::none) {
    at_once_ = true;
    if (study_.act(key.study) != host::StudyAction::overlay) return false;
    // Only the flag flips here: the panel appears or goes when the caller, told true, runs
    // arrange().
    overlay_ = !overlay_;
    return true;
  }
  if (key.word != 0) {
    // The program's keys come as fast as a key repeats: while it runs, the
    // panel shows them at its own pace; held, at once.
    if (study_.gate().mode() == host::FrameGate::Mode::running) {
      stale_ = true;
    } else {
      at_once_ = true;
    }
    if (study_.type(&key.word, 1)) send("\a");
  }
  return false;
}

const PanelLayout &TerminalStudy::arrange(int cols, int rows) {
  if (overlay_) {
    panel_ = panel_layout(cols, rows);
  } else {
    panel_ = PanelLayout{};
    panel_.picture = fit_picture(cols, rows);
  }
  if (panel_.shown) {
    text_.place(panel_.left, panel_.top);
    map_encoder_.set_layout(panel_.map);
    map_cells_.resize(static_cast<std::size_t>(panel_.map.width) * static_cast<std::size_t>(panel_.map.height));
    at_once_ = true;
  }
  return panel_;
}

void TerminalStudy::page_shown() {
  study_.page_shown();
  stale_ = true;
}

TerminalStudy::Clock::time_point TerminalStudy::panel_due() const {
  if (!panel_.shown) return Clock::time_point::max();
  if (at_once_) return Clock::time_point::min();
  // Drawn at 100 ms and stale at 110, the panel is due at 150; stale at 400, it is overdue and
  // drawn at the next check.
  return stale_ ? drawn_ + kFollow : Clock::time_point::max();
}

void TerminalStudy::draw_panel() {
  if (!panel_.shown) return;
  stale_ = at_once_ = false;
  drawn_ = Clock::now();
  // Emptied on failure, so that the last content is not shown as current.
  if (!host::overlay::build(study_.status(), content_.get())) *content_ = host::overlay::Content{};
  send(text_.frame(*content_));
  if (panel_.map.width == 0) return;
  draw_map(*content_, panel_.map.width, panel_.map.height, map_cells_.data());
  // The text just sent has moved the cursor from where this encoder left it.
  map_encoder_.forget_cursor();
  send(map_encoder_.frame(map_cells_.data()));
}

}  // namespace terminal
