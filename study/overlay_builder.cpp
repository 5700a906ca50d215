/*
 * Fills the overlay's Content with text lines and the map, from the platform's Status and the
 * program's world variables. build_overlay takes one Scene from the world, writes the status and
 * world lines, then passes the same Scene to draw_map, so the camera figures in the text match the
 * drawing. The text goes through line(), which drops whatever comes after the line table is full,
 * so the status has first claim on the room.
 */
#include "study/overlay_builder.h"

#include <math.h>

#include <cstdarg>
#include <cstdio>

#include "session/key_script.h"
#include "world/world.h"

namespace study {
namespace {

using host::FrameGate;
using host::overlay::Content;
using host::overlay::Status;

constexpr std::uint8_t kPlain = 7, kBright = 15, kHeld = 14, kCursorText = 14, kCameraText = 11, kNote = 8;
constexpr double kPi = 3.14159265358979323846;

double degrees(double radians) { return radians * 180.0 / kPi; }

// The model's turn: where its corner (2, 0, 2), at 45 degrees when it was
// square with the axes, has gone, as a turn from 0 to 360 degrees.
double model_turn_degrees() {
  // The angle less 45 lies between -225 and 135, so the loops bring it into range: a corner at
  // (-2, 2) gives 135 - 45 = 90, and one at (2, -2) gives -90, which becomes 270.
  double d = degrees(atan2(world::object1[23][2], world::object1[23][0])) - 45.0;
  while (d < 0) d += 360.0;
  while (d >= 360.0) d -= 360.0;
  return d;
}

// The attribute has the compiler check the arguments against the format, counting from 1: the
// format is the third parameter and its values start at the fourth. Text too long for the line is
// cut and still terminated.
__attribute__((format(printf, 3, 4))) void line(Content *c, std::uint8_t colour, const char *format, ...) {
  if (c->line_count >= host::overlay::kMaxLines) return;
  host::overlay::TextLine &l = c->lines[c->line_count++];
  l.colour = colour;
  va_list args;
  va_start(args, format);
  std::vsnprintf(l.text, sizeof l.text, format, args);
  va_end(args);
}

// The frames a move can reach, and where the one shown lies among them.
void history_lines(const Status &s, Content *c) {
  // Comes before the test for a kept history, so the prompt shows even when there is no bar to
  // draw.
  if (s.typing_frame) line(c, kHeld, "go to frame %s_  (Enter; Esc: stay)", s.typed_frame);
  if (!s.history.kept) return;
  const long long first = static_cast<long long>(s.history.first), last = static_cast<long long>(s.history.last);
  line(c, kPlain, "history frames %lld to %lld", first, last);
  constexpr int kWidth = host::overlay::kLineChars - 2;
  char bar[kWidth + 1];
  // At least 1, so a history of a single frame does not divide by zero and puts the mark in cell
  // 0. The last frame gives exactly kWidth - 1, the final cell; a frame halfway gives about half
  // of that.
  const long long span = last > first ? last - first : 1;
  const int at = static_cast<int>((static_cast<long long>(s.history.frame) - first) * (kWidth - 1) / span);
  for (int i = 0; i < kWidth; i++) bar[i] = i < at ? '=' : i == at ? '|' : '-';
  bar[kWidth] = 0;
  line(c, kPlain, "[%s]", bar);
}

void status_lines(const Status &s, Content *c) {
  const long long frame = static_cast<long long>(s.frame);
  switch (s.mode) {
    case FrameGate::Mode::running: line(c, kBright, "frame %lld  running", frame); break;
    case FrameGate::Mode::paused: line(c, kHeld, "frame %lld  paused: next key resumes", frame); break;
    case FrameGate::Mode::stepping:
      if (s.steps_due == 0) {
        line(c, kHeld, "frame %lld  stepping", frame);
      } else {
        line(c, kHeld, "frame %lld  stepping, %d frame%s due", frame, s.steps_due, s.steps_due == 1 ? "" : "s");
      }
      break;
  }
  char target[24], measured[24];
  if (s.target_fps > 0) {
    std::snprintf(target, sizeof target, "%d frame%s/s", s.target_fps, s.target_fps == 1 ? "" : "s");
  } else {
    std::snprintf(target, sizeof target, "unpaced");
  }
  if (s.measured_fps > 0) {
    std::snprintf(measured, sizeof measured, "%.1f/s", s.measured_fps);
  } else {
    std::snprintf(measured, sizeof measured, "-");
  }
  line(c, kPlain, "pace %s, measured %s", target, measured);

  // Eight words a line; the buffer holds at most 15.
  line(c, kPlain, "buffer %d of 15 waiting", s.waiting_count);
  for (int first = 0; first < s.waiting_count; first += 8) {
    // Each word takes five characters, a space and four hex digits, and its terminator is
    // overwritten by the next word; the extra byte holds the last one. With 10 waiting, the second
    // line starts at first = 8 and word 9 goes to offset 5.
    char words[8 * 5 + 1] = {};
    for (int i = first; i < s.waiting_count && i < first + 8; i++)
      std::snprintf(words + (i - first) * 5, 6, " %04X", s.waiting[i]);
    line(c, kPlain, " %s", words);
  }
  char taken[24];
  if (s.taken_any) {
    // By its key script name where it has one (Up, F1, a), as a recording writes it.
    const replay::KeyName name = replay::key_name(s.last_taken);
    // A name starting with 0x is just the word in hex again, so the number already printed stands
    // alone.
    const bool raw = name.text[0] == '0' && name.text[1] == 'x';
    std::snprintf(taken, sizeof taken, "%04X%s%s", s.last_taken, raw ? "" : " ", raw ? "" : name.text);
  } else {
    std::snprintf(taken, sizeof taken, "none yet");
  }
  line(c, kPlain, "last taken %s, lost %lld", taken, static_cast<long long>(s.lost_keys));
  history_lines(s, c);
}

void world_lines(const Scene &scene, Content *c) {
  using namespace world;
  line(c, kCursorText, "cursor x %.2f z %.2f units", cursorx, cursorz);
  // The heading is converted as it stands, without wrapping, whereas the box's turn is kept below
  // 360.
  line(c, kCursorText, "heading %.3f rad (%.1f\u00b0), box %.1f\u00b0", cursor_direction, degrees(cursor_direction),
       model_turn_degrees());
  // Qualified because a plain `time` could also mean the C library's function, which the using
  // directive does not hide.
  line(c, kCursorText, "speed %.3f units/frame", world::time);
  line(c, kCameraText, "camera direction %.3f rad (%.1f\u00b0)", view_direction, degrees(view_direction));
  line(c, kCameraText, "camera angle %.3f rad (%.1f\u00b0)", view_angle, degrees(view_angle));
  // The sign picks the wording and is dropped from the second number: -30 reads "30 units from the
  // cursor", 30 reads "30 units past the cursor".
  line(c, kCameraText, "distance %d: %d units %s", viewpoint_distance, viewpoint_distance < 0 ? -viewpoint_distance : viewpoint_distance,
       viewpoint_distance <= 0 ? "from the cursor" : "past the cursor");
  line(c, kCameraText, "height %d: %.1f units %s the ground", viewing_heigth, fabs(scene.camera_height),
       scene.camera_height >= 0 ? "above" : "below");
  line(c, kCameraText, "camera at x %.2f z %.2f", scene.camerax, scene.cameraz);
  double f = horizon_ground_distance(scene);
  if (f > 0) {
    line(c, kPlain, "horizon row %.0f: ground %.0f units ahead", scene.horizon_row, f);
  } else {
    line(c, kPlain, "horizon row %.0f: no ground ahead", scene.horizon_row);
  }
  line(c, kNote, "map %.0f units across, x right, z up", 2 * map_half_span(scene));
}

}  // namespace

// Copies the values, so the Scene stays as it was when the world moves on and must be taken anew
// for each overlay.
Scene scene_from_world() {
  using namespace world;
  Scene s{};
  s.cursorx = cursorx;
  s.cursorz = cursorz;
  s.heading = cursor_direction;
  // The base of the model: face 5, at y = 0.
  for (int i = 0; i < 4; i++) {
    // Four corners a face put face 5 at indices 20 to 23. Index 2 of a corner is its z; y is left
    // out because the map looks straight down.
    s.footprint[i][0] = object1[20 + i][0];
    s.footprint[i][1] = object1[20 + i][2];
  }
  // The camera terms hold its y and z negated; the cursor is on the ground.
  s.camerax = viewpointx;
  s.cameraz = -viewpointz;
  s.camera_height = -viewpointy;
  s.view_angle = view_angle;
  s.distance = viewpoint_distance;
  // Repeats the frame loop's own figure, as the offsets below do, so a change there must be made
  // here too or the map will disagree with the picture.
  s.horizon_row = static_cast<float>(MaxY / 2 + 30);  // where the frame loop draws it
  s.ry = ry;
  // Where the frame loop draws them: the panel at (10, 0, -5), the boxes at
  // (20, 0, -20) and (20, 4, -20), one above the other.
  s.panel[0][0] = facet1[0][0] + 10.0f;
  s.panel[0][1] = facet1[0][2] - 5.0f;
  s.panel[1][0] = facet1[2][0] + 10.0f;
  s.panel[1][1] = facet1[2][2] - 5.0f;
  // The boxes share x and z and differ only in height, so one footprint stands for both.
  for (int i = 0; i < 4; i++) {
    s.boxes[i][0] = static_cast<float>(object2[20 + i][0] + 20);
    s.boxes[i][1] = static_cast<float>(object2[20 + i][2] - 20);
  }
  return s;
}

// Adds to `content` without clearing it, so the caller should pass an empty one; lines, shapes and
// labels already there would stay and use up room.
void build_overlay(const Status &status, Content *content) {
  const Scene scene = scene_from_world();
  status_lines(status, content);
  world_lines(scene, content);
  draw_map(scene, content);
}

}  // namespace study
