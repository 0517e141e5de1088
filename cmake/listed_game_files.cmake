# Fails the build when GAME_DIR holds a .game file that is not among
# LISTED (names separated by commas): the build would not notice when such
# a file changes, and would go on with the game compiled before.
cmake_minimum_required(VERSION 3.20)
file(GLOB present RELATIVE ${GAME_DIR} ${GAME_DIR}/*.game)
string(REPLACE "," ";" listed "${LISTED}")
foreach(name IN LISTS present)
  if(NOT name IN_LIST listed)
    message(FATAL_ERROR "${GAME_DIR}/${name} is not listed in game_files in ${LIST_FILE}")
  endif()
endforeach()
