/*
 * Finds the number by the fixed words around it and gives 0 as soon as something does not fit.
 */
#include "session/recorded_pace.h"

namespace replay {

int recorded_pace(std::string_view script) {
  std::string_view line = script.substr(0, script.find('\n'));
  if (line.substr(0, 11) != "# egascene " || line.find(" recording, ") == std::string_view::npos) return 0;
  constexpr std::string_view kPace = " frames per second, ";
  const std::size_t end = line.find(kPace);
  if (end == std::string_view::npos) return 0;
  // Searches backwards from the phrase: in "window, 10 frames per second, " it finds the comma
  // before 10.
  const std::size_t start = line.rfind(", ", end);
  if (start == std::string_view::npos) return 0;
  const std::string_view digits = line.substr(start + 2, end - start - 2);
  if (digits.empty() || digits.size() > 4 || digits[0] == '0') return 0;
  int fps = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    fps = fps * 10 + (c - '0');
  }
  return fps <= 1000 ? fps : 0;
}

}  // namespace replay
