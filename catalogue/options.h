// A program's command line as catalogue rows: each row names an option,
// what the help says of it and the function that takes its value into the
// program's own Options. One table per program drives its parser, its
// --help and the reference.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace catalogue {

// What the help and the reference say of an option.
struct OptionText {
  const char *name;   // "--help"
  const char *alias;  // "-h", or nullptr
  const char *value;  // its value as the help names it ("FILE"); nullptr for none
  const char *help;   // what it does
  const char *setting = nullptr;  // the EGASCENE_ setting it stands for, or nullptr
};

template <class Options>
struct Option {
  OptionText text;
  // Stores the option (with its value, when it takes one); an error, one
  // line, when the value is not one it takes, else "".
  std::string (*take)(Options *options, const std::string &value);
};

// A command of a program that has commands ("egascene-dos-replay keys"):
// its word, the operands around its options, and its own options.
struct Subcommand {
  const char *name;    // "convert"
  const char *before;  // the operand before its options ("DIR"), or nullptr
  const char *after;   // the operand after them ("KEYS.BIN"), or nullptr
  const char *does;
  std::vector<OptionText> options;
};

// A program's rows as the help and the reference read them.
struct Program {
  const char *name;  // "egascene"
  std::vector<OptionText> options;  // with commands: those given without one (--help)
  std::vector<Subcommand> commands = {};  // none for a program of options alone
};

template <class Options>
std::vector<OptionText> texts(std::span<const Option<Options>> table) {
  std::vector<OptionText> out;
  for (const Option<Options> &o : table) out.push_back(o.text);
  return out;
}

// One argument: "--name=value" split at its first '='; any other a name alone.
struct Argument {
  std::string name, value;
  bool has_value = false;
};
Argument split_argument(const std::string &arg);

// The row `name` is, by its name or alias; -1 for none.
int find_option(std::span<const OptionText> table, const std::string &name);

// How a program words two of its errors.
struct Wording {
  bool names_missing_value;  // "--record needs a value (FILE)", not "--record needs a value"
  bool stray_is_unexpected;  // "unexpected argument 'x'", not "unknown option 'x'"
};
inline constexpr Wording kDefaultWording{true, true};

// The error for `arg`, an argument of no row.
std::string unknown_argument(const std::string &arg, Wording wording);

template <class Options>
struct Parsed {
  Options options;
  std::string error;  // one line naming the bad argument; "" when all are good
  std::string unknown;  // the argument no row names, when that is the error
};

// The arguments after the program's name, by the rows of `table`. A value is
// given as `--name VALUE` or `--name=VALUE`.
template <class Options>
Parsed<Options> parse_options(std::span<const Option<Options>> table, const std::vector<std::string> &args,
                              Wording wording = kDefaultWording) {
  Parsed<Options> parsed;
  const std::vector<OptionText> rows = texts(table);
  for (std::size_t i = 0; i < args.size(); i++) {
    auto [name, value, has_value] = split_argument(args[i]);
    const int row = find_option(rows, name);
    if (row < 0) {
      parsed.error = unknown_argument(args[i], wording);
      parsed.unknown = args[i];
      return parsed;
    }
    const Option<Options> &option = table[static_cast<std::size_t>(row)];
    if (!option.text.value && has_value) {
      parsed.error = name + " takes no value";
      return parsed;
    }
    if (option.text.value && !has_value) {
      if (i + 1 >= args.size()) {
        parsed.error = name + " needs a value";
        if (wording.names_missing_value) parsed.error += std::string(" (") + option.text.value + ")";
        return parsed;
      }
      value = args[++i];
    }
    parsed.error = option.take(&parsed.options, value);
    if (!parsed.error.empty()) return parsed;
  }
  return parsed;
}

// "usage: egascene [--help] [--version] ...", in lines of at most 80
// characters, each option whole; ends with a newline.
std::string usage(const char *program, std::span<const OptionText> table);
// The same of a program that may have commands: a line (or more) for each
// command, its operands in their places, then one for the options alone.
std::string usage(const Program &program);

// "egascene-dos-replay convert DIR [OPTION]...": a command as the help and
// the reference name it.
std::string command_form(const char *program, const Subcommand &command);

// `text` in lines of at most 80 characters, each but the first indented by
// `indent` spaces; ends with a newline.
std::string paragraph(const std::string &text, std::size_t indent);

// "  LEFT  RIGHT" with RIGHT in a column of its own, wrapped at 80; a long
// LEFT on a line of its own.
void help_row(std::string &out, const std::string &left, const std::string &right);

// The options of `table` as help rows.
std::string option_rows(std::span<const OptionText> table);

// The exit statuses of `program` as help rows.
std::string status_rows(const char *program);

// The limits as help rows: the most, then what it bounds.
std::string limit_rows();

}  // namespace catalogue
