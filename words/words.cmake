# The word bank: assets/words/sowpods.txt is packed and compressed by a small
# builder program at build time, and the resulting zlib stream is assembled
# into the words library with .incbin, so the embedded bank is always the
# build of the committed list. The builder links only this folder's packing
# code and zlib, never the words library, which needs the builder's output.

set(WORDS_GEN_DIR ${CMAKE_BINARY_DIR}/words_gen)
set(WORDS_LIST ${CMAKE_SOURCE_DIR}/assets/words/sowpods.txt)
set(WORDS_BANK_ZIP ${WORDS_GEN_DIR}/sowpods_bank_zip.dat)
file(MAKE_DIRECTORY ${WORDS_GEN_DIR})

add_executable(wordbank-builder
  words/wordbank_builder_main.cpp words/word_bank.cpp words/word_build.cpp)
target_include_directories(wordbank-builder PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(wordbank-builder PRIVATE wf_core PkgConfig::ZLIB)
set_target_properties(wordbank-builder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WORDS_GEN_DIR})

add_custom_command(
  OUTPUT ${WORDS_BANK_ZIP}
  BYPRODUCTS ${WORDS_GEN_DIR}/sowpods_bank.dat
  COMMAND wordbank-builder ${WORDS_LIST}
  WORKING_DIRECTORY ${WORDS_GEN_DIR}
  DEPENDS wordbank-builder ${WORDS_LIST}
  COMMENT "Packing the word bank from assets/words/sowpods.txt"
  VERBATIM)

wf_embed_file(wf_words wf_sowpods_bank_zip ${WORDS_BANK_ZIP})
# Listing the bank among the sources makes the library wait for its packing.
target_sources(wf_words PRIVATE ${WORDS_BANK_ZIP})

# The developer's tool: `zandrop-words build LIST` and `zandrop-words check PATTERN`.
add_executable(zandrop-words words/zandrop_words_main.cpp)
target_link_libraries(zandrop-words PRIVATE wf_words wf_core)
set_target_properties(zandrop-words PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${DIST_DIR})

# The tool's own test runs the program in build/dist.
function(words_test_needs_tool)
  if(TARGET test_words)
    add_dependencies(test_words zandrop-words)
  endif()
endfunction()
cmake_language(DEFER CALL words_test_needs_tool)

