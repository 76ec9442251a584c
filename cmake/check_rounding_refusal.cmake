# Configures the tree in a scratch folder once for every option of
# refused_rounding_options.txt, the option among plain flags in one of the
# flag variables in turn: each configuration must fail and name the
# variable and the option. Then once with plain flags that are close to
# refused ones, which must pass.
#
#   cmake -DSOURCE_DIR=<tree> -DSCRATCH=<folder> -DGENERATOR=<generator>
#         -DCXX=<compiler> -DCC=<compiler> -P check_rounding_refusal.cmake
include(${CMAKE_CURRENT_LIST_DIR}/rounding_options.cmake)
pixtv_read_rounding_options(options)

# The build-type variables count as much as the plain ones; Debug is not
# the build type of the scratch tree and is checked all the same.
set(variables CMAKE_CXX_FLAGS CMAKE_C_FLAGS CMAKE_CXX_FLAGS_RELEASE CMAKE_C_FLAGS_DEBUG)

# Configures with `flags` in `variable` and -O2 in the others.
function(configure_with variable flags)
  set(settings "")
  foreach(v IN LISTS variables)
    if(v STREQUAL variable)
      list(APPEND settings "-D${v}=${flags}")
    else()
      list(APPEND settings "-D${v}=-O2")
    endif()
  endforeach()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${SCRATCH} -G ${GENERATOR}
            -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC} -DCMAKE_BUILD_TYPE=Release
            -DBUILD_TESTING=OFF -DPIXTV_BUILD_BENCH=OFF -DPIXTV_WITH_OCTAVE=OFF ${settings}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(result "${result}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(failures 0)
set(k 0)
foreach(option IN LISTS options)
  list(LENGTH variables count)
  math(EXPR index "${k} % ${count}")
  list(GET variables ${index} variable)
  math(EXPR k "${k} + 1")
  configure_with(${variable} "-O2 ${option} -g")
  # CMake wraps the lines of its messages.
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")
  string(FIND "${flat}" "${variable} holds ${option}, which changes the rounding" at)
  if(result EQUAL 0)
    message("accepted: ${variable} with ${option}")
    math(EXPR failures "${failures} + 1")
  elseif(at EQUAL -1)
    message("refused ${variable} with ${option} without naming it:\n${out}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

configure_with(CMAKE_CXX_FLAGS "-O2 -fno-fast-math -ffp-contract=off -fno-associative-math -g")
if(NOT result EQUAL 0)
  message("refused plain flags:\n${out}")
  math(EXPR failures "${failures} + 1")
endif()

list(LENGTH options count)
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the checks failed")
endif()
message("CMake refuses the ${count} rounding options: all checks passed")
