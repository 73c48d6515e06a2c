# zelta_add_plugin(<Name> SOURCES <files...> LIBRARIES <libs...>)
#
# Builds one plug-in as a loadable module at <build>/vst/<Name>.so. Each plug-in
# links its own static copy of the frame (and later the GUI), and a version
# script keeps every symbol local except the two entry points a host looks up.
function(zelta_add_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${ZELTA_PLUGIN_DIR})
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/plugin-exports.map
    -Wl,--no-undefined
    -Wl,-z,defs)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/plugin-exports.map)
endfunction()
