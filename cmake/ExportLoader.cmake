# pw_export_loader(DIR <dir> INSTALLER <hex> LOADER <hex> OUTPUTS <var> [TRANSFER timed|paced])
# Writes the installer and the loader, relocated to the given pages
# (four hexadecimal digits, e.g. 2000 and 1B00), into <dir> at build time
# with the build's own `platterwright export-loader`, under the names that
# command gives them: inst<INSTALLER>.prg and ldr<LOADER>.prg, with a "p"
# before ".prg" for the paced transfer. <var> gets the two paths. Native
# builds only: the command runs on the build machine.
function(pw_export_loader)
  cmake_parse_arguments(A "" "DIR;INSTALLER;LOADER;OUTPUTS;TRANSFER" "" ${ARGN})
  if(NOT A_TRANSFER)
    set(A_TRANSFER timed)
  endif()
  set(tag "")
  if(A_TRANSFER STREQUAL "paced")
    set(tag p)
  endif()
  set(files ${A_DIR}/inst${A_INSTALLER}${tag}.prg ${A_DIR}/ldr${A_LOADER}${tag}.prg)
  add_custom_command(
    OUTPUT ${files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${A_DIR}
    COMMAND $<TARGET_FILE:platterwright> export-loader --installer $${A_INSTALLER}
            --loader $${A_LOADER} --transfer ${A_TRANSFER} --output-dir ${A_DIR}
    DEPENDS platterwright
    COMMENT "Exporting the ${A_TRANSFER} loader: installer at $${A_INSTALLER}, loader at $${A_LOADER}"
    VERBATIM)
  set(${A_OUTPUTS} ${files} PARENT_SCOPE)
endfunction()
