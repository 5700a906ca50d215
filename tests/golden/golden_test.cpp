// Each scenario replayed and compared with its stored golden run, frame by
// frame: the first frame whose picture differs is named.
#include <gtest/gtest.h>

#include "tests/golden/golden_run.h"
#include "tests/harness.h"

namespace {

class GoldenRun : public testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, MatchesEveryFrameAndTheLastTraceLine) {
  const std::string &name = GetParam();
  const golden::Run want = golden::parse(harness::read_file(golden::golden_path(name)));
  const golden::Run got = golden::replay(name);
  const std::size_t common = std::min(want.hashes.size(), got.hashes.size());
  for (std::size_t k = 0; k < common; k++) {
    ASSERT_EQ(got.hashes[k], want.hashes[k])
        << name << ": frame " << k + 1 << " is the first whose picture differs from the golden run";
  }
  ASSERT_EQ(got.hashes.size(), want.hashes.size())
      << name << ": the run drew " << got.hashes.size() << " frames, the golden run " << want.hashes.size();
  EXPECT_EQ(got.last_line, want.last_line) << name << ": the last trace line differs";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, GoldenRun, testing::ValuesIn(golden::scenario_names()),
                         [](const testing::TestParamInfo<std::string> &info) {
                           std::string id = info.param;
                           for (char &c : id) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return id;
                         });

// A golden file that does not say what it should is refused, not read as
// an empty run.
TEST(GoldenFile, ParseRefusesBrokenFiles) {
  const golden::Run run{{"0123456789abcdef", "fedcba9876543210"}, "{\"frame\": 2}"};
  const std::string text = golden::format("x", run);
  golden::Run back = golden::parse(text);
  EXPECT_EQ(back.hashes, run.hashes);
  EXPECT_EQ(back.last_line, run.last_line);
  for (const char *broken : {"", "picture 00001 0123456789abcdef\n",
                             "picture 00002 0123456789abcdef\nlast {}\n", "picture 00001 0123\nlast {}\n",
                             "what\nlast {}\n"}) {
    EXPECT_ANY_THROW(golden::parse(broken)) << broken;
  }
}

}  // namespace
