// egascene-replay: runs the program's own start-up and frame loop on the
// headless back-end, typing keys from a script, and writes a state trace and
// pictures. Same script, same bytes out.
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/graphics/hooks.h"
#include "platform/host/headless_display.h"
#include "platform/host/host.h"
#include "platform/posix/driver_search.h"
#include "platform/posix/output_file.h"
#include "platform/posix/signals.h"
#include "platform/runtime/program_main.h"
#include "tools/replay/options.h"
#include "session/recorder.h"
#include "session/script_file.h"

namespace {

int usage_error(const std::string &message) {
  std::fprintf(stderr, "egascene-replay: %s\n", message.c_str());
  return 2;
}

int run(int argc, char **argv) {
  const replay::OptionsResult parsed = replay::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.ok) return usage_error(parsed.error + " (see egascene-replay --help)");
  static const replay::Options options = parsed.options;
  if (options.help) {
    std::fputs(replay::help_text().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::puts("egascene-replay " EGASCENE_VERSION);
    return 0;
  }
  if (!options.has_work()) {
    std::fputs(replay::usage().c_str(), stderr);
    return usage_error("nothing to do: give a key script, --frames or an output (see egascene-replay --help)");
  }

  static replay::KeyScript script;
  std::string error;
  if (replay::load_key_script(options, &script, &error) != 0) return usage_error(error);
  const std::int64_t frames = options.frames.value_or(script.frames);
  if (options.from > frames)
    return usage_error("--from " + std::to_string(options.from) + " is past the run's last frame, " +
                       std::to_string(frames) + " (see egascene-replay --help)");

  // Lives until the program ends through exit; its outputs are removed then
  // unless they were completed.
  static replay::Recorder recorder(options, script.text, frames);

  // SIGINT and SIGTERM end the run through the recorder; the other ending
  // signals remove the unfinished outputs; a closed pipe is a write error.
  posix::quit_on({SIGINT, SIGTERM});
  posix::ignore_broken_pipes();
  posix::remove_unfinished_outputs_on_signals();

  if (int status = recorder.prepare(&error)) {
    std::fprintf(stderr, "egascene-replay: %s\n", error.c_str());
    return status;
  }

  host::use_display(std::make_unique<host::HeadlessDisplay>(0));
  graph::set_hooks(&recorder);
  __real_main();  // never returns: ends through Esc, or through the recorder
  return 1;
}

}  // namespace

extern "C" int __wrap_main(int argc, char **argv) {
  posix::driver_search::look_beyond_current_folder("egascene-replay");  // before the outputs are checked against it
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc &) {
    std::fputs("egascene-replay: out of memory\n", stderr);
    return 1;
  }
}
