# zelta_embed_gui_fixtures(<test target> <directory>)
# Writes the toolkit's bitmap fixtures (tests/support/GuiFixtures.h) into
# <directory> at build time and embeds them into the test under their
# identifiers. The list below follows kFixtures in GuiFixtures.h.
if(NOT TARGET make_gui_fixtures)
  add_executable(make_gui_fixtures ${CMAKE_CURRENT_LIST_DIR}/MakeGuiFixtures.cpp)
  target_include_directories(make_gui_fixtures PRIVATE ${PROJECT_SOURCE_DIR})
endif()

function(zelta_embed_gui_fixtures target dir)
  set(fixtures 128=panel.bmp 129=strip.bmp 130=switch80.bmp 131=switch82.bmp 132=switch68.bmp
               140=keyed.bmp 141=handle.bmp)
  set(files "")
  set(pairs "")
  foreach(fixture IN LISTS fixtures)
    string(REGEX MATCH "^([0-9]+)=(.+)$" matched "${fixture}")
    list(APPEND files ${dir}/${CMAKE_MATCH_2})
    list(APPEND pairs ${CMAKE_MATCH_1}=${dir}/${CMAKE_MATCH_2})
  endforeach()
  add_custom_command(
    OUTPUT ${files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND make_gui_fixtures ${dir}
    DEPENDS make_gui_fixtures
    COMMENT "Writing bitmap fixtures for ${target}"
    VERBATIM)
  zelta_embed_resources(${target} ${pairs})
endfunction()
