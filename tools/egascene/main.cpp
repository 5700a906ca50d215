// egascene: the host's start-up around the program, what a C runtime does
// before the program's main. The program takes no command line: the options
// here are the start-up's, and a run with none is the program alone.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/overlay.h"
#include "platform/posix/signals.h"
#include "platform/program_main.h"
#include "tools/egascene/options.h"
#include "tools/study/overlay_builder.h"

extern "C" int __wrap_main(int argc, char **argv) {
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
  posix::ignore_broken_pipes();
  posix::quit_on({SIGINT, SIGTERM, SIGHUP});
  host::overlay::set_builder(study::build_overlay);
  return __real_main();
}
