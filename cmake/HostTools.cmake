# Programs of ours that run during the build (bin2cpp, the template maker,
# the check of the loader build pairs). A new one belongs in this list.
# A native build makes them itself. A cross build (Windows with mingw-w64)
# cannot run what it compiles, so it takes them from a native build's tools
# folder, named by PW_HOST_TOOLS_DIR.
set(PW_HOST_TOOL_NAMES pw_bin2cpp pw_make_templates pw_check_build_pair)

if(CMAKE_CROSSCOMPILING)
  set(PW_HOST_TOOLS_DIR "" CACHE PATH "Folder of the build machine's own build-time tools (a native build's tools/)")
  if(NOT PW_HOST_TOOLS_DIR)
    string(JOIN " " tool_list ${PW_HOST_TOOL_NAMES})
    message(FATAL_ERROR "A cross build runs tools of ours during the build: configure a native build first "
                        "(cmake -S . -B build && cmake --build build --target ${tool_list}) "
                        "and pass -DPW_HOST_TOOLS_DIR=<that build>/tools.")
  endif()
  foreach(tool ${PW_HOST_TOOL_NAMES})
    add_executable(${tool} IMPORTED GLOBAL)
    set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${PW_HOST_TOOLS_DIR}/${tool})
  endforeach()
endif()

# Header-only libraries from Debian serve the cross build too. Their folder
# /usr/include must not reach the cross compiler (the C library's headers
# there would shadow mingw-w64's), so only the library's own headers are
# copied into the build folder, and a package file of ours names them.
#   pw_stage_host_package(PACKAGE TARGET HEADER_FOLDER HEADER)
# e.g. (nlohmann_json nlohmann_json::nlohmann_json nlohmann nlohmann/json.hpp):
# the folder /usr/include/HEADER_FOLDER is copied, PACKAGE_DIR names a package
# file that defines TARGET on the copy.
function(pw_stage_host_package package target headers probe)
  string(TOUPPER ${package} key)
  find_path(PW_HOST_${key}_INCLUDE ${probe} PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
  find_file(PW_HOST_${key}_VERSION ${package}ConfigVersion.cmake
            PATHS /usr/share/cmake/${package} /usr/lib/cmake/${package} NO_CMAKE_FIND_ROOT_PATH)
  if(NOT PW_HOST_${key}_INCLUDE OR NOT PW_HOST_${key}_VERSION)
    return()
  endif()
  set(staged ${CMAKE_BINARY_DIR}/host_packages/${package})
  file(COPY ${PW_HOST_${key}_INCLUDE}/${headers} DESTINATION ${staged}/include)
  file(WRITE ${staged}/${package}ConfigVersion.cmake "include(\"${PW_HOST_${key}_VERSION}\")\n")
  file(WRITE ${staged}/${package}Config.cmake
       "if(NOT TARGET ${target})\n"
       "  add_library(${target} INTERFACE IMPORTED)\n"
       "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${staged}/include\")\n"
       "endif()\n")
  set(${package}_DIR ${staged} CACHE PATH "" FORCE)
endfunction()
if(CMAKE_CROSSCOMPILING)
  pw_stage_host_package(nlohmann_json nlohmann_json::nlohmann_json nlohmann nlohmann/json.hpp)
  pw_stage_host_package(CLI11 CLI11::CLI11 CLI CLI/CLI.hpp)  # the subcommands' option parser
  # toml++, taken header-only: only its headers are copied.
  find_path(PW_HOST_TOMLPP_INCLUDE toml++/toml.h PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
  if(PW_HOST_TOMLPP_INCLUDE)
    file(COPY ${PW_HOST_TOMLPP_INCLUDE}/toml++ DESTINATION ${CMAKE_BINARY_DIR}/host_packages/tomlplusplus/include)
    set(PW_TOMLPLUSPLUS_INCLUDE ${CMAKE_BINARY_DIR}/host_packages/tomlplusplus/include)
  endif()
endif()
