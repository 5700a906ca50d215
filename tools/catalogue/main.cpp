// egascene-catalogue: the files generated from the catalogue.
//   egascene-catalogue FORMAT      the format's text on standard output
//   egascene-catalogue --write DIR every format's file, under the source tree DIR
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/catalogue/rows.h"

namespace {

int usage() {
  std::string names;
  for (const catalogue::Format &f : catalogue::formats()) names += std::string(names.empty() ? "" : " | ") + f.name;
  std::fprintf(stderr, "usage: egascene-catalogue %s\n       egascene-catalogue --write SOURCE_DIR\n",
               names.c_str());
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return usage();
  const catalogue::Rows rows = tools::all_rows();
  if (std::strcmp(argv[1], "--write") == 0) {
    if (argc != 3) return usage();
    for (const catalogue::Format &f : catalogue::formats()) {
      const std::string path = std::string(argv[2]) + "/" + f.path;
      std::ofstream out(path, std::ios::binary);
      out << f.write(rows);
      if (!out.flush()) {
        std::fprintf(stderr, "egascene-catalogue: cannot write %s\n", path.c_str());
        return 1;
      }
      std::printf("wrote %s\n", path.c_str());
    }
    return 0;
  }
  if (argc != 2) return usage();
  for (const catalogue::Format &f : catalogue::formats())
    if (std::strcmp(argv[1], f.name) == 0) {
      std::fputs(f.write(rows).c_str(), stdout);
      return 0;
    }
  return usage();
}
