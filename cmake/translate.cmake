# Runs strov on one source file and writes its standard output to a file;
# a numbered message from strov fails the build with that message.
execute_process(COMMAND ${STROV} ${SOURCE}
                OUTPUT_FILE ${OUTPUT}.tmp
                ERROR_VARIABLE messages
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "strov ${SOURCE} failed (${status}): ${messages}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
