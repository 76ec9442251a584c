# The one version of the tree, in VERSION: CMake's PROJECT_VERSION and the
# README (its "This is version" line and every package name pixtv-<version>)
# state the same.
#
#   cmake -DSOURCE_DIR=<tree> -DPROJECT_VERSION=<version> -P check_version.cmake
file(STRINGS ${SOURCE_DIR}/VERSION version LIMIT_COUNT 1)
string(STRIP "${version}" version)
if(NOT version MATCHES "^[0-9]+([.][0-9]+)*$")
  message(FATAL_ERROR "VERSION holds no version: [${version}]")
endif()
if(NOT PROJECT_VERSION STREQUAL version)
  message(FATAL_ERROR "CMake's project version is ${PROJECT_VERSION}, VERSION says ${version}")
endif()

file(STRINGS ${SOURCE_DIR}/README.md stated REGEX "^This is version ")
if(NOT stated MATCHES "^This is version ([0-9]+([.][0-9]+)*)[^0-9.]")
  message(FATAL_ERROR "README.md has no line \"This is version <version>\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL version)
  message(FATAL_ERROR "README.md says version ${CMAKE_MATCH_1}, VERSION says ${version}")
endif()
file(READ ${SOURCE_DIR}/README.md readme)
string(REGEX MATCHALL "pixtv-[0-9]+([.][0-9]+)*" names "${readme}")
foreach(name IN LISTS names)
  if(NOT name STREQUAL "pixtv-${version}")
    message(FATAL_ERROR "README.md names ${name}, but the version is ${version}")
  endif()
endforeach()
message("version ${version} in VERSION, CMake and README.md: all checks passed")
