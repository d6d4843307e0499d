# Each library of the system lives in one folder and is included as
# "folder/header.h". A library exports only its own folder: the build links a
# folder of links, one per library, so a source sees the headers of the
# libraries it links and no others. Including the header of a library that is
# not linked (a lower layer reaching up, the window reaching into the command
# line) stops the build with "No such file".
#
#   pw_library_folder(TARGET FOLDER)   FOLDER relative to the source tree, e.g. "disk"
function(pw_library_folder target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  set(link ${root}/${folder})
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  # Made anew at every configuration, so a build folder reused for a moved
  # source tree never keeps a link to the old one.
  if(IS_SYMLINK ${link} OR EXISTS ${link})
    file(REMOVE ${link})
  endif()
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# A library of a few headers of a folder that holds more: only those headers
# are exported, each through its own link.
#
#   pw_library_headers(TARGET FOLDER HEADER...)
function(pw_library_headers target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header ${ARGN})
    if(IS_SYMLINK ${root}/${folder}/${header} OR EXISTS ${root}/${folder}/${header})
      file(REMOVE ${root}/${folder}/${header})
    endif()
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${root}/${folder}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${target} INTERFACE ${root})
endfunction()
