# kavren_assets(<target> MANIFEST <path>)
#
# Compiles the screens and fonts a manifest names into a static library
# <target>, with the header <namespace>_assets.h in ${CMAKE_BINARY_DIR}/generated.
# assetc writes a depfile of every source it read (bases and includes too), so an
# edited picture rebuilds the tables.
function(kavren_assets target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "MANIFEST" "")
  if(NOT ARG_MANIFEST)
    message(FATAL_ERROR "kavren_assets(${target}): MANIFEST is required")
  endif()
  get_filename_component(manifest "${ARG_MANIFEST}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${manifest}")

  # The namespace names the generated files, so it is needed at configure time.
  file(STRINGS "${manifest}" ns_line REGEX "^[ \t]*namespace[ \t]+[A-Za-z_][A-Za-z0-9_]*")
  list(GET ns_line 0 ns_line)
  string(REGEX REPLACE "^[ \t]*namespace[ \t]+([A-Za-z_][A-Za-z0-9_]*).*" "\\1" ns "${ns_line}")
  if(ns STREQUAL "")
    message(FATAL_ERROR "kavren_assets(${target}): no namespace in ${manifest}")
  endif()

  set(out_dir ${CMAKE_BINARY_DIR}/generated)
  set(header ${out_dir}/${ns}_assets.h)
  set(source ${out_dir}/${ns}_assets.cpp)
  set(depfile ${CMAKE_CURRENT_BINARY_DIR}/${target}_assets.d)
  add_custom_command(
    OUTPUT ${source} ${header}
    COMMAND assetc build ${manifest} --out-dir ${out_dir} --depfile ${depfile}
    DEPENDS assetc ${manifest}
    DEPFILE ${depfile}
    COMMENT "Compiling the assets of ${manifest}"
    VERBATIM)
  add_library(${target} STATIC ${source} ${header})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${out_dir})
endfunction()
