// Test support for forked children: becoming another program with exactly
// the environment a test gives. Header-only, so that helpers which must not
// link the program (the tmux pane) share it with the harness.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

namespace harness {

// In a forked child: becomes `argv` with exactly `env`; exits 127 when that fails.
[[noreturn]] inline void exec_with_env(const std::vector<std::string> &argv, const std::vector<std::string> &env) {
  std::vector<char *> args, envp;
  for (auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  for (auto &e : env) envp.push_back(const_cast<char *>(e.c_str()));
  envp.push_back(nullptr);
  execve(args[0], args.data(), envp.data());
  _exit(127);
}

}  // namespace harness
