# Strict warnings for the project's own targets, as errors when KESTRUNE_WERROR
# is on (the presets turn it on).
function(kestrune_strict_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wsign-conversion
    -Wconversion -Wnon-virtual-dtor -Woverloaded-virtual
    $<$<BOOL:${KESTRUNE_WERROR}>:-Werror>
    # GCC 12 reports std::string copies inlined at -O3 as overlapping memcpy
    # calls (GCC bug 105329), a false positive.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()
