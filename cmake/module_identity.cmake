# SPDX-License-Identifier: MIT
# The window module's identity, which the module carries in its stamp (src/platform/hosts/module_stamp.hpp)
# and the program expects: the version, and a hash of the interface the two are built against. The module
# is resolved against the program's own symbols, so that interface is every header of the services and the
# hosts (src/platform/), of the seam (src/system/) and the window's entry, and what makes their code the same
# one: the system, the compiler and its version, the sanitizers. A header that changes runs the configure
# again (it takes a second), and only the few files given the identity are compiled again.
file(GLOB_RECURSE VRTULNIK_MODULE_INTERFACE_HEADERS CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/platform/*.hpp ${PROJECT_SOURCE_DIR}/src/system/*.hpp)
list(APPEND VRTULNIK_MODULE_INTERFACE_HEADERS ${PROJECT_SOURCE_DIR}/src/window_entry.hpp)
list(SORT VRTULNIK_MODULE_INTERFACE_HEADERS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VRTULNIK_MODULE_INTERFACE_HEADERS})

set(interface_text "${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR} ${CMAKE_CXX_COMPILER_ID} \
${CMAKE_CXX_COMPILER_VERSION} sanitize=${VRTULNIK_SANITIZE} fuzz=${VRTULNIK_FUZZ}\n")
foreach(header IN LISTS VRTULNIK_MODULE_INTERFACE_HEADERS)
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${header})
  file(READ ${header} content)
  string(APPEND interface_text "${name}\n${content}\n")
endforeach()
string(SHA256 interface_hash "${interface_text}")
string(SUBSTRING "${interface_hash}" 0 16 VRTULNIK_MODULE_INTERFACE)
set(VRTULNIK_MODULE_DEFINITIONS
  VRTULNIK_MODULE_VERSION="${PROJECT_VERSION}"
  VRTULNIK_MODULE_INTERFACE=0x${VRTULNIK_MODULE_INTERFACE}ULL)
message(STATUS "The window module's interface: ${VRTULNIK_MODULE_INTERFACE}")

# Writes the stamp's size and checksum into the module file at the path the command gets (the build's own,
# or the installed one after the install's strip); the command as a list for add_custom_command and
# execute_process.
set(VRTULNIK_STAMP_MODULE ${Python3_EXECUTABLE} -S ${PROJECT_SOURCE_DIR}/cmake/stamp_module.py)
