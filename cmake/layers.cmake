# SPDX-License-Identifier: MIT
# The layer check: before anything is compiled, every #include in src/ is held against the table in
# check_layers.cmake, so an include that crosses a layer the wrong way (a rule reaching a host, SDL outside
# the window host, a file format in the painter) stops the build with the file and line.
include(GNUInstallDirs)
# Where the install puts the window module; the program looks there, relative to its own folder.
set(VRTULNIK_INSTALL_MODULE_DIR ${CMAKE_INSTALL_FULL_LIBDIR}/vrtulnik)

file(GLOB_RECURSE VRTULNIK_CHECKED_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.hpp)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/layers.checked
  COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR}/src -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/layers.checked
  DEPENDS ${VRTULNIK_CHECKED_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
  COMMENT "Checking the layers' includes"
  VERBATIM)
add_custom_target(vrtulnik_layers DEPENDS ${PROJECT_BINARY_DIR}/layers.checked)

# Every library and program of src/ is built only after the check has passed.
function(vrtulnik_checked target)
  add_dependencies(${target} vrtulnik_layers)
endfunction()
