/*
 * Joins the option tables of egascene and egascene-replay with the DOS replay's program row into
 * one catalogue value.
 */
#include "tools/catalogue/rows.h"

#include "tools/egascene/options.h"
#include "tools/replay/dos/options.h"
#include "tools/replay/options.h"

namespace tools {

catalogue::Rows all_rows() {
  using catalogue::texts;
  return catalogue::Rows{
      {{"egascene", texts(cli::option_table())}, {"egascene-replay", texts(replay::option_table())},
       dos_replay::program()}};
}

}  // namespace tools
