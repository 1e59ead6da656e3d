# The score server: a library of everything but main (the tests, the
# benchmark and the fuzz harness link it) and the program in build/dist/.
# It links only the scrambling library of scores/, never the game's layers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(ARGON2 REQUIRED IMPORTED_TARGET libargon2)
find_package(Threads REQUIRED)

# The request reading and payload checks stand apart: the fuzz harness
# links only them.
add_library(wf_server_request STATIC ${CMAKE_SOURCE_DIR}/server/request.cpp)
target_include_directories(wf_server_request PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(wf_server_request PUBLIC wf_scramble)
if(WF_FUZZ)
  target_compile_options(wf_server_request PRIVATE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(wf_server_request INTERFACE -fsanitize=address,undefined)
  return()
endif()

file(GLOB WF_SERVER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/server/*.cpp)
list(FILTER WF_SERVER_SOURCES EXCLUDE REGEX ".*_main\\.cpp$|.*/request\\.cpp$")
add_library(wf_server STATIC ${WF_SERVER_SOURCES})
target_include_directories(wf_server PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(wf_server PUBLIC wf_server_request wf_scramble Threads::Threads
  PRIVATE PkgConfig::SQLITE3 PkgConfig::LIBPQ PkgConfig::ARGON2)

add_executable(zandrop-score-server ${CMAKE_SOURCE_DIR}/server/server_main.cpp)
target_link_libraries(zandrop-score-server PRIVATE wf_server)
set_target_properties(zandrop-score-server PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${DIST_DIR})
