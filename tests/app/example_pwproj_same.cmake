# Links the example twice, once from its .pwproj (copied into WORK with the
# parts' paths made absolute, so its outputs land there) and once by the
# classic line from its .C64LINK, and compares the images and include files.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(from ${PWPROJ} DIRECTORY)
file(READ ${PWPROJ} text)
string(REGEX REPLACE "path = \"([^\"]+)\"" "path = \"${from}/\\1\"" text "${text}")
file(WRITE ${WORK}/example.pwproj "${text}")
execute_process(COMMAND ${TOOL} build ${WORK}/example.pwproj RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "build example.pwproj failed (${rc}): ${err}")
endif()
set(options ${OPTIONS})  # a list: -L2;-LF
execute_process(COMMAND ${TOOL} ${C64LINK} ${options} -D64 ${WORK}/classic.d64 -INC ${WORK}/classic.inc
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the classic line failed (${rc}): ${err}")
endif()
foreach(pair "example.d64;classic.d64" "example.inc;classic.inc")
  list(GET pair 0 a)
  list(GET pair 1 b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${a} ${WORK}/${b} RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${a} and ${b} differ")
  endif()
endforeach()
message(STATUS "the project file links the classic line's disk")
