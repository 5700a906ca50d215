// The study state as the page reads it: a fixture of each kind of overlay
// content, and the text the page parses.
#include "platform/web/study_json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using host::FrameGate;
using host::overlay::Content;
using host::overlay::Status;

TEST(StudyJson, StateAloneWithoutContent) {
  Status s;
  s.mode = FrameGate::Mode::stepping;
  s.target_fps = 0;
  s.steps_due = 2;
  s.frame = -1;
  char out[256];
  web::study_json(s, nullptr, out, sizeof out);
  EXPECT_STREQ(out, R"({"mode":"stepping","fps":0,"steps":2,"frame":-1})");
}

TEST(StudyJson, ContentWithColoursAsCssAndTextEscaped) {
  Status s;
  s.target_fps = 70;
  s.frame = 12;
  static Content c;
  c.line_count = 1;
  c.lines[0].colour = 14;
  std::strcpy(c.lines[0].text, "say \"hi\" \\ 90\u00b0\x01");
  c.shape_count = 1;
  c.shapes[0] = {"grid", 8, true, 2, {{0.25f, 0.5f}, {1.5f, -0.125f}}};
  c.label_count = 1;
  c.labels[0].colour = 11;
  c.labels[0].at = {0.5f, 0.75f};
  std::strcpy(c.labels[0].text, "camera");
  char out[512];
  web::study_json(s, &c, out, sizeof out);
  EXPECT_STREQ(out,
               "{\"mode\":\"running\",\"fps\":70,\"steps\":0,\"frame\":12,"
               "\"lines\":[[\"#ffff55\",\"say \\\"hi\\\" \\\\ 90\u00b0\\u0001\"]],"
               "\"shapes\":[[\"grid\",\"#555555\",true,[0.25,0.5,1.5,-0.125]]],"
               "\"labels\":[[\"#55ffff\",0.5,0.75,\"camera\"]]}");
}

// Too small a buffer cuts the text short but keeps it terminated in bounds.
TEST(StudyJson, CutShortInsideItsBuffer) {
  char out[16];
  std::memset(out, 'x', sizeof out);
  const std::size_t n = web::study_json(Status{}, nullptr, out, 10);
  EXPECT_EQ(n, 9u);
  EXPECT_EQ(std::string(out), R"({"mode":")");
  EXPECT_EQ(out[10], 'x');
}

}  // namespace
