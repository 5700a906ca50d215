// The files the build writes from the catalogue, one format each. A format
// is a function from the rows to the whole text of its file; to add one
// (the man pages, the shell completion), write its function beside these, add its
// row to kFormats in formats.cpp, and run tools/generate-docs once to commit
// its file: the freshness test then keeps it current.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/options.h"

namespace catalogue {

// Everything a format reads beyond the tables here: each program's
// options, from the program's own table (tools/catalogue/rows.h gathers
// them).
struct Rows {
  std::vector<Program> programs;
};

struct Format {
  const char *name;  // egascene-catalogue's argument
  const char *path;  // the committed file, from the source tree's root
  std::string (*write)(const Rows &rows);
};

std::span<const Format> formats();

std::string reference_markdown(const Rows &rows);  // docs/reference.md
std::string page_module(const Rows &rows);         // web/catalogue.js
std::string program_data_module(const Rows &rows);  // web/program-data.js
std::string man_egascene(const Rows &rows);         // dist/man/egascene.6
std::string man_egascene_replay(const Rows &rows);  // dist/man/egascene-replay.6
std::string man_egascene_dos_replay(const Rows &rows);  // dist/man/egascene-dos-replay.6
std::string bash_completion(const Rows &rows);      // dist/bash-completion/egascene, for every program

// The command that writes every format's file anew.
inline constexpr const char *kRegenerate = "tools/generate-docs";

}  // namespace catalogue
