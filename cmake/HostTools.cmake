# Programs of ours that run during the build (bin2cpp, the template maker,
# the check of the loader build pairs). A new one belongs in this list.
# A native build makes them itself. A cross build (Windows with mingw-w64)
# cannot run what it compiles, so it takes them from a native build's tools
# folder, named by PW_HOST_TOOLS_DIR.
set(PW_HOST_TOOL_NAMES pw_bin2cpp pw_make_templates pw_check_build_pair)

if(CMAKE_CROSSCOMPILING)
  set(PW_HOST_TOOLS_DIR "" CACHE PATH "Folder of the build machine's own build-time tools (a native build's tools/)")
  if(NOT PW_HOST_TOOLS_DIR)
    message(FATAL_ERROR "A cross build runs tools of ours during the build: configure a native build first "
                        "(cmake -S . -B build && cmake --build build --target ${PW_HOST_TOOL_NAMES}) "
                        "and pass -DPW_HOST_TOOLS_DIR=<that build>/tools.")
  endif()
  foreach(tool ${PW_HOST_TOOL_NAMES})
    add_executable(${tool} IMPORTED GLOBAL)
    set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${PW_HOST_TOOLS_DIR}/${tool})
  endforeach()
endif()
