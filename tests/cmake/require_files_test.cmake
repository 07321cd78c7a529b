# Run as cmake -DPRESENT=<file> -DMISSING=<file> -P require_files_test.cmake: a present
# file passes, a missing one stops with its name.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/require_files.cmake)
bitloom_require_files("${PRESENT}")
message(STATUS "present file accepted")
bitloom_require_files("${PRESENT}" "${MISSING}")
message(STATUS "missing file accepted")
