// Key scripts that do not parse, and the line that names the fault: the
// parser's description of a text, and what the tool says of such a file
// after the file's name. An error line shows the token's start only, with
// unprintable bytes escaped, so that a script can neither write to the
// terminal nor flood it.
#pragma once

#include <string>
#include <vector>

namespace replay_test {

struct BadScript {
  std::string script, line;
};

inline const std::vector<BadScript> &bad_scripts() {
  static const std::vector<BadScript> scripts{
      {"Up Bogus", "line 1: bad key token 'Bogus': unknown key"},
      {"# a drive\nUp*3\n\n  Bogus Down\n", "line 4: bad key token 'Bogus': unknown key"},
      {"Up\n{A B\n# never closed\n", "line 2: bad key token '{A': the group is not closed with '}'"},
      {"\x1b]0;owned\x07", "line 1: bad key token '\\x1b]0;owned\\x07': unknown key"},
      {"\x1b[2J", "line 1: bad key token '\\x1b[2J': unknown key"},
      {"Up\n\x1b]0;title\x07\x1b[2J\n", "line 2: bad key token '\\x1b]0;title\\x07\\x1b[2J': unknown key"},
      {std::string("a\0b", 3), "line 1: bad key token 'a\\x00b': unknown key"},
      {"back\\slash", "line 1: bad key token 'back\\\\slash': unknown key"},
      {"\xc3\xa9\x9b", "line 1: bad key token '\\xc3\\xa9\\x9b': unknown key"},
      {"\n\n" + std::string(10 << 20, 'x'),
       "line 3: bad key token 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' (10485760 bytes): unknown key"},
      {std::string(40, '\x1b'), "line 1: bad key token '" + [] {
         std::string s;
         for (int i = 0; i < 32; i++) s += "\\x1b";
         return s;
       }() + "...' (40 bytes): unknown key"},
  };
  return scripts;
}

}  // namespace replay_test
