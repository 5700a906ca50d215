/*
 * Sets process-wide signal handling: one shared handler that only requests a quit, and SIGPIPE
 * ignored.
 */
#include "platform/posix/signals.h"

#include <csignal>

#include "platform/host/host.h"

namespace posix {
namespace {

extern "C" void on_stop_signal(int) { host::request_quit(); }

}  // namespace

void quit_on(std::initializer_list<int> signals) {
  // Zeroed flags leave out SA_RESTART, so a blocked read returns with EINTR.
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : signals) sigaction(sig, &sa, nullptr);
}

void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace posix
