# Writes loader_api.asm, the deterministic loader's calling interface for the
# programs that call it (boot parts, the sample demo, the change-disk
# engines), from the label lists of the loader's and the installer's $0900
# builds: the jump table's entries as offsets from PROC2, the buffer's offset,
# the FileRecord's layout, the error codes and the drive program's routines
# that the change-disk engines' drive parts call (drive addresses).
#   cmake -DLOADER_LABELS=<ldr labels> -DINSTALLER_LABELS=<inst labels> -DOUT=<file>
#         [-DOTHER_LOADER_LABELS=<another build's ldr labels>]
#         [-DOTHER_INSTALLER_LABELS=<another build's inst labels>] -P LoaderApi.cmake
# With OTHER_LOADER_LABELS / OTHER_INSTALLER_LABELS, that build must give every
# value the same.
foreach(var LOADER_LABELS INSTALLER_LABELS OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "LoaderApi.cmake needs -D${var}=...")
  endif()
endforeach()

# The value of NAME in a 64tass label list ("NAME = $hex" or decimal) into VAR.
function(label_value list name var)
  file(STRINGS ${list} lines REGEX "^${name}[ \t]*=")
  if(NOT lines)
    message(FATAL_ERROR "${list} names no ${name}")
  endif()
  list(GET lines 0 line)
  string(REGEX REPLACE "^${name}[ \t]*=[ \t]*" "" value "${line}")
  string(STRIP "${value}" value)
  if(value MATCHES "^\\$([0-9a-fA-F]+)$")
    set(value "0x${CMAKE_MATCH_1}")
  endif()
  math(EXPR value "${value}")
  set(${var} ${value} PARENT_SCOPE)
endfunction()

# Every label named after A and B has the same value in the label lists A and B.
function(expect_same a b)
  foreach(label ${ARGN})
    label_value(${a} ${label} va)
    label_value(${b} ${label} vb)
    if(NOT va EQUAL vb)
      message(FATAL_ERROR "${label} is ${va} in ${a} but ${vb} in ${b}")
    endif()
  endforeach()
endfunction()

label_value(${LOADER_LABELS} PROC2 proc2)
set(text "; The deterministic loader's calling interface, made by the build from the
; label lists of the loader and the installer (not to be edited). Offsets
; from the loader's page (PROC2); the FileRecord's layout; the codes in A
; when carry is set.
")
foreach(entry STARTLOAD:PROC2 LOADEROFF:ENTRY_LOADEROFF LOAD_WITH_MOTOR_ON:ENTRY_LOAD_WITH_MOTOR_ON
              STOPMOTOR:ENTRY_STOPMOTOR SENDDRIV2:SENDDRIV2 BUFER1:BUFER1)
  string(REPLACE ":" ";" pair ${entry})
  list(GET pair 0 name)
  list(GET pair 1 label)
  label_value(${LOADER_LABELS} ${label} at)
  math(EXPR offset "${at} - ${proc2}")
  string(APPEND text "LDR_${name} = ${offset}\n")
endforeach()
foreach(name REC_BLOCKS REC_DEST REC_TRACK REC_SECTOR REC_SIZE)
  label_value(${LOADER_LABELS} ${name} value)
  string(APPEND text "${name} = ${value}\n")
endforeach()
label_value(${LOADER_LABELS} ERR_LOAD load)
label_value(${INSTALLER_LABELS} ERR_NODRIVE nodrive)
foreach(code load nodrive)
  math(EXPR ${code} "${${code}}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "$" ${code} "${${code}}")
  string(TOUPPER "${${code}}" ${code})
endforeach()
string(APPEND text "ERR_LOAD = ${load}\nERR_NODRIVE = ${nodrive}\n")
set(drive_routines SET18_2 TAKEMARK)
string(APPEND text "; Drive program routines at the same drive address in every build.\n")
foreach(label ${drive_routines})
  label_value(${INSTALLER_LABELS} ${label} at)
  math(EXPR at "${at}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "000" at "${at}")
  string(TOUPPER "${at}" at)
  string(REGEX REPLACE "^0*(....)$" "\\1" at "${at}")
  string(APPEND text "DRV_${label} = $${at}\n")
endforeach()
if(DEFINED OTHER_INSTALLER_LABELS)
  expect_same(${INSTALLER_LABELS} ${OTHER_INSTALLER_LABELS} ${drive_routines})
endif()
if(DEFINED OTHER_LOADER_LABELS)
  label_value(${OTHER_LOADER_LABELS} PROC2 other_proc2)
  foreach(label ENTRY_LOADEROFF ENTRY_LOAD_WITH_MOTOR_ON ENTRY_STOPMOTOR SENDDRIV2 BUFER1)
    label_value(${LOADER_LABELS} ${label} a)
    label_value(${OTHER_LOADER_LABELS} ${label} b)
    math(EXPR a "${a} - ${proc2}")
    math(EXPR b "${b} - ${other_proc2}")
    if(NOT a EQUAL b)
      message(FATAL_ERROR "${label} lies at PROC2+${a} in ${LOADER_LABELS} but at PROC2+${b} in ${OTHER_LOADER_LABELS}")
    endif()
  endforeach()
  expect_same(${LOADER_LABELS} ${OTHER_LOADER_LABELS} REC_BLOCKS REC_DEST REC_TRACK REC_SECTOR REC_SIZE ERR_LOAD)
endif()
file(WRITE ${OUT}.tmp "${text}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
