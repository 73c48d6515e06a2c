# zelta_add_plugin(<Name> SOURCES <files...> LIBRARIES <libs...>)
#
# Builds one plug-in as a loadable module: <build>/vst/<Name>.so on Linux,
# <build>/vst/<Name>.dll on Windows. Each plug-in links its own static copy of
# the frame (and the GUI), and only the two entry points a host looks up are
# exported: a version script keeps every other symbol local on Linux, a
# module-definition file lists the exports of a DLL.
function(zelta_add_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${ZELTA_PLUGIN_DIR})
  if(WIN32)
    set(exports ${PROJECT_SOURCE_DIR}/cmake/plugin-exports.def)
    target_link_options(${name} PRIVATE ${exports} -Wl,--no-undefined)
  else()
    set(exports ${PROJECT_SOURCE_DIR}/cmake/plugin-exports.map)
    target_link_options(${name} PRIVATE
      -Wl,--version-script=${exports}
      -Wl,--no-undefined
      -Wl,-z,defs)
  endif()
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${exports})
endfunction()
