# SPDX-License-Identifier: MIT
# The resources every Windows program of the game carries: the application manifest (per-monitor DPI
# awareness, the UTF-8 code page, long paths, Windows 10 and later), the game's icon (tools/make_ico from the
# icon tool's pictures) and its version, compiled by the toolchain's windres.
enable_language(RC)
set(VRTULNIK_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(VRTULNIK_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(VRTULNIK_WINDOWS_ICON ${PROJECT_BINARY_DIR}/tools/vrtulnik.ico CACHE INTERNAL "The programs' icon")
configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/vrtulnik.manifest ${PROJECT_BINARY_DIR}/windows/vrtulnik.manifest
               @ONLY)

# Gives target (a program) its resources, description being what Explorer shows for it.
function(vrtulnik_windows_resources target description)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(VRTULNIK_RC_NAME ${name})
  set(VRTULNIK_RC_FILE ${name}.exe)
  set(VRTULNIK_RC_DESCRIPTION "${description}")
  set(VRTULNIK_RC_MANIFEST ${PROJECT_BINARY_DIR}/windows/vrtulnik.manifest)
  set(VRTULNIK_RC_ICON ${VRTULNIK_WINDOWS_ICON})
  set(rc ${PROJECT_BINARY_DIR}/windows/${name}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/vrtulnik.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES
    OBJECT_DEPENDS "${VRTULNIK_WINDOWS_ICON};${PROJECT_BINARY_DIR}/windows/vrtulnik.manifest")
  add_dependencies(${target} windows_icon)
endfunction()
