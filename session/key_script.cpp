/*
 * Turns key script text into steps of keys and frames, and key words back into the names a script
 * uses. Text goes through next_token, which splits it and counts lines, then read_step, which
 * builds one step at a time from views into the text. check_key_script runs that path over the
 * whole script first and reports the first fault. StepReader and ScriptCursor then walk the same
 * path again during a run and treat a fault as the end, so they need text that has passed the
 * check and that outlives them. The rest formats numbers, names and fault messages.
 */
#include "session/key_script.h"

#include <array>

#include "platform/keyboard/key_policy.h"

namespace replay {
namespace {

// One table serves both directions and the help list: key_word_for_name searches it by name,
// key_name by word, and key_names prints it in this order.
struct NamedKey {
  std::string_view name;
  std::uint16_t word;
};

// The grey keys are stored as the enhanced keyboard stores them: the cursor
// block with character 0xE0, keypad Enter and slash with scan code 0xE0.
constexpr std::array<NamedKey, 27> kNamedKeys{{
    {"Esc", keys::kEsc},     {"Space", keys::kSpace}, {"Enter", keys::kEnter},
    {"Tab", keys::kTab},     {"Backspace", keys::kBackspace},
    {"Up", keys::kUp},       {"Down", keys::kDown},   {"Left", keys::kLeft},
    {"Right", keys::kRight}, {"Home", keys::kHome},   {"End", keys::kEnd},
    {"PgUp", keys::kPgUp},   {"PgDn", keys::kPgDn},   {"Ins", keys::kIns},
    {"Del", keys::kDel},
    {"GreyUp", keys::kUp | 0xE0},       {"GreyDown", keys::kDown | 0xE0},
    {"GreyLeft", keys::kLeft | 0xE0},   {"GreyRight", keys::kRight | 0xE0},
    {"GreyHome", keys::kHome | 0xE0},   {"GreyEnd", keys::kEnd | 0xE0},
    {"GreyPgUp", keys::kPgUp | 0xE0},   {"GreyPgDn", keys::kPgDn | 0xE0},
    {"GreyIns", keys::kIns | 0xE0},     {"GreyDel", keys::kDel | 0xE0},
    {"GreyEnter", 0xE00D},                 {"Grey/", 0xE02F},
}};

constexpr int kFunctionKeys = 10;  // F1 to F10

// The digit's value, 0 to 15, or -1 for any other character.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A count of 1 to kMaxFrames in plain decimal digits; 0 when it is not one.
std::int64_t parse_count(std::string_view digits) {
  // Ten digits are enough for kMaxFrames and keep n far from overflowing; longer input is refused
  // even when it is only leading zeros. Since 0 means failure, a written count of 0 is refused
  // too.
  if (digits.empty() || digits.size() > 10) return 0;
  std::int64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= kMaxFrames ? n : 0;
}

// The line end is left out because next_token has to count it; is_space adds it back for finding
// where a token stops.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool is_space(char c) { return c == '\n' || is_blank(c); }

// One key, possibly repeated: NAME or NAME*K. A lone "*" and names that end
// in "*" followed by no digits are keys, not repeats.
bool parse_key_token(std::string_view token, std::uint16_t *word, std::int64_t *count, const char **reason) {
  *count = 1;
  std::string_view name = token;
  std::size_t star = token.rfind('*');
  // Splitting at the last star lets the star key itself be repeated: "**3" is the name "*" with
  // count 3. With nothing before or after the star, the whole token stays the name.
  if (star != std::string_view::npos && star > 0 && star + 1 < token.size()) {
    name = token.substr(0, star);
    *count = parse_count(token.substr(star + 1));
    if (*count == 0) {
      *reason = "the repeat count must be a whole number from 1 to 1000000000";
      return false;
    }
  }
  if (!key_word_for_name(name, word)) {
    *reason = "unknown key";
    return false;
  }
  return true;
}

}  // namespace

// Tries the forms in order: single character, raw hex word, function key, table name. Matching is
// case-sensitive, apart from the hex digits and their x. `word` is written only on success.
bool key_word_for_name(std::string_view name, std::uint16_t *word) {
  if (name.size() == 1) {
    auto c = static_cast<unsigned char>(name[0]);
    // Space would end a token and braces mark groups, so none of them can stand for itself; a
    // space is written as Space.
    if (c < 0x21 || c > 0x7E || c == '{' || c == '}') return false;
    *word = keys::key_word_for_char(c);
    return true;
  }
  // One to four digits after the 0x, so the value fits the 16 bits of a key word.
  if (name.size() > 2 && name.size() <= 6 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    unsigned value = 0;
    for (char c : name.substr(2)) {
      int d = hex_digit(c);
      if (d < 0) return false;
      value = value * 16 + static_cast<unsigned>(d);
    }
    *word = static_cast<std::uint16_t>(value);
    return true;
  }
  if ((name.size() == 2 || name.size() == 3) && name[0] == 'F') {
    std::int64_t n = parse_count(name.substr(1));
    // The test for '0' refuses "F01", which parse_count alone would read as 1. "F11" fails on the
    // range. A lone "F" never gets here: it was taken as a character above.
    if (n >= 1 && n <= kFunctionKeys && name[1] != '0') {
      *word = keys::function_key(static_cast<int>(n));
      return true;
    }
    return false;
  }
  for (const NamedKey &k : kNamedKeys) {
    if (k.name == name) {
      *word = k.word;
      return true;
    }
  }
  return false;
}

// Looks for the most readable form first and falls back to the raw word, so there is a result for
// every value. `out` starts zeroed, which gives the copied names and the single character their
// terminating NUL.
KeyName key_name(std::uint16_t word) {
  KeyName out{};
  auto put = [&out](std::string_view name) { name.copy(out.text, sizeof out.text - 1); };
  for (const NamedKey &k : kNamedKeys) {
    if (k.word == word) {
      put(k.name);
      return out;
    }
  }
  for (int n = 1; n <= kFunctionKeys; n++) {
    if (keys::function_key(n) == word) {
      out.text[0] = 'F';
      put_decimal(out.text + 1, n);
      return out;
    }
  }
  const auto c = static_cast<unsigned char>(word & 0xFF);
  // The character alone is not enough: it is used only when it maps back to this very word.
  // Another word with the same low byte is written raw, so that reading the script gives the same
  // key.
  if (c > 0x20 && c < 0x7F && c != '{' && c != '}' && keys::key_word_for_char(c) == word) {
    out.text[0] = static_cast<char>(c);
    return out;
  }
  out.text[0] = '0';
  out.text[1] = 'x';
  put_hex(out.text + 2, word, 4, true);
  return out;
}

std::string key_names() {
  std::string names;
  for (const NamedKey &k : kNamedKeys) names += std::string(k.name) + " ";
  for (int n = 1; n <= kFunctionKeys; n++) names += "F" + std::to_string(n) + (n < kFunctionKeys ? " " : "");
  return names;
}

namespace {

// The text is a view into the script, so a token is valid only as long as the script's text is.
struct Token {
  std::string_view text;
  std::int64_t line = 0;
};

struct Fault {
  Token token;
  const char *reason = "";
};

// The next token, past blanks, line ends and comment lines (lines whose
// first character other than a blank is '#'); false at the end.
bool next_token(std::string_view text, ScriptPlace &p, Token *token) {
  // The place is moved on as the scan goes, so the next call continues right after the token
  // returned.
  while (p.at < text.size()) {
    const char c = text[p.at];
    if (c == '\n') {
      p.at++;
      p.line++;
      p.line_blank = true;
    } else if (is_blank(c)) {
      p.at++;
    } else if (c == '#' && p.line_blank) {
      // Stops at the line end, not past it, so that the branch above still counts the line and
      // marks the next one blank.
      const std::size_t end = text.find('\n', p.at);
      p.at = end == std::string_view::npos ? text.size() : end;
    } else {
      std::size_t end = p.at;
      while (end < text.size() && !is_space(text[end])) end++;
      *token = Token{text.substr(p.at, end - p.at), p.line};
      p.at = end;
      // From here to the line end a '#' is an ordinary key: in "h # j" it is the second of three
      // tokens.
      p.line_blank = false;
      return true;
    }
  }
  return false;
}

// `step` fills the step and `fault` the fault; `end` means the text ran out outside a group.
enum class Read { step, end, fault };

// The next step as written (neighbours not joined). `last`: the token that
// ended it.
Read read_step(std::string_view text, ScriptPlace &place, Step *step, Token *last, Fault *fault) {
  auto refuse = [fault](const Token &t, const char *reason) {
    *fault = Fault{t, reason};
    return Read::fault;
  };
  bool in_group = false;
  Token group_start, t;
  std::int64_t group_keys = 0;
  // Goes round more than once only inside a group; a wait or a single key returns from its first
  // token.
  while (next_token(text, place, &t)) {
    std::string_view token = t.text;
    bool opens = false, closes = false;
    // next_token never gives an empty token, so front() is valid here. Once the brace is removed
    // the token may be empty, hence the test before back().
    if (token.front() == '{') {
      if (in_group) return refuse(t, "groups cannot be nested");
      opens = true;
      token.remove_prefix(1);
    }
    if (!token.empty() && token.back() == '}') {
      closes = true;
      token.remove_suffix(1);
      if (!opens && !in_group) return refuse(t, "'}' without '{'");
    }
    // The outer braces are gone by now, so any left are in the middle, as in "a{b".
    if (token.find_first_of("{}") != std::string_view::npos) return refuse(t, "braces only open and close a group");
    if (opens) {
      in_group = true;
      group_start = t;
      *step = Step{};
    }
    *last = t;
    if (!token.empty()) {
      if (token.substr(0, 5) == "wait:") {
        if (in_group) return refuse(t, "wait cannot stand inside a group");
        const std::int64_t n = parse_count(token.substr(5));
        if (n == 0) return refuse(t, "wait needs a whole number of frames from 1 to 1000000000");
        *step = Step{};
        // A wait is a step without keys that lasts n frames.
        step->frames = n;
        return Read::step;
      }
      std::uint16_t word = 0;
      std::int64_t count = 0;
      const char *reason = "";
      if (!parse_key_token(token, &word, &count, &reason)) return refuse(t, reason);
      if (!in_group) {
        *step = Step{};
        step->keys[0] = word;
        step->key_count = 1;
        // Outside a group the count means frames: "h*3" types h before each of three frames.
        // Inside one it means presses before a single frame.
        step->frames = count;
        return Read::step;
      }
      // Typed together: beyond what the buffer holds, keys are only counted.
      group_keys += count;
      // Tested before the keys are stored. Both the sum so far and the new count are bounded, so
      // the addition cannot overflow.
      if (group_keys > kMaxGroupKeys) return refuse(t, "a group holds at most 1000 keys");
      // The loop uses up `count` while there is room, and what remains is lost: "{a*20}" stores 15
      // keys and adds 5 to lost.
      for (; count > 0 && step->key_count < kBufferKeys; count--) step->keys[step->key_count++] = word;
      step->lost += count;
    }
    if (closes) return Read::step;
  }
  // Blames the opening token, since the end of the text would not show which group was left open.
  if (in_group) return refuse(group_start, "the group is not closed with '}'");
  return Read::end;
}

// Copies the start of the token, so the result does not depend on the script's text, and keeps the
// full size so that describe can tell it was cut.
ScriptCheck refused(const Fault &fault) {
  ScriptCheck r;
  r.bad_token = std::string(fault.token.text.substr(0, kShownTokenBytes));
  r.bad_token_size = fault.token.text.size();
  r.line = fault.token.line;
  r.reason = fault.reason;
  return r;
}

}  // namespace

// Compares neither `lost` nor `frames`; StepReader::next checks `lost` itself before it joins two
// steps.
bool Step::same_keys(const Step &other) const {
  if (key_count != other.key_count) return false;
  for (int i = 0; i < key_count; i++)
    if (keys[i] != other.keys[i]) return false;
  return true;
}

namespace {

// A recording's first line ("# egascene 1.0.0 recording, display window, 70
// frames per second, 1834 frames") says how many frames it holds. A line
// that starts as one but whose last part is no plain count of frames is
// refused, not read as a comment: that would turn the check off unseen.
enum class Head { none, count, bad };

Head recorded_frames(std::string_view text, std::int64_t *frames, std::string_view *count) {
  std::string_view line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  constexpr std::string_view kHead = "# egascene ";
  // The second test also makes sure that the search for ", " below finds one.
  if (line.substr(0, kHead.size()) != kHead || line.find(" recording, ") == std::string_view::npos) return Head::none;
  const std::size_t comma = line.rfind(", ");
  *count = line.substr(comma + 2);
  if (count->empty()) *count = line;  // the line ends in ", ": it is at fault as a whole
  const std::size_t space = count->find(' ');
  if (space == std::string_view::npos) return Head::bad;
  const std::string_view digits = count->substr(0, space), unit = count->substr(space);
  if (unit != " frames" && unit != " frame") return Head::bad;
  *frames = digits == "0" ? 0 : parse_count(digits);
  // Zero is handled apart because parse_count returns 0 for a failure, while a recording of 0
  // frames is valid.
  return digits == "0" || *frames > 0 ? Head::count : Head::bad;
}

}  // namespace

ScriptCheck check_key_script(std::string_view text) {
  ScriptCheck r;
  ScriptPlace place;
  Step step;
  Token last;
  Fault fault;
  for (;;) {
    const Read got = read_step(text, place, &step, &last, &fault);
    if (got == Read::end) break;
    if (got == Read::fault) return refused(fault);
    // The limit is tested after every step, so the sum never goes beyond twice kMaxFrames and
    // cannot overflow.
    r.frames += step.frames;
    if (r.frames > kMaxFrames) return refused(Fault{last, "the script runs longer than 1000000000 frames"});
  }
  // A recording cut short (or changed) may still parse: its first line tells.
  std::int64_t recorded = 0;
  std::string_view count;
  const Head head = recorded_frames(text, &recorded, &count);
  if (head == Head::bad) {
    ScriptCheck bad = refused(Fault{Token{count, 1}, "a recording's first line ends with its length: N frames, "
                                                     "N a whole number from 0 to 1000000000 in decimal digits"});
    bad.in_first_line = true;
    return bad;
  }
  // Reached only when every step has parsed, so a bad key is reported before a wrong length. No
  // token is set here, which makes describe leave that part out.
  if (head == Head::count && recorded != r.frames) {
    ScriptCheck cut;
    cut.line = 1;
    cut.reason = "the first line says the recording holds " + decimal(recorded) + " frames, but its keys make " +
                 decimal(r.frames) + ": it was cut short or changed";
    return cut;
  }
  r.ok = true;
  return r;
}

// Doubling the backslash keeps a literal "\x09" in the text apart from an escaped tab.
std::string printable(std::string_view text) {
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      // Room for the backslash, the x, two digits and the NUL that put_hex writes.
      char escaped[5] = {'\\', 'x'};
      put_hex(escaped + 2, c, 2, false);
      out += escaped;
    }
  }
  return out;
}

// Needs room for up to 21 bytes: a sign, 19 digits and the NUL.
char *put_decimal(char *out, long long value) {
  char digits[20];
  int n = 0;
  // Negated as unsigned, because the lowest long long has no positive counterpart.
  unsigned long long left = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  // Digits come out lowest first and are copied in reverse below; the loop runs at least once, so
  // that 0 gives "0".
  do {
    digits[n++] = static_cast<char>('0' + left % 10);
    left /= 10;
  } while (left != 0);
  if (value < 0) *out++ = '-';
  while (n > 0) *out++ = digits[--n];
  *out = 0;
  return out;
}

std::string decimal(long long value) {
  char text[24];
  put_decimal(text, value);
  return text;
}

// Writes exactly `digits` digits and a NUL, padded with zeros: 0x11B with four digits is "011B".
// Higher digits of a larger value are dropped.
char *put_hex(char *out, unsigned value, int digits, bool upper) {
  const char *alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (int i = digits - 1; i >= 0; i--) *out++ = alphabet[(value >> (4 * i)) & 15];
  *out = 0;
  return out;
}

// A token of 40 bytes is shown as its first 32, then "..." and "(40 bytes)".
std::string describe(const ScriptCheck &check) {
  if (check.bad_token_size == 0) return "line " + decimal(check.line) + ": " + check.reason;  // no token at fault
  const bool cut = check.bad_token_size > check.bad_token.size();
  std::string out = "line " + decimal(check.line) + (check.in_first_line ? ": bad count '" : ": bad key token '") +
                    printable(check.bad_token);
  out += cut ? "...' (" + decimal(static_cast<long long>(check.bad_token_size)) + " bytes)" : "'";
  return out + ": " + check.reason;
}

// Reads one step ahead, because a step's length is known only when a different one or the end
// follows. That step waits in ahead_ for the next call.
bool StepReader::next(Step *step) {
  Token last;
  Fault fault;
  if (!has_ahead_ && read_step(text_, place_, &ahead_, &last, &fault) != Read::step) return false;
  *step = ahead_;
  for (;;) {
    has_ahead_ = read_step(text_, place_, &ahead_, &last, &fault) == Read::step;
    // For "h h*2 wait:1" the first call joins the two h steps into 3 frames and stops at the wait,
    // which the second call returns.
    if (!has_ahead_ || !ahead_.same_keys(*step) || ahead_.lost != step->lost) return true;
    step->frames += ahead_.frames;
  }
}

// Call once per frame. The reference is to a member that a later call may overwrite, so use the
// keys before calling again.
const Step &ScriptCursor::next() {
  while (left_ == 0) {
    // At the end left_ stays 0, so further calls come back here and give the empty step again.
    if (!steps_.next(&step_)) return none_;
    left_ = step_.frames;
  }
  left_--;
  return step_;
}

}  // namespace replay
