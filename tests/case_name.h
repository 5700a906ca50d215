#pragma once
// A parameterised case's name made from the text it holds (a script, a
// scenario's name): letters and digits kept, every other run of characters
// one '_', at most 40 characters. Test names allow nothing else, and the
// case's index in front keeps two cases whose text differs only in
// punctuation apart.

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace test_names {

inline std::string from_text(std::size_t index, std::string_view text) {
  std::string name = std::to_string(index);
  bool gap = true;
  for (unsigned char c : text) {
    if (name.size() >= 40) break;
    if (std::isalnum(c) && c < 0x80) {
      if (gap) name += '_';
      name += static_cast<char>(c);
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

}  // namespace test_names
