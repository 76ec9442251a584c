# pixtv_read_rounding_options(<variable>): sets <variable> to the list of
# compiler options that change the rounding, read from
# refused_rounding_options.txt beside this file (the list every build of
# the tree reads): each line without its surrounding blanks, but for empty
# lines and those that start with #.
function(pixtv_read_rounding_options variable)
  set(list_file ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/refused_rounding_options.txt)
  file(STRINGS ${list_file} lines)
  set(options "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(NOT line STREQUAL "" AND NOT line MATCHES "^#")
      list(APPEND options "${line}")
    endif()
  endforeach()
  if(NOT options)
    message(FATAL_ERROR "${list_file} names no option")
  endif()
  set(${variable} "${options}" PARENT_SCOPE)
endfunction()
