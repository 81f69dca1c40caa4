# Install rules beyond the programs' own, and the Debian package.
# The viewer and the tools install themselves; here: the help file, the trig
# table, the sample configuration, the demo's command files, the manual page
# and the user documentation.
include(GNUInstallDirs)
set(GLOBRIX_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/globrix)

if(TARGET globrix-trigtable)
  install(FILES ${CMAKE_BINARY_DIR}/TRIG3.BIN DESTINATION ${GLOBRIX_SHARE_DIR} OPTIONAL)
endif()
foreach(file GLOBRIX.HLP GLOBRIX.CNF.sample)
  if(EXISTS ${CMAKE_SOURCE_DIR}/data/${file})
    install(FILES ${CMAKE_SOURCE_DIR}/data/${file} DESTINATION ${GLOBRIX_SHARE_DIR})
  endif()
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/demo/ DESTINATION ${GLOBRIX_SHARE_DIR}/demo)
install(FILES ${CMAKE_SOURCE_DIR}/man/globrix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/USING.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME globrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "GLOBRIX developers <globrix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Interactive world-map viewer in six projections")
set(CPACK_PACKAGE_DESCRIPTION
    "GLOBRIX draws coastlines, borders and rivers in six projections on a\n"
    "faithful emulation of its original DOS machine, in an SDL2 window or\n"
    "headless. Comes with a converter for GMT text and GDAL/OGR vector data.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Library dependencies from the binaries when dpkg-shlibdeps is there;
# otherwise the two the viewer always needs (and GDAL for the converter).
find_program(GLOBRIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(GLOBRIX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libpng16-16")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gmt, gmt-gshhg-low")
include(CPack)
