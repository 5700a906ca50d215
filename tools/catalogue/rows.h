// The catalogue's rows together with the programs' option tables: what
// the generated files are written from.
#pragma once

#include "catalogue/formats/formats.h"

namespace tools {

catalogue::Rows all_rows();

}  // namespace tools
