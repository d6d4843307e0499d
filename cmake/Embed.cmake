# pw_embed(<target> <symbol> <input file>)
# Turns a binary build product into a C++ source that defines
#   extern const unsigned char <symbol>[]; extern const std::size_t <symbol>_size;
# and adds it to <target>. The bytes come from the build folder; nothing binary
# is checked in.
function(pw_embed target symbol input)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}
    COMMAND pw_bin2cpp ${input} ${out} ${symbol}
    DEPENDS pw_bin2cpp ${input}
    COMMENT "Embedding ${symbol}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
