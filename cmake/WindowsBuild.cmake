# PW_WINDOWS_BUILD: the native build also cross-builds platterwright.exe (and
# the small Windows programs its tests use) with mingw-w64 into
# <build>/windows, taking this build's host tools, and the tests run the
# executables under wine. Every piece is required: a missing one stops the
# configuration instead of leaving the Windows tests out.
find_program(PW_MINGW_CXX_CHECK NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
find_program(PW_WINE NAMES wine64 wine HINTS /usr/lib/wine)
find_program(PW_WINESERVER NAMES wineserver64 wineserver HINTS /usr/lib/wine)
set(missing)
if(NOT PW_MINGW_CXX_CHECK OR NOT EXISTS "${PW_MINGW_CXX_CHECK}")
  list(APPEND missing "x86_64-w64-mingw32-g++ (Debian package g++-mingw-w64-x86-64-posix)")
endif()
if(NOT PW_WINE OR NOT PW_WINESERVER OR NOT EXISTS "${PW_WINE}" OR NOT EXISTS "${PW_WINESERVER}")
  list(APPEND missing "wine64 and wineserver (Debian package wine64)")
endif()
if(missing)
  string(JOIN "; " missing_text ${missing})
  message(FATAL_ERROR "PW_WINDOWS_BUILD is on, but this machine lacks: ${missing_text}")
endif()

set(PW_WINDOWS_BUILD_JOBS 4 CACHE STRING "Parallel jobs of the Windows cross build")
set(PW_WINDOWS_BINARY_DIR ${CMAKE_BINARY_DIR}/windows)
set(PW_WINDOWS_EXE ${PW_WINDOWS_BINARY_DIR}/bin/platterwright.exe)
set(PW_WINDOWS_REGISTER_EXE ${PW_WINDOWS_BINARY_DIR}/bin/pw_register_file_type.exe)
set(PW_WINDOWS_ECHO_EXE ${PW_WINDOWS_BINARY_DIR}/bin/pw_echo_arguments.exe)
set(PW_WINDOWS_KILLED_WRITER_EXE ${PW_WINDOWS_BINARY_DIR}/bin/pw_write_pair_killed.exe)

include(ExternalProject)
# The cross build is configured on every build (a fraction of a second), so
# it mends itself when its folder was removed and follows edited CMake files.
set(cross_args
  -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake
  -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
  -DPW_HOST_TOOLS_DIR=${CMAKE_BINARY_DIR}/tools)
ExternalProject_Add(pw_windows
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${PW_WINDOWS_BINARY_DIR}
  CONFIGURE_COMMAND ""
  BUILD_COMMAND ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G ${CMAKE_GENERATOR} ${cross_args}
        COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel ${PW_WINDOWS_BUILD_JOBS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS ${PW_HOST_TOOL_NAMES}
  BUILD_BYPRODUCTS ${PW_WINDOWS_EXE} ${PW_WINDOWS_REGISTER_EXE} ${PW_WINDOWS_ECHO_EXE} ${PW_WINDOWS_KILLED_WRITER_EXE})
