// egascene-replay --help. The key names come from the script parser itself.
#include "session/key_script.h"
#include "tools/replay/options.h"

namespace replay {
namespace {

// `words` filled into lines of at most 78 columns, each but the first
// indented by two.
std::string wrapped(const std::string &words) {
  std::string out, line;
  std::size_t start = 0;
  while (start < words.size()) {
    std::size_t end = words.find(' ', start);
    if (end == std::string::npos) end = words.size();
    std::string word = words.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > 78) {
      out += line + "\n";
      line = " ";
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return out + line;
}

}  // namespace

std::string help_text() {
  std::string out = kUsage;
  out +=
      "\n"
      "Runs egascene's own start-up and frame loop on the headless display, typing\n"
      "keys from a script, and writes a state trace and pictures; the same script\n"
      "always gives the same bytes. It reads the driver file EGAVGA.BGI from the\n"
      "current folder, else from its own folder, else from ../share/egascene there.\n"
      "\n"
      "options:\n"
      "  --keys SCRIPT     the key script (below)\n"
      "  --keys-file FILE  the key script, read from FILE\n"
      "  --frames N        run exactly N frames (default: the script's length)\n"
      "  --trace FILE|-    JSON Lines: the world state after set-up, then each frame's\n"
      "                    state and polygon fills; - for standard output\n"
      "  --png FILE        the last picture, an indexed PNG\n"
      "  --pngs DIR        every picture, DIR/frame-00001.png onward\n"
      "  --gif FILE        an animated GIF at the program's 70 frames a second,\n"
      "                    looping (35 pictures a second: none lasts under 2/100 s)\n"
      "  --aspect          pictures of 640 x 480 square pixels (else 640 x 350, with\n"
      "                    the pixel shape in the PNG's pHYs)\n"
      "  --help, -h        print this text and end\n"
      "  --version         print the version and end\n"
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
      "exit status: 0 done (also after Esc), 1 an output could not be written (or\n"
      "out of memory), 2 a bad option or script or an output refused (a directory,\n"
      "one file named twice), 130 stopped by SIGINT or SIGTERM.\n";
  return out;
}

}  // namespace replay
