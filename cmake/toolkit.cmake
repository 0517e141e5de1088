# Helpers shared by every part of the build.

# place_program(TARGET FOLDER): puts the executable TARGET into the build's
# FOLDER (tests, tools) in place of bin, with any generator.
function(place_program target folder)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY $<1:${CMAKE_BINARY_DIR}/${folder}>)
endfunction()

# add_case_test(NAME SCRIPT [PYTHONPATH DIR ...] [ENVIRONMENT VAR=VALUE ...]):
# registers a Python table test that uses the shared runner in
# tests/support and finds the programs in build/bin. PYTHONPATH adds
# folders of helper modules, ENVIRONMENT further settings of the test.
function(add_case_test name script)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PYTHONPATH;ENVIRONMENT")
  set(path ${PROJECT_SOURCE_DIR}/tests/support ${arg_PYTHONPATH})
  string(REPLACE ";" ":" path "${path}")
  add_test(NAME ${name}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/${script})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "PYTHONPATH=${path};BIN_DIR=${CMAKE_BINARY_DIR}/bin;CC=${CMAKE_C_COMPILER};${arg_ENVIRONMENT}")
endfunction()

# add_bf_program(NAME SOURCE [C_FLAGS ...]): translates the Brainfuck file
# SOURCE (relative to the current source folder) with strov and compiles
# the generated C program, exactly as strov wrote it, into bin/NAME.
# strov runs inside the source folder so that the header comment names the
# file as it was typed, not with the build's absolute path.
function(add_bf_program name source)
  set(c_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.c)
  add_custom_command(
    OUTPUT ${c_file}
    COMMAND ${CMAKE_COMMAND} -DSTROV=$<TARGET_FILE:strov> -DSOURCE=${source}
            -DOUTPUT=${c_file} -P ${PROJECT_SOURCE_DIR}/cmake/translate.cmake
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DEPENDS strov ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${PROJECT_SOURCE_DIR}/cmake/translate.cmake
    COMMENT "Translating ${source} with strov"
    VERBATIM)
  add_executable(${name} ${c_file})
  set(flags ${ARGN})
  if(NOT flags)
    set(flags -O2)
  endif()
  target_compile_options(${name} PRIVATE ${flags})
endfunction()
