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
if(CMAKE_CROSSCOMPILING)
  find_path(PW_HOST_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
  find_file(PW_HOST_NLOHMANN_JSON_VERSION nlohmann_jsonConfigVersion.cmake
            PATHS /usr/share/cmake/nlohmann_json /usr/lib/cmake/nlohmann_json NO_CMAKE_FIND_ROOT_PATH)
  if(PW_HOST_NLOHMANN_JSON_INCLUDE AND PW_HOST_NLOHMANN_JSON_VERSION)
    set(staged ${CMAKE_BINARY_DIR}/host_packages)
    file(COPY ${PW_HOST_NLOHMANN_JSON_INCLUDE}/nlohmann DESTINATION ${staged}/include)
    file(WRITE ${staged}/nlohmann_json/nlohmann_jsonConfigVersion.cmake
         "include(\"${PW_HOST_NLOHMANN_JSON_VERSION}\")\n")
    file(WRITE ${staged}/nlohmann_json/nlohmann_jsonConfig.cmake
         "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
         "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
         "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${staged}/include\")\n"
         "endif()\n")
    set(nlohmann_json_DIR ${staged}/nlohmann_json CACHE PATH "" FORCE)
  endif()
  # CLI11, the subcommands' option parser, the same way.
  find_path(PW_HOST_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
  find_file(PW_HOST_CLI11_VERSION CLI11ConfigVersion.cmake
            PATHS /usr/share/cmake/CLI11 /usr/lib/cmake/CLI11 NO_CMAKE_FIND_ROOT_PATH)
  if(PW_HOST_CLI11_INCLUDE AND PW_HOST_CLI11_VERSION)
    set(staged ${CMAKE_BINARY_DIR}/host_packages)
    file(COPY ${PW_HOST_CLI11_INCLUDE}/CLI DESTINATION ${staged}/cli11/include)
    file(WRITE ${staged}/CLI11/CLI11ConfigVersion.cmake "include(\"${PW_HOST_CLI11_VERSION}\")\n")
    file(WRITE ${staged}/CLI11/CLI11Config.cmake
         "if(NOT TARGET CLI11::CLI11)\n"
         "  add_library(CLI11::CLI11 INTERFACE IMPORTED)\n"
         "  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${staged}/cli11/include\")\n"
         "endif()\n")
    set(CLI11_DIR ${staged}/CLI11 CACHE PATH "" FORCE)
  endif()
endif()
