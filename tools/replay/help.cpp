// egascene-replay --help. The key names come from the script parser itself.
#include "session/key_script.h"
#include "tools/replay/options.h"

namespace replay {
namespace {

// `words` filled into lines of at most 78 columns, each but the first
// indented by two.
std::string wrapped(const std::string &words) {
  // Words gather in line, which moves to out once the next word would take it past 78: with 70
  // columns used, a word of 7 still fits (70 + 1 + 7 = 78) and one of 8 starts a new line. A
  // single word longer than the limit is not split.
  std::string out, line;
  std::size_t start = 0;
  while (start < words.size()) {
    std::size_t end = words.find(' ', start);
    if (end == std::string::npos) end = words.size();
    std::string word = words.substr(start, end - start);
    start = end + 1;
    // Two spaces in a row give an empty word, dropped here.
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > 78) {
      out += line + "\n";
      // This space and the one put before the word below make the indent of two.
      line = " ";
    }
    line += (line.empty() ? "" : " ") + word;
  }
  // The last line goes back without a newline; the caller adds it.
  return out + line;
}

}  // namespace

// Option rows and key names are fetched from the code that defines them, but the script's grammar
// is plain text. Its figures, such as the 15 keys and the 64 MiB, must be changed here by hand.
std::string help_text() {
  std::string out = usage();
  out +=
      "\n"
      "Runs egascene's own start-up and frame loop on the headless display, typing\n"
      "keys from a script, and writes a state trace and pictures; the same script\n"
      "always gives the same bytes. It reads the driver file EGAVGA.BGI from the\n"
      "current folder, else from its own folder, else from ../share/egascene there.\n"
      "\n"
      "options:\n" +
      catalogue::option_rows(catalogue::texts(option_table())) +
      "Every option also takes the --name=value form.\n"
      "\n"
      "settings: none; it always runs unpaced, on the headless display.\n"
      "\n"
      "key script: whitespace-separated tokens, one frame each, from frame 1:\n"
      "  NAME          the key, typed before one frame\n"
      "  NAME*K        the key on K frames in a row\n"
      "  wait:K        K frames with no key\n"
      "  {A B C}       the keys typed together before one frame (the buffer keeps 15);\n"
      "                {} is one frame with no key\n"
      "  # ...         a line whose first character other than a blank is # is a\n"
      "                comment; a script file holds at most 64 MiB\n" +
      wrapped("key names: " + key_names() + ", any printable character but { and } (case matters: H speeds "
              "up, h does nothing), or a raw key word 0xHHHH (0x1A7B and 0x1B7D type the braces)") +
      "\n\n"
      "exit status:\n" +
      catalogue::status_rows("egascene-replay") + "\nlimits (at most):\n" + catalogue::limit_rows();
  return out;
}

}  // namespace replay
