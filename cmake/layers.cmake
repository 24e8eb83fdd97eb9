# SPDX-License-Identifier: MIT
# The layer check: before anything is compiled, every #include in src/ is held against the layer table in
# check_layers.py, so an include that crosses a layer the wrong way (a rule reaching a host, SDL outside the
# window host, I/O in the painter, a system call outside system/) stops the build with the file, the line and
# the include; so does a folder of src/ that no layer holds.
include(GNUInstallDirs)
# Where the install puts the window module; the program looks there, relative to its own folder.
set(VRTULNIK_INSTALL_MODULE_DIR ${CMAKE_INSTALL_FULL_LIBDIR}/vrtulnik)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
# Every file and folder of src/: a new folder, even one without sources yet, runs the check again.
file(GLOB_RECURSE VRTULNIK_CHECKED_SOURCES CONFIGURE_DEPENDS LIST_DIRECTORIES true
  ${PROJECT_SOURCE_DIR}/src/*)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/layers.checked
  # -S: the check needs nothing beyond Python's own library, and starts faster without the site's packages.
  COMMAND ${Python3_EXECUTABLE} -S ${PROJECT_SOURCE_DIR}/cmake/check_layers.py ${PROJECT_SOURCE_DIR}/src
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/layers.checked
  DEPENDS ${VRTULNIK_CHECKED_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/check_layers.py
  COMMENT "Checking the layers' includes"
  VERBATIM)
add_custom_target(vrtulnik_layers DEPENDS ${PROJECT_BINARY_DIR}/layers.checked)

# Every library and program of src/ is built only after the check has passed.
function(vrtulnik_checked target)
  add_dependencies(${target} vrtulnik_layers)
endfunction()
