// web/catalogue.js: the rows the page reads, as a JavaScript module.
#include "catalogue/formats/formats.h"

namespace catalogue {
namespace {

// A JavaScript string literal.
std::string js(const char *text) {
  if (!text) return "null";
  std::string out = "'";
  for (const char *p = text; *p; p++) {
    if (*p == '\'' || *p == '\\') out += '\\';
    out += *p;
  }
  return out + "'";
}

const char *kind_of(const Setting &s) {
  if (s.parse == whole_number) return "whole";
  if (s.parse == one_word) return "word";
  return "text";
}

std::string words_of(const Setting &s) {
  if (!s.words) return "null";
  std::string out = "[";
  for (int i = 0; s.words[i]; i++) out += std::string(i ? ", " : "") + js(s.words[i]);
  return out + "]";
}

}  // namespace

std::string page_module(const Rows &) {
  std::string out =
      "// Generated from the catalogue (catalogue/) by egascene-catalogue; do not edit: run\n"
      "// tools/generate-docs.\n\n"
      "// The settings the page takes in its query string, with the program's rules.\n"
      "export const SETTINGS = [\n";
  for (const Setting &s : settings()) {
    if (!s.page) continue;
    out += "  { page: " + js(s.page) + ", name: " + js(s.name) + ", kind: '" + kind_of(s) +
           "', low: " + std::to_string(s.low) + ", high: " + std::to_string(s.high) + ", words: " + words_of(s) +
           ", fallback: " + js(s.fallback) + ", complaint: " + js(s.complaint) + " },\n";
  }
  out += "];\n\n// The program's keys: the key, the character that acts the same, what it does.\n"
         "export const PROGRAM_KEYS = [\n";
  for (const ProgramKey &k : program_keys())
    out += "  { key: " + js(k.key) + ", other: " + js(k.other) + ", does: " + js(k.does) + " },\n";
  out += "];\n\n// The page's own keys, as the page takes them.\nexport const PAGE_KEYS = [\n";
  for (const DisplayKey &k : display_keys())
    if (k.page) out += "  { keys: " + js(k.page) + ", does: " + js(k.does) + " },\n";
  out += "];\n\nexport const BUFFER_KEYS = " + std::to_string(limit("buffer")) + ";\n";
  return out;
}

}  // namespace catalogue
