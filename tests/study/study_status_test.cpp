// The frame the study state names.
#include "platform/host/study.h"

#include <gtest/gtest.h>

#include "platform/graphics/services.h"
#include "tests/harness.h"

namespace {

// The last frame flipped to, or, once the program's quit has shown its last
// page without a flip (in the frame after), that frame, whose values the
// state then shows, as the trace's last line names it.
TEST(StudyStatus, NamesTheFrameWhoseValuesItShows) {
  harness::GraphicsSession graphics;
  host::Study study(70, false);
  EXPECT_EQ(study.status().frame, -1);
  for (int k = 1; k <= 3; k++) {
    setactivepage(k % 2);
    setvisualpage(1 - k % 2);
    study.page_shown();
    EXPECT_EQ(study.status().frame, k - 1);
  }
  setvisualpage(0);  // the quit's page, alone
  study.page_shown();
  EXPECT_EQ(study.status().frame, 3);
}

}  // namespace
