/*
 * Splits and looks up command-line arguments in option tables, and lays out the same tables, with
 * the exit statuses and limits, as usage and help text. Usage lines break only between whole
 * items, while paragraphs and help rows break between words; all of them count bytes against a
 * width of 80. Nothing is printed or remembered here: text is returned, or appended to the
 * caller's string.
 */
#include "catalogue/options.h"

#include <cstring>

#include "catalogue/catalogue.h"

namespace catalogue {

// Only the first equals sign splits: --a=b=c gives --a and b=c. The flag tells --a=, whose value
// is empty, from --a, which has none. Without leading dashes the argument stays whole.
Argument split_argument(const std::string &arg) {
  std::size_t eq = arg.find('=');
  if (arg.rfind("--", 0) != 0 || eq == std::string::npos) return {arg, "", false};
  return {arg.substr(0, eq), arg.substr(eq + 1), true};
}

// Gives the row's index, the first match winning, or -1, which a caller must test before indexing
// the table.
int find_option(std::span<const OptionText> table, const std::string &name) {
  for (std::size_t i = 0; i < table.size(); i++)
    if (name == table[i].name || (table[i].alias && name == table[i].alias)) return static_cast<int>(i);
  return -1;
}

std::string unknown_argument(const std::string &arg, Wording wording) {
  // Anything starting with a dash, even a lone one, is called an option; other words are only when
  // the wording does not set strays apart.
  return arg.rfind('-', 0) == 0 || !wording.stray_is_unexpected ? "unknown option '" + arg + "'" : "unexpected argument '" + arg + "'";
}

namespace {

// "[--name VALUE]" as the usage line shows an option.
std::string usage_item(const OptionText &o) {
  return std::string(" [") + o.name + (o.value ? std::string(" ") + o.value : "") + "]";
}

// `head` and its items, each whole, in lines of at most 80 characters, the
// later lines indented to the end of `head`.
void usage_lines(std::string &out, const std::string &head, const std::vector<std::string> &items) {
  std::string line = head;
  for (const std::string &item : items) {
    // Each item brings its own leading space, so exactly 80 still fits. An item too long for any
    // line is left whole and overruns.
    if (line.size() + item.size() > 80) {
      out += line + "\n";
      line = std::string(head.size(), ' ');
    }
    line += item;
  }
  out += line + "\n";
}

std::vector<std::string> usage_items(std::span<const OptionText> table) {
  std::vector<std::string> items;
  for (const OptionText &o : table) items.push_back(usage_item(o));
  return items;
}

}  // namespace

std::string usage(const char *program, std::span<const OptionText> table) {
  std::string out;
  usage_lines(out, std::string("usage: ") + program, usage_items(table));
  return out;
}

std::string usage(const Program &program) {
  if (program.commands.empty()) return usage(program.name, program.options);
  std::string out;
  for (const Subcommand &c : program.commands) {
    std::vector<std::string> items = usage_items(c.options);
    if (c.before) items.insert(items.begin(), std::string(" ") + c.before);
    if (c.after) items.push_back(std::string(" ") + c.after);
    // Nothing has been written before the first command, so it alone gets the "usage: " label;
    // seven spaces align the later ones.
    usage_lines(out, (out.empty() ? "usage: " : "       ") + std::string(program.name) + " " + c.name, items);
  }
  if (!program.options.empty()) usage_lines(out, std::string("       ") + program.name, usage_items(program.options));
  return out;
}

std::string command_form(const char *program, const Subcommand &command) {
  return std::string(program) + " " + command.name + (command.before ? std::string(" ") + command.before : "") +
         " [OPTION]..." + (command.after ? std::string(" ") + command.after : "");
}

std::string paragraph(const std::string &text, std::size_t indent) {
  std::string out, line;
  bool empty = true;  // no word on `line` yet
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    // The 1 is the joining space. The flag is needed because a wrapped line already holds its
    // indent and so is not an empty string.
    if (!empty && line.size() + 1 + word.size() > 80) {
      out += line + "\n";
      line = std::string(indent, ' ');
      empty = true;
    }
    line += (empty ? "" : " ") + word;
    empty = false;
  }
  return out + line + "\n";
}

void help_row(std::string &out, const std::string &left, const std::string &right) {
  constexpr std::size_t kColumn = 20, kWidth = 80;
  std::string line = "  " + left;
  // A left part too long for its column takes a line of its own.
  if (line.size() + 2 > kColumn) {
    out += line + "\n";
    line.clear();
  }
  // The check above leaves at most 18 characters here, so this unsigned subtraction cannot wrap:
  // "-h, --help" makes 12 and gets 8 spaces.
  line += std::string(kColumn - line.size(), ' ');
  bool first = true;
  std::size_t start = 0;
  while (start < right.size()) {
    std::size_t end = right.find(' ', start);
    if (end == std::string::npos) end = right.size();
    const std::string word = right.substr(start, end - start);
    start = end + 1;
    if (!first && line.size() + 1 + word.size() > kWidth) {
      out += line + "\n";
      line = std::string(kColumn, ' ');
      first = true;
    }
    line += (first ? "" : " ") + word;
    first = false;
  }
  out += line + "\n";
}

std::string option_rows(std::span<const OptionText> table) {
  std::string out;
  for (const OptionText &o : table) {
    std::string left = o.name;
    if (o.alias) left += std::string(", ") + o.alias;
    if (o.value) left += std::string(" ") + o.value;
    help_row(out, left, o.help);
  }
  return out;
}

// Rows keep the table's order; a program with no statuses gives an empty string.
std::string status_rows(const char *program) {
  std::string out;
  for (const Status &s : statuses())
    if (std::strcmp(s.program, program) == 0) help_row(out, std::to_string(s.status), s.means);
  return out;
}

std::string limit_rows() {
  std::string out;
  for (const Limit &l : limits())
    help_row(out, std::to_string(l.value), std::string(l.what) + (l.note ? std::string("; ") + l.note : ""));
  return out;
}

}  // namespace catalogue
