// The host's start-up: what a C runtime does before the program's main, plus
// the signals that a desktop program must answer.
#include <csignal>

#include "platform/host/host.h"

int egascene_main(void);

namespace {

extern "C" void on_stop_signal(int) { host::request_quit(); }

}  // namespace

int main() {
  // A closed or broken standard output must not kill the program before it
  // can report its status.
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  return egascene_main();
}
