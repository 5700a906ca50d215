/*
 * Turns the text of a key script into a timeline, a list of steps that each hold a set of key
 * words and the number of frames to type them on, and plays that timeline back one frame at a
 * time. The text is cut at whitespace; each token is a wait, a key with an optional repeat, or
 * part of a brace group. Parsing stops at the first bad token and returns it with a reason and an
 * empty timeline. Comments are unknown here: a # is a key like other printable characters.
 */
#include "tools/replay/key_script.h"

#include <array>
#include <cctype>
#include <utility>

#include "platform/pc_keys.h"

namespace replay {
namespace {

struct NamedKey {
  std::string_view name;
  std::uint16_t word;
};

// Names match exactly, so esc is not a key. The order here is also the order in which key_names
// lists them.
constexpr std::array<NamedKey, 15> kNamedKeys{{
    {"Esc", pc_keys::kEsc},     {"Space", pc_keys::kSpace}, {"Enter", pc_keys::kEnter},
    {"Tab", pc_keys::kTab},     {"Backspace", pc_keys::kBackspace},
    {"Up", pc_keys::kUp},       {"Down", pc_keys::kDown},   {"Left", pc_keys::kLeft},
    {"Right", pc_keys::kRight}, {"Home", pc_keys::kHome},   {"End", pc_keys::kEnd},
    {"PgUp", pc_keys::kPgUp},   {"PgDn", pc_keys::kPgDn},   {"Ins", pc_keys::kIns},
    {"Del", pc_keys::kDel},
}};

// Bounds both the names accepted and the names listed by key_names.
constexpr int kFunctionKeys = 10;  // F1 to F10

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A count of 1 to kMaxFrames in plain decimal digits; 0 when it is not one.
std::int64_t parse_count(std::string_view digits) {
  // Ten digits at most keep the sum far inside 64 bits. Leading zeros count towards the ten.
  if (digits.empty() || digits.size() > 10) return 0;
  std::int64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= kMaxFrames ? n : 0;
}

// Bounds the memory one group can take; the error message below spells the figure out and must
// change with it.
constexpr std::int64_t kMaxGroupKeys = 1000;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// One key, possibly repeated: NAME or NAME*K. A lone "*" and names that end
// in "*" followed by no digits are keys, not repeats.
bool parse_key_token(std::string_view token, std::uint16_t *word, std::int64_t *count,
                     std::string *reason) {
  *count = 1;
  std::string_view name = token;
  // The last star is the one that counts, so **3 is the star key three times. In *3 the star
  // stands first, so the whole token is looked up as a name and refused.
  std::size_t star = token.rfind('*');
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

bool key_word_for_name(std::string_view name, std::uint16_t *word) {
  if (name.size() == 1) {
    auto c = static_cast<unsigned char>(name[0]);
    if (c < 0x21 || c > 0x7E || c == '{' || c == '}') return false;
    *word = pc_keys::key_word_for_char(c);
    return true;
  }
  // One to four hex digits after 0x, so the value cannot exceed 0xFFFF and the cast to 16 bits
  // loses nothing.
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
  // A lone F was already taken as a character above. F10 passes, F11 is out of range, and F01 is
  // refused for its leading zero.
  if ((name.size() == 2 || name.size() == 3) && name[0] == 'F') {
    std::int64_t n = parse_count(name.substr(1));
    if (n >= 1 && n <= kFunctionKeys && name[1] != '0') {
      *word = pc_keys::function_key(static_cast<int>(n));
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

std::string key_names() {
  std::string names;
  for (const NamedKey &k : kNamedKeys) names += std::string(k.name) + " ";
  for (int n = 1; n <= kFunctionKeys; n++) names += "F" + std::to_string(n) + (n < kFunctionKeys ? " " : "");
  return names;
}

ScriptResult parse_key_script(std::string_view text) {
  ScriptResult result;
  Timeline &timeline = result.timeline;
  // Clears the timeline, so steps added before the error do not reach the caller.
  auto fail = [&result](std::string_view token, std::string reason) {
    result.ok = false;
    result.bad_token = std::string(token);
    result.reason = std::move(reason);
    result.timeline = {};
    return result;
  };
  // Appends a step, or lengthens the last one if the keys are equal, so A A*2 becomes one step of
  // 3 frames. The total is tested after adding; false means the script is too long, and the
  // callers then fail.
  auto add = [&timeline](Step step) {
    timeline.frames += step.frames;
    if (!timeline.steps.empty() && timeline.steps.back().keys == step.keys) {
      timeline.steps.back().frames += step.frames;  // wait:2 wait:3 is wait:5
    } else {
      timeline.steps.push_back(std::move(step));
    }
    return timeline.frames <= kMaxFrames;
  };

  bool in_group = false;
  std::string_view group_start;  // the token that opened the group, for errors
  Step group;
  std::size_t i = 0;
  while (i < text.size()) {
    if (is_space(text[i])) {
      i++;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !is_space(text[end])) end++;
    const std::string_view whole = text.substr(i, end - i);
    std::string_view token = whole;
    // Moved on now, so every path below continues after this token.
    i = end;

    bool opens = false, closes = false;
    if (token.front() == '{') {
      if (in_group) return fail(whole, "groups cannot be nested");
      opens = true;
      token.remove_prefix(1);
    }
    // A lone { is empty by now, hence the test before back(). With {} both flags are set and no
    // key is left.
    if (!token.empty() && token.back() == '}') {
      closes = true;
      token.remove_suffix(1);
      if (!opens && !in_group) return fail(whole, "'}' without '{'");
    }
    // One brace at each end has been taken off, so any still here is misplaced, as in {A}{B}.
    if (token.find_first_of("{}") != std::string_view::npos) {
      return fail(whole, "braces only open and close a group");
    }
    if (opens) {
      in_group = true;
      group_start = whole;
      group = Step{};
    }

    if (!token.empty()) {
      if (token.substr(0, 5) == "wait:") {
        if (in_group) return fail(whole, "wait cannot stand inside a group");
        std::int64_t n = parse_count(token.substr(5));
        if (n == 0) return fail(whole, "wait needs a whole number of frames from 1 to 1000000000");
        if (!add(Step{{}, n})) return fail(whole, "the script runs longer than 1000000000 frames");
      } else {
        std::uint16_t word = 0;
        std::int64_t count = 0;
        std::string reason;
        if (!parse_key_token(token, &word, &count, &reason)) return fail(whole, reason);
        // Inside a group a repeat means presses and not frames: {A*3 B} types A A A B before one
        // frame. The size is checked before the insert, so a huge count allocates nothing.
        if (in_group) {
          // Typed together: more than the buffer holds is simply lost.
          if (static_cast<std::int64_t>(group.keys.size()) + count > kMaxGroupKeys)
            return fail(whole, "a group holds at most 1000 keys");
          group.keys.insert(group.keys.end(), static_cast<std::size_t>(count), word);
        } else if (!add(Step{{word}, count})) {
          return fail(whole, "the script runs longer than 1000000000 frames");
        }
      }
    }
    if (closes) {
      in_group = false;
      if (!add(std::move(group))) return fail(whole, "the script runs longer than 1000000000 frames");
      group = Step{};
    }
  }
  // The text ended inside a group; the token that opened it is reported, since the last one read
  // may be far from the mistake.
  if (in_group) return fail(group_start, "the group is not closed with '}'");
  result.ok = true;
  return result;
}

// Gives the keys for one frame and counts that frame as used. With A on 2 frames and then a wait
// of 1, the calls give A, A and an empty list; after the last step each further call gives none_.
// The result is a reference, not a copy.
const std::vector<std::uint16_t> &TimelineCursor::next() {
  while (step_ < timeline_.steps.size() && used_ >= timeline_.steps[step_].frames) {
    step_++;
    used_ = 0;
  }
  if (step_ >= timeline_.steps.size()) return none_;
  used_++;
  return timeline_.steps[step_].keys;
}

}  // namespace replay
