// Rewrites the golden runs from the program as it now is: every scenario, or
// the ones named on the command line. Run it through tests/golden/regenerate.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/runtime/program_main.h"
#include "tests/golden/golden_run.h"
#include "tests/harness.h"

// The program runs inside the tests this shares its code with (see
// egascene_runs_program), so this entry is the wrapped one.
extern "C" int __wrap_main(int argc, char **argv) {
  std::vector<std::string> names(argv + 1, argv + argc);
  if (names.empty()) names = golden::scenario_names();
  try {
    for (const std::string &name : names) {
      const golden::Run run = golden::replay(name);
      harness::write_file(golden::golden_path(name), golden::format(name, run));
      std::printf("%s: %zu frames\n", name.c_str(), run.hashes.size());
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "update-goldens: %s\n", e.what());
    return 1;
  }
  return 0;
}
