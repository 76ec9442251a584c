# Checks, from a build's compile commands, that every object which includes
# a host's mex.h was compiled with that host's MEX API defines, so that no
# gateway or glue object is built for another API than the module it goes
# into. Which mex.h an object includes is asked of the compiler itself
# (-M, run on the object's own command without its output).
#
#   cmake -DCOMPILE_COMMANDS=<compile_commands.json> -DHOSTS=<file> -P check_mex_defines.cmake
#
# HOSTS is a CMake file setting `hosts` (names) and, for each name,
# `header_<name>` (the path of that host's mex.h) and `defines_<name>`.
# Each host must have at least one such object.
cmake_minimum_required(VERSION 3.19)

if(NOT COMPILE_COMMANDS OR NOT HOSTS)
  message(FATAL_ERROR "usage: cmake -DCOMPILE_COMMANDS=<file> -DHOSTS=<file> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
include(${HOSTS})
foreach(host IN LISTS hosts)
  file(REAL_PATH "${header_${host}}" real_header_${host})
  set(objects_${host} 0)
endforeach()

file(READ "${COMPILE_COMMANDS}" json)
string(JSON entries LENGTH "${json}")
if(entries EQUAL 0)
  message(FATAL_ERROR "${COMPILE_COMMANDS} lists no compile commands")
endif()
math(EXPR last "${entries} - 1")

set(failures 0)
foreach(i RANGE ${last})
  string(JSON directory GET "${json}" ${i} directory)
  string(JSON command GET "${json}" ${i} command)
  string(JSON source GET "${json}" ${i} file)
  separate_arguments(args UNIX_COMMAND "${command}")

  # The same command, writing the included files instead of an object.
  set(probe "")
  set(skip_next OFF)
  foreach(arg IN LISTS args)
    if(skip_next)
      set(skip_next OFF)
    elseif(arg MATCHES "^-(o|MT|MF|MQ)$")
      set(skip_next ON)
    elseif(NOT arg MATCHES "^-(o.+|c|MD|MMD)$")
      list(APPEND probe "${arg}")
    endif()
  endforeach()
  execute_process(COMMAND ${probe} -M WORKING_DIRECTORY "${directory}"
                  OUTPUT_VARIABLE deps ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list the headers of ${source}: ${errors}")
  endif()
  string(REPLACE "\\\n" " " deps "${deps}")
  separate_arguments(deps UNIX_COMMAND "${deps}")

  foreach(host IN LISTS hosts)
    set(includes OFF)
    foreach(dep IN LISTS deps)
      if(dep MATCHES "mex\\.h$")
        file(REAL_PATH "${dep}" real_dep BASE_DIRECTORY "${directory}")
        if(real_dep STREQUAL real_header_${host})
          set(includes ON)
        endif()
      endif()
    endforeach()
    if(NOT includes)
      continue()
    endif()
    math(EXPR objects_${host} "${objects_${host}} + 1")
    foreach(define IN LISTS defines_${host})
      if(NOT "-D${define}" IN_LIST args)
        message("${source} includes the ${host} host's mex.h but is compiled without "
                "-D${define}:\n  ${command}")
        math(EXPR failures "${failures} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

foreach(host IN LISTS hosts)
  if(objects_${host} EQUAL 0)
    message("no compile command includes the ${host} host's mex.h (${header_${host}})")
    math(EXPR failures "${failures} + 1")
  else()
    message("${host}: ${objects_${host}} objects include its mex.h, all with: ${defines_${host}}")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "MEX API DEFINES MISSING: ${failures} problems above")
endif()
message("every object that includes a host's mex.h has that host's defines")
