// Adapter detection: the first back-end that really starts is the adapter.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/display.h"
#include "platform/host/headless_display.h"

namespace host {
namespace {

void say(const std::string &line) { std::fprintf(stderr, "egascene: %s\n", line.c_str()); }

std::string names_of_all() {
  std::string names = "auto";
  for (const Backend &b : backends()) names += std::string(", ") + b.name;
  return names;
}

}  // namespace

std::unique_ptr<Display> opened(std::unique_ptr<Display> display, std::string *why) {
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
    if (any ? !b.detected : std::strcmp(wanted, b.name) != 0) continue;
    known = true;
    std::string why;
    d.display = b.open(&why);
    if (d.display) return d;
    if (!d.why.empty()) d.why += "; ";
    d.why += std::string(b.name) + ": " + (why.empty() ? "cannot start" : why);
  }
  if (!known) d.why = std::string("EGASCENE_DISPLAY=") + wanted + " is none of " + names_of_all();
  if (d.why.empty()) d.why = "this build has no display that starts by itself";
  return d;
}

std::unique_ptr<Display> detect_display() {
  std::string problem;
  int fps = Pacer::fps_from_environment(&problem);
  if (!problem.empty()) say(problem + "; using " + std::to_string(fps));
  Detection d = detect(std::getenv("EGASCENE_DISPLAY"));
  if (!d.display) say("no display: " + d.why);
  return std::move(d.display);
}

}  // namespace host
