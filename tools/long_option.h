// One command-line argument as the tools read it: "--name=value" is split at
// its first '='; any other argument is a name alone.
#pragma once

#include <string>

namespace tools {

struct LongOption {
  std::string name, value;
  bool has_value = false;
};

inline LongOption split_long_option(const std::string &arg) {
  std::size_t eq = arg.find('=');
  if (arg.rfind("--", 0) != 0 || eq == std::string::npos) return {arg, "", false};
  return {arg.substr(0, eq), arg.substr(eq + 1), true};
}

}  // namespace tools
