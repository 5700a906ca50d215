/*
 * Builds the command line of egascene-dos-replay out of egascene-replay's own option rows, picked
 * by name, so that wording and value rules stay in one place. The rows are built once, on first
 * use, and kept in static tables that both parsing and the help read. Parsing takes the command
 * word off the front, then that command's operand, and gives the rest to the shared option parser
 * with that command's table alone.
 */
#include "tools/replay/dos/options.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "catalogue/catalogue.h"

namespace dos_replay {
namespace {

// egascene-replay's rows named, in order: what they say and how they take
// their values are that program's.
std::vector<replay::Option> replay_rows(std::initializer_list<const char *> names) {
  // Each row is copied in the order of the names given, not in the shared table's order. A name
  // missing there is a mistake in this program and not in the user's arguments, hence the abort
  // instead of an error result.
  const std::span<const replay::Option> all = replay::option_table();
  const std::vector<catalogue::OptionText> texts = catalogue::texts(all);
  std::vector<replay::Option> rows;
  for (const char *name : names) {
    const int row = catalogue::find_option(texts, name);
    if (row < 0) {
      std::fprintf(stderr, "egascene-dos-replay: egascene-replay has no option %s\n", name);
      std::abort();
    }
    rows.push_back(all[static_cast<std::size_t>(row)]);
  }
  return rows;
}

const std::vector<Command> &command_rows() {
  // Static because parse returns a pointer to one of these rows and commands() a span over them,
  // and both must outlive the call. The operand's name stands in the second place or the third,
  // which tells parse where to look for it.
  static const std::vector<Command> rows{
      {"keys", nullptr, "KEYS.BIN",
       "the key script, taken exactly as egascene-replay takes it (its comments, limits and errors the same), "
       "written as KEYS.BIN, the key file REPLAY.COM reads",
       replay_rows({"--keys", "--keys-file", "--frames"})},
      {"convert", "DIR", nullptr,
       "TRACE.BIN and FRAMES.BIN in DIR, as REPLAY.COM left them, checked whole and then written as "
       "egascene-replay's trace and pictures, byte for byte as it writes them; an incomplete or inconsistent set is "
       "refused, naming the file and the frame, and nothing is written",
       replay_rows({"--trace", "--png", "--pngs", "--aspect"})},
  };
  return rows;
}

// Outputs of egascene-replay that a DOS replay has nothing to make from.
bool not_made(const std::string &argument) {
  // The name is split off first, so --gif=x is recognised as well as --gif.
  const std::string name = catalogue::split_argument(argument).name;
  return name == "--gif" || name == "--video";
}

constexpr catalogue::Wording kWording{false, false};

}  // namespace

std::span<const Command> commands() { return command_rows(); }

std::span<const replay::Option> option_table() {
  static const std::vector<replay::Option> rows = replay_rows({"--help", "--version"});
  return rows;
}

catalogue::Program program() {
  catalogue::Program p{"egascene-dos-replay", catalogue::texts(option_table())};
  for (const Command &c : commands())
    p.commands.push_back({c.name, c.before, c.after, c.does, catalogue::texts(std::span<const replay::Option>(c.table))});
  return p;
}

Parsed parse(const std::vector<std::string> &args) {
  Parsed out;
  if (args.empty()) return out;
  const Command *command = nullptr;
  for (const Command &c : commands())
    if (args[0] == c.name) command = &c;
  // A first word that starts with a dash is left to the option table below, so --help works
  // without a command.
  if (!command && args[0].rfind('-', 0) != 0) {
    out.error = "unknown command '" + args[0] + "' (see egascene-dos-replay --help)";
    out.status = 2;
    return out;
  }
  // Without a command the first argument is itself an option and must stay in the list.
  std::vector<std::string> rest(args.begin() + (command ? 1 : 0), args.end());
  if (command) {
    if (rest.empty()) return out;  // no operand: the usage
    // The operand is taken by position alone: convert OUT --png P gives OUT, and keys --frames 9
    // KEYS.BIN gives KEYS.BIN. It is removed so that the option parser sees options and their
    // values only.
    out.operand = command->before ? rest.front() : rest.back();
    rest.erase(command->before ? rest.begin() : rest.end() - 1);
  }
  const catalogue::Parsed<replay::Options> parsed =
      catalogue::parse_options(command ? std::span<const replay::Option>(command->table) : option_table(), rest, kWording);
  out.options = parsed.options;
  if (!parsed.error.empty()) {
    out.error = (command && not_made(parsed.unknown)
                     ? catalogue::split_argument(parsed.unknown).name + " is not made from a DOS replay"
                     : parsed.error) +
                " (see egascene-dos-replay --help)";
    out.status = 2;
    return out;
  }
  // Set last, so a result that carries an error has no command.
  out.command = command;
  return out;
}

std::string usage() { return catalogue::usage(program()); }

std::string help_text() {
  const catalogue::Program p = program();
  std::string out = usage() + "\n" +
                    catalogue::paragraph(
                        "The host half of the DOS build's replay: REPLAY.COM runs the program's own start-up and "
                        "frame loop on the adapter, typing the keys of KEYS.BIN, and leaves its trace and pictures "
                        "in TRACE.BIN and FRAMES.BIN. Each command below takes its own options.",
                        0);
  // Form, description and options come from the rows parse uses, so a row added to command_rows
  // shows up here by itself.
  for (const catalogue::Subcommand &c : p.commands) {
    out += "\n" + catalogue::paragraph(catalogue::command_form(p.name, c) + ": " + c.does, 2) +
           catalogue::option_rows(c.options);
  }
  out += "\n" + catalogue::paragraph("The key script is egascene-replay's, with its key names and limits: "
                              "egascene-replay --help shows them.",
                              0);
  out += "\noptions:\n" + catalogue::option_rows(p.options) +
         "Every option also takes the --name=value form.\n"
         "\n"
         "exit status:\n" +
         catalogue::status_rows("egascene-dos-replay");
  return out;
}

}  // namespace dos_replay
