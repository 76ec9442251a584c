# Fails when a file of the numerical code (core/ and tv/) includes anything
# outside it: the core and the TV solvers reach their host only through the
# hooks of core/host_hooks.h, so that every host links them unchanged.
#
#   cmake -DSOURCE_DIR=<source tree> [-DFOLDERS=<folder;folder...>] -P check_layering.cmake
#
# Reads the #include lines of every file under the FOLDERS (default: core
# and tv) and names each file and include that
#  - quotes a path whose first part is another folder of the tree
#    ("mex/mex_args.h", "tests/...", "host_shared/..."),
#  - quotes a header found neither beside the file nor under the FOLDERS
#    ("mex.h", "../mex/mex_args.h"), or
#  - takes in angle brackets a path whose first part is another folder of
#    the tree (<mex/...>); other angle-bracket includes are the standard
#    and the platform's headers.
# A computed include (#include NAME) is checked through the quoted paths
# that NAME is defined as in those files (__FILE__, the file itself, is
# fine); one whose name no file there defines fails, since it could reach
# anywhere.
cmake_minimum_required(VERSION 3.18)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<source tree> [-DFOLDERS=<folders>] "
                      "-P ${CMAKE_CURRENT_LIST_FILE}")
endif()
if(NOT FOLDERS)
  set(FOLDERS core tv)
endif()
get_filename_component(root "${SOURCE_DIR}" ABSOLUTE)

# The tree's own folders, other than the checked ones.
file(GLOB entries LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
set(other_folders "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${root}/${entry}" AND NOT entry MATCHES "^[.]" AND NOT entry IN_LIST FOLDERS)
    list(APPEND other_folders "${entry}")
  endif()
endforeach()

set(files "")
foreach(folder IN LISTS FOLDERS)
  if(NOT IS_DIRECTORY "${root}/${folder}")
    message(FATAL_ERROR "${root}/${folder}: no such folder")
  endif()
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${root}" "${root}/${folder}/*")
  list(APPEND files ${found})
endforeach()
list(SORT files)

# Whether the absolute path `path` lies under one of the FOLDERS.
function(inside_folders path out)
  set(${out} OFF PARENT_SCOPE)
  foreach(folder IN LISTS FOLDERS)
    string(FIND "${path}" "${root}/${folder}/" at)
    if(at EQUAL 0)
      set(${out} ON PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# Every file's preprocessor lines, with their line numbers: the includes to
# check, and the quoted definitions that computed includes may stand for.
set(includes "")      # entries <file>|<line>|<kind>|<text>
set(macro_names "")
foreach(file IN LISTS files)
  file(READ "${root}/${file}" content)
  # Kept apart from CMake's list separators.
  string(REPLACE ";" "<semicolon>" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
      list(APPEND includes "${file}|${number}|quoted|${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>")
      list(APPEND includes "${file}|${number}|angle|${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND includes "${file}|${number}|computed|${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[ \t]*#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]+(\"[^\"]*\"|[A-Za-z_][A-Za-z0-9_]*)")
      set(name "${CMAKE_MATCH_1}")
      list(APPEND macro_names "${name}")
      list(APPEND "values_${name}" "${file}|${number}|${CMAKE_MATCH_2}")
    endif()
  endforeach()
endforeach()

set(faults "")
set(checked 0)

# One quoted include `text` of `file` (line `number`), as the compiler
# looks for it: beside the file, then from the top of the tree.
function(check_quoted file number text)
  string(REGEX REPLACE "/.*" "" first "${text}")
  if(first IN_LIST other_folders)
    set(fault "${file}:${number}: #include \"${text}\" reaches ${first}/")
  else()
    get_filename_component(dir "${root}/${file}" DIRECTORY)
    string(REPLACE ";" "/, " shown_folders "${FOLDERS}")
    set(fault "${file}:${number}: #include \"${text}\" is found under none of ${shown_folders}/")
    foreach(candidate IN ITEMS "${dir}/${text}" "${root}/${text}")
      get_filename_component(candidate "${candidate}" ABSOLUTE)
      if(EXISTS "${candidate}")
        inside_folders("${candidate}" inside)
        if(inside)
          set(fault "")
        else()
          file(RELATIVE_PATH shown "${root}" "${candidate}")
          set(fault "${file}:${number}: #include \"${text}\" reaches ${shown}")
        endif()
        break()
      endif()
    endforeach()
  endif()
  if(fault)
    set(faults ${faults} "${fault}" PARENT_SCOPE)
  endif()
endfunction()

foreach(entry IN LISTS includes)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 number)
  list(GET parts 2 kind)
  list(GET parts 3 text)
  math(EXPR checked "${checked} + 1")
  if(kind STREQUAL "quoted")
    check_quoted("${file}" "${number}" "${text}")
  elseif(kind STREQUAL "angle")
    string(REGEX REPLACE "/.*" "" first "${text}")
    if(first IN_LIST other_folders)
      list(APPEND faults "${file}:${number}: #include <${text}> reaches ${first}/")
    endif()
  else()
    # A computed include: every quoted value its name (or a name it is
    # defined as, in turn) is given in the checked files.
    set(pending "${text}")
    set(seen "")
    set(values_found 0)
    list(LENGTH pending left)
    while(left GREATER 0)
      list(POP_FRONT pending name)
      list(LENGTH pending left)
      if(name STREQUAL "__FILE__" OR name IN_LIST seen)
        math(EXPR values_found "${values_found} + 1")
        continue()
      endif()
      list(APPEND seen "${name}")
      foreach(value IN LISTS "values_${name}")
        string(REPLACE "|" ";" value_parts "${value}")
        list(GET value_parts 0 value_file)
        list(GET value_parts 1 value_number)
        list(GET value_parts 2 value_text)
        if(value_text MATCHES "^\"(.*)\"$")
          math(EXPR values_found "${values_found} + 1")
          check_quoted("${value_file}" "${value_number}" "${CMAKE_MATCH_1}")
        else()
          list(APPEND pending "${value_text}")
          list(LENGTH pending left)
        endif()
      endforeach()
    endwhile()
    if(values_found EQUAL 0)
      string(REPLACE ";" "/, " shown_folders "${FOLDERS}")
      list(APPEND faults
           "${file}:${number}: #include ${text}, a name that no file under ${shown_folders}/ defines as a path")
    endif()
  endif()
endforeach()

list(LENGTH files file_count)
if(faults)
  list(LENGTH faults fault_count)
  foreach(fault IN LISTS faults)
    message("${fault}")
  endforeach()
  string(REPLACE ";" "/, " shown_folders "${FOLDERS}")
  message(FATAL_ERROR "${fault_count} includes reach outside ${shown_folders}/ and the standard "
                      "headers: the numerical code reaches its host only through "
                      "core/host_hooks.h")
endif()
string(REPLACE ";" "/, " shown_folders "${FOLDERS}")
message("${file_count} files, ${checked} includes: all within ${shown_folders}/ "
        "and the standard headers")
