// A program under test as a child process that the test can signal while it
// runs: exact environment, standard input from /dev/null, standard output
// and error collected in files outside its working directory (which a test
// may remove).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace reliability {

struct Outcome {
  bool exited = false;   // ended by exit; otherwise by the signal below
  int status = -1;       // exit status
  int signal = 0;        // the signal that ended it
  bool timed_out = false;  // killed by the test after the deadline
  std::string out, err;
};

// A forked child's id and how it ended: what every kind of child under test
// shares.
class Process {
 public:
  void started(pid_t pid) { pid_ = pid; }
  pid_t pid() const { return pid_; }
  bool running();
  void send(int sig);
  // Waits for the end, killing the child when it runs past the deadline, and
  // says how it ended in `o`.
  void wait(double timeout_seconds, Outcome *o);
  // A child still running is killed and reaped.
  void end();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int raw_status_ = 0;
};

class Child {
 public:
  // `address_space`: the child's RLIMIT_AS in bytes, 0 for none.
  Child(const std::vector<std::string> &argv, const std::string &cwd, const std::vector<std::string> &env,
        unsigned long long address_space = 0);
  ~Child();  // a child still running is killed and reaped
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;

  pid_t pid() const { return process_.pid(); }
  // Waits until the child catches `sig` with a handler of its own; false
  // when it does not within the time (or has ended).
  bool wait_until_catching(int sig, double timeout_seconds);
  bool running() { return process_.running(); }
  void send(int sig) { process_.send(sig); }
  // Waits for the end; kills the child when it runs past the deadline.
  Outcome wait(double timeout_seconds);

 private:
  Process process_;
  std::string out_path_, err_path_;
};

// True when process `pid` catches `sig` with a handler of its own.
bool catches_signal(pid_t pid, int sig);

// The program's usual environment: a minimal PATH and HOME, and the given
// extra settings ("EGASCENE_DISPLAY=headless", ...).
std::vector<std::string> environment(const std::vector<std::string> &extra);

}  // namespace reliability
