# Installing like a Linux game: programs in bin/, the read-only data under
# share/zandrop/Files (Common/ and the game folder, as in build/dist), the
# desktop entry, icons and AppStream data, licences in share/doc; and `make
# package`, a .deb for the game and one for the score server. Programs other
# folders add join once their targets exist.

include(GNUInstallDirs)

set(WF_INSTALL_NAME zandrop)
set(WF_APP_ID org.weekforge.zandrop)
set(WF_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/${WF_INSTALL_NAME})
set(WF_INSTALL_DOC ${CMAKE_INSTALL_DATADIR}/doc/${WF_INSTALL_NAME})
set(WF_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(WF_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

# The program finds its data from its own folder, so a prefix chosen at
# install time (cmake --install --prefix) works as well as the configured one.
file(RELATIVE_PATH WF_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/${WF_INSTALL_NAME})
configure_file(${CMAKE_SOURCE_DIR}/cmake/wf_build_info.h.in ${CMAKE_BINARY_DIR}/generated/wf_build_info.h @ONLY)
target_include_directories(wf_app PRIVATE ${CMAKE_BINARY_DIR}/generated)

# ---------------------------------------------------------------- programs

install(TARGETS zandrop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
foreach(tool zandrop-words zandrop-music)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
  endif()
endforeach()

# --------------------------------------------------------------------- data

# The whole generated tree, minus what a run from build/dist writes there.
install(DIRECTORY ${DIST_FILES}/ DESTINATION ${WF_INSTALL_DATA}/Files COMPONENT game
  PATTERN "Setup.ini" EXCLUDE
  PATTERN "Debug.txt" EXCLUDE
  PATTERN "nuscores.dat" EXCLUDE
  PATTERN "crash.dat" EXCLUDE
  PATTERN "*.tmp" EXCLUDE
  REGEX "/Files/[^/]*\\(Screenshot_[^/]*\\.png$" EXCLUDE)

# ------------------------------------------------------------ desktop files

# The desktop icons are made from the game's own square emblem.
set(WF_ICON_SOURCE ${DIST_FILES}/262/icon.png)
set(WF_ICON_SIZES 16 32 48 64 128 256)
set(WF_ICON_OUT ${CMAKE_BINARY_DIR}/icons/hicolor)

add_executable(make_app_icons ${CMAKE_SOURCE_DIR}/tools/make_app_icons_main.cpp)
target_link_libraries(make_app_icons PRIVATE wf_tools)
set(WF_ICON_FILES)
foreach(size IN LISTS WF_ICON_SIZES)
  list(APPEND WF_ICON_FILES ${WF_ICON_OUT}/${size}x${size}/apps/${WF_INSTALL_NAME}.png)
endforeach()
add_custom_command(
  OUTPUT ${WF_ICON_FILES}
  COMMAND make_app_icons ${WF_ICON_SOURCE} ${WF_ICON_OUT} ${WF_INSTALL_NAME} ${WF_ICON_SIZES}
  DEPENDS make_app_icons ${WF_ICON_SOURCE}
  COMMENT "Desktop icons from ${WF_ICON_SOURCE}"
  VERBATIM)
add_custom_target(app_icons ALL DEPENDS ${WF_ICON_FILES})
# The source is itself generated: the asset targets (common_assets, and the
# game's own, whatever its name says after "assets") run first.
get_property(wf_targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
foreach(target IN LISTS wf_targets)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "UTILITY" AND target MATCHES "assets")
    add_dependencies(app_icons ${target})
  endif()
endforeach()
# The icon tests read the built icons.
function(wf_icons_join_tests)
  if(TARGET test_tools)
    add_dependencies(test_tools app_icons)
  endif()
endfunction()
cmake_language(DEFER CALL wf_icons_join_tests)
install(DIRECTORY ${WF_ICON_OUT} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT game)

install(FILES ${WF_PACKAGING}/${WF_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
configure_file(${WF_PACKAGING}/${WF_APP_ID}.metainfo.xml.in ${WF_PACKAGING_OUT}/${WF_APP_ID}.metainfo.xml @ONLY)
install(FILES ${WF_PACKAGING_OUT}/${WF_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  COMPONENT game)

# ----------------------------------------------------------------- licences

# One copyright file carrying every licence (as Debian wants it), and the
# fonts' and word list's own texts beside it.
set(WF_COPYRIGHT ${WF_PACKAGING_OUT}/copyright)
set(WF_COPYRIGHT_PARTS
  ${WF_PACKAGING}/copyright ${CMAKE_SOURCE_DIR}/assets/DejaVuSans-LICENSE.txt
  ${CMAKE_SOURCE_DIR}/assets/words/copyright ${DIST_FILES}/Common/FONTS-LICENSES.txt)
string(REPLACE ";" "|" wf_copyright_inputs "${WF_COPYRIGHT_PARTS}")
add_custom_command(
  OUTPUT ${WF_COPYRIGHT}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${WF_COPYRIGHT} -DINPUTS=${wf_copyright_inputs}
          -P ${CMAKE_SOURCE_DIR}/cmake/concat_files.cmake
  DEPENDS ${WF_COPYRIGHT_PARTS} ${CMAKE_SOURCE_DIR}/cmake/concat_files.cmake
  COMMENT "Licences: copyright"
  VERBATIM)

# Debian's changelog, compressed as policy asks, one per package.
set(WF_CHANGELOGS)
foreach(pkg ${WF_INSTALL_NAME} zandrop-score-server)
  set(WF_DEB_NAME ${pkg})
  configure_file(${WF_PACKAGING}/changelog.in ${WF_PACKAGING_OUT}/${pkg}/changelog @ONLY)
  add_custom_command(
    OUTPUT ${WF_PACKAGING_OUT}/${pkg}/changelog.gz
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${WF_PACKAGING_OUT}/${pkg}/changelog
            ${WF_PACKAGING_OUT}/${pkg}/changelog.gz
    DEPENDS ${WF_PACKAGING_OUT}/${pkg}/changelog
    VERBATIM)
  list(APPEND WF_CHANGELOGS ${WF_PACKAGING_OUT}/${pkg}/changelog.gz)
endforeach()
# Manual pages, compressed as policy asks.
set(WF_MAN_PAGES)
foreach(page zandrop.6 zandrop-words.6 zandrop-music.6)
  configure_file(${WF_PACKAGING}/${page} ${WF_PACKAGING_OUT}/man/${page} @ONLY)
  add_custom_command(
    OUTPUT ${WF_PACKAGING_OUT}/man/${page}.gz
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${WF_PACKAGING_OUT}/man/${page} ${WF_PACKAGING_OUT}/man/${page}.gz
    DEPENDS ${WF_PACKAGING_OUT}/man/${page}
    VERBATIM)
  list(APPEND WF_MAN_PAGES ${WF_PACKAGING_OUT}/man/${page}.gz)
endforeach()
install(FILES ${WF_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)

add_custom_target(licence_files ALL DEPENDS ${WF_COPYRIGHT} ${WF_CHANGELOGS} ${WF_MAN_PAGES})
add_dependencies(licence_files common_assets)

install(FILES ${WF_COPYRIGHT} ${WF_PACKAGING_OUT}/${WF_INSTALL_NAME}/changelog.gz
  ${CMAKE_SOURCE_DIR}/assets/DejaVuSans-LICENSE.txt ${DIST_FILES}/Common/FONTS-LICENSES.txt
  DESTINATION ${WF_INSTALL_DOC} COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/assets/words/copyright DESTINATION ${WF_INSTALL_DOC}
  RENAME WORDS-COPYRIGHT.txt COMPONENT game)

# ------------------------------------------------------------- score server

set(WF_SERVER_COMPONENT FALSE)
if(TARGET zandrop-score-server)
  set(WF_SERVER_COMPONENT TRUE)
  install(TARGETS zandrop-score-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  install(FILES ${WF_COPYRIGHT} ${WF_PACKAGING_OUT}/zandrop-score-server/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zandrop-score-server COMPONENT server)
  if(EXISTS ${CMAKE_SOURCE_DIR}/deploy/zandrop-score-server.service)
    # Below the prefix, so a scratch install stays inside it; merged /usr
    # makes /usr/lib/systemd/system as good as /lib's. Not LIBDIR: that holds
    # the multiarch triplet on Debian.
    set(WF_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING "Where the score server's unit goes, from the prefix")
    install(FILES ${CMAKE_SOURCE_DIR}/deploy/zandrop-score-server.service
      DESTINATION ${WF_SYSTEMD_UNIT_DIR} COMPONENT server)
  endif()
  # Its manual page, when its folder has one, compressed as policy asks.
  set(wf_server_man ${CMAKE_SOURCE_DIR}/deploy/zandrop-score-server.8)
  if(EXISTS ${wf_server_man})
    add_custom_command(
      OUTPUT ${WF_PACKAGING_OUT}/man/zandrop-score-server.8.gz
      COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${wf_server_man} ${WF_PACKAGING_OUT}/man/zandrop-score-server.8.gz
      DEPENDS ${wf_server_man}
      VERBATIM)
    add_custom_target(server_man_page ALL DEPENDS ${WF_PACKAGING_OUT}/man/zandrop-score-server.8.gz)
    install(FILES ${WF_PACKAGING_OUT}/man/zandrop-score-server.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
      COMPONENT server)
  endif()
  if(EXISTS ${CMAKE_SOURCE_DIR}/deploy/README.md)
    install(FILES ${CMAKE_SOURCE_DIR}/deploy/README.md
      DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zandrop-score-server COMPONENT server)
  endif()
endif()

# ------------------------------------------------------------------ package

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${WF_INSTALL_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Weekforge")
set(CPACK_PACKAGE_CONTACT "Weekforge <packages@weekforge.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zandrop.weekforge.org/")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/deb_games_dir.cmake)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME ${WF_INSTALL_NAME})
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# CPack indents the lines and turns the empty one into Debian's " .".
set(CPACK_COMPONENT_GAME_DESCRIPTION "one-screen arcade game in a pet crate factory
A crane fills crates on three conveyor belts with pets or with TNT: smash
the pet crates open with your hammer and push the TNT off the screen.

This package holds the game, its data, desktop entry and icons, and the
developers' word list and music tools.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME zandrop-score-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "online high-score server for Quillan's Zandrop
Keeps the game's online score tables and answers the game over HTTP.
A systemd unit starts it as a service.")

set(CPACK_COMPONENTS_ALL game)
if(WF_SERVER_COMPONENT)
  list(APPEND CPACK_COMPONENTS_ALL server)
endif()
include(CPack)
