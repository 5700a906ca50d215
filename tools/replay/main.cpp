// egascene-replay: runs the program's own start-up and frame loop on the
// headless back-end, typing keys from a script, and writes a state trace and
// pictures. Same script, same bytes out.
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/graph_hooks.h"
#include "platform/host/headless_display.h"
#include "platform/host/host.h"
#include "platform/posix/output_file.h"
#include "platform/posix/signals.h"
#include "tools/replay/key_script.h"
#include "tools/replay/options.h"
#include "tools/replay/recorder.h"

int egascene_main(void);

namespace {

int usage_error(const std::string &message) {
  std::fprintf(stderr, "egascene-replay: %s\n", message.c_str());
  return 2;
}

// The whole file; false when it cannot be read to its end (a folder, say).
bool read_text(const std::string &path, std::string *text) {
  std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return false;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text->append(buffer, n);
  return !std::ferror(file.get());
}

}  // namespace

int main(int argc, char **argv) {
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
    std::fputs(replay::kUsage, stderr);
    return usage_error("nothing to do: give a key script, --frames or an output (see egascene-replay --help)");
  }

  std::string script = options.keys.value_or("");
  if (options.keys_file && !read_text(*options.keys_file, &script))
    return usage_error(*options.keys_file + ": cannot read the key script");
  const replay::ScriptResult keys = replay::parse_key_script(script);
  if (!keys.ok) return usage_error("bad key token '" + keys.bad_token + "': " + keys.reason);
  static const replay::Timeline timeline = keys.timeline;

  // Lives until the program ends through exit; its outputs are removed then
  // unless they were completed.
  static replay::Recorder recorder(options, timeline, options.frames.value_or(timeline.frames));

  // SIGINT and SIGTERM end the run through the recorder; the other ending
  // signals remove the unfinished outputs; a closed pipe is a write error.
  posix::quit_on({SIGINT, SIGTERM});
  posix::ignore_broken_pipes();
  posix::remove_unfinished_outputs_on_signals();

  std::string error;
  if (int status = recorder.prepare(&error)) {
    std::fprintf(stderr, "egascene-replay: %s\n", error.c_str());
    return status;
  }

  host::use_display(std::make_unique<host::HeadlessDisplay>(0));
  graph::set_hooks(&recorder);
  egascene_main();  // never returns: ends through Esc, or through the recorder
  return 1;
}
