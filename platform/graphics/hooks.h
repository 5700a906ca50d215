// What tools and tests watch of the graphics and keyboard services: every
// fill, every change of the visible page, every key word typed and the
// return to the text mode, and the pages in use. One watcher at a time, the same in every build (the DOS one
// included, so no destructor in the table: nothing is deleted through it).
#pragma once

#include <stdint.h>

namespace graph {

class Hooks {
 public:
  // Before the polygon is drawn: its corners, the fill and outline colours.
  virtual void on_fill(const int16_t * /*pts*/, int /*n*/, int /*fill*/, int /*outline*/) {}
  // `flip` is true when the page came into view by a page flip (setactivepage
  // directly followed by setvisualpage), once per frame.
  virtual void on_show(int /*page*/, bool /*flip*/) {}
  // A key word typed into the keyboard buffer (`kept` false: the buffer was
  // full and dropped it); `frame` is the frame whose key step first sees it.
  virtual void on_key(uint16_t /*word*/, bool /*kept*/, int64_t /*frame*/) {}
  // After the text mode is back.
  virtual void on_close() {}
  // The study tools hold the next frame (a pause, a step), for as long as
  // the user likes: what is written as the run goes is flushed now.
  virtual void on_hold() {}

 protected:
  ~Hooks() = default;
};

// nullptr: nothing watches.
void set_hooks(Hooks *hooks);
Hooks *hooks();

// Where drawing lands and which page is on the screen; whether graphics run.
int active_page();
int visual_page();
bool running();

// Page flips so far: the number of the frame the program is in, 0 before its
// first.
int64_t flips();

// The services' state at a page flip, for a tool that takes the run back to
// an earlier frame: restored at the flip of another frame (the program is
// then at the same place of its loop), the frames after it run as they ran.
struct Moment {
  int16_t active, visual;
  uint8_t colour, fill_colour;
  int64_t flips;
};
Moment moment();
// Both pages black, nothing noted as drawn on them: a page is drawn again
// from black in the frames run after this.
void resume(const Moment &moment);
// Off: the drawing calls keep their rules and reach the hooks, but paint
// nothing and note nothing, so a frame costs its arithmetic alone. Only
// between a resume and the frames that paint again, on pages left black.
void set_painting(bool on);
bool painting();

}  // namespace graph
