// egascene: the host's start-up around the program, what a C runtime does
// before the program's main. The program takes no command line: the options
// here are the start-up's, and a run with none is the program alone.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/graphics/hooks.h"
#include "platform/host/display.h"
#include "platform/host/overlay.h"
#include "platform/host/pacer.h"
#include "platform/posix/driver_search.h"
#include "platform/posix/signals.h"
#include "platform/runtime/program_main.h"
#include "tools/egascene/options.h"
#include "session/live_session.h"
#include "study/overlay_builder.h"

namespace {

// The script to play, the recording and the trace, from the options and the
// settings, checked before anything starts: 0, or the exit status.
int start_session(const cli::Options &options) {
  static session::LiveSession live;
  cli::Options files = options;
  std::string error = cli::take_environment(&files, [](const char *name) -> const char * { return std::getenv(name); });
  session::Setup setup;
  setup.record = {files.record.path, files.record.from};
  setup.trace = {files.trace.path, files.trace.from};
  setup.play = {files.play.path, files.play.from};
  setup.then_quit = files.then_quit;
  setup.fps = host::Pacer::fps_from_environment();
  setup.seek = files.seek;
  if (error.empty() && files.seek >= 0 && files.play.path.empty()) error = "--seek needs a script to play (--play FILE)";
  int status = error.empty() ? live.prepare(setup, &error) : 2;
  if (status != 0) {
    std::fprintf(stderr, "egascene: %s\n", error.c_str());
    return status;
  }
  if (live.active()) graph::set_hooks(&live);
  host::set_open_check([](int descriptor, std::string *refusal) { return live.may_draw_on(descriptor, refusal); });
  return 0;
}

// The start-up's own work: the options, the session's files and memory.
// -1 when the program is to run; else the exit status.
int start_up(int argc, char **argv) {
  const cli::Parsed parsed = cli::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "egascene: %s (see egascene --help)\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(cli::help_text().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::puts("egascene " EGASCENE_VERSION);
    return 0;
  }
  // The option wins over its setting: it is the setting from here on.
  for (const auto &[name, value] : parsed.options.settings) setenv(name.c_str(), value.c_str(), 1);
  if (int status = start_session(parsed.options)) return status;
  return -1;
}

}  // namespace

extern "C" int __wrap_main(int argc, char **argv) {
  posix::driver_search::look_beyond_current_folder("egascene");  // before the outputs are checked against it
  int status = -1;
  try {
    status = start_up(argc, argv);
  } catch (const std::bad_alloc &) {
    // Under a memory limit: the script to play, or the recording's memory,
    // taken whole before anything starts.
    std::fputs("egascene: out of memory\n", stderr);
    return 1;
  }
  if (status >= 0) return status;
  posix::ignore_broken_pipes();
  posix::quit_on({SIGINT, SIGTERM, SIGHUP});
  host::overlay::set_builder(study::build_overlay);
  return __real_main();
}
