# pw_assemble(OUTPUT <file> SOURCE <file.asm> [DEFINES name=value ...] [RAW] [LIST <file>]
#             [LABELS <file>] [INCLUDES <dir> ...] [DEPENDS <file-or-target> ...])
# Assembles a 6502 source with 64tass at build time. The output is a C64
# program file (two-byte load address first) unless RAW is given. INCLUDES
# are searched for .include and .binary files after the source's folder;
# LABELS writes the label values ("NAME = $1234" lines).
# 64tass writes a dependency file, so an edited include file rebuilds the output.
find_program(TASS64 64tass REQUIRED)

function(pw_assemble)
  cmake_parse_arguments(A "RAW" "OUTPUT;SOURCE;LIST;LABELS" "DEFINES;DEPENDS;INCLUDES" ${ARGN})
  get_filename_component(src ${A_SOURCE} ABSOLUTE)
  get_filename_component(srcdir ${src} DIRECTORY)
  # c64/ holds the includes the sources share (hardware.asm).
  set(args --ascii --case-sensitive --quiet -Wall -I ${srcdir} -I ${PROJECT_SOURCE_DIR}/c64)
  foreach(dir ${A_INCLUDES})
    list(APPEND args -I ${dir})
  endforeach()
  if(A_RAW)
    list(APPEND args --nostart)
  endif()
  foreach(d ${A_DEFINES})
    list(APPEND args -D ${d})
  endforeach()
  set(outputs ${A_OUTPUT})
  if(A_LIST)
    list(APPEND args -L ${A_LIST})
    # 64tass names the listing as an output in its dependency file too.
    list(APPEND outputs ${A_LIST})
  endif()
  if(A_LABELS)
    list(APPEND args -l ${A_LABELS})
    list(APPEND outputs ${A_LABELS})
  endif()
  get_filename_component(outname ${A_OUTPUT} NAME)
  set(dep ${CMAKE_CURRENT_BINARY_DIR}/${outname}.d)
  # 64tass creates no folders, and not every generator creates the folders of
  # a command's outputs (Ninja does, Unix Makefiles does not).
  set(folders)
  foreach(out ${outputs})
    get_filename_component(folder ${out} DIRECTORY)
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folders}
    COMMAND ${TASS64} ${args} -M ${dep} -o ${A_OUTPUT} ${src}
    DEPENDS ${src} ${A_DEPENDS}
    DEPFILE ${dep}
    COMMENT "Assembling ${outname}"
    VERBATIM)
endfunction()
