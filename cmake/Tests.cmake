# kavren_discover_tests(<target> [NATIVE_ONLY <gtest filter>])
#
# Registers a GoogleTest program's tests with CTest. The tests that NATIVE_ONLY
# names (a GoogleTest filter: patterns joined by ':') need what only the
# operating system gives: a file-size limit and its signal, /dev/full, a
# symbolic link, a lock held from another process, a signal in the middle of
# a write. They get the CTest label native_only, and the WebAssembly build's
# run, whose page has an in-memory file system and one run, leaves them out
# by that label (ctest -LE native_only).
function(kavren_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "NATIVE_ONLY" "")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kavren_discover_tests: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_NATIVE_ONLY)
    gtest_discover_tests(${target})
    return()
  endif()
  gtest_discover_tests(${target} TEST_FILTER "-${ARG_NATIVE_ONLY}")
  gtest_discover_tests(${target} TEST_FILTER "${ARG_NATIVE_ONLY}" PROPERTIES LABELS native_only)
endfunction()
