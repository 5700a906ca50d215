// The replay tool as a user runs it: its options, its trace, its pictures
// and its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <numeric>
#include <string>
#include <vector>

#include "tests/lone_program.h"
#include "tests/replay/replay_support.h"

namespace {

namespace fs = std::filesystem;
using harness::TempDir;
using nlohmann::ordered_json;
using replay_test::lines_of;
using replay_test::read_png;
using replay_test::run_replay;

// Parses each line by itself; a line that is not JSON throws and fails the test. The ordered type
// keeps the keys as written, which the check of their order needs.
std::vector<ordered_json> read_trace(const std::string &path) {
  std::vector<ordered_json> lines;
  for (const std::string &line : lines_of(harness::read_file(path))) lines.push_back(ordered_json::parse(line));
  return lines;
}

// JSON numbers come back as doubles, and a double read from decimal text rarely equals a widened
// float. Narrowing first gives the nearest float, so 6.2 in the text matches 6.19999981f.
float f32(const ordered_json &v) { return static_cast<float>(v.get<double>()); }

// Every file in `dir`, to show that a failure left nothing behind.
std::vector<std::string> files_in(const std::string &dir) {
  std::vector<std::string> names;
  // Goes into subfolders and lists the folders themselves too, with paths relative to dir, such as
  // frames and frames/frame-00001.png. A missing directory throws.
  for (const auto &entry : fs::recursive_directory_iterator(dir)) names.push_back(entry.path().lexically_relative(dir));
  // Directory order is unspecified, and callers compare the whole list or take the k-th name.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplayOptions, BadTokenExitsTwoNamingItBeforeAnythingRuns) {
  TempDir dir;
  // One script for each kind of fault: an unknown key, a group left open and a wait of no frames.
  for (const char *script : {"Up Bogus Down", "{A B", "wait:0"}) {
    harness::ProcessResult r =
        run_replay({"--keys", script, "--trace", dir.file("t.jsonl"), "--png", dir.file("p.png")});
    EXPECT_EQ(r.status, 2) << script;
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(files_in(dir.path()).empty()) << script;
  }
  harness::ProcessResult r = run_replay({"--keys", "Up Bogus Down"});
  EXPECT_NE(r.err.find("'Bogus'"), std::string::npos) << r.err;
}

TEST(ReplayOptions, BadOptionIsOneLineAndNonZero) {
  TempDir dir;
  harness::write_file(dir.file("keys"), "Up");
  // The file keys exists and holds a valid script, so the row with both --keys and --keys-file can
  // fail only for giving two sources. The last two rows name a missing file and a directory.
  const std::vector<std::vector<std::string>> cases{
      {"--bogus"},        {"--frames", "-1"}, {"--frames", "x"}, {"--frames", "1000000001"},
      {"--png"},          {"stray"},          {"--aspect=1"},    {"--keys", "Up", "--keys-file", dir.file("keys")},
      {"--keys-file", dir.file("missing")}, {"--keys-file", dir.path()}};
  for (const auto &args : cases) {
    harness::ProcessResult r = run_replay(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
  }
}

// The values the initial world and the first frame must show.
TEST(ReplayTrace, FirstLinesHoldTheInitialWorldAndFirstFrame) {
  TempDir dir;
  harness::ProcessResult r = run_replay({"--frames", "1", "--trace", dir.file("t.jsonl")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<ordered_json> trace = read_trace(dir.file("t.jsonl"));
  ASSERT_EQ(trace.size(), 2u);

  // Compared as a sequence, so a renamed, added or moved key fails, and the spelling is part of
  // the format.
  const std::vector<std::string> keys{"frame", "p", "view_direction", "view_angle", "viewpoint_distance",
                                      "viewing_heigth", "viewpointx", "viewpointy", "viewpointz", "sr1",
                                      "cr1", "cursorx", "cursory", "cursorz", "cursor_direction", "time",
                                      "object1", "fills"};
  for (const ordered_json &line : trace) {
    std::vector<std::string> got;
    for (const auto &item : line.items()) got.push_back(item.key());
    EXPECT_EQ(got, keys);
  }

  const ordered_json &start = trace[0];
  EXPECT_EQ(start["frame"], 0);
  EXPECT_EQ(start["p"], 0);
  EXPECT_EQ(f32(start["view_direction"]), 6.19999981f);
  EXPECT_EQ(f32(start["view_angle"]), 4.5f);
  EXPECT_EQ(start["viewpoint_distance"], -25);
  EXPECT_EQ(start["viewing_heigth"], -4);
  EXPECT_EQ(f32(start["cursorx"]), -15.0f);
  EXPECT_EQ(f32(start["cursory"]), 0.0f);
  EXPECT_EQ(f32(start["cursorz"]), 10.0f);
  EXPECT_EQ(f32(start["cursor_direction"]), 0.0f);
  EXPECT_EQ(f32(start["time"]), 0.0f);
  // Six faces of four corners each, as x, y, z: a box from -2 to 2 in x and z and from 0 to 2 in
  // y. Rows 0 to 3 are the face at z = 2, rows 4 to 7 the one at z = -2.
  const double box[24][3] = {{-2, 0, 2},  {2, 0, 2},   {2, 2, 2},   {-2, 2, 2},  {-2, 2, -2}, {2, 2, -2},
                             {2, 0, -2},  {-2, 0, -2}, {-2, 0, -2}, {-2, 0, 2},  {-2, 2, 2},  {-2, 2, -2},
                             {2, 0, 2},   {2, 0, -2},  {2, 2, -2},  {2, 2, 2},   {2, 2, 2},   {2, 2, -2},
                             {-2, 2, -2}, {-2, 2, 2},  {-2, 0, 2},  {-2, 0, -2}, {2, 0, -2},  {2, 0, 2}};
  ASSERT_EQ(start["object1"].size(), 24u);
  for (int row = 0; row < 24; row++) {
    for (int c = 0; c < 3; c++) EXPECT_EQ(start["object1"][row][c].get<double>(), box[row][c]) << row;
  }
  EXPECT_TRUE(start["fills"].empty());

  const ordered_json &first = trace[1];
  EXPECT_EQ(first["frame"], 1);
  EXPECT_EQ(first["p"], 1);
  // The expected values have four decimals, hence the tolerance.
  EXPECT_NEAR(first["viewpointx"].get<double>(), -39.9136, 1e-4);
  EXPECT_EQ(f32(first["viewpointy"]), -4.0f);
  EXPECT_NEAR(first["viewpointz"].get<double>(), -7.9228, 1e-4);
  // Compared exactly, as doubles: 4.5 has no rounding error as a float, and the trace must carry
  // enough digits to give the same double back.
  EXPECT_EQ(first["sr1"].get<double>(), std::sin(4.5));
  EXPECT_EQ(first["cr1"].get<double>(), std::cos(4.5));
  // The panel's back, solid blue with a green outline, comes first; the
  // scenery boxes lie right of the page; the cursor box comes last.
  const ordered_json &fills = first["fills"];
  ASSERT_GE(fills.size(), 2u);
  EXPECT_EQ(fills[0]["pts"], ordered_json({581, 238, 581, 199, 482, 199, 482, 236}));
  EXPECT_EQ(fills[0]["fill"], 1);
  EXPECT_EQ(fills[0]["outline"], 2);
  int scenery = 0, cursor = 0;
  // Sorts the faces by their leftmost x: from 664 on they count as scenery, the rest as the cursor
  // box. The panel is left out by its address, which works only because f is a reference into
  // fills and not a copy.
  for (const ordered_json &f : fills) {
    int min_x = 1 << 20;
    // Even positions in pts are the x values of the four corners; odd ones are y.
    for (std::size_t i = 0; i < 8; i += 2) min_x = std::min(min_x, f["pts"][i].get<int>());
    if (min_x >= 664) {
      EXPECT_EQ(cursor, 0) << "a scenery face after the cursor";
      scenery++;
    } else if (&f != &fills[0]) {
      cursor++;
    }
  }
  EXPECT_GT(scenery, 0);
  EXPECT_GT(cursor, 0);
}

TEST(ReplayFrames, RunsExactlyTheFramesAsked) {
  struct Case {
    std::vector<std::string> args;
    std::size_t frames;
  };
  // --frames cuts a longer script, 10 to 5, and extends a shorter one, 1 to 4. Without it the
  // script decides: 3 + 2 + 1 = 6, as a group takes one frame.
  const std::vector<Case> cases{{{"--keys", "Up*10", "--frames", "5"}, 5},
                                {{"--keys", "Up*3 wait:2 {A B}"}, 6},
                                {{"--keys", "Up", "--frames", "4"}, 4},
                                {{"--frames", "0"}, 0}};
  for (const Case &c : cases) {
    TempDir dir;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--trace", dir.file("t.jsonl"), "--pngs", dir.file("frames")});
    harness::ProcessResult r = run_replay(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<ordered_json> trace = read_trace(dir.file("t.jsonl"));
    ASSERT_EQ(trace.size(), c.frames + 1);
    for (std::size_t k = 0; k < trace.size(); k++) EXPECT_EQ(trace[k]["frame"], k);
    std::vector<std::string> pictures = files_in(dir.file("frames"));
    // With 0 frames the folder must still exist, since listing a missing one throws.
    ASSERT_EQ(pictures.size(), c.frames);
    for (std::size_t k = 0; k < c.frames; k++) {
      char name[48];
      // Zero padding makes the sorted names follow the frame numbers, so picture k belongs to
      // frame k + 1.
      std::snprintf(name, sizeof name, "frame-%05zu.png", k + 1);
      EXPECT_EQ(pictures[k], name);
    }
  }
  // One Up typed in frame 1, nothing after it: the speed stays 0.1.
  TempDir dir;
  ASSERT_EQ(run_replay({"--keys", "Up", "--frames", "4", "--trace", dir.file("t.jsonl")}).status, 0);
  // The addition is done in double and then narrowed, and the expected value is formed the same
  // way so that an exact comparison holds.
  EXPECT_EQ(f32(read_trace(dir.file("t.jsonl")).back()["time"]), static_cast<float>(0.0f + 0.1));
}

// --from N writes what the whole run writes from frame N on, byte for
// byte: the frames before run undrawn, the last two drawn again from black.
TEST(ReplayFrames, FromFrameNWritesTheWholeRunsLinesAndPicturesFromThere) {
  // The script takes 114 frames, Esc being the last, so the whole run has 115 trace lines and 113
  // pictures.
  const std::string script = "Up*5 wait:30 Left*10 F1*3 {F3 F5} wait:60 Right*4 Esc";
  TempDir whole;
  ASSERT_EQ(run_replay({"--keys", script, "--trace", whole.file("t.jsonl"), "--pngs", whole.file("p")}).status, 0);
  const std::vector<std::string> all = lines_of(harness::read_file(whole.file("t.jsonl")));
  const std::size_t last = all.size() - 1;  // the Esc frame: its line, no picture
  // Covers the start, where few or no frames come before, a frame in the middle of F1*3, the last
  // frame with a picture and the Esc frame, which has a line but no picture.
  for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{47}, last - 1, last}) {
    TempDir dir;
    const harness::ProcessResult r = run_replay(
        {"--keys", script, "--from", std::to_string(from), "--trace", dir.file("t.jsonl"), "--pngs", dir.file("p")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(harness::read_file(dir.file("t.jsonl"))),
              std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()))
        << "from " << from;
    const std::vector<std::string> pictures = files_in(dir.file("p"));
    // Frame 0 has no picture, so starting at 0 or 1 gives the same 113; starting at 47 gives 67.
    EXPECT_EQ(pictures.size(), last - std::max<std::size_t>(from, 1)) << "from " << from;
    // Looks up the same name in both folders, so a shortened run must keep the frame numbers of
    // the whole run.
    for (const std::string &name : pictures)
      EXPECT_EQ(harness::read_file(dir.file("p/" + name)), harness::read_file(whole.file("p/" + name))) << name;
  }
  // Only a number past the end is refused: the loop above shows that the last frame itself is a
  // valid start.
  const harness::ProcessResult past = run_replay({"--keys", "Up*3", "--from", "4"});
  EXPECT_EQ(past.status, 2);
  EXPECT_EQ(past.err, "egascene-replay: --from 4 is past the run's last frame, 3 (see egascene-replay --help)\n");
}

TEST(ReplayFrames, EscEndsTheRunWithQuitAndNoNewPicture) {
  // An empty string leaves --frames out. Either way the run must stop at frame 3, before the wait
  // in the script and before the tenth frame asked for.
  for (const char *frames : {"", "10"}) {
    TempDir dir;
    std::vector<std::string> args{"--keys", "Up*2 Esc wait:5", "--trace", dir.file("t.jsonl"),
                                  "--pngs", dir.file("frames"), "--gif", dir.file("a.gif")};
    if (*frames) args.insert(args.end(), {"--frames", frames});
    harness::ProcessResult r = run_replay(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<ordered_json> trace = read_trace(dir.file("t.jsonl"));
    ASSERT_EQ(trace.size(), 4u);
    // The key must be absent on the other lines, not present as false.
    for (std::size_t k = 0; k < 3; k++) EXPECT_FALSE(trace[k].contains("quit")) << k;
    EXPECT_EQ(trace[3]["frame"], 3);
    EXPECT_EQ(trace[3]["quit"], true);
    EXPECT_TRUE(trace[3]["fills"].empty());
    EXPECT_EQ(files_in(dir.file("frames")).size(), 2u);
    // Two pictures at 70 a second: 3/100 s in all, one picture of at least 2/100 s.
    const replay_test::GifAnimation gif = replay_test::read_gif(dir.file("a.gif"));
    // 2 x 100 / 70 is 2.86, which rounds to 3 and has no room for two pictures of 2/100 s each.
    EXPECT_EQ(gif.delays, std::vector<int>{3});
  }
}

// Twenty keys typed at once: the buffer holds 15 and the program handles
// one per frame, so 15 speed-ups take effect.
TEST(ReplayFrames, BurstOfTwentyLosesFive) {
  TempDir dir;
  ASSERT_EQ(run_replay({"--keys", "{Up*20} wait:24", "--trace", dir.file("t.jsonl")}).status, 0);
  std::vector<ordered_json> trace = read_trace(dir.file("t.jsonl"));
  ASSERT_EQ(trace.size(), 26u);
  float speed = 0;
  for (int k = 1; k <= 25; k++) {
    // Repeats the program's step, a sum in double narrowed to float each time, so that the
    // rounding builds up alike and each frame can be compared exactly. From frame 16 on the buffer
    // is empty and the speed stands still.
    if (k <= 15) speed = static_cast<float>(speed + 0.1);
    EXPECT_EQ(f32(trace[static_cast<std::size_t>(k)]["time"]), speed) << "frame " << k;
  }
  EXPECT_NEAR(speed, 1.5, 1e-5);
}

TEST(ReplayFailures, UnwritableOutputLeavesNothing) {
  TempDir dir;
  harness::write_file(dir.file("plain"), "");
  // A path below a plain file cannot be created by any user, so the failure does not depend on
  // file permissions.
  const std::string inside_file = dir.file("plain") + "/x";
  const std::vector<std::vector<std::string>> cases{
      {"--png", inside_file}, {"--gif", inside_file}, {"--trace", inside_file}, {"--pngs", inside_file}};
  for (const auto &outputs : cases) {
    // Good outputs go along with the bad one, to show that they leave nothing either. The --trace
    // and --gif rows give their option twice, and the error must still name the bad path.
    std::vector<std::string> args{"--keys", "Up*3", "--trace", dir.file("t.jsonl"), "--gif", dir.file("a.gif")};
    args.insert(args.end(), outputs.begin(), outputs.end());
    harness::ProcessResult r = run_replay(args);
    EXPECT_EQ(r.status, 1) << outputs[0];
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(inside_file), std::string::npos) << r.err;
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"plain"}) << outputs[0];
  }
}

// A picture that cannot be written in the middle of the run ends it with an
// error; the pictures written before stay whole, the rest is removed.
TEST(ReplayFailures, FailureDuringTheRunRemovesUnfinishedFiles) {
  TempDir dir;
  // A directory holds the name of the third picture, so the first two frames succeed and the
  // failure comes while the trace and the GIF are in progress.
  fs::create_directories(dir.file("frames/frame-00003.png"));  // in the way
  harness::ProcessResult r = run_replay({"--keys", "Up*6", "--trace", dir.file("t.jsonl"), "--gif",
                                         dir.file("a.gif"), "--png", dir.file("p.png"), "--pngs",
                                         dir.file("frames")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
  // The full list also rules out leftover temporary files. The third entry is the directory made
  // above, which must survive.
  EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"frames", "frames/frame-00001.png",
                                                            "frames/frame-00002.png", "frames/frame-00003.png"}));
  // Decoding a kept picture shows that it is complete and not merely present.
  EXPECT_EQ(read_png(dir.file("frames/frame-00002.png")).height, 350);
}

// The tool looks for the driver file where it is started, then beside
// itself, then in its data folder: the first folder holding anything by that
// name decides, a bad file as a good one. Without one anywhere the program's
// own start-up error stands, standard error says where it looked, and nothing
// is written.
TEST(ReplayFailures, TheFirstFolderHoldingTheDriverFileDecides) {
  const std::string good = harness::read_file(EGASCENE_DRIVER_FILE);
  const std::string not_found = "Graphics Error:Device driver file not found (EGAVGA.BGI)\n";
  const std::string invalid = "Graphics Error:Invalid device driver file (EGAVGA.BGI)\n";
  // A dangling link counts as holding the name although it cannot be opened, so the search must
  // stop there and report the file as not found.
  enum Place { kNone, kGood, kBad, kDanglingLink };
  const struct {
    const char *what;
    Place current, beside, data;
    // A reference to one of the strings above. The empty ones are temporaries, which live as long
    // as cases because the braces bind them directly.
    const std::string &out;  // "" when the run succeeds
  } cases[] = {
      {"good here, bad beside", kGood, kBad, kBad, ""},
      {"bad here, good beside", kBad, kGood, kGood, invalid},
      {"a dangling link here, good beside", kDanglingLink, kGood, kGood, not_found},
      {"none here, good beside", kNone, kGood, kBad, ""},
      {"none here, bad beside, good in the data folder", kNone, kBad, kGood, invalid},
      {"none here or beside, good in the data folder", kNone, kNone, kGood, ""},
      {"none anywhere", kNone, kNone, kNone, not_found},
  };
  TempDir reference;
  ASSERT_EQ(run_replay({"--keys", "Up*3", "--trace", reference.file("t.jsonl")}).status, 0);
  // The build's own run is the measure: a driver file found in any of the three places must give
  // the same trace.
  const std::string expected = harness::read_file(reference.file("t.jsonl"));
  for (const auto &c : cases) {
    TempDir dir;
    // A new program folder for each case, so no driver file placed for one case is found in the
    // next.
    LoneProgram program(EGASCENE_REPLAY);
    std::filesystem::create_directories(program.data_folder());
    // kNone matches no branch and writes nothing, which leaves that folder without the name.
    auto place = [&](Place what, const std::filesystem::path &folder) {
      const std::string path = (folder / "EGAVGA.BGI").string();
      if (what == kGood) harness::write_file(path, good);
      // Readable text, but no valid driver, so the error is about the contents and not about a
      // missing file.
      if (what == kBad) harness::write_file(path, "EGASCENE GRAPHICS DRIVER\n");
      // The target is relative to the link's folder, where nothing is called gone.
      if (what == kDanglingLink) std::filesystem::create_symlink("gone", path);
    };
    place(c.current, dir.path());
    place(c.beside, program.folder());
    place(c.data, program.data_folder());
    const std::string trace = dir.file("out/t.jsonl");
    // The trace goes to a subfolder because the current folder may already hold a driver file,
    // which would spoil the check for emptiness.
    std::filesystem::create_directory(dir.file("out"));
    harness::ProcessResult r = harness::run_process({program.path(), "--keys", "Up*3", "--trace", trace}, dir.path(), {});
    EXPECT_FALSE(r.timed_out) << c.what;
    if (c.out.empty()) {
      EXPECT_EQ(r.status, 0) << c.what << ": " << r.out << r.err;
      EXPECT_EQ(harness::read_file(trace), expected) << c.what << ": the same run as the build's";
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.what;
    // The graphics error is expected on standard output; standard error is checked apart from it.
    EXPECT_EQ(r.out, c.out) << c.what;
    // Only the case with no file in any place lists the folders searched. The dangling link gives
    // the same graphics error, but standard error must stay empty there.
    EXPECT_EQ(r.err, c.current == kNone && c.beside == kNone && c.data == kNone ? program.none_found_line(dir.path()) : "")
        << c.what;
    EXPECT_TRUE(files_in(dir.file("out")).empty()) << c.what;
  }
}

// The driver file found beside the program is a file the run reads, as the
// current folder's is: no output may overwrite it.
TEST(ReplayFailures, AnOutputOverTheDriverFileFoundBesideIsRefused) {
  TempDir dir;
  LoneProgram program(EGASCENE_REPLAY);
  const std::string driver = (program.folder() / "EGAVGA.BGI").string();
  std::filesystem::copy_file(EGASCENE_DRIVER_FILE, driver);
  // The current folder is empty, so the driver can only be found beside the program, and the
  // picture is aimed at that very path.
  harness::ProcessResult r = harness::run_process({program.path(), "--keys", "Up", "--png", driver}, dir.path(), {});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "egascene-replay: --png " + driver + " is the driver file " + driver + ", which the run reads\n");
  // The refusal must come before the output is opened, or the driver would already be cut to
  // nothing.
  EXPECT_EQ(harness::read_file(driver), harness::read_file(EGASCENE_DRIVER_FILE));
}

TEST(ReplayFailures, NoPictureWhenNoFrameWasDrawn) {
  TempDir dir;
  // Two ways to draw nothing: Esc in the first frame, and a run of no frames. Both are valid
  // command lines, so the status is 1 for a failed run and not 2.
  for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
           {"--keys", "Esc", "--png", dir.file("p.png")}, {"--frames", "0", "--gif", dir.file("a.gif")}}) {
    harness::ProcessResult r = run_replay(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(files_in(dir.path()).empty());
  }
}

TEST(ReplayOutputs, SameScriptSameBytes) {
  // Mixes single keys, a group that fills the buffer faster than it empties, and a wait. 8 + 5 + 3
  // + 1 + 1 + 4 + 1 + 3 gives the 26 frames counted below.
  const std::string script = "Up*8 Left*5 F1*3 {F5 F5 F5 Right} ? wait:4 F3 Down*3";
  TempDir a, b;
  for (TempDir *dir : {&a, &b}) {
    harness::ProcessResult r = run_replay({"--keys", script, "--trace", dir->file("t.jsonl"), "--png",
                                           dir->file("p.png"), "--gif", dir->file("a.gif"), "--pngs",
                                           dir->file("frames")});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::vector<std::string> names = files_in(a.path());
  // The names must agree first, because the loop goes through the first run's list only.
  ASSERT_EQ(names, files_in(b.path()));
  ASSERT_EQ(names.size(), 4u + 26u);  // three files, the folder, 26 frames
  for (const std::string &name : names) {
    // The folder of pictures is in the list too, but has no bytes of its own to compare.
    if (fs::is_directory(a.file(name))) continue;
    EXPECT_EQ(harness::read_file(a.file(name)), harness::read_file(b.file(name))) << name;
  }
  // A dash sends the trace to standard output, which may then carry nothing else.
  harness::ProcessResult out = run_replay({"--keys", script, "--trace", "-"});
  EXPECT_EQ(out.out, harness::read_file(a.file("t.jsonl")));
}

TEST(ReplayOutputs, PicturesAreIndexedWithTheirPixelShape) {
  TempDir dir;
  ASSERT_EQ(run_replay({"--keys", "Up*4 Left*2", "--png", dir.file("p.png")}).status, 0);
  ASSERT_EQ(run_replay({"--keys", "Up*4 Left*2", "--png", dir.file("q.png"), "--aspect"}).status, 0);
  replay_test::IndexedImage page = read_png(dir.file("p.png")), wide = read_png(dir.file("q.png"));
  EXPECT_EQ(page.width, 640);
  EXPECT_EQ(page.height, 350);
  // 16 colours of three bytes each.
  EXPECT_EQ(page.palette.size(), 48u);
  // 48 by 35 pixels per unit gives the page the shape 640/48 to 350/35, or 13.33 to 10, which is 4
  // to 3.
  EXPECT_EQ(page.per_unit_x, 48u);
  EXPECT_EQ(page.per_unit_y, 35u);
  EXPECT_EQ(wide.width, 640);
  EXPECT_EQ(wide.height, 480);
  // Equal densities mean square pixels: the 480 rows now carry the shape that the density carried
  // before.
  EXPECT_EQ(wide.per_unit_x, wide.per_unit_y);
  for (int r = 0; r < 480; r++) {
    // The integer division repeats rows without blending: rows 0 and 1 both show source row 0, row
    // 2 shows row 1, and row 479 shows row 349, the last.
    const int source = r * 350 / 480;
    ASSERT_TRUE(std::equal(wide.pixels.begin() + r * 640, wide.pixels.begin() + (r + 1) * 640,
                           page.pixels.begin() + source * 640))
        << "row " << r;
  }
}

// The GIF plays at the program's 70 frames a second: N frames last N/70 s
// to within 1/100 s, no picture under 2/100 s (browsers slow shorter ones),
// and at each hundredth it shows, laid over the pictures before, the frame
// the program shows then or at most 1/100 s later.
TEST(ReplayOutputs, GifPlaysThePicturesAtTheProgramsPace) {
  for (bool aspect : {false, true}) {
    TempDir dir;
    std::vector<std::string> args{"--keys", "Up*6 Left*4 wait:3 F2*3 Right*20", "--gif", dir.file("a.gif"),
                                  "--pngs", dir.file("frames")};
    if (aspect) args.push_back("--aspect");
    ASSERT_EQ(run_replay(args).status, 0);
    replay_test::GifAnimation gif = replay_test::read_gif(dir.file("a.gif"));
    EXPECT_EQ(gif.width, 640);
    EXPECT_EQ(gif.height, aspect ? 480 : 350);
    EXPECT_EQ(gif.palette_size, 16);
    EXPECT_TRUE(gif.loops);
    // The frames of the script: 6 + 4 + 3 + 3 + 20. It must change along with the script.
    constexpr int kFrames = 36;
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int k = 1; k <= kFrames; k++) {
      char name[48];
      std::snprintf(name, sizeof name, "frames/frame-%05d.png", k);
      pictures.push_back(read_png(dir.file(name)).pixels);
    }
    // This is 100 k / 70 rounded to the nearest whole number, in integers: frame 1 starts at 1,
    // frame 2 at 3, and the end, k = 36, falls at 51. Here k counts from 0, as in pictures.
    const auto start = [](int k) { return (200 * k + 70) / 140; };  // frame k's hundredth, from 0
    const int length = std::accumulate(gif.delays.begin(), gif.delays.end(), 0);
    // Both sides are multiplied by 70 to avoid fractions: 51 hundredths give 3570 against 3600,
    // which is 30 off where 70 is allowed.
    EXPECT_LE(std::abs(length * 70 - kFrames * 100), 70) << length << "/100 s for " << kFrames << " frames";
    EXPECT_GE(*std::min_element(gif.delays.begin(), gif.delays.end()), 2);
    // Frames may be dropped to keep the pace, but not the last one.
    EXPECT_EQ(gif.frames.back(), pictures.back());
    int t = 0;
    for (std::size_t j = 0; j < gif.frames.size(); j++) {
      // t runs on from picture to picture, and the cut at start(kFrames) keeps a last picture that
      // stands longer from being checked past the run's end.
      for (int end = std::min(t + gif.delays[j], start(kFrames)); t < end; t++) {
        bool shown = false;
        // Tries each frame from the one the program shows at t to the last that starts by t + 1.
        // At t = 2 that begins with k = 1 and ends with k = 2, which starts at 3; k = 3 starts at
        // 4 and is too late.
        for (int k = t * 70 / 100; k < kFrames && start(k) <= t + 1; k++) shown |= gif.frames[j] == pictures[k];
        EXPECT_TRUE(shown) << "at " << t << "/100 s, picture " << j;
      }
    }
  }
}

// --png alone keeps only the last picture, copied at the end: it must be the
// last of --pngs whether the run ends at --frames or at Esc, and whichever
// page holds it (Esc shows page 0 and clears it before the run ends).
TEST(ReplayOutputs, LastPictureAloneIsTheLastOfAllPictures) {
  struct Case {
    const char *keys, *frames;
  };
  // Neighbouring rows differ by one drawn frame, 7 against 8 and 5 against 6, because the pages
  // alternate. In the last row Esc comes before the tenth frame and decides the end.
  const Case cases[] = {{"Up*6 Left*3", "7"},  {"Up*6 Left*3", "8"},    // ending at --frames, on each page
                        {"Up*4 F1 Esc", ""},   {"Up*4 F1 F1 Esc", ""},  // ending at Esc, the last picture on each page
                        {"Up*2 Esc", "10"}};
  for (const Case &c : cases) {
    TempDir dir;
    std::vector<std::string> all{"--keys", c.keys, "--pngs", dir.file("frames")};
    std::vector<std::string> last{"--keys", c.keys, "--png", dir.file("last.png")};
    // The limit goes to both runs, so that they draw the same frames.
    if (*c.frames) {
      all.insert(all.end(), {"--frames", c.frames});
      last.insert(last.end(), {"--frames", c.frames});
    }
    ASSERT_EQ(run_replay(all).status, 0) << c.keys;
    ASSERT_EQ(run_replay(last).status, 0) << c.keys;
    std::vector<std::string> pictures;
    for (const auto &entry : fs::directory_iterator(dir.file("frames"))) pictures.push_back(entry.path());
    ASSERT_FALSE(pictures.empty());
    // The padded names sort by frame number, which makes back() the last picture drawn.
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(read_png(dir.file("last.png")).pixels, read_png(pictures.back()).pixels)
        << c.keys << " --frames " << c.frames << ": " << pictures.size() << " pictures";
  }
}

}  // namespace
