# The WebAssembly build (emcmake cmake): GoogleTest compiled from Debian's
# sources with the same compiler, C++ exceptions (the programs end and the
# hosts stop them by throwing), and Asyncify, which lets a wait or a key read
# deep inside a program give the browser its event loop back and carry on
# where it left off. Test binaries are single files that node runs.
set(KAVREN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KAVREN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
if(NOT TARGET GTest::gtest_main)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

add_compile_options(-fexceptions)
# A program suspended in a wait keeps its whole call stack in Asyncify's
# buffer: the forms' line input sits a dozen calls deep.
add_link_options(-fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1)
set(CMAKE_EXECUTABLE_SUFFIX .js)

# Every test binary (a target named *_tests) runs under node: one file with
# the wasm inside, the exit status handed back to the shell.
function(kavren_node_tests_in dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    if(target MATCHES "_tests$")
      target_link_options(${target} PRIVATE -sSINGLE_FILE=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)
      # The code is compiled as for the pages; linking without the full
      # link-time optimisation saves most of the build's time. The web host's
      # own tests run the programs linked exactly as the pages are.
      if(NOT target STREQUAL web_host_tests)
        target_link_options(${target} PRIVATE -O1)
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    kavren_node_tests_in(${sub})
  endforeach()
endfunction()

function(kavren_node_tests)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
      kavren_node_tests_in(${CMAKE_SOURCE_DIR}/${dir})
    endif()
  endforeach()
endfunction()

