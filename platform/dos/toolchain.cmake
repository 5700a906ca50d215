# The DOS build: the project's own CMakeLists with Debian's gcc and g++
# compiling 16-bit code for tiny-model .COM programs.
#   cmake --preset dos     (CMakePresets.json: build-dos, with this file)
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
if(NOT CMAKE_C_COMPILER)
  set(CMAKE_C_COMPILER gcc)
endif()
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER g++)
endif()
# There is no C library to link a test program with.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(EGASCENE_DOS ON)
# A host's flags from the environment (a package build's stack protector and
# fortified calls) have no run-time on DOS: the DOS build takes its own only.
foreach(flags CFLAGS CXXFLAGS CPPFLAGS ASMFLAGS LDFLAGS)
  unset(ENV{${flags}})
endforeach()

set(CMAKE_C_FLAGS_INIT "-m16 -march=i386")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pic \
-fno-asynchronous-unwind-tables -fno-stack-protector -fcf-protection=none -fno-threadsafe-statics \
-fno-use-cxa-atexit")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -no-pie -Wl,--no-warn-rwx-segments -Wl,--build-id=none")
