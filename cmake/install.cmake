# The data directory, the install rules beyond the programs' own, and the
# Debian package.
#
# share/globrix in the build tree is laid out as it is installed: the help
# file, the fast trig table, the sample configuration and the demo (command
# files, configuration, and the maps when gmt is there). The viewer finds
# it from its own path, so the build tree runs like an installed copy, and
# the install copies it as it is.
include(GNUInstallDirs)
set(GLOBRIX_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/globrix)
set(GLOBRIX_DATA_DIR ${CMAKE_BINARY_DIR}/share/globrix)
file(MAKE_DIRECTORY ${GLOBRIX_DATA_DIR}/demo)

# The data directory as seen from the programs' directory.
file(RELATIVE_PATH GLOBRIX_DATA_RELATIVE ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/globrix)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/installed_data.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS GLOBRIX_DATA_RELATIVE="${GLOBRIX_DATA_RELATIVE}")

foreach(file GLOBRIX.HLP GLOBRIX.CNF.sample)
  if(EXISTS ${CMAKE_SOURCE_DIR}/data/${file})
    configure_file(${CMAKE_SOURCE_DIR}/data/${file} ${GLOBRIX_DATA_DIR}/${file} COPYONLY)
  endif()
endforeach()
file(GLOB GLOBRIX_DEMO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/demo/*)
foreach(file ${GLOBRIX_DEMO_FILES})
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${GLOBRIX_DATA_DIR}/demo/${name} COPYONLY)
endforeach()

# The demo's small world, from Debian's GSHHG packages through gmt: crude
# and low resolution coastlines, borders and rivers.
option(GLOBRIX_DEMO_MAPS "Make the demo's maps with gmt when it is there" ON)
set(GLOBRIX_WITH_MAPS OFF)
find_program(GLOBRIX_GMT gmt)
if(GLOBRIX_DEMO_MAPS AND GLOBRIX_GMT AND TARGET globrix-mapconv)
  # gmt without the GSHHG data cannot draw even a small coast.
  execute_process(COMMAND ${GLOBRIX_GMT} coast -R0/10/50/55 -Dl -W -M
                  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                  RESULT_VARIABLE gmt_result OUTPUT_QUIET ERROR_QUIET)
  file(REMOVE ${CMAKE_BINARY_DIR}/gmt.history)
  if(gmt_result EQUAL 0)
    set(GLOBRIX_WITH_MAPS ON)
  endif()
endif()
if(GLOBRIX_WITH_MAPS)
  set(lists WORLD WORLDL WORLD0 WORLD1 PACIFIC)
  list(TRANSFORM lists PREPEND ${GLOBRIX_DATA_DIR}/demo/)
  list(TRANSFORM lists APPEND .LST)
  add_custom_command(
    OUTPUT ${lists}
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/make-demo-data.sh
            $<TARGET_FILE:globrix-mapconv> ${GLOBRIX_DATA_DIR}/demo c l
    DEPENDS globrix-mapconv ${CMAKE_SOURCE_DIR}/scripts/make-demo-data.sh
    COMMENT "Making the demo's maps from GSHHG"
    VERBATIM)
  add_custom_target(globrix_demo_maps ALL DEPENDS ${lists})
  # GSHHG's licence goes with the maps made from it.
  set(GLOBRIX_LGPL3 /usr/share/common-licenses/LGPL-3)
  if(EXISTS ${GLOBRIX_LGPL3})
    install(FILES ${GLOBRIX_LGPL3} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME GSHHG-LICENSE)
  endif()
else()
  message(STATUS "gmt with GSHHG data not found: the demo comes without maps")
endif()

install(DIRECTORY ${GLOBRIX_DATA_DIR}/ DESTINATION ${GLOBRIX_SHARE_DIR})

# Manual pages and the changelog compressed, as Debian keeps them.
find_program(GLOBRIX_GZIP gzip)
file(GLOB GLOBRIX_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
set(compressed)
foreach(page ${GLOBRIX_MAN_PAGES} ${CMAKE_SOURCE_DIR}/data/package/changelog)
  get_filename_component(name ${page} NAME)
  if(GLOBRIX_GZIP)
    set(out ${CMAKE_BINARY_DIR}/compressed/${name}.gz)
    add_custom_command(OUTPUT ${out}
                       COMMAND sh -c "'${GLOBRIX_GZIP}' -9n -c '${page}' > '${out}'"
                       DEPENDS ${page} VERBATIM)
    list(APPEND compressed ${out})
  else()
    set(out ${page})
  endif()
  if(name STREQUAL "changelog")
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  else()
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/compressed)
add_custom_target(globrix_compressed_docs ALL DEPENDS ${compressed})

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/USING.md
              ${CMAKE_SOURCE_DIR}/data/package/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME globrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "GLOBRIX developers <globrix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Interactive world-map viewer in six projections")
# One string (a list would reach the control file with its ";"), in lines
# that the control file indents.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "GLOBRIX draws coastlines, borders and rivers in six projections on a\n"
       "faithful emulation of its original DOS machine, in an SDL2 window or\n"
       "headless. Comes with a converter for GMT text and GDAL/OGR vector data,\n"
       "and a demo with a small world from GSHHG (globrix-demo).")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Library dependencies from the binaries when dpkg-shlibdeps is there;
# otherwise the two the viewer always needs (and GDAL for the converter).
find_program(GLOBRIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
# SDL2 is loaded only when a window is tried, so no binary names it: the
# window needs it all the same.
if(GLOBRIX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libpng16-16")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gmt, gmt-gshhg-low")
include(CPack)
