# Runs the tests of a GoogleTest program that run once per kernel set on an
# emulated CPU without AVX2 and fails unless the program passes, every avx2
# case is reported as skipped with its reason, none of them ran, and the
# portable cases ran.
#
#   cmake "-DEMULATOR=<emulator;args...>" -DPROGRAM=<program>
#         -P check_sets_skipped_without_avx2.cmake
cmake_minimum_required(VERSION 3.18)

if(NOT EMULATOR OR NOT PROGRAM)
  message(FATAL_ERROR "usage: cmake \"-DEMULATOR=<emulator;args...>\" -DPROGRAM=<program> "
                      "-P ${CMAKE_CURRENT_LIST_FILE}")
endif()

execute_process(COMMAND ${EMULATOR} ${PROGRAM} --gtest_filter=EachSet/*
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
message("${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} under ${EMULATOR} failed (${status})")
endif()

# "[ RUN      ] EachSet/<suite>.<test>/<set>" opens every case, and the line
# that ends it names it again: "[       OK ] ..." or "[  SKIPPED ] ...".
string(REGEX MATCHALL "\\[ RUN      \\] EachSet/[^\n]*/avx2\n" avx2_started "${output}")
string(REGEX MATCHALL "\nthis CPU lacks AVX2\n\\[  SKIPPED \\] EachSet/[^\n]*/avx2 \\("
       avx2_skipped "${output}")
string(REGEX MATCHALL "\\[       OK \\] EachSet/[^\n]*/avx2 \\(" avx2_passed "${output}")
string(REGEX MATCHALL "\\[       OK \\] EachSet/[^\n]*/portable \\(" portable_passed "${output}")
list(LENGTH avx2_started started)
list(LENGTH avx2_skipped skipped)
list(LENGTH avx2_passed passed)
list(LENGTH portable_passed portable)
message("avx2 cases: ${started}, skipped with the reason: ${skipped}, passed: ${passed}; "
        "portable cases passed: ${portable}")
if(started EQUAL 0 OR NOT skipped EQUAL started OR NOT passed EQUAL 0 OR NOT portable EQUAL started)
  message(FATAL_ERROR "every avx2 case must be skipped (\"this CPU lacks AVX2\") and every "
                      "portable case pass")
endif()
