# Installing the game like any other program, and its Debian package (make package).
include(GNUInstallDirs)

add_subdirectory(tools)

# The version goes into the metainfo file and the manual page.
configure_file(${PROJECT_SOURCE_DIR}/data/vrtulnik.metainfo.xml.in ${PROJECT_BINARY_DIR}/data/vrtulnik.metainfo.xml
               @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/vrtulnik.6.in ${PROJECT_BINARY_DIR}/data/vrtulnik.6 @ONLY)

install(TARGETS vrtulnik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window's module, where the program looks for it (VRTULNIK_INSTALL_MODULE_DIR, relative to the program).
install(TARGETS vrtulnik_window LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vrtulnik)
install(FILES ${PROJECT_SOURCE_DIR}/data/vrtulnik.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/data/vrtulnik.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/data/vrtulnik.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size ${VRTULNIK_ICON_SIZES})
  install(FILES ${VRTULNIK_ICON_DIR}/${size}x${size}/vrtulnik.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The Debian package: its dependencies come from the libraries the program links (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vrtulnik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vrtulnik developers")
set(CPACK_PACKAGE_CONTACT "Vrtulnik developers <vrtulnik@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "helicopter arcade game, a faithful remake of a DOS classic")
set(CPACK_PACKAGE_DESCRIPTION
    "Fly a helicopter over the sea: bomb ships, shoot birds, dodge rockets. A faithful remake of a small\n16-colour arcade game from the DOS days, with a sharp 4:3 picture in a window or fullscreen,\nscreenshots, and recorded games that replay exactly.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
