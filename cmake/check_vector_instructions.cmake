# Fails unless the kernels of a static library were built as vector code
# for the target (on aarch64, NEON on two-double registers) rather than as
# scalar code, which would give the same bits, only slower.
#
#   cmake -DOBJDUMP=<objdump> -DLIBRARY=<static library>
#         -DMEMBERS=<object;object...> -DVECTOR=<regex>
#         [-DINSTRUCTIONS=<regex;regex...>] -P check_vector_instructions.cmake
#
# Every listed member object of the library (the kernel sources) must hold
# an instruction matching VECTOR, and the library as a whole each of
# INSTRUCTIONS. The regular expressions are matched against the instruction
# text objdump prints after the address (mnemonic and operands).
cmake_minimum_required(VERSION 3.18)

if(NOT OBJDUMP OR NOT LIBRARY OR NOT MEMBERS OR NOT VECTOR)
  message(FATAL_ERROR "usage: cmake -DOBJDUMP=<objdump> -DLIBRARY=<library> -DMEMBERS=<objects> "
                      "-DVECTOR=<regex> [-DINSTRUCTIONS=<regexes>] -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn "${LIBRARY}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d ${LIBRARY} failed: ${errors}")
endif()

set(missing "")
foreach(instruction IN LISTS INSTRUCTIONS)
  string(REGEX MATCHALL ":[ ]*\t${instruction}" hits "${listing}")
  list(LENGTH hits count)
  message("${LIBRARY}: ${count} x ${instruction}")
  if(count EQUAL 0)
    list(APPEND missing "${LIBRARY}: no ${instruction}")
  endif()
endforeach()

# Each member's listing starts with "<member>:     file format ..." (GNU
# objdump) or "<library>(<member>):<tab>file format ..." (llvm-objdump).
foreach(member IN LISTS MEMBERS)
  string(FIND "${listing}" "\n${member}:     file format" start)
  if(start EQUAL -1)
    string(FIND "${listing}" "(${member}):\tfile format" start)
  endif()
  if(start EQUAL -1)
    list(APPEND missing "${member}: not a member of ${LIBRARY}")
    continue()
  endif()
  math(EXPR start "${start} + 1")
  string(SUBSTRING "${listing}" ${start} -1 rest)
  string(REGEX REPLACE "\n[^\n]+:[ \t]+file format .*" "" code "${rest}")
  string(REGEX MATCHALL ":[ ]*\t${VECTOR}" hits "${code}")
  list(LENGTH hits count)
  message("${member}: ${count} vector instructions")
  if(count EQUAL 0)
    list(APPEND missing "${member}: no vector instruction (${VECTOR})")
  endif()
endforeach()

if(missing)
  string(REPLACE ";" "\n  " missing "${missing}")
  message(FATAL_ERROR "KERNELS BUILT AS SCALAR CODE:\n  ${missing}")
endif()
