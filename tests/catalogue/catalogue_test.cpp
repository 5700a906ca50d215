// The catalogue against what it describes: the program's keys as typed, the
// limits the code holds, every row in both programs' help, the reference and
// the page, every setting read in the sources, and the committed generated
// files as the rows write them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/formats/formats.h"
#include "platform/host/display.h"
#include "platform/host/frame_gate.h"
#include "platform/host/study_keys.h"
#include "platform/keyboard/buffer.h"
#include "platform/keyboard/key_policy.h"
#include "platform/terminal/key_decoder.h"
#include "tests/harness.h"
#include "tools/catalogue/rows.h"
#include "tools/egascene/options.h"
#include "session/key_script.h"
#include "session/key_session.h"
#include "tools/replay/dos/options.h"
#include "tools/replay/options.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

std::string read_source(const std::string &path) {
  std::ifstream in(std::string(EGASCENE_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// `text` as inside a JavaScript string in quotes.
std::string js_text(const std::string &text) { return std::regex_replace(text, std::regex("'"), "\\'"); }

// `text` with every run of blanks and line ends as one space: help rows as
// words, wherever they wrap.
std::string flat(const std::string &text) { return std::regex_replace(text, std::regex("\\s+"), " "); }

// The part of `text` from `start` up to `end` after it (a heading of any
// level when none is given); "" when `start` is not there.
std::string section(const std::string &text, const std::string &start, const std::string &end = "\n#") {
  const std::size_t from = text.find(start);
  if (from == std::string::npos) return "";
  const std::size_t to = text.find(end, from + start.size());
  return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The committed files are the rows' own: a change of a row without
// regenerating them fails here, with the command that does it.
TEST(CatalogueFiles, CommittedFilesAreWhatTheRowsWrite) {
  const catalogue::Rows rows = tools::all_rows();
  for (const catalogue::Format &f : catalogue::formats()) {
    const std::string committed = read_source(f.path), written = f.write(rows);
    EXPECT_TRUE(committed == written) << f.path << " is out of date: run " << catalogue::kRegenerate;
  }
}

// The key word of a key script name ("F1") or of a character (";").
std::uint16_t word_of(const char *name) {
  std::uint16_t word = 0;
  EXPECT_TRUE(replay::key_word_for_name(name, &word)) << name;
  return word;
}

// The code the program looks its key table up by: the character, else the
// scan code.
int code_of(std::uint16_t word) { return static_cast<signed char>(word & 0xFF ? word & 0xFF : word >> 8); }

class CatalogueKeys : public testing::Test {
 protected:
  void SetUp() override {
    harness::run_frames(0);
    host::key_buffer().clear();
    world::time = 1.0f;  // so that slowing down changes something
    start_ = harness::capture_world();
  }
  void TearDown() override {
    harness::reset_world();
    host::key_buffer().clear();
  }
  // Whether `word`, typed from the start, changes the world; its state after.
  bool acts(std::uint16_t word, harness::WorldState *after = nullptr) {
    harness::restore_world(start_);
    harness::press(word);
    harness::WorldState state = harness::capture_world();
    if (after) *after = state;
    return !(state == start_);
  }
  harness::WorldState start_;
};

// Each row's key and its character act alike, and act; every key word the
// keyboard can give that is no row's does nothing.
TEST_F(CatalogueKeys, RowsAreExactlyTheKeysThatActAsTheProgramReadsThem) {
  std::set<int> codes;
  for (const catalogue::ProgramKey &k : catalogue::program_keys()) {
    const std::uint16_t word = word_of(k.key);
    codes.insert(code_of(word));
    if (word == keys::kEsc) continue;  // ends the program: below
    harness::WorldState by_key, by_other;
    EXPECT_TRUE(acts(word, &by_key)) << k.key;
    if (!k.other) continue;
    codes.insert(code_of(word_of(k.other)));
    EXPECT_TRUE(acts(word_of(k.other), &by_other)) << k.other;
    EXPECT_TRUE(by_key == by_other) << k.key << " and " << k.other;
  }
  for (int byte = 1; byte < 256; byte++) {
    for (std::uint16_t word : {static_cast<std::uint16_t>(byte << 8), keys::key_word_for_char(byte)}) {
      if (code_of(word) == code_of(keys::kEsc)) continue;
      EXPECT_EQ(acts(word), codes.count(code_of(word)) == 1) << std::hex << word;
    }
  }
}

TEST_F(CatalogueKeys, EscRowEndsTheProgram) {
  EXPECT_EQ(word_of(catalogue::program_keys()[0].key), keys::kEsc);
  EXPECT_EXIT(harness::press(keys::kEsc), testing::ExitedWithCode(0), "");
}

// A study key's form as the window reads it: "Ctrl+F11" as its place and
// modifiers; false for a name this test does not know.
bool place_of(const std::string &form, keys::Place *place, keys::Modifiers *mods) {
  *mods = keys::Modifiers{};
  std::string key = form;
  for (std::size_t plus; (plus = key.find('+')) != std::string::npos; key = key.substr(plus + 1)) {
    const std::string modifier = key.substr(0, plus);
    if (modifier == "Alt") mods->alt = true;
    else if (modifier == "Ctrl") mods->ctrl = true;
    else if (modifier == "Shift") mods->shift = true;
    else return false;
  }
  const std::pair<const char *, keys::Place> places[] = {
      {"Pause", keys::Place::pause}, {"Scroll Lock", keys::Place::scroll_lock}, {"F11", keys::Place::f11},
      {"F12", keys::Place::f12},     {"Left", keys::Place::left},              {"Right", keys::Place::right},
      {"PgUp", keys::Place::page_up}, {"PgDn", keys::Place::page_down},        {"Home", keys::Place::home},
      {"End", keys::Place::end},     {"Insert", keys::Place::insert}};
  for (const auto &[name, p] : places)
    if (key == name) {
      *place = p;
      return true;
    }
  return false;
}

// Each study row's window forms give one action, and every action the study
// keys can give has a row.
TEST(CatalogueStudyKeys, RowsAreTheActionsOfTheStudyKeys) {
  std::set<host::StudyAction> documented, given;
  for (const catalogue::DisplayKey &k : catalogue::display_keys()) {
    if (!k.study) continue;
    std::set<host::StudyAction> row;
    std::istringstream forms(std::regex_replace(std::string(k.window), std::regex(", "), ","));
    for (std::string form; std::getline(forms, form, ',');) {
      keys::Place place{};
      keys::Modifiers mods{};
      ASSERT_TRUE(place_of(form, &place, &mods)) << form;
      row.insert(host::study_action(place, mods));
    }
    EXPECT_EQ(row.size(), 1u) << k.window << ": one action for all its forms";
    EXPECT_EQ(row.count(host::StudyAction::none), 0u) << k.window << ": no study key";
    documented.insert(row.begin(), row.end());
  }
  for (int p = 0; p < 256; p++)
    for (int m = 0; m < 16; m++)
      given.insert(host::study_action(static_cast<keys::Place>(p), keys::Modifiers{(m & 1) != 0, (m & 2) != 0,
                                                                                  (m & 4) != 0, (m & 8) != 0}));
  given.erase(host::StudyAction::none);
  EXPECT_TRUE(documented == given) << documented.size() << " actions have rows, the keys give " << given.size();
}

TEST(CatalogueLimits, RowsAreTheLimitsTheCodeHolds) {
  EXPECT_EQ(catalogue::limit("buffer"), keys::KeyBuffer::kSlots - 1);
  EXPECT_EQ(catalogue::limit("buffer"), replay::kBufferKeys);
  EXPECT_EQ(catalogue::limit("frames"), replay::kMaxFrames);
  EXPECT_EQ(catalogue::limit("count"), replay::kMaxFrames);
  EXPECT_EQ(catalogue::limit("group"), replay::kMaxGroupKeys);
  EXPECT_EQ(catalogue::limit("script-bytes"), static_cast<long long>(replay::kMaxScriptBytes));
  EXPECT_EQ(catalogue::limit("fps"), catalogue::setting("EGASCENE_FPS").high);
  EXPECT_EQ(catalogue::limit("fps"), host::PaceLadder::kMaxFps);
  EXPECT_EQ(catalogue::limit("sequence-number"), terminal::kMaxSequenceNumber);
  EXPECT_EQ(catalogue::limit("history-interval"), session::kHistoryInterval);
  EXPECT_EQ(catalogue::limit("history-snapshots"), static_cast<long long>(session::kHistorySnapshots));
  EXPECT_EQ(catalogue::limit("history-keys"), static_cast<long long>(session::kHistoryKeys));
}

// Every display of the build has its row, which gives the help its words.
TEST(CatalogueDisplays, EveryDisplayOfTheBuildHasItsRow) {
  for (const host::Backend &b : host::backends()) {
    EXPECT_STRNE(catalogue::display_about(b.name), "") << b.name;
    EXPECT_STREQ(b.about, catalogue::display_about(b.name)) << b.name;
  }
}

bool built_with(const char *display) {
  for (const host::Backend &b : host::backends())
    if (std::string(b.name) == display) return true;
  return false;
}

// The help's rows begin "  NAME"; the reference's cells hold "`NAME`".
TEST(CatalogueRows, EveryRowReachesTheHelpTheReferenceAndThePage) {
  const std::string help = cli::help_text(), replay_help = replay::help_text();
  const std::string reference = catalogue::reference_markdown(tools::all_rows());
  const std::string page = catalogue::page_module(tools::all_rows());
  for (const catalogue::Setting &s : catalogue::settings()) {
    if (!s.display || built_with(s.display)) {
      EXPECT_TRUE(has(help, std::string("\n  ") + s.name)) << s.name;
    }
    EXPECT_TRUE(has(reference, std::string("| `") + s.name + "` |")) << s.name;
    if (s.page) {
      EXPECT_TRUE(has(page, std::string("page: '") + s.page + "', name: '" + s.name + "'")) << s.name;
    }
  }
  const std::map<std::string, std::string> helps{
      {"egascene", help}, {"egascene-replay", replay_help}, {"egascene-dos-replay", dos_replay::help_text()}};
  for (const catalogue::Program &p : tools::all_rows().programs) {
    const std::string program = p.name;
    ASSERT_EQ(helps.count(program), 1u) << program << ": its help is not checked here";
    const std::string &text = helps.at(program);
    const std::string part = section(reference, "### " + program + "\n");
    EXPECT_FALSE(part.empty()) << program;
    const auto in_help = [&](const std::string &block, const std::vector<catalogue::OptionText> &options,
                             const std::string &where) {
      for (const catalogue::OptionText &o : options) {
        EXPECT_TRUE(has(block, std::string("\n  ") + o.name)) << where << " " << o.name;
        EXPECT_TRUE(has(text, std::string("[") + o.name)) << where << " usage " << o.name;
      }
    };
    in_help(p.commands.empty() ? text : section(text, "\noptions:\n", "\n\n"), p.options, program);
    for (const catalogue::OptionText &o : p.options)
      EXPECT_TRUE(has(part, std::string("| `") + o.name + "`")) << program << " " << o.name;
    for (const catalogue::Subcommand &c : p.commands) {
      const std::string form = catalogue::command_form(p.name, c), where = program + " " + c.name;
      EXPECT_TRUE(has(text, "usage: " + where) || has(text, "\n       " + where)) << where;
      in_help(section(text, "\n" + form + ":", "\n\n"), c.options, where);
      EXPECT_TRUE(has(flat(text), form + ": " + c.does)) << where;
      const std::string command_part = section(reference, "#### " + where + "\n");
      EXPECT_TRUE(has(command_part, std::string(c.does))) << where;
      for (const catalogue::OptionText &o : c.options)
        EXPECT_TRUE(has(command_part, std::string("| `") + o.name + "`")) << where << " " << o.name;
    }
    for (const catalogue::Status &s : catalogue::statuses()) {
      if (program != s.program) continue;
      EXPECT_TRUE(has(text, "\n  " + std::to_string(s.status) + " ")) << program << " " << s.status;
      EXPECT_TRUE(has(reference, "| `" + program + "` | " + std::to_string(s.status) + " |"))
          << program << " " << s.status;
    }
  }
  for (const catalogue::ProgramKey &k : catalogue::program_keys()) {
    const std::string left = std::string(k.key) + (k.other ? std::string(" or ") + k.other : "");
    EXPECT_TRUE(has(help, "\n  " + left + " ")) << k.key;
    EXPECT_TRUE(has(reference, std::string("| `") + k.key + "` |")) << k.key;
    EXPECT_TRUE(has(page, std::string("{ key: '") + k.key + "'")) << k.key;
  }
  for (const catalogue::DisplayKey &k : catalogue::display_keys()) {
    EXPECT_TRUE(has(flat(help), k.does)) << k.does;
    EXPECT_TRUE(has(reference, std::string("| ") + k.does + " |")) << k.does;
    EXPECT_EQ(has(page, std::string("keys: '") + (k.page ? k.page : "") + "', does: '" + js_text(k.does) + "'"),
              k.page != nullptr)
        << k.does;
  }
  for (const catalogue::Limit &l : catalogue::limits()) {
    EXPECT_TRUE(has(reference, std::string("| ") + l.what + " | " + std::to_string(l.value) + " |")) << l.what;
    for (const std::string &text : {help, replay_help})
      EXPECT_TRUE(has(flat(text), " " + std::to_string(l.value) + " " + l.what)) << l.what;
  }
  // The page takes its rows from the module, not copies of its own.
  EXPECT_TRUE(has(read_source("web/page-settings.js"), "import { SETTINGS } from './catalogue.js';"));
  EXPECT_TRUE(has(read_source("web/legend.js"), "import { BUFFER_KEYS, PAGE_KEYS, PROGRAM_KEYS } from './catalogue.js';"));
}

// A name as the man pages write it: each '-' escaped.
std::string roff_name(const std::string &name) { return std::regex_replace(name, std::regex("-"), "\\-"); }

// The words of the last `compgen -W "..."` in `text`, the completion's offer.
std::set<std::string> offered(const std::string &text) {
  std::set<std::string> words;
  const std::size_t at = text.rfind("compgen -W \"");
  if (at == std::string::npos) return words;
  const std::size_t from = at + 12;
  std::istringstream list(text.substr(from, text.find('"', from) - from));
  for (std::string w; list >> w;) words.insert(w);
  return words;
}

std::set<std::string> names_of(const std::vector<catalogue::OptionText> &options) {
  std::set<std::string> names;
  for (const catalogue::OptionText &o : options) {
    names.insert(o.name);
    if (o.alias) names.insert(o.alias);
  }
  return names;
}

// Each program's man page has its options, commands and statuses, and its
// completion offers exactly its options (a command's, after the command),
// with a case for each option's value.
TEST(CatalogueRows, EveryProgramRowReachesItsManPageAndTheCompletion) {
  const catalogue::Rows rows = tools::all_rows();
  std::map<std::string, std::string> pages;
  for (const catalogue::Format &f : catalogue::formats()) pages[f.name] = f.write(rows);
  const std::string completion = pages.at("bash-completion");
  for (const catalogue::Program &p : rows.programs) {
    const std::string program = p.name, function = std::regex_replace("_" + program, std::regex("-"), "_");
    ASSERT_EQ(pages.count("man-" + program), 1u) << program << " has no man page";
    const std::string &page = pages.at("man-" + program);
    const std::string completes = section(completion, "\n" + function + "() {\n", "\ncomplete -F " + function + " " + program + "\n");
    ASSERT_FALSE(completes.empty()) << program << " has no completion";
    const auto in_page = [&](const std::string &part, const std::vector<catalogue::OptionText> &options,
                             const std::string &where) {
      for (const catalogue::OptionText &o : options)
        EXPECT_TRUE(has(part, ".TP\n\\fB" + roff_name(o.name) + "\\fR")) << where << " " << o.name;
    };
    const auto value_cases = [&](const std::string &part, const std::vector<catalogue::OptionText> &options,
                                 const std::string &where) {
      for (const catalogue::OptionText &o : options)
        EXPECT_EQ(has(part, std::string("\n") + (p.commands.empty() ? "    " : "        ") + o.name + ") "),
                  o.value != nullptr)
            << where << " " << o.name;
    };
    in_page(section(page, "\n.SH OPTIONS\n", "\n.SH"), p.options, program);
    std::set<std::string> first = names_of(p.options);
    for (const catalogue::Subcommand &c : p.commands) {
      const std::string where = program + " " + c.name, part = section(page, "\n.SS " + roff_name(catalogue::command_form(p.name, c)) + "\n", "\n.S");
      EXPECT_FALSE(part.empty()) << where << " has no part of its man page";
      in_page(part, c.options, where);
      const std::string branch = section(completes, "\n    " + std::string(c.name) + ")\n", "fi ;;\n");
      EXPECT_EQ(offered(branch), names_of(c.options)) << where;
      value_cases(branch, c.options, where);
      first.insert(c.name);
    }
    if (p.commands.empty()) {
      value_cases(completes, p.options, program);
    }
    const std::string first_words = p.commands.empty() ? completes : section(completes, "COMP_CWORD\" -eq 1", "\n");
    EXPECT_EQ(offered(first_words), first) << program;
    const std::string exits = section(page, "\n.SH EXIT STATUS\n", "\n.SH");
    for (const catalogue::Status &s : catalogue::statuses())
      if (program == s.program) {
        EXPECT_TRUE(has(exits, ".TP\n\\fB" + std::to_string(s.status) + "\\fR\n")) << program << " " << s.status;
      }
  }
}

// Every EGASCENE_ setting the sources read, as a C++ string or the page's
// ENV, has its row; and only the catalogue asks the environment for one.
TEST(CatalogueRows, EverySettingReadInTheSourcesHasARow) {
  std::set<std::string> rows;
  for (const catalogue::Setting &s : catalogue::settings()) rows.insert(s.name);
  const std::regex named(R"re(("|'|ENV\.)(EGASCENE_[A-Z0-9_]+)("|'|\b))re");
  const std::regex asked(R"re(getenv\("EGASCENE_)re");
  int files = 0;
  for (const char *dir : {"app", "catalogue", "input", "platform", "render", "tools", "web", "world"}) {
    for (const auto &entry : fs::recursive_directory_iterator(fs::path(EGASCENE_SOURCE_DIR) / dir)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".js" && ext != ".mjs")) continue;
      const std::string relative = fs::relative(entry.path(), EGASCENE_SOURCE_DIR).string();
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); number++) {
        for (std::sregex_iterator m(line.begin(), line.end(), named), end; m != end; ++m)
          EXPECT_EQ(rows.count((*m)[2]), 1u) << relative << ":" << number << " reads " << (*m)[2] << ", no row";
        if (relative.rfind("catalogue/", 0) != 0) {
          EXPECT_FALSE(std::regex_search(line, asked)) << relative << ":" << number << ": read it by its row";
        }
      }
      files++;
    }
  }
  EXPECT_GT(files, 50);  // the scan found the sources
}

}  // namespace
