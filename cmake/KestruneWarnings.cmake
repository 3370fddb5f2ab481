# Strict warnings, as errors, for the project's own targets.
function(kestrune_strict_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wsign-conversion
    -Wconversion -Wnon-virtual-dtor -Woverloaded-virtual -Wnull-dereference
    -Werror)
endfunction()
