# Builds deark, the independent icon decoder the encoder tests check against, from its source
# archive into the build folder. Where it cannot be built the reason is left in REASON_FILE for
# the tests to show as they skip.
file(REMOVE "${REASON_FILE}")
if(EXISTS "${OUT_DIR}/deark/deark")
  return()
endif()
if(NOT EXISTS "${ARCHIVE}")
  file(WRITE "${REASON_FILE}" "deark's source ${ARCHIVE} is not there")
  return()
endif()
find_program(MAKE_PROGRAM NAMES make gmake)
find_program(C_COMPILER NAMES cc gcc clang)
if(NOT MAKE_PROGRAM OR NOT C_COMPILER)
  file(WRITE "${REASON_FILE}" "make or a C compiler is missing, so deark cannot be built")
  return()
endif()
file(MAKE_DIRECTORY "${OUT_DIR}")
file(ARCHIVE_EXTRACT INPUT "${ARCHIVE}" DESTINATION "${OUT_DIR}")
execute_process(COMMAND "${MAKE_PROGRAM}" -j2 CC=${C_COMPILER} WORKING_DIRECTORY "${OUT_DIR}/deark"
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  file(WRITE "${REASON_FILE}" "building deark failed: ${errors}")
endif()
