// Where the POSIX start-ups look for the driver file besides the current
// folder, which the program names and which always comes first.
#pragma once

#include <string>
#include <vector>

namespace posix::driver_search {

// From now on, when the current folder holds nothing by the driver file's
// name, it is looked for beside the running program, then in the data folder
// installed with it; the first folder that holds something by that name
// decides, bad or good. When none does, one line on standard error, begun
// with "`program`: ", says where it was looked for.
void look_beyond_current_folder(const char *program);

// The folders looked in after the current one, in order: the running
// program's, then its data folder. Empty when the program's own path is
// unknown.
std::vector<std::string> folders_beyond_current();

// The path of the file by `name` that the program will read: `name` itself
// (in the current folder) when it is there, when the search is not asked for
// or when no folder holds one.
std::string path_read(const char *name);

}  // namespace posix::driver_search
