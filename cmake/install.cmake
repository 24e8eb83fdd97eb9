# SPDX-License-Identifier: MIT
# Installing the game like any other program, and its Debian package (make package).
include(GNUInstallDirs)

add_subdirectory(tools)

# The project has no domain of its own yet. AppStream's ids and Debian's maintainer field both want one, so
# until it has one, vrtulnik.invalid stands in: .invalid is reserved never to exist (RFC 2606), so the id can
# never be taken for someone else's project, and no reader takes it for a home. Replace it once there is one.
set(VRTULNIK_DOMAIN vrtulnik.invalid)
set(VRTULNIK_DEVELOPER_ID invalid.vrtulnik)
# The component id; the metainfo file is named after it. The program and its desktop entry keep the name
# vrtulnik, linked to the id by the metainfo's provides and launchable.
set(VRTULNIK_APPSTREAM_ID ${VRTULNIK_DEVELOPER_ID}.vrtulnik)

# The maintainer the package and its changelog name: whoever builds it says who they are as they do for
# Debian's own tools (dch, debuild), in DEBFULLNAME and DEBEMAIL (or NAME and EMAIL, or DEBEMAIL as
# "Name <address>"), read at configure time; without them, VRTULNIK_MAINTAINER.
set(VRTULNIK_MAINTAINER "The Vrtulnik developers <developers@${VRTULNIK_DOMAIN}>" CACHE STRING
    "The package's maintainer, \"Name <address>\", when DEBFULLNAME and DEBEMAIL are not set")
function(vrtulnik_maintainer out)
  set(email "$ENV{DEBEMAIL}")
  if(email STREQUAL "")
    set(email "$ENV{EMAIL}")
  endif()
  set(name "$ENV{DEBFULLNAME}")
  if(name STREQUAL "")
    set(name "$ENV{NAME}")
  endif()
  if(email MATCHES "^(.*[^ ]) *<([^<>]*)>$")
    set(email "${CMAKE_MATCH_2}")
    if(name STREQUAL "")
      set(name "${CMAKE_MATCH_1}")
    endif()
  endif()
  if(email STREQUAL "")
    set(maintainer "${VRTULNIK_MAINTAINER}")
    set(source "VRTULNIK_MAINTAINER")
  else()
    if(name STREQUAL "")
      # An address alone: the name of the default, as a contact without one is incomplete for Debian.
      string(REGEX REPLACE " *<.*$" "" name "${VRTULNIK_MAINTAINER}")
    endif()
    set(maintainer "${name} <${email}>")
    set(source "DEBFULLNAME and DEBEMAIL")
  endif()
  if(NOT maintainer MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
    message(FATAL_ERROR "The package's maintainer from ${source} is not \"Name <address>\": '${maintainer}'")
  endif()
  set(${out} "${maintainer}" PARENT_SCOPE)
endfunction()
vrtulnik_maintainer(VRTULNIK_PACKAGE_MAINTAINER)
message(STATUS "The package's maintainer: ${VRTULNIK_PACKAGE_MAINTAINER}")

# Writes a file made at configure time only when its text changes, so that what is made from it is not
# made again at every configure.
function(vrtulnik_write_file path text)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${path} "${text}")
endfunction()

# The copyright file in Debian's machine-readable format, made from LICENSE: its copyright line and its
# text. Debian calls the MIT licence Expat, MIT being the name of more than one licence.
function(vrtulnik_debian_copyright path)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  if(NOT license MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
    message(FATAL_ERROR "LICENSE is not the MIT licence with one copyright line")
  endif()
  set(holder "${CMAKE_MATCH_1}")
  # Every line of the text indented by one space, an empty line as " .".
  string(REPLACE "\n\n" "\n.\n" text "${CMAKE_MATCH_2}")
  string(REPLACE "\n" "\n " text " ${text}")
  vrtulnik_write_file(${path} "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Vrtulnik

Files: *
Copyright: ${holder}
License: Expat

License: Expat
${text}
")
endfunction()

# Zeller's congruence: the English abbreviation of the day of the week of a date.
function(vrtulnik_weekday out year month day)
  if(month LESS 3)
    math(EXPR month "${month} + 12")
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR h "(${day} + (13 * (${month} + 1)) / 5 + ${year} % 100 + (${year} % 100) / 4 + (${year} / 100) / 4
                + 5 * (${year} / 100)) % 7")
  set(names Sat Sun Mon Tue Wed Thu Fri)
  list(GET names ${h} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# The package's changelog, in Debian's format, made from CHANGELOG.md: one entry a "## VERSION (DATE)"
# section, its "- " items as the entry's "* " items. A native package (a version without a Debian revision)
# has it as changelog.gz, which is also where Debian's tools look for it.
function(vrtulnik_debian_changelog path maintainer)
  file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md markdown)
  # One list item a line; a semicolon in the text would split a line in two.
  string(REPLACE ";" "\\;" markdown "${markdown}")
  string(REPLACE "\n" ";" lines "${markdown}")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(debian "")
  set(entry "")
  set(trailer "")
  set(blank FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([0-9][0-9A-Za-z.+~]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      if(NOT trailer STREQUAL "")
        string(APPEND debian "${entry}\n${trailer}")
      endif()
      set(version ${CMAKE_MATCH_1})
      math(EXPR year "${CMAKE_MATCH_2}")
      math(EXPR month "${CMAKE_MATCH_3}")
      math(EXPR day "${CMAKE_MATCH_4}")
      vrtulnik_weekday(weekday ${year} ${month} ${day})
      math(EXPR index "${month} - 1")
      list(GET months ${index} month_name)
      if(NOT debian STREQUAL "")
        string(APPEND debian "\n")
      endif()
      string(APPEND debian "vrtulnik (${version}) unstable; urgency=medium\n\n")
      set(entry "")
      set(trailer " -- ${maintainer}  ${weekday}, ${CMAKE_MATCH_4} ${month_name} ${CMAKE_MATCH_2} 12:00:00 +0000\n")
      set(blank FALSE)
    elseif(line MATCHES "^## ")
      message(FATAL_ERROR "CHANGELOG.md: a version's heading is not '## VERSION (YYYY-MM-DD)': ${line}")
    elseif(trailer STREQUAL "")
      # The file's own introduction, before the first version.
    elseif(line STREQUAL "")
      set(blank TRUE)
    else()
      if(blank AND NOT entry STREQUAL "")
        string(APPEND entry "\n")
      endif()
      set(blank FALSE)
      if(line MATCHES "^- (.*)$")
        string(APPEND entry "  * ${CMAKE_MATCH_1}\n")
      else()
        string(APPEND entry "  ${line}\n")
      endif()
    endif()
  endforeach()
  if(trailer STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md names no version")
  endif()
  string(APPEND debian "${entry}\n${trailer}")
  vrtulnik_write_file(${path} "${debian}")
endfunction()

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
vrtulnik_debian_copyright(${PROJECT_BINARY_DIR}/data/copyright)
vrtulnik_debian_changelog(${PROJECT_BINARY_DIR}/data/changelog "${VRTULNIK_PACKAGE_MAINTAINER}")

# The version and the id go into the metainfo file, the version into the manual page.
set(metainfo ${PROJECT_BINARY_DIR}/data/${VRTULNIK_APPSTREAM_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/data/vrtulnik.metainfo.xml.in ${metainfo} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/vrtulnik.6.in ${PROJECT_BINARY_DIR}/data/vrtulnik.6 @ONLY)
# The Czech manual page, which man finds for a Czech locale (share/man/cs/man6).
configure_file(${PROJECT_SOURCE_DIR}/data/vrtulnik.cs.6.in ${PROJECT_BINARY_DIR}/data/cs/vrtulnik.6 @ONLY)

# The manual page and the changelog are installed compressed, as Debian has them: with gzip -9n, which
# keeps no name and no time in the file, so that the same text always gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed)
foreach(file vrtulnik.6 cs/vrtulnik.6 changelog)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/data/${file}.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${PROJECT_BINARY_DIR}/data/${file}
    DEPENDS ${PROJECT_BINARY_DIR}/data/${file}
    COMMENT "Compressing ${file}"
    VERBATIM)
  list(APPEND compressed ${PROJECT_BINARY_DIR}/data/${file}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})

install(TARGETS vrtulnik RUNTIME DESTINATION ${VRTULNIK_GAMES_BINDIR})
# The window's module, where the program looks for it (VRTULNIK_INSTALL_MODULE_DIR, relative to the program).
# It is a library that is loaded, never run: not executable, as Debian has shared libraries.
install(TARGETS vrtulnik_window LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vrtulnik
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The install may change the module after the build stamped it (cmake --install --strip, its library path):
# the stamp is written again on the installed file as the install's last step on it. The package's own
# strip comes later, and stamps it again (package_strip.cmake.in).
string(REPLACE ";" "\" \"" stamp_command "${VRTULNIK_STAMP_MODULE}")
install(CODE "execute_process(COMMAND \"${stamp_command}\"
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/vrtulnik/$<TARGET_FILE_NAME:vrtulnik_window>\"
  COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${PROJECT_SOURCE_DIR}/data/vrtulnik.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/data/vrtulnik.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_BINARY_DIR}/data/cs/vrtulnik.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/cs/man6)
install(FILES ${PROJECT_BINARY_DIR}/data/copyright ${PROJECT_BINARY_DIR}/data/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(size ${VRTULNIK_ICON_SIZES})
  install(FILES ${VRTULNIK_ICON_DIR}/${size}x${size}/vrtulnik.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The Debian package: its dependencies come from the libraries the program links (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vrtulnik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vrtulnik developers")
set(CPACK_PACKAGE_CONTACT "${VRTULNIK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VRTULNIK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "helicopter arcade game, a faithful remake of a DOS classic")
# Debian's description: lines of at most 80 characters, each indented by one space in the control file.
set(CPACK_PACKAGE_DESCRIPTION "\
Fly a helicopter over the sea: bomb ships, shoot birds, dodge rockets.
A faithful remake of a small 16-colour arcade game from the DOS days, with a
sharp 4:3 picture in a window or fullscreen, screenshots, and recorded games
that replay exactly.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripping is the one step below, not cpack's own: it keeps the debug information apart in the build
# (debug/, beside the package, never in it) and dates the files by the last commit, for a package that two
# builds of one commit make byte for byte alike.
set(CPACK_STRIP_FILES OFF)
set(VRTULNIK_DEBUG_DIR ${PROJECT_BINARY_DIR}/debug)
find_program(CMAKE_OBJCOPY objcopy REQUIRED)
find_program(CMAKE_STRIP strip REQUIRED)
set(VRTULNIK_WINDOW_MODULE_NAME vrtulnik-window${CMAKE_SHARED_MODULE_SUFFIX})
string(REPLACE ";" "\" \"" VRTULNIK_STAMP_MODULE_QUOTED "\"${VRTULNIK_STAMP_MODULE}\"")
configure_file(${PROJECT_SOURCE_DIR}/cmake/package_strip.cmake.in ${PROJECT_BINARY_DIR}/package_strip.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/package_strip.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
