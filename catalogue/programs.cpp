// The displays, the programs' exit statuses and the limits a user can meet.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "catalogue/catalogue.h"

namespace catalogue {
namespace {

// Every display a build can have; a build registers the ones it is built
// with (platform/host/displays.cmake), by these names.
const Display kDisplays[] = {
    {"window", "a desktop window, through SDL2"},
    {"terminal", "this terminal, in half blocks of colour"},
    {"canvas", "the page's canvas"},
    {"headless", "pages in memory only, no keys: for scripts and tests"},
};

// A program has at most one row per exit code, so one text gathers all the causes of that code.
// The rows only describe: no exit status is set from them here, so a program that changes what it
// returns needs its text changed by hand.
const Status kStatuses[] = {
    {"egascene", 0, "ended by Esc, the window's close button, Ctrl+C, Ctrl+Break, SIGINT, SIGTERM or SIGHUP"},
    {"egascene", 1,
     "no display started, or the driver file is missing or bad (Graphics Error:... on standard output); an "
     "output that cannot be written, a trace write that failed, an output kept elsewhere because its place could "
     "not take it (the line says where), out of memory"},
    {"egascene", 2,
     "a bad option, two settings of one file set together, a key script to play that does not parse, an output "
     "refused (also one that is a file the run reads)"},
    {"egascene-replay", 0, "done (also after Esc)"},
    {"egascene-replay", 1,
     "an output could not be written, or was kept elsewhere because its place could not take it (the line says "
     "where), or out of memory"},
    {"egascene-replay", 2,
     "a bad option or script, or an output refused (a directory, one file named twice, a file the run reads)"},
    {"egascene-replay", 130, "stopped by SIGINT or SIGTERM"},
    {"egascene-dos-replay", 0, "done"},
    {"egascene-dos-replay", 1,
     "convert: TRACE.BIN or FRAMES.BIN missing, not a regular file, incomplete or inconsistent (the line names the "
     "file and the frame); an output that could not be written, or was kept elsewhere because its place could not "
     "take it (the line says where); out of memory"},
    {"egascene-dos-replay", 2,
     "no command, a bad command, option or key script, --gif or --video (not made from a DOS replay), or an output "
     "refused (a directory, one file named twice, a file the run reads)"},
};

// The first column is the key limit() looks up at run time, so renaming a row still compiles, but
// a caller with the old name aborts. Some figures are repeated in prose or elsewhere: the 15 of
// "buffer" stands again in the note of "group", and the 1000 of "fps" in the EGASCENE_FPS row of
// the settings. Change them together.
const Limit kLimits[] = {
    {"buffer", "keys waiting in the keyboard buffer", 15, "a key typed when it is full is lost, with a beep"},
    {"fps", "frames per second (EGASCENE_FPS)", 1000, "0 runs unpaced"},
    {"script-bytes", "bytes of a key script file", 64 << 20, "64 MiB"},
    {"count", "a count in a key script (NAME*K, wait:K)", 1'000'000'000, nullptr},
    {"group", "keys in one group of a key script", 1000, "only the first 15 reach the buffer"},
    {"frames", "frames of a key script, and --frames", 1'000'000'000, nullptr},
    {"sequence-number", "a number in a key sequence the terminal sends", 9999, "a longer one drops its sequence"},
    {"history-interval", "frames between two snapshots of the run's history", 64, "any frame is reached from the one before it"},
    {"history-snapshots", "snapshots the run's history holds", 20'000, "past them the older half keeps every other one"},
    {"history-keys", "keys the run's history holds", 1 << 20, "past them the history stops growing"},
};

}  // namespace

// The span views the static table and takes its length from it, so a new row needs no count
// changed.
std::span<const Display> displays() { return kDisplays; }

// The match is exact, case included: "window" finds its row, "Window" does not.
const char *display_about(const char *name) {
  for (const Display &d : kDisplays)
    if (std::strcmp(d.name, name) == 0) return d.about;
  // An unknown name yields an empty text rather than nullptr, so a caller can print the result
  // without a test.
  return "";
}

std::span<const Status> statuses() { return kStatuses; }
std::span<const Limit> limits() { return kLimits; }

// Unlike display_about(), this has no harmless answer for an unknown name: any number returned
// would be taken for a real bound. A name without a row therefore ends the program.
long long limit(const char *name) {
  for (const Limit &l : kLimits)
    if (std::strcmp(l.name, name) == 0) return l.value;
  // The name is printed first because abort() alone would not say which lookup failed.
  std::fprintf(stderr, "egascene: the limit %s has no row in the catalogue\n", name);
  std::abort();
}

}  // namespace catalogue
