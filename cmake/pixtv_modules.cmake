# Building MEX modules for every host we support.
#
#   pixtv_add_module(<name> SOURCES <gateway sources...> LIBRARIES <numerical libs...>)
#   pixtv_add_embedded_module(<target> <directory> SOURCES ... LIBRARIES ...)
#
# makes, from the same sources and the same numerical static libraries:
#   <name>_embedded  ${PIXTV_EMBEDDED_MODULE_DIR}/<name>.so (.dll, ...), against our own
#                    MEX layer (mex/api/mex.h, tests/embedded_host), with the plain
#                    interrupt hook; what the GoogleTest suites load; only
#                    with the tests on, which build the embedded host
#   <name>_octave    ${PIXTV_OCTAVE_MODULE_DIR}/<name>.mex, against Octave's
#                    mex.h, polling Octave's interrupt; when Octave is enabled
#   <name>_matlab    a .mex<arch> file in ${PIXTV_MATLAB_MODULE_DIR}, against
#                    MATLAB's mex.h, polling MATLAB's interrupt; when enabled
# Each host build links the message sink and the argument helpers compiled
# against that host's mex.h and with that host's defines (targets
# pixtv_mexglue_<host>, mex/CMakeLists.txt), which pass both on to the
# gateway, and the interrupt hook of that host (pixtv_interrupt_<host>).
# Only mexFunction is exported.

set(PIXTV_WITH_OCTAVE AUTO CACHE STRING "Build the modules for GNU Octave (AUTO: when mkoctfile is found)")
set_property(CACHE PIXTV_WITH_OCTAVE PROPERTY STRINGS AUTO ON OFF)
option(PIXTV_WITH_MATLAB "Build the modules for MATLAB (needs a MATLAB installation)" OFF)

set(PIXTV_EMBEDDED_MODULE_DIR ${PROJECT_BINARY_DIR}/embedded)
set(PIXTV_OCTAVE_MODULE_DIR ${PROJECT_BINARY_DIR}/octave)
set(PIXTV_MATLAB_MODULE_DIR ${PROJECT_BINARY_DIR}/matlab)
# The MEX API the gateways and the glue are written for, stated once: the
# C API of MATLAB R2017b (separate complex storage, mwSize of size_t), which
# MATLAB's mex command selects with -R2017b. Everything that includes a
# host's mex.h is compiled with that host's defines (PIXTV_MEX_DEFINES_<host>);
# the glue libraries carry them to the modules and tests that use them.
set(PIXTV_MEX_API_RELEASE R2017b)
set(PIXTV_MEX_API_DEFINES MATLAB_MEX_FILE MATLAB_DEFAULT_RELEASE=${PIXTV_MEX_API_RELEASE})
set(PIXTV_MEX_DEFINES_embedded ${PIXTV_MEX_API_DEFINES})
set(PIXTV_MEX_DEFINES_octave ${PIXTV_MEX_API_DEFINES})
# What matlab_add_mex gives a module of its own.
set(PIXTV_MEX_DEFINES_matlab ${PIXTV_MEX_API_DEFINES})

# ---- Linking a module: only mexFunction exported, in each linker's form ----
include(CheckLinkerFlag)
set(PIXTV_MODULE_EXPORT_SOURCES "")   # a .def file, where the linker reads one
set(PIXTV_MODULE_EXPORT_OPTIONS "")
set(PIXTV_MODULE_NO_UNDEFINED_OPTIONS "")
if(WIN32)
  # MinGW's ld and MSVC's link both read a module-definition file; a DLL
  # resolves every symbol at link time anyway.
  set(PIXTV_MODULE_EXPORT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/mex_exports.def)
elseif(APPLE)
  # Apple's linker: a list of the exported symbols, in their C spelling;
  # an undefined symbol is an error there by default.
  set(PIXTV_MODULE_EXPORT_OPTIONS
      "LINKER:-exported_symbols_list,${CMAKE_CURRENT_LIST_DIR}/mex_exports.sym")
else()
  # ELF linkers of the GNU kind (GNU ld, gold, lld): a version script.
  check_linker_flag(CXX "LINKER:--version-script=${CMAKE_CURRENT_LIST_DIR}/mex_exports.map"
                    PIXTV_LINKER_VERSION_SCRIPT)
  if(PIXTV_LINKER_VERSION_SCRIPT)
    set(PIXTV_MODULE_EXPORT_OPTIONS
        "LINKER:--version-script=${CMAKE_CURRENT_LIST_DIR}/mex_exports.map")
  else()
    message(WARNING "The linker takes no version script: the modules export all their symbols")
  endif()
  check_linker_flag(CXX "LINKER:--no-undefined" PIXTV_LINKER_NO_UNDEFINED)
  if(PIXTV_LINKER_NO_UNDEFINED)
    set(PIXTV_MODULE_NO_UNDEFINED_OPTIONS "LINKER:--no-undefined")
  endif()
endif()

# Every module carries the whole numerical core, also the operations that no
# gateway calls (trp_solve_weighted, core/trp_solve_weighted.h). A linker
# takes from a static library only the objects something refers to, so
# those objects (the object library pixtv_core_kept, core/CMakeLists.txt)
# go into each module whole.
set(PIXTV_MODULE_KEPT_OBJECTS $<TARGET_OBJECTS:pixtv_core_kept>)

# Module file names: Octave loads NAME.mex on every OS; MATLAB wants the
# suffix FindMatlab gives (Matlab_MEX_EXTENSION: mexa64, mexmaci64,
# mexmaca64, mexw64); the embedded host loads the platform's own kind of
# shared library.
set(PIXTV_OCTAVE_MODULE_SUFFIX ".mex")
set(PIXTV_EMBEDDED_MODULE_SUFFIX ${CMAKE_SHARED_MODULE_SUFFIX})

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
set(PIXTV_MATLAB_EXPORT_SOURCES "")
if(PIXTV_WITH_MATLAB)
  find_package(Matlab COMPONENTS MX_LIBRARY)
  if(Matlab_FOUND)
    set(PIXTV_MATLAB_ENABLED ON)
    # The interrupt query lives in MATLAB's utility library beside libmx:
    # libut.so, libut.dylib, or the import library libut.lib on Windows.
    get_filename_component(matlab_libdir "${Matlab_MX_LIBRARY}" DIRECTORY)
    find_library(PIXTV_MATLAB_UT_LIBRARY NAMES ut libut PATHS ${matlab_libdir} NO_DEFAULT_PATH)
    if(NOT PIXTV_MATLAB_UT_LIBRARY)
      message(FATAL_ERROR "MATLAB's utility library (libut) is not beside ${Matlab_MX_LIBRARY}")
    endif()
    # matlab_add_mex names a module's exports for MSVC only; MinGW-w64 reads
    # them from a .def file: the entry point and, from R2016b (9.1), the
    # API version query that matlab_add_mex compiles into the module.
    if(WIN32 AND NOT MSVC)
      set(exports "EXPORTS\n    mexFunction\n")
      if(Matlab_VERSION_STRING STREQUAL "unknown" OR NOT Matlab_VERSION_STRING VERSION_LESS 9.1)
        string(APPEND exports "    mexfilerequiredapiversion\n")
      endif()
      set(PIXTV_MATLAB_EXPORT_SOURCES ${PROJECT_BINARY_DIR}/mex_exports_matlab.def)
      file(WRITE ${PIXTV_MATLAB_EXPORT_SOURCES} "${exports}")
    endif()
  else()
    message(WARNING "PIXTV_WITH_MATLAB is ON but MATLAB was not found; skipping")
  endif()
endif()

# One module for the embedded host only: target <target>, file
# <directory>/<target><shared module suffix>. Also what test-only variants of
# a module use.
function(pixtv_add_embedded_module target directory)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES} ${PIXTV_MODULE_EXPORT_SOURCES})
  # The host's own sink and hook come after the numerical libraries, which
  # call into them.
  target_link_libraries(${target} PRIVATE
    ${ARG_LIBRARIES} pixtv_mexglue_embedded pixtv_interrupt_none pixtv_mexhost)
  # Everything resolves against our own host, so a missing symbol is caught
  # here rather than when a test loads the module.
  target_link_options(${target} PRIVATE ${PIXTV_MODULE_EXPORT_OPTIONS}
                      ${PIXTV_MODULE_NO_UNDEFINED_OPTIONS})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ${PIXTV_EMBEDDED_MODULE_SUFFIX} LIBRARY_OUTPUT_DIRECTORY ${directory})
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
  # Every module's name, for the tests that check each module file.
  set_property(GLOBAL APPEND PROPERTY PIXTV_MODULE_NAMES ${name})

  if(TARGET pixtv_mexhost)
    pixtv_add_embedded_module(${name}_embedded ${PIXTV_EMBEDDED_MODULE_DIR}
      SOURCES ${ARG_SOURCES} ${PIXTV_MODULE_KEPT_OBJECTS} LIBRARIES ${ARG_LIBRARIES})
    set_target_properties(${name}_embedded PROPERTIES OUTPUT_NAME ${name})
  endif()

  if(PIXTV_OCTAVE_ENABLED)
    add_library(${name}_octave MODULE ${ARG_SOURCES} ${PIXTV_MODULE_KEPT_OBJECTS}
                ${PIXTV_MODULE_EXPORT_SOURCES})
    target_link_libraries(${name}_octave PRIVATE
      ${ARG_LIBRARIES} pixtv_mexglue_octave pixtv_interrupt_octave)
    target_link_options(${name}_octave PRIVATE ${PIXTV_OCTAVE_LINK_OPTIONS}
                        ${PIXTV_MODULE_EXPORT_OPTIONS})
    set_target_properties(${name}_octave PROPERTIES
      OUTPUT_NAME ${name} PREFIX "" SUFFIX ${PIXTV_OCTAVE_MODULE_SUFFIX}
      LIBRARY_OUTPUT_DIRECTORY ${PIXTV_OCTAVE_MODULE_DIR})
    if(EXISTS ${help_file})
      configure_file(${help_file} ${PIXTV_OCTAVE_MODULE_DIR}/${name}.m COPYONLY)
    endif()
    # Every Octave module, for a build of those alone (scripts/run-demo).
    if(NOT TARGET pixtv_octave_modules)
      add_custom_target(pixtv_octave_modules)
    endif()
    add_dependencies(pixtv_octave_modules ${name}_octave)
  endif()

  if(PIXTV_MATLAB_ENABLED)
    # matlab_add_mex exports mexFunction (and MATLAB's API version entry)
    # itself (with MinGW-w64 from the .def file above), gives the file
    # MATLAB's suffix for this OS and the module the API defines of the
    # release named here.
    matlab_add_mex(NAME ${name}_matlab MODULE ${PIXTV_MEX_API_RELEASE}
                   SRC ${ARG_SOURCES} ${PIXTV_MODULE_KEPT_OBJECTS} ${PIXTV_MATLAB_EXPORT_SOURCES}
                   OUTPUT_NAME ${name}
                   LINK_TO ${ARG_LIBRARIES} pixtv_mexglue_matlab pixtv_interrupt_matlab)
    set_target_properties(${name}_matlab PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${PIXTV_MATLAB_MODULE_DIR})
    if(EXISTS ${help_file})
      configure_file(${help_file} ${PIXTV_MATLAB_MODULE_DIR}/${name}.m COPYONLY)
    endif()
  endif()
endfunction()
