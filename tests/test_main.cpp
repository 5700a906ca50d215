// The entry of the test programs that run the program inside them: the C
// runtime's call of main arrives here (see egascene_runs_program), and the
// tests reach the program's own main as __real_main.
#include <gtest/gtest.h>

extern "C" int __wrap_main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
