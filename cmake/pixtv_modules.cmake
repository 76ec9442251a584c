# Building MEX modules for every host we support.
#
#   pixtv_add_module(<name> SOURCES <gateway sources...> LIBRARIES <numerical libs...>)
#   pixtv_add_embedded_module(<target> <directory> SOURCES ... LIBRARIES ...)
#
# makes, from the same sources and the same numerical static libraries:
#   <name>_embedded  ${PIXTV_EMBEDDED_MODULE_DIR}/<name>.so, against our own
#                    MEX layer (host/mex/mex.h, host/embedded), with the plain
#                    interrupt hook; what the GoogleTest suites load
#   <name>_octave    ${PIXTV_OCTAVE_MODULE_DIR}/<name>.mex, against Octave's
#                    mex.h, polling Octave's interrupt; when Octave is enabled
#   <name>_matlab    a .mex<arch> file in ${PIXTV_MATLAB_MODULE_DIR}, against
#                    MATLAB's mex.h, polling MATLAB's interrupt; when enabled
# Each host build links the message sink and the argument helpers compiled
# against that host's mex.h (targets pixtv_mexglue_<host>, host/CMakeLists.txt)
# and the interrupt hook of that host (pixtv_interrupt_<host>). Only
# mexFunction is exported.

set(PIXTV_WITH_OCTAVE AUTO CACHE STRING "Build the modules for GNU Octave (AUTO: when mkoctfile is found)")
set_property(CACHE PIXTV_WITH_OCTAVE PROPERTY STRINGS AUTO ON OFF)
option(PIXTV_WITH_MATLAB "Build the modules for MATLAB (needs a MATLAB installation)" OFF)

set(PIXTV_EMBEDDED_MODULE_DIR ${PROJECT_BINARY_DIR}/embedded)
set(PIXTV_OCTAVE_MODULE_DIR ${PROJECT_BINARY_DIR}/octave)
set(PIXTV_MATLAB_MODULE_DIR ${PROJECT_BINARY_DIR}/matlab)
set(PIXTV_MEX_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/mex_exports.map)
set(PIXTV_MEX_EXPORT_OPTION "-Wl,--version-script=${PIXTV_MEX_EXPORTS}")
# Every module carries the whole numerical core, also the operations that no
# gateway calls: trp_solve_weighted (core/trp_solve_weighted.h). From a
# static library the linker takes only the objects something refers to, so
# it is told to require that symbol, by its linker name; a link in which it
# is missing fails. (Linking the whole core archive would clash with the
# test variants that replace the core's work storage.)
set(PIXTV_MODULE_REQUIRED_SYMBOLS
    "-Wl,--require-defined=_Z18trp_solve_weightedPKdS0_S0_dS0_dRdPdS2_S2_iddS2_")

# ---- Octave: flags as mkoctfile would use them for a MEX file ----
set(PIXTV_OCTAVE_ENABLED OFF)
if(NOT PIXTV_WITH_OCTAVE STREQUAL "OFF")
  find_program(PIXTV_MKOCTFILE mkoctfile)
  find_program(PIXTV_OCTAVE_CLI octave-cli)
  if(PIXTV_MKOCTFILE)
    set(PIXTV_OCTAVE_ENABLED ON)
  elseif(PIXTV_WITH_OCTAVE STREQUAL "ON")
    message(FATAL_ERROR "PIXTV_WITH_OCTAVE is ON but mkoctfile was not found")
  endif()
endif()

function(pixtv_mkoctfile_flag variable out)
  execute_process(COMMAND ${PIXTV_MKOCTFILE} -p ${variable}
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    set(value "")
  endif()
  separate_arguments(value UNIX_COMMAND "${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

if(PIXTV_OCTAVE_ENABLED)
  pixtv_mkoctfile_flag(INCFLAGS octave_incflags)
  set(PIXTV_OCTAVE_INCLUDE_DIRS "")
  foreach(flag IN LISTS octave_incflags)
    if(flag MATCHES "^-I(.+)$")
      list(APPEND PIXTV_OCTAVE_INCLUDE_DIRS ${CMAKE_MATCH_1})
    endif()
  endforeach()
  # The link line of a MEX file: no Octave library is named where Octave
  # resolves its symbols at load time (OCT_LINK_DEPS is empty there).
  set(PIXTV_OCTAVE_LINK_OPTIONS "")
  foreach(variable IN ITEMS DL_LDFLAGS LDFLAGS OCT_LINK_DEPS OCT_LINK_OPTS)
    pixtv_mkoctfile_flag(${variable} flags)
    list(APPEND PIXTV_OCTAVE_LINK_OPTIONS ${flags})
  endforeach()
  message(STATUS "Octave modules: ${PIXTV_OCTAVE_MODULE_DIR} (${PIXTV_MKOCTFILE})")
endif()

# ---- MATLAB ----
set(PIXTV_MATLAB_ENABLED OFF)
if(PIXTV_WITH_MATLAB)
  find_package(Matlab COMPONENTS MX_LIBRARY)
  if(Matlab_FOUND)
    set(PIXTV_MATLAB_ENABLED ON)
    # The interrupt query lives in MATLAB's utility library beside libmx.
    get_filename_component(matlab_libdir "${Matlab_MX_LIBRARY}" DIRECTORY)
    find_library(PIXTV_MATLAB_UT_LIBRARY ut HINTS ${matlab_libdir})
  else()
    message(WARNING "PIXTV_WITH_MATLAB is ON but MATLAB was not found; skipping")
  endif()
endif()

# One module for the embedded host only: target <target>, file
# <directory>/<target>.so. Also what test-only variants of a module use.
function(pixtv_add_embedded_module target directory)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  # The host's own sink and hook come after the numerical libraries, which
  # call into them.
  target_link_libraries(${target} PRIVATE
    ${ARG_LIBRARIES} pixtv_mexglue_embedded pixtv_interrupt_none pixtv_mexhost)
  # Everything resolves against our own host, so a missing symbol is caught
  # here rather than when a test loads the module.
  target_link_options(${target} PRIVATE ${PIXTV_MEX_EXPORT_OPTION} "-Wl,--no-undefined")
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".so" LIBRARY_OUTPUT_DIRECTORY ${directory})
endfunction()

function(pixtv_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "pixtv_add_module(${name}): no SOURCES")
  endif()
  # The module's help text goes beside it in each host's folder, so that a
  # module folder is ready to use: `help <name>` reads <name>.m from the
  # module's own folder, and calls run the module.
  set(help_file ${PROJECT_SOURCE_DIR}/matlab/${name}.m)

  pixtv_add_embedded_module(${name}_embedded ${PIXTV_EMBEDDED_MODULE_DIR}
    SOURCES ${ARG_SOURCES} LIBRARIES ${ARG_LIBRARIES})
  set_target_properties(${name}_embedded PROPERTIES OUTPUT_NAME ${name})
  target_link_options(${name}_embedded PRIVATE ${PIXTV_MODULE_REQUIRED_SYMBOLS})

  if(PIXTV_OCTAVE_ENABLED)
    add_library(${name}_octave MODULE ${ARG_SOURCES})
    target_link_libraries(${name}_octave PRIVATE
      ${ARG_LIBRARIES} pixtv_mexglue_octave pixtv_interrupt_octave)
    target_link_options(${name}_octave PRIVATE ${PIXTV_OCTAVE_LINK_OPTIONS}
                        ${PIXTV_MEX_EXPORT_OPTION} ${PIXTV_MODULE_REQUIRED_SYMBOLS})
    set_target_properties(${name}_octave PROPERTIES
      OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mex"
      LIBRARY_OUTPUT_DIRECTORY ${PIXTV_OCTAVE_MODULE_DIR})
    if(EXISTS ${help_file})
      configure_file(${help_file} ${PIXTV_OCTAVE_MODULE_DIR}/${name}.m COPYONLY)
    endif()
  endif()

  if(PIXTV_MATLAB_ENABLED)
    matlab_add_mex(NAME ${name}_matlab SRC ${ARG_SOURCES} OUTPUT_NAME ${name}
                   LINK_TO ${ARG_LIBRARIES} pixtv_mexglue_matlab pixtv_interrupt_matlab)
    set_target_properties(${name}_matlab PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${PIXTV_MATLAB_MODULE_DIR})
    target_link_options(${name}_matlab PRIVATE ${PIXTV_MODULE_REQUIRED_SYMBOLS})
    if(EXISTS ${help_file})
      configure_file(${help_file} ${PIXTV_MATLAB_MODULE_DIR}/${name}.m COPYONLY)
    endif()
  endif()
endfunction()
