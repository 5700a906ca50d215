// The DOS build's <stdlib.h>: the end of the program with its status.
#pragma once

extern "C" [[noreturn]] void exit(int status);
