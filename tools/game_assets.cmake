# The factory game's own assets in Files/262, made at build time from the
# sources in assets/262: the two sprite sheets, the HUD pictures, the title,
# the badges, the desktop icon and the numbered sound effects.

set(WF_GAME_OUT ${DIST_FILES}/262)
set(WF_GAME_SRC ${CMAKE_SOURCE_DIR}/assets/262)

foreach(tool make_sheet make_sounds make_game_art)
  add_executable(${tool} ${CMAKE_SOURCE_DIR}/tools/${tool}_main.cpp)
  target_link_libraries(${tool} PRIVATE wf_tools)
endforeach()

foreach(sheet gfx quillan)
  add_custom_command(
    OUTPUT ${WF_GAME_OUT}/${sheet}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WF_GAME_OUT}
    COMMAND make_sheet ${WF_GAME_SRC}/${sheet}.txt ${WF_GAME_OUT}/${sheet}.png
    DEPENDS make_sheet ${WF_GAME_SRC}/${sheet}.txt
    COMMENT "Game assets: ${sheet}.png"
    VERBATIM)
endforeach()

# The pictures are lettered with the common fonts and reuse the sprite art.
set(WF_GAME_PICTURES tntlogo.png box.png logo.png badges.png icon.png)
list(TRANSFORM WF_GAME_PICTURES PREPEND ${WF_GAME_OUT}/)
add_custom_command(
  OUTPUT ${WF_GAME_PICTURES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WF_GAME_OUT}
  COMMAND make_game_art ${DIST_FILES}/Common ${WF_GAME_SRC} ${WF_GAME_OUT}
  DEPENDS make_game_art ${WF_FONT_OUTPUTS} ${WF_GAME_SRC}/gfx.txt ${WF_GAME_SRC}/quillan.txt
  COMMENT "Game assets: HUD pictures, title, badges and icon"
  VERBATIM)

# The effect numbers are read from the recipes, so the outputs follow them.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WF_GAME_SRC}/sounds.txt)
file(STRINGS ${WF_GAME_SRC}/sounds.txt wf_sound_lines REGEX "^sound +[0-9]+")
set(WF_SOUND_OUTPUTS)
foreach(line IN LISTS wf_sound_lines)
  string(REGEX MATCH "^sound +([0-9]+)" _ "${line}")
  set(number "00${CMAKE_MATCH_1}")
  string(LENGTH "${number}" length)
  math(EXPR start "${length} - 3")
  string(SUBSTRING "${number}" ${start} 3 number)
  list(APPEND WF_SOUND_OUTPUTS ${WF_GAME_OUT}/${number}.wav)
endforeach()
add_custom_command(
  OUTPUT ${WF_SOUND_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WF_GAME_OUT}
  COMMAND make_sounds ${WF_GAME_SRC}/sounds.txt ${WF_GAME_OUT}
  DEPENDS make_sounds ${WF_GAME_SRC}/sounds.txt
  COMMENT "Game assets: sound effects"
  VERBATIM)

add_custom_target(game_assets ALL DEPENDS
  ${WF_GAME_OUT}/gfx.png ${WF_GAME_OUT}/quillan.png ${WF_GAME_PICTURES} ${WF_SOUND_OUTPUTS})

function(wf_game_assets_join_tests)
  if(TARGET test_tools)
    add_dependencies(test_tools game_assets)
  endif()
endfunction()
cmake_language(DEFER CALL wf_game_assets_join_tests)
