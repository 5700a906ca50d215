// Which way the window draws, decided before any GL context exists.
#include <gtest/gtest.h>

#include "platform/window/render_choice.h"

namespace {

using window::Path;
using window::Wanted;

// One row of the table: a request and its circumstances, with the path they must lead to. The name
// becomes the test's suffix, so it must be unique and hold only letters, digits or underscores.
struct Rule {
  const char *name;
  Wanted wanted;
  // Filled by position with three bools, so a swapped pair still compiles but tests another case.
  window::Circumstances c;  // x11, memory limited, direct rendering
  Path path;
};

class RenderChoice : public testing::TestWithParam<Rule> {};

TEST_P(RenderChoice, FollowsTheRule) { EXPECT_EQ(window::choose_path(GetParam().wanted, GetParam().c), GetParam().path); }

// Rows under a memory limit keep direct rendering true, so the limit alone rules out the GPU. With
// {true, true, true}, automatic falls back to the surface, but an explicit gpu gets none.
INSTANTIATE_TEST_SUITE_P(
    Rules, RenderChoice,
    testing::Values(Rule{"GpuWhereTheServerRendersDirectly", Wanted::automatic, {true, false, true}, Path::gpu},
                    Rule{"SurfaceOnAServerWithoutDirectRendering", Wanted::automatic, {true, false, false}, Path::surface},
                    Rule{"NeverGlUnderAMemoryLimit", Wanted::automatic, {true, true, true}, Path::surface},
                    Rule{"NoWindowUnderAMemoryLimitWithoutASurface", Wanted::automatic, {false, true, true}, Path::none},
                    Rule{"GpuWhereOnlyGlCanShowIt", Wanted::automatic, {false, false, true}, Path::gpu},
                    Rule{"CpuAskedIsTheSurface", Wanted::cpu, {true, false, true}, Path::surface},
                    Rule{"CpuAskedWithoutASurfaceFindsNoWindow", Wanted::cpu, {false, false, true}, Path::none},
                    Rule{"GpuAskedIsTheGpuWithoutDirectRendering", Wanted::gpu, {true, false, false}, Path::gpu},
                    Rule{"GpuAskedUnderAMemoryLimitIsRefused", Wanted::gpu, {true, true, true}, Path::none}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RenderChoice, SettingNames) {
  EXPECT_EQ(window::wanted_named("auto"), Wanted::automatic);
  EXPECT_EQ(window::wanted_named("gpu"), Wanted::gpu);
  EXPECT_EQ(window::wanted_named("cpu"), Wanted::cpu);
  // Names match exactly: upper case or a trailing space gives nullopt, not automatic.
  for (const char *bad : {"", "GPU", "cpu ", "opengl"}) EXPECT_EQ(window::wanted_named(bad), std::nullopt) << bad;
  EXPECT_EQ(window::filter_named("even"), window::Filter::even);
  EXPECT_EQ(window::filter_named("nearest"), window::Filter::nearest);
  EXPECT_EQ(window::filter_named("linear"), std::nullopt);
}

}  // namespace
