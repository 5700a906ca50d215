// The program's main (app/main.cpp), for the executables that run the program
// inside them: linked with --wrap=main (egascene_runs_program in the top
// CMakeLists), their own entry is __wrap_main, and __real_main is the
// program's main under its own name.
#pragma once

extern "C" int __real_main(void);
