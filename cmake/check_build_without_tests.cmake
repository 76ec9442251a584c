# Builds a tree configured with BUILD_TESTING=OFF and fails when its compile
# commands hold any file of the test suite, the embedded host among them
# (tests/embedded_host): a user's build needs neither. MODULES names the
# gateways that must be compiled, so that the tree built the modules.
#
#   cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree>
#         [-DMODULES=<name;name...>] [-DJOBS=<n>] -P check_build_without_tests.cmake
cmake_minimum_required(VERSION 3.19)

if(NOT BUILD_DIR OR NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree> "
                      "[-DMODULES=<names>] [-DJOBS=<n>] -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
if(NOT JOBS)
  set(JOBS 2)
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build "${BUILD_DIR}" --parallel ${JOBS}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building ${BUILD_DIR} failed:\n${output}")
endif()

set(commands "${BUILD_DIR}/compile_commands.json")
if(NOT EXISTS "${commands}")
  message(FATAL_ERROR "${commands}: no such file (configure with CMAKE_EXPORT_COMPILE_COMMANDS=ON)")
endif()
file(READ "${commands}" json)
string(JSON entries LENGTH "${json}")
if(entries EQUAL 0)
  message(FATAL_ERROR "${commands} lists no compile commands")
endif()
math(EXPR last "${entries} - 1")

file(REAL_PATH "${SOURCE_DIR}" root)
set(test_files "")
set(compiled "")
foreach(i RANGE ${last})
  string(JSON source GET "${json}" ${i} file)
  file(REAL_PATH "${source}" source)
  file(RELATIVE_PATH source "${root}" "${source}")
  list(APPEND compiled "${source}")
  if(source MATCHES "^tests/")
    list(APPEND test_files "${source}")
  endif()
endforeach()

set(faults "")
foreach(source IN LISTS test_files)
  list(APPEND faults "${source} is compiled, but the tests are off")
endforeach()
foreach(module IN LISTS MODULES)
  if(NOT "gateways/${module}.cpp" IN_LIST compiled)
    list(APPEND faults "gateways/${module}.cpp is not compiled: no ${module} module")
  endif()
endforeach()
if(faults)
  foreach(fault IN LISTS faults)
    message("${fault}")
  endforeach()
  message(FATAL_ERROR "the build with BUILD_TESTING=OFF is not the modules alone")
endif()
list(LENGTH compiled count)
if(MODULES)
  string(REPLACE ";" ", " shown_modules "${MODULES}")
else()
  set(shown_modules "none (no host enabled)")
endif()
message("${count} files compiled with BUILD_TESTING=OFF, none of tests/ (the embedded host "
        "among them); modules built: ${shown_modules}")
