# Our own targets build with warnings as errors; third-party headers come in as SYSTEM includes.
function(breakstack_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wimplicit-fallthrough -Werror
    # GCC 12 reports std::string concatenations as overlapping copies in optimised builds; a known false alarm.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()
