# The title music in Files/262/music: instrument samples synthesised by
# make_music and the pattern file from assets/262/music, plus zandrop-music,
# which renders any piece offline to a WAV file.

set(WF_MUSIC_OUT ${DIST_FILES}/262/music)
set(WF_MUSIC_SRC ${CMAKE_SOURCE_DIR}/assets/262/music)

add_executable(make_music ${CMAKE_SOURCE_DIR}/tools/make_music_main.cpp)
target_link_libraries(make_music PRIVATE wf_tools)

set(WF_MUSIC_FILES)
foreach(n 1 2 3 4 5 6 7 8)
  list(APPEND WF_MUSIC_FILES ${WF_MUSIC_OUT}/d1-${n}.wav ${WF_MUSIC_OUT}/d2-${n}.wav)
endforeach()
foreach(n 1 2 3)
  list(APPEND WF_MUSIC_FILES ${WF_MUSIC_OUT}/bass${n}.wav ${WF_MUSIC_OUT}/lead${n}.wav
    ${WF_MUSIC_OUT}/accompany${n}.wav)
endforeach()

add_custom_command(
  OUTPUT ${WF_MUSIC_FILES} ${WF_MUSIC_OUT}/title.ini
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WF_MUSIC_OUT}
  COMMAND make_music ${WF_MUSIC_OUT} ${WF_MUSIC_SRC}/title.ini
  DEPENDS make_music ${WF_MUSIC_SRC}/title.ini
  COMMENT "Game assets: title music"
  VERBATIM)
add_custom_target(music_assets ALL DEPENDS ${WF_MUSIC_FILES} ${WF_MUSIC_OUT}/title.ini)

add_executable(zandrop-music ${CMAKE_SOURCE_DIR}/tools/zandrop_music_main.cpp)
target_link_libraries(zandrop-music PRIVATE wf_audio)
set_target_properties(zandrop-music PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${DIST_DIR})
add_dependencies(zandrop-music music_assets)

# The front end plays the title music; off, the program is silent there as before.
option(WF_TITLE_MUSIC "Play the title music on the front end" ON)
target_compile_definitions(wf_app PRIVATE WF_TITLE_MUSIC=$<BOOL:${WF_TITLE_MUSIC}>)
add_dependencies(wf_app music_assets)

# The audio tests render the built title music and run the renderer; the
# music benchmark plays it.
function(wf_music_join_tests)
  if(TARGET test_audio)
    add_dependencies(test_audio music_assets zandrop-music)
  endif()
  if(TARGET test_tools)
    add_dependencies(test_tools music_assets)
  endif()
  if(TARGET test_app)
    target_compile_definitions(test_app PRIVATE WF_TITLE_MUSIC=$<BOOL:${WF_TITLE_MUSIC}>)
    add_dependencies(test_app music_assets)
  endif()
  if(TARGET bench_music)
    target_compile_definitions(bench_music PRIVATE WF_DIST_DIR="${DIST_DIR}")
    add_dependencies(bench_music music_assets)
  endif()
endfunction()
cmake_language(DEFER CALL wf_music_join_tests)
