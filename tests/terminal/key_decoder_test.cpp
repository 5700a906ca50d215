// What the common terminals send for a key, and the PC key word it becomes.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/keyboard/key_policy.h"

namespace {

using terminal::decode_key;

struct KeyCase {
  const char *name;
  std::string bytes;
  bool settled;       // the Esc wait has passed
  std::size_t length;  // bytes taken, 0: waits for more
  std::uint16_t word;  // 0: no key
  host::StudyAction study = host::StudyAction::none;
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

const std::string E = "\x1b";

const KeyCase kCases[] = {
    // Characters with their US scan codes; what raw mode delivers for Enter and Backspace.
    {"LowerCase", "k", false, 1, 0x256B},
    {"UpperCase", "K", false, 1, 0x254B},
    {"Semicolon", ";", false, 1, 0x273B},
    {"Space", " ", false, 1, 0x3920},
    {"Enter", "\r", false, 1, 0x1C0D},
    {"Tab", "\t", false, 1, 0x0F09},
    {"DeleteIsBackspace", "\x7f", false, 1, 0x0E08},
    {"CtrlA", "\x01", false, 1, 0x1E01},
    {"CtrlAt", std::string(1, '\0'), false, 1, 0x0300},
    {"OnlyTheFirstKey", "ab", false, 1, 0x1E61},
    // Esc alone only once the wait is over.
    {"EscWaits", E, false, 0, 0},
    {"EscAlone", E, true, 1, 0x011B},
    {"EscEscWaits", E + E, false, 0, 0},
    {"EscThenEsc", E + E, true, 1, 0x011B},
    // Cursor keys: xterm and VT (CSI), application mode (SS3), with modifiers ignored.
    {"CsiUp", E + "[A", false, 3, keys::kUp},
    {"CsiDown", E + "[B", false, 3, keys::kDown},
    {"CsiRight", E + "[C", false, 3, keys::kRight},
    {"CsiLeft", E + "[D", false, 3, keys::kLeft},
    {"CsiLeftThenMore", E + "[Dk", false, 3, keys::kLeft},
    {"Ss3Up", E + "OA", false, 3, keys::kUp},
    {"Ss3Left", E + "OD", false, 3, keys::kLeft},
    {"CtrlRight", E + "[1;5C", false, 6, keys::kRight},
    {"CsiHome", E + "[H", false, 3, keys::kHome},
    {"CsiEnd", E + "[F", false, 3, keys::kEnd},
    {"Ss3KeypadEnter", E + "OM", false, 3, keys::kEnter},
    {"ShiftTab", E + "[Z", false, 3, 0x0F00},
    // Function keys: SS3 P-S (xterm), CSI n~ (VT220, tmux, rxvt), CSI [A-[E (Linux console).
    {"Ss3F1", E + "OP", false, 3, 0x3B00},
    {"Ss3F4", E + "OS", false, 3, 0x3E00},
    {"ShiftF1", E + "[1;2P", false, 6, 0x3B00},
    {"VtF1", E + "[11~", false, 5, 0x3B00},
    {"VtF5", E + "[15~", false, 5, 0x3F00},
    {"VtF6", E + "[17~", false, 5, 0x4000},
    {"VtF10", E + "[21~", false, 5, 0x4400},
    {"ConsoleF1", E + "[[A", false, 4, 0x3B00},
    {"ConsoleF5", E + "[[E", false, 4, 0x3F00},
    {"VtHome", E + "[1~", false, 4, keys::kHome},
    {"RxvtHome", E + "[7~", false, 4, keys::kHome},
    {"VtIns", E + "[2~", false, 4, keys::kIns},
    {"VtDel", E + "[3~", false, 4, keys::kDel},
    {"VtEnd", E + "[4~", false, 4, keys::kEnd},
    {"VtPgUp", E + "[5~", false, 4, keys::kPgUp},
    {"VtPgDn", E + "[6~", false, 4, keys::kPgDn},
    {"ModifiedF5", E + "[15;5~", false, 7, 0x3F00},
    // F11 and F12 are the study tools' keys, never words.
    {"F11Pauses", E + "[23~", false, 5, 0, host::StudyAction::pause},
    {"F12Steps", E + "[24~", false, 5, 0, host::StudyAction::step},
    {"AltF11Pauses", E + "[23;3~", false, 7, 0, host::StudyAction::pause},
    {"EscPrefixedAltF12Steps", E + E + "[24~", false, 6, 0, host::StudyAction::step},
    {"CtrlF11Slower", E + "[23;5~", false, 7, 0, host::StudyAction::slower},
    {"CtrlF12Faster", E + "[24;5~", false, 7, 0, host::StudyAction::faster},
    {"ShiftF11ShowsTheOverlay", E + "[23;2~", false, 7, 0, host::StudyAction::overlay},
    {"ConsolePausePauses", E + "[P", false, 3, 0, host::StudyAction::pause},
    {"AltConsolePausePauses", E + E + "[P", false, 4, 0, host::StudyAction::pause},
    // Alt with a grey cursor key moves through the history, as xterm sends
    // it or after an Esc; Ctrl or Shift alone leave the plain key.
    {"AltLeftStepsBack", E + "[1;3D", false, 6, 0, host::StudyAction::back_one},
    {"EscPrefixedAltLeftStepsBack", E + E + "[D", false, 4, 0, host::StudyAction::back_one},
    {"AltRightStepsOn", E + "[1;3C", false, 6, 0, host::StudyAction::step},
    {"AltPgUpGoesASecondBack", E + "[5;3~", false, 6, 0, host::StudyAction::back_second},
    {"AltPgDnGoesASecondOn", E + "[6;3~", false, 6, 0, host::StudyAction::forward_second},
    {"AltHomeGoesToTheStart", E + "[1;3H", false, 6, 0, host::StudyAction::to_start},
    {"AltEndGoesToTheLast", E + "[1;3F", false, 6, 0, host::StudyAction::to_last},
    {"AltInsertTypesAFrame", E + "[2;3~", false, 6, 0, host::StudyAction::to_frame},
    {"CtrlLeftIsLeft", E + "[1;5D", false, 6, keys::kLeft},
    {"ShiftHomeIsHome", E + "[1;2H", false, 6, keys::kHome},
    // Numbers past any key's are dropped with their sequence, not wrapped
    // into another key (2^32 + 23 would be F11).
    {"OverlongNumberDropped", E + "[99999999999~", false, 14, 0},
    {"WrappingNumberIsNoF11", E + "[4294967319~", false, 13, 0},
    {"OverlongModifierDropped", E + "[23;99999999999~", false, 17, 0},
    {"OverlongRxvtNumberDropped", E + "[4294967319$", false, 13, 0},
    {"LeadingZerosKept", E + "[0023~", false, 7, 0, host::StudyAction::pause},
    {"ShiftF12Dropped", E + "[24;2~", false, 7, 0},
    {"AltCtrlF11Dropped", E + E + "[23;5~", false, 8, 0},
    // rxvt's modified forms: $ Shift, ^ Ctrl, @ Ctrl+Shift, ending the key.
    {"RxvtShiftF11ShowsTheOverlay", E + "[23$", false, 5, 0, host::StudyAction::overlay},
    {"RxvtShiftF11ThenAKey", E + "[23$k", false, 5, 0, host::StudyAction::overlay},
    {"RxvtCtrlF11Slower", E + "[23^", false, 5, 0, host::StudyAction::slower},
    {"RxvtCtrlF12Faster", E + "[24^", false, 5, 0, host::StudyAction::faster},
    {"RxvtCtrlShiftF12Faster", E + "[24@", false, 5, 0, host::StudyAction::faster},
    {"RxvtShiftF12Dropped", E + "[24$", false, 5, 0},
    {"RxvtAltShiftF11Dropped", E + E + "[23$", false, 6, 0},
    {"RxvtShiftDelIsDel", E + "[3$", false, 4, keys::kDel},
    {"RxvtCtrlF5IsF5", E + "[15^", false, 5, 0x3F00},
    // Unfinished sequences wait; once the wait is over they are Alt keys, never Esc.
    {"CsiWaits", E + "[", false, 0, 0},
    {"CsiParamWaits", E + "[1;5", false, 0, 0},
    {"ConsoleWaits", E + "[[", false, 0, 0},
    {"Ss3Waits", E + "O", false, 0, 0},
    {"AltBracket", E + "[", true, 2, 0},
    {"AltO", E + "O", true, 2, 0x1800},
    {"CutOffCsi", E + "[1;5", true, 5, 0},
    // Alt keys (the Esc prefix): letters and digits have PC words; the rest is dropped.
    {"AltK", E + "k", false, 2, 0x2500},
    {"Alt1", E + "1", false, 2, 0x7800},
    {"Alt0", E + "0", false, 2, 0x8100},
    {"AltComma", E + ",", false, 2, 0},
    {"AltUp", E + E + "[A", false, 4, 0},
    {"AltUpWaits", E + E + "[", false, 0, 0},
    // Not keys: reports, noise and characters no US key types.
    {"DeviceReport", E + "[?1;2c", false, 7, 0},
    {"UnknownFinal", E + "[5q", false, 4, 0},
    {"RunawayParameters", E + "[" + std::string(40, '1'), false, 32, 0},
    {"Utf8Character", "\xc3\xa9", false, 2, 0},
    {"Utf8Waits", "\xc3", false, 0, 0},
    {"Utf8CutOff", "\xe2\x82", true, 2, 0},
    {"StrayByte", "\xff", false, 1, 0},
    {"StrayContinuation", "\x80", false, 1, 0},
    // Terminal reports are dropped, not typed: the cursor position report
    // (else F3), device attributes, mode and window reports.
    {"CursorPositionReport", E + "[12;40R", false, 8, 0},
    {"CursorPositionReportRowOne", E + "[1;40R", false, 7, 0},
    {"CursorPositionReportAtOrigin", E + "[1;1R", false, 6, 0},
    {"ShiftF3IsStillF3", E + "[1;2R", false, 6, 0x3D00},
    {"MetaCtrlUpIsStillUp", E + "[1;16A", false, 7, keys::kUp},
    {"PlainF3", E + "[R", false, 3, 0x3D00},
    {"ThreeParameterLetter", E + "[1;5;2A", false, 8, 0},
    {"SubParameterLetter", E + "[1:5A", false, 6, 0},
    {"SecondaryDeviceAttributes", E + "[>41;354;0c", false, 12, 0},
    {"ModeReport", E + "[?1049;1$y", false, 11, 0},
    {"IntermediateBeforeLetter", E + "[1 A", false, 5, 0},
    {"WindowSizeReport", E + "[8;24;80t", false, 10, 0},
    // Strings up to BEL or ESC \ are dropped whole, whatever they hold.
    {"OscEndedByBel", E + "]11;rgb:0000/0000/0000\a", false, 24, 0},
    {"OscEndedBySt", E + "]10;rgb:ffff/ffff/ffff" + E + "\\", false, 25, 0},
    {"OscWithUtf8Title", E + "]l\xc3\xa9t\xc3\xa9" + E + "\\", false, 10, 0},
    {"DcsSettingReport", E + "P1$r0m" + E + "\\", false, 9, 0},
    {"DcsTertiaryAttributes", E + "P!|00000000" + E + "\\", false, 14, 0},
    {"ApcReply", E + "_Gi=1;OK" + E + "\\", false, 11, 0},
    {"PmString", E + "^note" + E + "\\", false, 8, 0},
    {"SosString", E + "Xtext\a", false, 7, 0},
    // Unterminated strings: they wait while bytes come, end when input
    // settles, at an ESC that is not ESC \ (which begins the next key), or
    // at the size bound; alone, the introducer is its Alt key.
    {"OscWaits", E + "]11;rgb:00", false, 0, 0},
    {"OscWaitsForStAfterEsc", E + "]11;rgb:00" + E, false, 0, 0},
    {"OscSettledIsDropped", E + "]11;rgb:00", true, 11, 0},
    {"OscSettledLeavesTrailingEsc", E + "]11;rgb:00" + E, true, 11, 0},
    {"OscCutByAKey", E + "]11;rgb" + E + "[A", false, 8, 0},
    {"OscBounded", E + "]" + std::string(400, 'x'), false, terminal::kMaxStringBytes, 0},
    {"AltShiftPWaits", E + "P", false, 0, 0},
    {"AltShiftP", E + "P", true, 2, 0x1900},
    {"AltShiftX", E + "X", true, 2, 0x2D00},
    {"AltBracketRight", E + "]", true, 2, 0},
};

class KeyDecoder : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoder, GivesThePcKeyWord) {
  const KeyCase &c = GetParam();
  auto key = decode_key(reinterpret_cast<const std::uint8_t *>(c.bytes.data()), c.bytes.size(), c.settled);
  EXPECT_EQ(key.length, c.length);
  EXPECT_EQ(key.word, c.word) << std::hex << "got 0x" << key.word;
  EXPECT_EQ(key.study, c.study);
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoder, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The words a whole burst of input gives, decoded as the display does.
std::vector<std::uint16_t> words_of(const std::string &bytes, bool settled) {
  std::vector<std::uint16_t> words;
  auto *b = reinterpret_cast<const std::uint8_t *>(bytes.data());
  for (std::size_t at = 0; at < bytes.size();) {
    auto key = decode_key(b + at, bytes.size() - at, settled);
    if (key.length == 0) break;
    if (key.word != 0) words.push_back(key.word);
    at += key.length;
  }
  return words;
}

// Replies arriving between keys take none of them with them.
TEST(KeyDecoderStream, KeysAroundRepliesAllArrive) {
  const std::string burst = "a" + E + "[12;40R" + E + "[A" + E + "]11;rgb:0000/0000/0000\a" + ";" + E + "[?62;22c" +
                            E + "P!|00000000" + E + "\\" + E + "OP" + E + "]2;unterminated" + E;
  const std::vector<std::uint16_t> expected = {0x1E61, keys::kUp, 0x273B, 0x3B00, keys::kEsc};
  EXPECT_EQ(words_of(burst, true), expected);
}

// A key as the display takes it.
struct Taken {
  std::uint16_t word;
  host::StudyAction study;
  bool operator==(const Taken &) const = default;
};

void PrintTo(const Taken &t, std::ostream *os) { *os << std::hex << "0x" << t.word << "/" << int(t.study); }

// The keys `stream` gives when it arrives in reads of at most `cuts[i]`
// bytes (the rest in one read, each read as big as the buffer takes), the
// input unsettled after every read and settled at the end, as the display
// decodes it.
std::vector<Taken> keys_read_in(const std::string &stream, const std::vector<std::size_t> &cuts) {
  terminal::KeyInput input;
  std::vector<Taken> keys;
  auto take = [&](const terminal::DecodedKey &k) {
    if (k.word != 0 || k.study != host::StudyAction::none) keys.push_back({k.word, k.study});
  };
  std::size_t at = 0, cut = 0;
  while (at < stream.size()) {
    std::size_t want = cut < cuts.size() ? cuts[cut] : stream.size() - at;
    while (want > 0 && at < stream.size()) {
      const std::size_t n = std::min({want, input.room(), stream.size() - at});
      std::memcpy(input.free_space(), stream.data() + at, n);
      input.added(n);
      at += n;
      want -= n;
      input.decode(false, take);
    }
    cut++;
  }
  input.decode(true, take);
  EXPECT_EQ(input.pending(), 0u);
  return keys;
}

// One of each kind of sequence the decoder knows, and replies between them.
const std::string kEveryKind = "k" + E + "[A" + E + "[1;5C" + E + "OP" + E + "OM" + E + "[15;5~" + E + "[23~" + E +
                               E + "[24~" + E + "[23$" + E + "[[B" + E + "[P" + E + "[12;40R" + E + "]11;rgb:0/0/0\a" +
                               E + "P!|0" + E + "\\" + E + "[?62c" + "\xc3\xa9" + E + "j" + E + E + "x" + "\x7f" +
                               E + "[99999999999~" + E + "[4294967319~" + "h" + E;

// A read boundary anywhere changes none of the keys.
TEST(KeyInputStream, KeysCutByAReadAreTheUncutKeys) {
  using host::StudyAction;
  auto key = [](std::uint16_t word) { return Taken{word, StudyAction::none}; };
  const std::vector<Taken> whole = {key(0x256B),         key(keys::kUp),     key(keys::kRight),
                                    key(0x3B00),         key(keys::kEnter),  key(0x3F00),
                                    {0, StudyAction::pause}, {0, StudyAction::step}, {0, StudyAction::overlay},
                                    key(0x3C00),         {0, StudyAction::pause}, key(0x2400),
                                    key(keys::kEsc),  key(0x2D00),           key(keys::kBackspace),
                                    key(0x2368),         key(keys::kEsc)};
  ASSERT_EQ(keys_read_in(kEveryKind, {}), whole);
  for (std::size_t cut = 1; cut < kEveryKind.size(); cut++)
    EXPECT_EQ(keys_read_in(kEveryKind, {cut}), whole) << "cut after byte " << cut;
  for (std::size_t size : {1u, 2u, 3u, 5u, 7u})
    EXPECT_EQ(keys_read_in(kEveryKind, std::vector<std::size_t>(kEveryKind.size(), size)), whole) << "reads of " << size;
}

// More than the buffer holds at once (a held key over a slow link, input
// while the program was stopped): a key across its end is read whole.
TEST(KeyInputStream, KeysAcrossTheFullBufferAreTheUncutKeys) {
  const std::size_t full = terminal::kMaxStringBytes;
  const Taken x{0x2D78, host::StudyAction::none};
  auto repeat = [](const std::string &s, std::size_t times) {
    std::string r;
    for (std::size_t i = 0; i < times; i++) r += s;
    return r;
  };
  auto then = [](std::vector<Taken> keys, Taken last) {
    keys.push_back(last);
    return keys;
  };
  const struct {
    const char *name;
    std::string stream;
    std::vector<Taken> keys;
  } cases[] = {
      {"HomeAfter254Bytes", repeat("x", full - 2) + E + "[H",
       then(std::vector<Taken>(full - 2, x), {keys::kHome, host::StudyAction::none})},
      {"EscAtTheLastByte", repeat("x", full - 1) + E + "[A",
       then(std::vector<Taken>(full - 1, x), {keys::kUp, host::StudyAction::none})},
      {"SixtyF12", repeat(E + "[24~", 60), std::vector<Taken>(60, {0, host::StudyAction::step})},
  };
  for (const auto &c : cases) EXPECT_EQ(keys_read_in(c.stream, {c.stream.size()}), c.keys) << c.name;
}

}  // namespace
