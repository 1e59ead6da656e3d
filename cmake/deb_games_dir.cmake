# CPack runs this on the staged files before it builds the .debs: Debian keeps
# the programs of a package in section "games" in /usr/games, while a plain
# `cmake --install` puts them in bin/. The game finds its data from its own
# folder (../share/zandrop), which is the same from either.
set(staged_bin "${CPACK_TEMPORARY_DIRECTORY}/game/usr/bin")
set(staged_games "${CPACK_TEMPORARY_DIRECTORY}/game/usr/games")
if(IS_DIRECTORY "${staged_bin}")
  file(REMOVE_RECURSE "${staged_games}")
  file(RENAME "${staged_bin}" "${staged_games}")
endif()
