# Fails unless the disassembly of every given object holds each of the given
# instructions: the check that the kernels were built as vector code for the
# target (on aarch64, NEON on two-double registers) rather than as scalar
# code, which would give the same bits, only slower.
#
#   cmake -DOBJDUMP=<objdump> -DOBJECTS=<file;file...>
#         -DINSTRUCTIONS=<regex;regex...> -P check_vector_instructions.cmake
#
# Each regular expression is matched against the instruction text objdump
# prints after the address (mnemonic and operands, tab-separated).
cmake_minimum_required(VERSION 3.18)

if(NOT OBJDUMP OR NOT OBJECTS OR NOT INSTRUCTIONS)
  message(FATAL_ERROR "usage: cmake -DOBJDUMP=<objdump> -DOBJECTS=<files> "
                      "-DINSTRUCTIONS=<regexes> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

set(missing "")
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn "${object}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -d ${object} failed: ${errors}")
  endif()
  set(report "")
  foreach(instruction IN LISTS INSTRUCTIONS)
    string(REGEX MATCHALL ":\t${instruction}" hits "${listing}")
    list(LENGTH hits count)
    string(APPEND report " ${instruction}: ${count}")
    if(count EQUAL 0)
      list(APPEND missing "${object}: no ${instruction}")
    endif()
  endforeach()
  message("${object}:${report}")
endforeach()

if(missing)
  string(REPLACE ";" "\n  " missing "${missing}")
  message(FATAL_ERROR "VECTOR INSTRUCTIONS MISSING, the kernels were built as scalar code:\n  ${missing}")
endif()
