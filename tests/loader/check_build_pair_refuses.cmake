# The build-time pair check must refuse a pair that relocation by comparison
# would get wrong, so such builds fail the build instead of reaching users.
# Run as: cmake -DTOOL=<pw_check_build_pair> -DPAIRS=<folder of fixture pairs> -DWORK=<folder>
#         -P check_build_pair_refuses.cmake
file(MAKE_DIRECTORY ${WORK})

function(expect_refusal what expected_text)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${what}: the check accepted it")
  endif()
  if(NOT err MATCHES "${expected_text}")
    message(FATAL_ERROR "${what}: message '${err}' does not say '${expected_text}'")
  endif()
endfunction()

expect_refusal("a byte moving by two" "offset [0-9]+ holds .* exactly one larger"
               test ${PAIRS}/fixture1_0900.prg ${PAIRS}/fixture1_0a00.prg ${WORK}/stamp1)
expect_refusal("builds of two lengths" "differ in length: 356 bytes at \\$0900, 357 bytes at \\$0A00"
               test ${PAIRS}/fixture2_0900.prg ${PAIRS}/fixture2_0a00.prg ${WORK}/stamp2)
expect_refusal("the builds swapped" "does not load at \\$0900"
               test ${PAIRS}/fixture0_0a00.prg ${PAIRS}/fixture0_0900.prg ${WORK}/stamp3)
expect_refusal("the 2 MHz switch twice" "2 times"
               --two-mhz-switch test ${PAIRS}/fixture3_0900.prg ${PAIRS}/fixture3_0a00.prg ${WORK}/stamp4)
expect_refusal("a missing build" "cannot read"
               test ${PAIRS}/fixture0_0900.prg ${WORK}/no_such_build.prg ${WORK}/stamp5)
foreach(n 1 2 3 4 5)
  if(EXISTS ${WORK}/stamp${n})
    message(FATAL_ERROR "a refused pair left its stamp ${n}")
  endif()
endforeach()

# A sound pair passes and leaves its stamp; without the 2 MHz demand the doubled switch is no fault.
file(REMOVE ${WORK}/stamp0)
execute_process(COMMAND ${TOOL} --two-mhz-switch test ${PAIRS}/fixture0_0900.prg ${PAIRS}/fixture0_0a00.prg
                        ${WORK}/stamp0 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/stamp0)
  message(FATAL_ERROR "the check refused the sound pair: ${err}")
endif()
execute_process(COMMAND ${TOOL} test ${PAIRS}/fixture3_0900.prg ${PAIRS}/fixture3_0a00.prg RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the check refused a sound pair for its 2 MHz switch without being asked")
endif()
