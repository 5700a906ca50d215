// The JSON writer: separators at every depth, after keys none.
#include "platform/web/json_text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(JsonText, SeparatesTheValuesOfEachContainerButNotAKeyFromItsValue) {
  char out[128];
  web::JsonText j(out, sizeof out, ", ");
  // An empty array still counts as a value, so the object after it needs a separator; the first
  // value after an opening bracket, or after a key, gets none.
  j.open('[');
  j.open('[');
  j.close(']');
  j.open('{');
  j.key("a");
  j.open('[');
  j.integer(-3);
  j.boolean(false);
  j.close(']');
  j.key("b");
  j.number(1.0 / 3);
  j.close('}');
  j.string("x");
  j.close(']');
  EXPECT_STREQ(out, R"([[], {"a":[-3, false], "b":0.3333}, "x"])");
  EXPECT_EQ(j.length(), std::strlen(out));
}

}  // namespace
