# The framework's common assets in Files/Common, made at build time from the
# sources in assets/common by the generator programs in tools/: the fonts and
# their licences, the icon sheet, the two logos and the start-up jingle.

set(WF_COMMON_OUT ${DIST_FILES}/Common)
set(WF_COMMON_SRC ${CMAKE_SOURCE_DIR}/assets/common)

file(GLOB WF_TOOLS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*.cpp)
list(FILTER WF_TOOLS_SOURCES EXCLUDE REGEX ".*_main\\.cpp$")
add_library(wf_tools STATIC ${WF_TOOLS_SOURCES})
target_include_directories(wf_tools PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(wf_tools PUBLIC
  PkgConfig::PNG PkgConfig::ZLIB PkgConfig::FREETYPE PkgConfig::VORBISENC PkgConfig::VORBIS)

foreach(tool make_fonts make_icons make_logos make_jingle)
  add_executable(${tool} ${CMAKE_SOURCE_DIR}/tools/${tool}_main.cpp)
  target_link_libraries(${tool} PRIVATE wf_tools)
endforeach()

# Fonts: the outputs are the file names listed in fonts.txt, so the list is
# read here as well as by make_fonts; editing it re-runs the configuration.
set(WF_FONT_LIST ${WF_COMMON_SRC}/fonts.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WF_FONT_LIST})
file(STRINGS ${WF_FONT_LIST} wf_font_lines REGEX "^[^#].*\\|")
set(WF_FONT_OUTPUTS)
set(WF_FONT_INPUTS)
foreach(line IN LISTS wf_font_lines)
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 font_file)
  list(GET fields 1 font_package)
  list(GET fields 2 font_source)
  string(STRIP "${font_file}" font_file)
  string(STRIP "${font_package}" font_package)
  string(STRIP "${font_source}" font_source)
  list(APPEND WF_FONT_OUTPUTS "${WF_COMMON_OUT}/${font_file}")
  if(EXISTS "${font_source}")
    list(APPEND WF_FONT_INPUTS "${font_source}")
  else()
    message(WARNING "Font ${font_source} is missing: install ${font_package} (`make deps`).")
  endif()
endforeach()

add_custom_command(
  OUTPUT ${WF_FONT_OUTPUTS} ${WF_COMMON_OUT}/FONTS-LICENSES.txt
  COMMAND make_fonts ${WF_FONT_LIST} ${WF_COMMON_OUT}
  DEPENDS make_fonts ${WF_FONT_LIST} ${WF_FONT_INPUTS}
  COMMENT "Common assets: fonts and their licences"
  VERBATIM)

add_custom_command(
  OUTPUT ${WF_COMMON_OUT}/icons.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WF_COMMON_OUT}
  COMMAND make_icons ${WF_COMMON_SRC}/icons.txt ${WF_COMMON_OUT}/icons.png
  DEPENDS make_icons ${WF_COMMON_SRC}/icons.txt
  COMMENT "Common assets: icons.png"
  VERBATIM)

# The logos are lettered with the copied fonts, so they follow any font change.
add_custom_command(
  OUTPUT ${WF_COMMON_OUT}/logo.png ${WF_COMMON_OUT}/Brassline.png
  COMMAND make_logos ${WF_COMMON_OUT} ${WF_COMMON_OUT}/logo.png ${WF_COMMON_OUT}/Brassline.png
  DEPENDS make_logos ${WF_FONT_OUTPUTS}
  COMMENT "Common assets: logo.png and Brassline.png"
  VERBATIM)

add_custom_command(
  OUTPUT ${WF_COMMON_OUT}/open.ogg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WF_COMMON_OUT}
  COMMAND make_jingle ${WF_COMMON_OUT}/open.ogg
  DEPENDS make_jingle
  COMMENT "Common assets: open.ogg"
  VERBATIM)

add_custom_target(common_assets ALL DEPENDS
  ${WF_FONT_OUTPUTS} ${WF_COMMON_OUT}/FONTS-LICENSES.txt ${WF_COMMON_OUT}/icons.png
  ${WF_COMMON_OUT}/logo.png ${WF_COMMON_OUT}/Brassline.png ${WF_COMMON_OUT}/open.ogg)

# tests/tools becomes test_tools only after this file is read, so it is
# joined to the generators once the whole configuration has been seen.
function(wf_tools_join_tests)
  if(TARGET test_tools)
    target_link_libraries(test_tools PRIVATE wf_tools)
    add_dependencies(test_tools common_assets)
  endif()
endfunction()
cmake_language(DEFER CALL wf_tools_join_tests)

include(${CMAKE_CURRENT_LIST_DIR}/music.cmake)
