# The window program given an output name builds like the command-line
# program, without a display: run it with no platform and check the image.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# Any bytes make a program file: the first two are its load address.
file(WRITE ${WORK}/intro.prg "AB hello")
file(WRITE ${WORK}/demo.C64LINK "${WORK}/intro.prg\r\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
          ${GUI} ${WORK}/demo.C64LINK -L0 -INC ${WORK}/tracks -D64 ${WORK}/out
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "platterwright-gui batch run failed: ${rc}")
endif()
file(SIZE ${WORK}/out.D64 size)
if(NOT size EQUAL 174848)
  message(FATAL_ERROR "out.D64 has ${size} bytes")
endif()
if(NOT EXISTS ${WORK}/tracks.INC)
  message(FATAL_ERROR "no include file written")
endif()
file(REMOVE_RECURSE ${WORK})
