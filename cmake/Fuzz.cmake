# kavren_fuzz_target(<name> SOURCES <files> LIBS <libraries> [MAX_LEN <bytes>]
#                    [SEEDS <script>] [NEEDS <targets>])
#
# One libFuzzer target. Fuzz targets exist only in the clang build that
# tools/fuzz/run.sh makes (KAVREN_FUZZ=ON, AddressSanitizer and
# UndefinedBehaviorSanitizer on everything); the runner builds them all and
# runs each of them at once for the same bounded time, so a target is added
# with this one call in its layer's fuzz/ folder. SEEDS names a script run as
# `bash <script> <build dir> <corpus dir>` that writes the first inputs; NEEDS
# names targets of the build the script runs (assetc, say).
set(KAVREN_FUZZ_LIST "${CMAKE_BINARY_DIR}/fuzz_targets.txt")
if(KAVREN_FUZZ AND NOT TARGET fuzz_targets)
  add_custom_target(fuzz_targets)
  file(WRITE "${KAVREN_FUZZ_LIST}" "")
endif()

function(kavren_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "MAX_LEN;SEEDS" "SOURCES;LIBS;NEEDS")
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 4096)
  endif()
  set(seeds "-")
  if(ARG_SEEDS)
    get_filename_component(seeds "${ARG_SEEDS}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_targets ${name} ${ARG_NEEDS})
  file(APPEND "${KAVREN_FUZZ_LIST}" "${name} ${ARG_MAX_LEN} ${seeds}\n")
endfunction()
