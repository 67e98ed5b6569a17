# Included from kavren_art_targets(); `dir` is tools/art.
find_package(PNG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ART_VTERM REQUIRED IMPORTED_TARGET vterm)
find_program(ANSILOVE ansilove REQUIRED)
find_program(PSFXTABLE psfxtable REQUIRED)
add_executable(art_pack_tests ${dir}/tests/pack_test.cpp ${dir}/tests/ansilove_test.cpp ${dir}/tests/terminal_test.cpp
  ${dir}/tests/png_file.cpp)
target_link_libraries(art_pack_tests art_pack PNG::PNG PkgConfig::ART_VTERM GTest::gtest_main)
target_compile_definitions(art_pack_tests PRIVATE
  KAVREN_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ANSILOVE="${ANSILOVE}" PSFXTABLE="${PSFXTABLE}")
gtest_discover_tests(art_pack_tests)
