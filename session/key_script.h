// The key script of the replay tool. The text is checked once as a whole and
// then walked step by step as the frames come; nothing is stored but the
// text itself, so a script's memory is its size, whatever counts it holds.
// Pure functions with no side effects, so that they can be fuzzed on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace replay {

// The most frames one script (or one count in it) may ask for.
inline constexpr std::int64_t kMaxFrames = 1'000'000'000;
// The most keys one group may type.
inline constexpr std::int64_t kMaxGroupKeys = 1000;
// The keys the PC buffer holds: keys typed before one frame beyond these
// can never be kept, so a step keeps only these and counts the rest.
inline constexpr int kBufferKeys = 15;
// The longest script text.
inline constexpr std::size_t kMaxScriptBytes = 64u << 20;

// `keys` are typed together just before each of `frames` consecutive frames.
struct Step {
  std::uint16_t keys[kBufferKeys] = {};
  int key_count = 0;
  std::int64_t lost = 0;  // keys typed beyond the first kBufferKeys
  std::int64_t frames = 1;
  bool same_keys(const Step &other) const;
};

struct ScriptCheck {
  bool ok = false;
  std::int64_t frames = 0;  // when ok: the script's length
  // When not ok:
  std::string bad_token;            // the token's first kShownTokenBytes bytes, as written
  std::size_t bad_token_size = 0;   // the whole token's length; 0: no token is at fault
  std::int64_t line = 0;            // where it stands, from 1
  std::string reason;               // what is wrong with it
  bool in_first_line = false;       // the token is a recording's count of frames, not a key
};

inline constexpr std::size_t kShownTokenBytes = 32;

// A recording's first line (see session/key_log.h) says how many frames it
// holds: a script that says so and runs to another length is refused.
ScriptCheck check_key_script(std::string_view text);

// "line 3: bad key token 'Bogus': unknown key", with the token cut short and
// its unprintable bytes escaped.
std::string describe(const ScriptCheck &check);

// `value` in decimal digits (written at `out`, NUL-terminated; the end
// returned): by hand, as printf's formatting would bring its floats into the
// browser build, which has this parser too.
char *put_decimal(char *out, long long value);
std::string decimal(long long value);
// `digits` hexadecimal digits of `value`, upper or lower case, at `out`.
char *put_hex(char *out, unsigned value, int digits, bool upper);

// `text` with every byte outside printable ASCII as \xHH (and \ as \\), so
// that it can stand on a terminal in one line.
std::string printable(std::string_view text);

// The key word of one key name ("Esc", "F1", "h", "0x011B"); false when the
// name is unknown.
bool key_word_for_name(std::string_view name, std::uint16_t *word);

// How a script writes one key word: its name (Esc, F1, Up, GreyUp), its character
// (h, ;), else the raw word (0x8500). key_word_for_name reads it back as the
// same word. A name that begins with '#' stands for the key only where it
// does not begin a line.
struct KeyName {
  char text[12];
};
KeyName key_name(std::uint16_t word);

// The key names key_word_for_name knows by name, space-separated, for the
// help ("Esc Space ... F1 ... F10"); characters and raw words not included.
std::string key_names();

// Where a walk through a script stands.
struct ScriptPlace {
  std::size_t at = 0;
  std::int64_t line = 1;
  bool line_blank = true;  // nothing but blanks yet on this line
};

// The steps of a checked script, in order, the same keys of neighbouring
// steps joined into one (wait:2 wait:3 is wait:5).
class StepReader {
 public:
  explicit StepReader(std::string_view checked_text) : text_(checked_text) {}
  // False past the last step.
  bool next(Step *step);

 private:
  std::string_view text_;
  ScriptPlace place_;
  Step ahead_;
  bool has_ahead_ = false;
};

// Walks a checked script frame by frame, from frame 1, without allocating.
class ScriptCursor {
 public:
  explicit ScriptCursor(std::string_view checked_text) : steps_(checked_text) {}
  // The keys to type before the next frame; none past the script's end.
  const Step &next();

 private:
  StepReader steps_;
  Step step_, none_;
  std::int64_t left_ = 0;  // frames of step_ still to give
};

}  // namespace replay
