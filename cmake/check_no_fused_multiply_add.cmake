# Fails when the disassembly of any of the given objects holds a fused
# multiply-add: the solvers' results are defined with a rounding after every
# multiplication, and a fused instruction would round once for two
# operations. Covers the x86 FMA3/FMA4/AVX-512 forms (vfmadd*, vfmsub*,
# vfnmadd*, vfnmsub*, vfmaddsub*, vfmsubadd*) and the AArch64 scalar,
# vector and SVE forms (fmadd, fmsub, fnmadd, fnmsub, fmla, fmls, fmlal,
# fmlsl, fmad, fmsb, fnmad, fnmsb, fnmla, fnmls).
#
#   cmake -DOBJDUMP=<objdump> -DOBJECTS=<file;file...> -P check_no_fused_multiply_add.cmake
cmake_minimum_required(VERSION 3.18)

if(NOT OBJDUMP OR NOT OBJECTS)
  message(FATAL_ERROR "usage: cmake -DOBJDUMP=<objdump> -DOBJECTS=<files> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

# objdump prints the mnemonic after a tab, followed by a blank or the line's end.
set(fused "\t(v?fn?m(add|sub)[a-z0-9]*|fn?ml[as][a-z0-9]*|fn?mad|fn?msb)[ \t\n.]")

set(found 0)
set(instructions 0)
foreach(object IN LISTS OBJECTS)
  if(NOT EXISTS "${object}")
    message(FATAL_ERROR "${object}: no such file")
  endif()
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn "${object}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -d ${object} failed: ${errors}")
  endif()
  # An empty listing would pass any object: a format objdump cannot read
  # must not look like a clean one.
  # GNU objdump puts a tab after the address, llvm-objdump blanks first.
  string(REGEX MATCHALL "\n[ ]*[0-9a-f]+:[ ]*\t" lines "${listing}")
  list(LENGTH lines count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${object}: ${OBJDUMP} listed no instructions")
  endif()
  math(EXPR instructions "${instructions} + ${count}")
  string(REGEX MATCHALL "[^\n]*${fused}[^\n]*" hits "${listing}")
  if(hits)
    list(LENGTH hits hit_count)
    math(EXPR found "${found} + ${hit_count}")
    list(SUBLIST hits 0 10 shown)
    string(REPLACE ";" "\n  " shown "${shown}")
    message("${object}: ${hit_count} fused multiply-add instructions, the first:\n  ${shown}")
  endif()
endforeach()

list(LENGTH OBJECTS object_count)
if(found GREATER 0)
  message(FATAL_ERROR "FUSED MULTIPLY-ADD FOUND: ${found} instructions in the objects above; "
                      "the numerical code must be compiled without FMA and with -ffp-contract=off")
endif()
message("no fused multiply-add in ${object_count} objects (${instructions} instructions)")
