// The host half of the DOS replay: the key file it writes stays as small as
// the script, and the converter takes only a complete, consistent set of
// what REPLAY.COM leaves (its records and pictures made here by hand).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/replay/replay_support.h"
#include "tools/replay/dos/replay_format.h"
#include "world/variables.h"

namespace {

namespace fs = std::filesystem;
using harness::TempDir;

// Puts the converter's path before the arguments, as run_process takes the program as the first
// element, and starts it in the build directory.
harness::ProcessResult dos_replay(const std::vector<std::string> &args) {
  std::vector<std::string> argv{EGASCENE_DOS_REPLAY};
  argv.insert(argv.end(), args.begin(), args.end());
  return harness::run_process(argv, EGASCENE_BUILD_DIR, {}, 60);
}

// T alone decides how many bytes go out, in the host's byte order, so a call must pass the exact
// type of the field. A plain 0 would add an int's bytes instead of one and shift every field after
// it.
template <class T>
void put(std::string &out, T v) {
  out.append(reinterpret_cast<const char *>(&v), sizeof v);
}

// Every key file step is frames, a count and at most 15 keys: 36 bytes for
// the shortest group of 15 (7 bytes of script), 8 for a single key (2).
TEST(DosKeys, TheKeyFileStaysWithinSixBytesPerScriptByte) {
  struct Case {
    const char *unit;
    std::size_t bytes;
  };
  // The units alternate two keys because equal neighbours merge into one step and would make the
  // key file smaller. A group of 7 script bytes costs 36 bytes, about 5.1 per byte, and a single
  // key of 2 costs 8, which is 4 per byte, both under the limit of 6.
  for (const Case &c : {Case{"{a*1000} {b*1000} ", 1 << 20}, Case{"{a*15} {b*15} ", 1 << 20},
                        Case{"a b ", 1 << 20}}) {
    TempDir dir;
    // Whole units are added while they fit, so the script never ends inside a group: 58,254 units
    // of 18 bytes make 1,048,572 of the 1,048,576 allowed.
    std::string script;
    while (script.size() + std::strlen(c.unit) <= c.bytes) script += c.unit;
    harness::write_file(dir.file("keys"), script);
    harness::ProcessResult r = dos_replay({"keys", "--keys-file", dir.file("keys"), dir.file("KEYS.BIN")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LE(fs::file_size(dir.file("KEYS.BIN")), 6 * script.size()) << c.unit;
  }
}

TEST(DosKeys, ABadScriptIsRefusedLikeTheReplayTool) {
  TempDir dir;
  harness::ProcessResult r = dos_replay({"keys", "--keys", "Up\nB\x1bgus", dir.file("KEYS.BIN")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "egascene-dos-replay: line 2: bad key token 'B\\x1bgus': unknown key\n");
  EXPECT_FALSE(fs::exists(dir.file("KEYS.BIN")));
}

// What REPLAY.COM leaves: records of the given frames (the world as it
// stands, no fills; the last marked quit if asked) and pictures of the given
// frames (all black), or the files' bytes cut short.
struct DosRun {
  std::vector<std::uint32_t> records, pictures;
  bool quit = false;
  std::size_t cut_pictures = 0;  // bytes taken off FRAMES.BIN's end
};

// Writes both files from the lists as given, without checking them, so a case can ask for gaps,
// wrong numbers or a wrong order.
void write_run(const TempDir &dir, const DosRun &run) {
  std::string trace, frames;
  // The fields go out in a fixed order: magic, frame number, quit byte, the variables in the order
  // of kVariables, then a zero byte for no fills.
  for (std::size_t i = 0; i < run.records.size(); i++) {
    trace.append(replay_format::kFrameMagic, 4);
    put(trace, run.records[i]);
    put(trace, static_cast<std::uint8_t>(run.quit && i + 1 == run.records.size()));
    // The bytes come straight from this process's own variables, so each record holds the same
    // world.
    for (const world::Variable &v : world::kVariables) trace.append(static_cast<const char *>(v.address), v.bytes);
    put(trace, std::uint8_t{0});
  }
  for (std::uint32_t k : run.pictures) {
    frames.append(replay_format::kPictureMagic, 4);
    put(frames, k);
    frames.append(4 * replay_format::kPlaneBytes, '\0');
  }
  // The cut must not exceed what was built, or the unsigned subtraction wraps round and resize
  // throws.
  frames.resize(frames.size() - run.cut_pictures);
  harness::write_file(dir.file("TRACE.BIN"), trace);
  harness::write_file(dir.file("FRAMES.BIN"), frames);
}

// Both ends are included, so from(0, 28) has 29 entries, and a first above last gives none. last
// must stay below the largest 32-bit value, or k wraps to 0 and the loop does not end.
std::vector<std::uint32_t> from(std::uint32_t first, std::uint32_t last) {
  std::vector<std::uint32_t> v;
  for (std::uint32_t k = first; k <= last; k++) v.push_back(k);
  return v;
}

TEST(DosConvert, TakesOnlyACompleteConsistentSet) {
  struct Case {
    const char *rule;
    DosRun run;
    std::string error;  // after "DIR/"; empty: converted
  };
  std::vector<std::uint32_t> three_of_28 = from(1, 3), big = from(1, 28), swapped = from(1, 28), extra = from(1, 29);
  // Index i holds frame i + 1, so big loses frame 4, and swapped has frame 4 where 3 is due. The
  // large number fits 32 unsigned bits but not 32 signed ones.
  big[3] = 4000000000u;
  std::swap(swapped[2], swapped[3]);
  // Record 0 is the world before any frame and has no picture, so 29 records go with 28 pictures.
  // A quit record has none either: records 0 to 6 with quit need pictures 1 to 5.
  const std::vector<Case> cases{
      {"28 frames, 28 pictures", {from(0, 28), from(1, 28)}, ""},
      {"Esc in frame 6: five pictures", {from(0, 6), from(1, 5), true}, ""},
      {"no frame drawn, no picture", {from(0, 0), {}}, ""},
      {"3 of 28 pictures", {from(0, 28), three_of_28},
       "FRAMES.BIN: no picture of frame 4 (the trace has frames 1 to 28)"},
      {"no pictures at all", {from(0, 28), {}}, "FRAMES.BIN: no picture of frame 1 (the trace has frames 1 to 28)"},
      {"a picture numbered 4,000,000,000", {from(0, 28), big},
       "FRAMES.BIN: a picture of frame 4000000000 where frame 4 was due"},
      {"pictures out of order", {from(0, 28), swapped}, "FRAMES.BIN: a picture of frame 4 where frame 3 was due"},
      {"a picture beyond the trace", {from(0, 28), extra},
       "FRAMES.BIN: a picture of frame 29 where none was due (the trace has frames 1 to 28)"},
      {"a picture of Esc's frame, which draws nothing", {from(0, 6), from(1, 6), true},
       "FRAMES.BIN: a picture of frame 6 where none was due (the trace has frames 1 to 5)"},
      {"a picture cut short", {from(0, 3), from(1, 3), false, 1000},
       "FRAMES.BIN: damaged picture where frame 3 was due"},
      {"records out of order", {{0, 1, 3, 2}, from(1, 3)}, "TRACE.BIN: a record of frame 3 where frame 2 was due"},
      {"no records", {{}, {}}, "TRACE.BIN: empty: the program did not start"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rule);
    TempDir dir;
    write_run(dir, c.run);
    // The outputs get a folder of their own, apart from the two inputs, so that an empty folder
    // proves a refused run wrote nothing.
    fs::create_directory(dir.file("out"));
    harness::ProcessResult r = dos_replay({"convert", dir.path(), "--trace", dir.file("out/t.jsonl"), "--pngs", dir.file("out/frames")});
    if (c.error.empty()) {
      ASSERT_EQ(r.status, 0) << r.err;
      // Each record becomes a line, frame 0 and the quit frame included, while pictures are
      // counted on their own below.
      EXPECT_EQ(replay_test::lines_of(harness::read_file(dir.file("out/t.jsonl"))).size(), c.run.records.size());
      std::size_t pictures = 0;
      for ([[maybe_unused]] const auto &e : fs::directory_iterator(dir.file("out/frames"))) pictures++;
      EXPECT_EQ(pictures, c.run.pictures.size());
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "egascene-dos-replay: " + dir.file(c.error) + "\n");
      EXPECT_TRUE(fs::is_empty(dir.file("out"))) << "an output was written";
    }
  }
}

// The converter's inputs, each read once: only regular files, a directory
// named as one; and no output may be one of them.
TEST(DosConvert, TakesOnlyItsFilesAndNeverWritesOverThem) {
  struct Case {
    const char *rule;
    // A plain function pointer, so the lambdas may capture nothing; null leaves the run as
    // written.
    void (*spoil)(const TempDir &);
    std::vector<std::string> outputs;  // "DIR/": the run's directory
    int status;
    std::string error;  // after "egascene-dos-replay: "
  };
  const std::vector<Case> cases{
      {"the trace is a directory",
       [](const TempDir &d) {
         fs::remove(d.file("TRACE.BIN"));
         fs::create_directory(d.file("TRACE.BIN"));
       },
       {"--trace", "DIR/out/t"}, 1, "DIR/TRACE.BIN: a directory, where REPLAY.COM leaves a file"},
      {"the pictures are a FIFO, which no second reading could read again",
       [](const TempDir &d) {
         fs::remove(d.file("FRAMES.BIN"));
         // ASSERT_EQ needs a function returning void and leaves only this lambda when it fails;
         // the test itself goes on.
         ASSERT_EQ(mkfifo(d.file("FRAMES.BIN").c_str(), 0600), 0);
       },
       {"--trace", "DIR/out/t"}, 1, "DIR/FRAMES.BIN: not a regular file (a FIFO or device), where REPLAY.COM leaves a file"},
      {"the trace written over the trace read", nullptr, {"--trace", "DIR/TRACE.BIN"}, 2,
       "--trace DIR/TRACE.BIN is the input DIR/TRACE.BIN, which the run reads"},
      {"the picture written over the pictures read, by another name", nullptr, {"--png", "DIR/out/../FRAMES.BIN"}, 2,
       "--png DIR/out/../FRAMES.BIN is the input DIR/FRAMES.BIN, which the run reads"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rule);
    TempDir dir;
    write_run(dir, {from(0, 3), from(1, 3)});
    fs::create_directory(dir.file("out"));
    if (c.spoil) c.spoil(dir);
    // Read only when it is a regular file: the case that puts a directory there leaves this empty,
    // which skips the comparison at the end.
    const std::string trace = fs::is_regular_file(dir.file("TRACE.BIN")) ? harness::read_file(dir.file("TRACE.BIN")) : "";
    auto in_dir = [&](std::string text) {
      // Replaces the three letters and keeps the slash, again and again, since an error text can
      // name the directory twice. The path put in must not itself end in DIR, or the search would
      // not finish.
      for (std::size_t at; (at = text.find("DIR/")) != std::string::npos;) text.replace(at, 3, dir.path());
      return text;
    };
    std::vector<std::string> args{"convert", dir.path()};
    for (const std::string &o : c.outputs) args.push_back(in_dir(o));
    harness::ProcessResult r = dos_replay(args);
    // Opening a FIFO to read waits for a writer, and there is none here, so a converter that
    // opened it first would hang until the time limit.
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "egascene-dos-replay: " + in_dir(c.error) + "\n");
    EXPECT_TRUE(fs::is_empty(dir.file("out"))) << "an output was written";
    if (!trace.empty()) {
      // The run may fail with the right message and still have emptied its input, so the bytes are
      // compared as well.
      EXPECT_EQ(harness::read_file(dir.file("TRACE.BIN")), trace);
    }
  }
}

}  // namespace
