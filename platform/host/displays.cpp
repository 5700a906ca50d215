// Adapter detection: the first back-end that really starts is the adapter.
#include <cstdio>
#include <cstring>
#include <string>

#include "catalogue/catalogue.h"
#include "platform/host/display.h"
#include "platform/host/headless_display.h"

namespace host {
namespace {

const char *started = "";  // the back-end detection last started
OpenCheck open_check = nullptr;

// "auto, window, terminal, headless".
void append_names(std::string &out) {
  out += "auto";
  for (const Backend &b : backends()) {
    out += ", ";
    out += b.name;
  }
}

}  // namespace

void set_open_check(OpenCheck check) { open_check = check; }

std::unique_ptr<Display> opened(std::unique_ptr<Display> display, std::string *why) {
  std::string refusal;
  // A null display skips both the check and open(), and *why stays as it was.
  if (display && open_check && !open_check(display->picture_descriptor(), &refusal)) {
    std::fprintf(stderr, "egascene: %s\n", refusal.c_str());
    std::exit(1);
  }
  if (display && display->open(why)) return display;
  return nullptr;
}

std::unique_ptr<Display> open_headless_display(std::string *why) {
  return opened(std::make_unique<HeadlessDisplay>(Pacer::fps_from_environment()), why);
}

Detection detect(const char *wanted) {
  Detection d;
  const bool any = !wanted || !*wanted || std::strcmp(wanted, "auto") == 0;
  bool known = any;
  for (const Backend &b : backends()) {
    // A back-end asked for by name is tried even when `detected` is false; that flag only limits
    // the automatic search.
    if (any ? !b.detected : std::strcmp(wanted, b.name) != 0) continue;
    // Set before open(), so that a known back-end that cannot start reports its own reason, not
    // the list of names.
    known = true;
    std::string why;
    d.display = b.open(&why);
    if (d.display) {
      started = b.name;
      return d;
    }
    // Reasons join up in the order tried, as in "window: cannot start; terminal: standard input is
    // not a terminal".
    if (!d.why.empty()) d.why += "; ";
    d.why += b.name;
    d.why += ": ";
    d.why += why.empty() ? "cannot start" : why;
  }
  if (!known) {
    d.why = "EGASCENE_DISPLAY=";
    // `wanted` is not null here: null makes `any` true, and so `known` too.
    d.why += wanted;
    d.why += " is none of ";
    append_names(d.why);
  }
  if (d.why.empty()) d.why = "this build has no display that starts by itself";
  return d;
}

const char *detected_name() { return started; }

std::unique_ptr<Display> detect_display() {
  // Complaints are printed before detection, while no display has been opened yet; the values
  // themselves are not used here.
  for (const char *name : {"EGASCENE_FPS", "EGASCENE_BEEP"}) {
    const catalogue::Setting &row = catalogue::setting(name);
    const catalogue::Reading r = catalogue::read(row);
    if (r.invalid) std::fprintf(stderr, "egascene: %s\n", catalogue::complaint(row, r.invalid).c_str());
  }
  Detection d = detect(catalogue::read(catalogue::setting("EGASCENE_DISPLAY")).text);
  if (!d.display) std::fprintf(stderr, "egascene: no display: %s\n", d.why.c_str());
  // A plain return would try to copy this member, and a unique_ptr cannot be copied.
  return std::move(d.display);
}

}  // namespace host
