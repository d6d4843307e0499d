# Cross build for 64-bit Windows with Debian's mingw-w64 (x86_64-w64-mingw32).
#   cmake -S . -B build-win -G Ninja --toolchain cmake/mingw-w64.cmake \
#         -DPW_HOST_TOOLS_DIR=$PWD/build/tools
# The posix-threads variant of the compiler is preferred: its C++ runtime has
# the full thread library, and the program links it statically all the same.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PW_MINGW_TRIPLET x86_64-w64-mingw32)
find_program(PW_MINGW_CXX NAMES ${PW_MINGW_TRIPLET}-g++-posix ${PW_MINGW_TRIPLET}-g++)
find_program(PW_MINGW_CC NAMES ${PW_MINGW_TRIPLET}-gcc-posix ${PW_MINGW_TRIPLET}-gcc)
find_program(PW_MINGW_WINDRES NAMES ${PW_MINGW_TRIPLET}-windres)
if(NOT PW_MINGW_CXX)
  message(FATAL_ERROR "The Windows build needs ${PW_MINGW_TRIPLET}-g++ (Debian package g++-mingw-w64-x86-64).")
endif()
set(CMAKE_CXX_COMPILER ${PW_MINGW_CXX})
if(PW_MINGW_CC)
  set(CMAKE_C_COMPILER ${PW_MINGW_CC})
endif()
if(PW_MINGW_WINDRES)
  set(CMAKE_RC_COMPILER ${PW_MINGW_WINDRES})
endif()

# Libraries and headers come from the mingw-w64 tree only; programs that run
# during the build (64tass) come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${PW_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
