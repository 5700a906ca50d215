// web/program-data.js: the program's own constants that the page needs, as
// a JavaScript module: the page's size, the modifier bits it passes with a
// key and the bits the program answers a key with.
#include "catalogue/formats/formats.h"
#include "platform/graphics/page_size.h"
#include "platform/web/browser_keys.h"

namespace catalogue {
namespace {

struct Bit {
  const char *name;
  unsigned value;
};

const Bit kModifiers[] = {{"shift", web::kShift}, {"ctrl", web::kCtrl}, {"alt", web::kAlt},
                          {"altGraph", web::kAltGraph}, {"meta", web::kMeta}, {"repeat", web::kRepeat}};
const Bit kKeyResults[] = {{"keepFromBrowser", web::kKeepFromBrowser},
                           {"toggleOverlay", web::kToggleOverlay},
                           {"beep", web::kBeep},
                           {"studyKey", web::kStudyKey}};

template <std::size_t N>
std::string bits(const char *name, const Bit (&rows)[N]) {
  std::string out = "export const " + std::string(name) + " = Object.freeze({";
  for (std::size_t i = 0; i < N; i++)
    out += std::string(i ? ", " : " ") + rows[i].name + ": " + std::to_string(rows[i].value);
  return out + " });\n";
}

}  // namespace

std::string program_data_module(const Rows &) {
  std::string out =
      "// Generated from the program's definitions by egascene-catalogue; do not edit: run\n"
      "// tools/generate-docs.\n\n"
      "// The page's size in pixels (platform/graphics/page_size.h).\n";
  out += "export const WIDTH = " + std::to_string(graph::kWidth) + ";\n";
  out += "export const HEIGHT = " + std::to_string(graph::kHeight) + ";\n\n";
  out += "// The modifier bits web_key_down takes (platform/web/browser_keys.h).\n";
  out += bits("MODIFIER", kModifiers);
  out += "\n// The bits web_key_down answers with (platform/web/browser_keys.h).\n";
  out += bits("KEY_RESULT", kKeyResults);
  return out;
}

}  // namespace catalogue
