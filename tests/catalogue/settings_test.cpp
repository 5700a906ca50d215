// The settings' parsers, by their rows: what each value set gives.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/catalogue.h"

namespace {

// Checks the settings' rows by reading them through a fake environment and by looking at the rows
// themselves. fake_get ignores the name it is asked for and returns given_value, so each case must
// store its value there before it calls catalogue::read. The other tests cover the wording of
// complaints, the rules that tie a row's fields together, and the end of the program on an unknown
// name.
const char *given_value = nullptr;
const char *fake_get(const char *) { return given_value; }

TEST(CatalogueSettings, EachRowTakesItsValuesAndNamesTheRest) {
  const struct {
    const char *name, *value;
    const char *text;  // the value used
    // For a setting that takes one of several words, this is the word's place in the row's list,
    // from 0: of auto, gpu and cpu, cpu gives 2. Free text gives 0.
    long number;       // for a whole number
    bool invalid;
  } cases[] = {
      {"EGASCENE_FPS", nullptr, "70", 70, false},
      {"EGASCENE_FPS", "", "70", 70, false},
      {"EGASCENE_FPS", "35", "35", 35, false},
      {"EGASCENE_FPS", "0", "0", 0, false},
      {"EGASCENE_FPS", "1000", "1000", 1000, false},
      {"EGASCENE_FPS", " +35", " +35", 35, false},  // as strtol reads it
      {"EGASCENE_FPS", "1001", "70", 70, true},
      {"EGASCENE_FPS", "-1", "70", 70, true},
      {"EGASCENE_FPS", "35fps", "70", 70, true},
      {"EGASCENE_FPS", " ", "70", 70, true},
      {"EGASCENE_FPS", "99999999999999999999", "70", 70, true},
      {"EGASCENE_BEEP", "off", "off", 1, false},
      {"EGASCENE_BEEP", "on", "on", 0, false},
      {"EGASCENE_BEEP", "OFF", "on", 0, true},
      {"EGASCENE_SCALE", "nearest", "nearest", 1, false},
      {"EGASCENE_SCALE", "linear", "even", 0, true},
      {"EGASCENE_RENDER", "cpu", "cpu", 2, false},
      {"EGASCENE_RENDER", "", "auto", 0, false},
      {"EGASCENE_FONT", "/tmp/a font.ttf", "/tmp/a font.ttf", 0, false},
      {"EGASCENE_FONT", nullptr, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 0, false},
      {"EGASCENE_RECORD", "", "", 0, false},
      {"EGASCENE_DISPLAY", "no-such-display", "no-such-display", 0, false},  // the build's names check it
  };
  for (const auto &c : cases) {
    const std::string what = std::string(c.name) + "=" + (c.value ? c.value : "(unset)");
    given_value = c.value;
    const catalogue::Reading r = catalogue::read(catalogue::setting(c.name), fake_get);
    EXPECT_STREQ(r.text, c.text) << what;
    EXPECT_EQ(r.number, c.number) << what;
    EXPECT_EQ(r.invalid != nullptr, c.invalid) << what;
    // Unset and empty both count as not given, but a refused value still counts as given: "1001"
    // is given although 70 is used.
    EXPECT_EQ(r.given, c.value && *c.value) << what;
    if (c.invalid) {
      // The reading keeps the refused text itself, while its text field already holds the default.
      EXPECT_STREQ(r.invalid, c.value) << what;
    }
  }
}

TEST(CatalogueSettings, ComplaintNamesTheValueAndTheDefaultUsed) {
  EXPECT_EQ(catalogue::complaint(catalogue::setting("EGASCENE_FPS"), "abc"),
            "EGASCENE_FPS=abc is not a whole number from 0 to 1000; using 70");
  EXPECT_EQ(catalogue::complaint(catalogue::setting("EGASCENE_RENDER"), "x"),
            "EGASCENE_RENDER=x is not auto, gpu or cpu; using auto");
  EXPECT_EQ(catalogue::fallback_number("EGASCENE_FPS"), 70);
}

// Every row is whole: a default its own parser takes, a complaint for a
// parser that refuses anything, and nothing that contradicts the rest.
TEST(CatalogueSettings, EveryDefaultIsAValueItsRowTakes) {
  for (const catalogue::Setting &s : catalogue::settings()) {
    long number = 0;
    // The second half lets a row have an empty default, meaning no value, even if its parser would
    // refuse one.
    EXPECT_TRUE(s.parse(s, s.fallback, &number) || !*s.fallback) << s.name;
    // Holds both ways: a row that takes any text must have no complaint, and every other row must
    // have one.
    EXPECT_EQ(s.complaint != nullptr, s.parse != catalogue::any_text) << s.name;
    EXPECT_EQ(s.words != nullptr, s.parse == catalogue::one_word) << s.name;
    if (s.display) {
      EXPECT_STRNE(catalogue::display_about(s.display), "") << s.name;
    }
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(std::string(s.name).rfind("EGASCENE_", 0), 0u) << s.name;
  }
}

TEST(CatalogueSettings, AMissingRowEndsTheProgram) {
  // The lookup runs in a child process, so its exit does not end the test run; the message is
  // matched against the child's standard error.
  EXPECT_DEATH(catalogue::setting("EGASCENE_NO_SUCH"), "EGASCENE_NO_SUCH has no row in the catalogue");
}

}  // namespace
