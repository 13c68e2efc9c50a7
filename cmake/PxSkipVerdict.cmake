# cmake -D TESTS_FILE=<file> -P PxSkipVerdict.cmake: takes the discovery's skip pattern out of a
# test program's tests file. ctest applies that pattern whatever the exit code, so a test that
# printed "[  SKIPPED ]" and then died would count as skipped; the tests go by their skip code
# (SKIP_RETURN_CODE) instead. ctest adds up patterns set twice, so it cannot be overridden.
file(READ "${TESTS_FILE}" text)
string(REGEX REPLACE "SKIP_REGULAR_EXPRESSION \\[=*\\[\\\\\\[  SKIPPED \\\\\\]\\]=*\\]" "" out "${text}")
if(out STREQUAL text AND text MATCHES "add_test")
  message(FATAL_ERROR "${TESTS_FILE}: no skip pattern found to take out")
endif()
file(WRITE "${TESTS_FILE}" "${out}")
