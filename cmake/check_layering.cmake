# Fails when a file of some folders of the tree includes anything outside
# the folders it may reach: the numerical code (core/, tv/) reaches its
# host only through the hooks of core/host_hooks.h, so that every host
# links it unchanged; each host's glue reaches the numerical code, the
# helpers of both hosts and its own host's headers, never the other host.
#
#   cmake -DSOURCE_DIR=<source tree> [-DFOLDERS=<folder;folder...>]
#         [-DREACH=<folder;folder...>] [-DHOST_HEADERS=<name;name...>]
#         -P check_layering.cmake
#
# Reads the #include lines of every file under the FOLDERS (default: core
# and tv) and names each file and include that
#  - quotes a header that lies in the tree outside the REACH folders
#    (default: the FOLDERS), beside the file or from the top of the tree
#    ("mex/mex_args.h", "../mex/mex_args.h"),
#  - quotes a header found nowhere there, unless it is one of the
#    HOST_HEADERS, which the host's include path supplies ("mex.h"),
#  - takes in angle brackets a path whose first part is a folder of the
#    tree outside the REACH (<mex/...>); other angle-bracket includes are
#    the standard and the platform's headers.
# A computed include (#include NAME) is checked through the quoted paths
# that NAME is defined as in those files (__FILE__, the file itself, is
# fine); one whose name no file there defines fails, since it could reach
# anywhere.
cmake_minimum_required(VERSION 3.18)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<source tree> [-DFOLDERS=<folders>] "
                      "[-DREACH=<folders>] [-DHOST_HEADERS=<names>] -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
if(NOT FOLDERS)
  set(FOLDERS core tv)
endif()
if(NOT REACH)
  set(REACH ${FOLDERS})
endif()
get_filename_component(root "${SOURCE_DIR}" ABSOLUTE)
string(REPLACE ";" "/, " shown_reach "${REACH}/")
string(REPLACE ";" "/, " shown_folders "${FOLDERS}/")

# The tree's own top folders that none of the REACH lies in.
set(reach_tops "")
foreach(folder IN LISTS REACH)
  string(REGEX REPLACE "/.*" "" top "${folder}")
  list(APPEND reach_tops "${top}")
endforeach()
file(GLOB entries LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
set(other_folders "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${root}/${entry}" AND NOT entry MATCHES "^[.]"
     AND NOT entry IN_LIST reach_tops)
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

# Whether the absolute path `path` lies under one of the REACH folders.
function(inside_reach path out)
  set(${out} OFF PARENT_SCOPE)
  foreach(folder IN LISTS REACH)
    string(FIND "${path}" "${root}/${folder}/" at)
    if(at EQUAL 0)
      set(${out} ON PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# Every file's preprocessor lines, with their line numbers: the includes to
# check, and the definitions that computed includes may stand for.
set(includes "")      # entries <file>|<line>|<kind>|<text>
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
      list(APPEND "values_${CMAKE_MATCH_1}" "${file}|${number}|${CMAKE_MATCH_2}")
    endif()
  endforeach()
endforeach()

set(faults "")
set(checked 0)

# One quoted include `text` of `file` (line `number`), as the compiler
# looks for it: beside the file, then from the top of the tree, then on
# the host's include path.
function(check_quoted file number text)
  get_filename_component(dir "${root}/${file}" DIRECTORY)
  set(fault "")
  set(found OFF)
  foreach(candidate IN ITEMS "${dir}/${text}" "${root}/${text}")
    get_filename_component(candidate "${candidate}" ABSOLUTE)
    if(EXISTS "${candidate}")
      set(found ON)
      inside_reach("${candidate}" inside)
      if(NOT inside)
        file(RELATIVE_PATH shown "${root}" "${candidate}")
        set(fault "${file}:${number}: #include \"${text}\" reaches ${shown}")
      endif()
      break()
    endif()
  endforeach()
  if(NOT found)
    string(REGEX REPLACE "/.*" "" first "${text}")
    if(first IN_LIST other_folders)
      set(fault "${file}:${number}: #include \"${text}\" reaches ${first}/")
    elseif(NOT text IN_LIST HOST_HEADERS)
      set(fault "${file}:${number}: #include \"${text}\" is found under none of ${shown_reach}")
    endif()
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
    # defined as, in turn) is given in the files read.
    set(pending "${text}")
    set(seen "")
    set(values_found 0)
    list(LENGTH pending left)
    while(left GREATER 0)
      list(POP_FRONT pending name)
      list(LENGTH pending left)
      if(name STREQUAL "__FILE__")
        math(EXPR values_found "${values_found} + 1")
        continue()
      endif()
      if(name IN_LIST seen)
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
      list(APPEND faults
           "${file}:${number}: #include ${text}, a name that no file under ${shown_folders} defines as a path")
    endif()
  endif()
endforeach()

list(LENGTH files file_count)
if(faults)
  list(LENGTH faults fault_count)
  foreach(fault IN LISTS faults)
    message("${fault}")
  endforeach()
  message(FATAL_ERROR "${fault_count} includes of ${shown_folders} reach outside ${shown_reach} "
                      "and the standard headers")
endif()
message("${file_count} files of ${shown_folders}, ${checked} includes: all within ${shown_reach} "
        "and the standard headers")
