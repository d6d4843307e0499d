# The template tool must refuse a directory loader that does not fit the
# sectors its template reserves, so such a loader fails the build instead of
# spilling into the sectors behind its chain.
# Run as: cmake -DTOOL=<pw_make_templates> -DWORK=<folder> -DGOOD_V1=... -DGOOD_V1_DRIVE=...
#         -DGOOD_V2=... -DGOOD_V2_DRIVE=... -P make_templates_refuses.cmake
file(MAKE_DIRECTORY ${WORK})

function(expect_refusal what expected_text)
  execute_process(COMMAND ${TOOL} ${WORK} ${ARGN}
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${what}: the tool accepted it")
  endif()
  if(NOT err MATCHES "${expected_text}")
    message(FATAL_ERROR "${what}: message '${err}' does not say '${expected_text}'")
  endif()
endfunction()

# 7 sectors hold at most 7 x 254 = 1778 bytes, and need more than 6 x 254 = 1524.
string(REPEAT "A" 1779 too_long)
file(WRITE ${WORK}/long.prg "${too_long}")
expect_refusal("V1 of 1779 bytes" "1779 bytes; its chain of 7 sectors takes 1525 to 1778"
               ${WORK}/long.prg ${GOOD_V1_DRIVE} ${GOOD_V2} ${GOOD_V2_DRIVE})
string(REPEAT "A" 1524 too_short)
file(WRITE ${WORK}/short.prg "${too_short}")
expect_refusal("V1 of 1524 bytes" "1524 bytes"
               ${WORK}/short.prg ${GOOD_V1_DRIVE} ${GOOD_V2} ${GOOD_V2_DRIVE})
# The drive part fills whole sectors: V2 keeps three.
string(REPEAT "A" 700 odd_drive)
file(WRITE ${WORK}/drive.bin "${odd_drive}")
expect_refusal("V2 drive part of 700 bytes" "exactly 768"
               ${GOOD_V1} ${GOOD_V1_DRIVE} ${GOOD_V2} ${WORK}/drive.bin)
expect_refusal("a missing input" "cannot read"
               ${GOOD_V1} ${GOOD_V1_DRIVE} ${GOOD_V2} ${WORK}/no_such_file.bin)

# The good inputs still give three whole images.
execute_process(COMMAND ${TOOL} ${WORK} ${GOOD_V1} ${GOOD_V1_DRIVE} ${GOOD_V2} ${GOOD_V2_DRIVE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the tool refused the assembled directory loaders")
endif()
foreach(name diskd64 diskd264 diskd364)
  file(SIZE ${WORK}/${name}.bin size)
  if(NOT size EQUAL 174848)
    message(FATAL_ERROR "${name}.bin is ${size} bytes")
  endif()
endforeach()
